#pragma once

// Readable project tables (examples/*.txt) turned into a project's ".rd1" and ".rd2".
//
//   plant1 = Villa Ekbacken            general record: key = value lines before "columns ="
//   supply = 60
//   columns = StartNode EndNode PipeMaterial Length HeatOutput ThrottleValve InfoText
//   2  1  Koppar  6.5  1200  Radvent  Vardagsrum
//
// Keys (all optional; a new project's values otherwise): plant1, plant2, signature, created,
// revised, defaultvalve, basicthrottling, minflow, textsize, rowpitch, supply, return,
// endpressure, unit (W, l/h, l/s), authority (of every section without an Authority column), and
// density, viscosity, heatcapacity (all three: the user's own water data; none: pure water).
//
// Columns are SectionRecord field names, plus HeatOutput (W, turned into Flow in m³/h with the
// table's temperatures and heat capacity). StartNode, EndNode, PipeMaterial, Length and HeatOutput
// are required; the others default to a new section's values. "-" is an empty text. InfoText, when
// present, is the last column and takes the rest of the line. Rows list the sections in the order
// they are entered; the program's order check arranges them. Blank lines and lines starting with
// '#' are skipped.

#include <filesystem>
#include <string>
#include <vector>

#include "RegisterTable.h"
#include "model/Paths.h"
#include "model/Records.h"

namespace vesklar::tools {

struct ProjectTable {
    GeneralRecord general;
    std::vector<SectionRecord> sections; // sections 1..N, without record 0
};

// Parses and checks a table; throws TableError naming the line and what is wrong. Besides each
// value, the network is checked: unique start nodes, one root, no loop.
ProjectTable parseProjectTable(const std::string& text, const std::string& sourceName);

// Writes base.rd1 (the general record) and base.rd2 (record 0 zero, then the sections).
ProjectFiles writeProject(const ProjectTable& table, const std::filesystem::path& base);

} // namespace vesklar::tools

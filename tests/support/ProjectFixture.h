#pragma once

// Small projects and registers for tests, written with the project's own record code.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/Paths.h"
#include "model/RecordFile.h"
#include "model/Records.h"

namespace vesklar::test {

// The general record of a new project with the window's defaults: 60/40 °C, pure water,
// basic throttling 1500 Pa, minimum flow 10 l/h, flows in W.
inline GeneralRecord defaultGeneral() {
    GeneralRecord g;
    g.FileVersion = 2;
    g.TerminalValveDefault = "Injust";
    g.BasicThrottling = 1500;
    g.MinFlow = 10;
    g.PrintTextSize = 10;
    g.PrintRowPitch = 15;
    g.SupplyTemp = 60;
    g.ReturnTemp = 40;
    g.Density = 988;
    g.Viscosity = 0.5615f;
    g.HeatCapacity = 4182;
    g.UnitWatt = 1;
    return g;
}

// A section with the blank values and the given nodes, material, length and flow (m³/h).
inline SectionRecord makeSection(const std::string& start, const std::string& end,
                                 const std::string& material = "Stal", float length = 10.0f,
                                 float flow = 0.0f) {
    SectionRecord s = SectionRecord::blank(material, 50);
    s.StartNode = start;
    s.EndNode = end;
    s.Length = length;
    s.Flow = flow;
    return s;
}

// Writes base.rd1 and base.rd2 (record 0 zero, then the sections as records 1..N).
inline ProjectFiles writeProject(const std::filesystem::path& base, const GeneralRecord& general,
                                 const std::vector<SectionRecord>& sections) {
    ProjectFiles files{base};
    writeAllRecords(files.general(), std::vector<GeneralRecord>{general});
    std::vector<SectionRecord> all;
    all.push_back(SectionRecord{});
    all.insert(all.end(), sections.begin(), sections.end());
    writeAllRecords(files.sections(), all);
    return files;
}

// Writes a register file of the given rows; the first row carries the kind and the info lines.
inline void writeRegisterFile(const std::filesystem::path& programDir, const std::string& fileName,
                              std::vector<RegisterRecord> rows, const std::string& kind = "") {
    if (!rows.empty())
        rows.front().ValveKind = kind;
    writeAllRecords(programDir / fileName, rows);
}

} // namespace vesklar::test

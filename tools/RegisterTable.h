#pragma once

// Readable register tables (data/registers/*.txt) turned into register files.
//
//   name = Stal
//   type = pipe              pipe | valve
//   kind = Stryp             valves: Stryp, Diff, FastKv, Styr, Avst
//   info1 = first info line
//   info2 = second info line
//   columns = Dimension InnerDiameter MaxGradient Roughness BendZeta
//   15  0.0161  100  0.00005  0.5
//
// Blank lines and lines starting with '#' are skipped.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/Records.h"
#include "model/Registers.h"

namespace vesklar::tools {

class TableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RegisterTable {
    std::string name;
    RegisterType type = RegisterType::Pipe;
    std::vector<RegisterRecord> rows;
};

// Parses and checks a table; throws TableError naming the line and what is wrong.
RegisterTable parseRegisterTable(const std::string& text, const std::string& sourceName);

// Writes programDir / (name + ".rrm" | ".rvm").
std::filesystem::path writeRegister(const RegisterTable& table, const std::filesystem::path& programDir);

} // namespace vesklar::tools

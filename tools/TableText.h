#pragma once

// Line helpers shared by the readable data tables.

#include <sstream>
#include <string>
#include <vector>

namespace vesklar::tools {

inline std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The blank-separated cells of a row.
inline std::vector<std::string> splitCells(const std::string& row) {
    std::istringstream in(row);
    std::vector<std::string> cells;
    for (std::string c; in >> c;)
        cells.push_back(c);
    return cells;
}

} // namespace vesklar::tools

#pragma once

// Small text helpers for tests of the readable data tables.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vesklar::test {

// The text with the first occurrence of `from` replaced by `to` (unchanged when there is none).
inline std::string replaceFirst(std::string s, const std::string& from, const std::string& to) {
    auto pos = s.find(from);
    if (pos != std::string::npos)
        s.replace(pos, from.size(), to);
    return s;
}

inline std::string readTextFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace vesklar::test

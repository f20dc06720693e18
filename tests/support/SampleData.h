#pragma once

// The sample registers and the example project that the build makes from the readable tables.

#include <filesystem>

#include "ProjectTable.h"
#include "RegisterTable.h"
#include "support/TextFiles.h"

namespace vesklar::test {

inline const std::filesystem::path SampleSourceDir{VESKLAR_SOURCE_DIR};

// Every register of data/registers written into the program folder.
inline void writeSampleRegisters(const std::filesystem::path& programDir) {
    for (const auto& entry : std::filesystem::directory_iterator(SampleSourceDir / "data/registers"))
        tools::writeRegister(tools::parseRegisterTable(readTextFile(entry.path()), entry.path().string()),
                             programDir);
}

// The example project of examples/Villa.txt.
inline tools::ProjectTable sampleVilla() {
    return tools::parseProjectTable(readTextFile(SampleSourceDir / "examples/Villa.txt"), "Villa.txt");
}

} // namespace vesklar::test

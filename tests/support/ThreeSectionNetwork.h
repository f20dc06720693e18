#pragma once

// A network of three sections and its registers, shared by the calculation and review tests:
//
//   node 3 --B--> node 2 --A--> node 1 (root)
//   node 4 --C--/
//
// Pipe "Ror": dimensions 15, 20, 25 with inner diameters 0.016, 0.020, 0.025 m, each with a
// maximum gradient of 5 Pa/m, roughness 0.05 mm and bend coefficient 0.5. Throttle valve
// "Injust" (kind "Stryp") with connections 0.012, 0.016, 0.021 m, KvDrop 2, 3, 4, KvMin 0.1 and
// KvMax 1.5; shut-off valve "Kul" with connections 0.015, 0.020, 0.025 m and KvDrop 3, 4, 5.
// B: 10 m, flow 0.025 m³/h with flow factor 2, two bends, ζ 1, code 2, throttle valve "Injust".
// C: 5 m, flow 0.004 m³/h, ζ 0.5, code 1. A: 20 m, four bends, code 3, shut-off valve "Kul".

#include <filesystem>
#include <vector>

#include "support/ProjectFixture.h"
#include "support/RegisterRows.h"

namespace vesklar::test {

inline RegisterRecord dimensionRow(std::int16_t dimension, float innerDiameter) {
    return registerRow(dimension, innerDiameter, 0);
}

inline void writeThreeSectionRegisters(const std::filesystem::path& programDir) {
    std::vector<RegisterRecord> pipe{dimensionRow(15, 0.016f), dimensionRow(20, 0.02f),
                                     dimensionRow(25, 0.025f)};
    for (auto& r : pipe) {
        r.MaxGradient = 5;
        r.Roughness = 0.00005f;
        r.BendZeta = 0.5f;
    }
    writeRegisterFile(programDir, "Ror.rrm", pipe);
    std::vector<RegisterRecord> throttle{dimensionRow(10, 0.012f), dimensionRow(15, 0.016f),
                                         dimensionRow(20, 0.021f)};
    for (std::size_t i = 0; i < 3; ++i) {
        throttle[i].KvDrop = 2.0f + static_cast<float>(i);
        throttle[i].KvMin = 0.1f;
        throttle[i].KvMax = 1.5f;
    }
    writeRegisterFile(programDir, "Injust.rvm", throttle, "Stryp");
    std::vector<RegisterRecord> shutOff{dimensionRow(15, 0.015f), dimensionRow(20, 0.02f),
                                        dimensionRow(25, 0.025f)};
    for (std::size_t i = 0; i < 3; ++i)
        shutOff[i].KvDrop = 3.0f + static_cast<float>(i);
    writeRegisterFile(programDir, "Kul.rvm", shutOff, "Avst");
}

// The sections B, C, A in this order (records 1 to 3).
inline std::vector<SectionRecord> threeSectionNetwork() {
    SectionRecord b = makeSection("3", "2", "Ror", 10.0f, 0.025f);
    b.TerminalFlag = 1;
    b.FlowFactor = 2.0f;
    b.Bends = 2;
    b.ZetaSum = 1.0f;
    b.TransitionCode = 2;
    b.ThrottleValve = "Injust";
    SectionRecord c = makeSection("4", "2", "Ror", 5.0f, 0.004f);
    c.TerminalFlag = 1;
    c.ZetaSum = 0.5f;
    c.TransitionCode = 1;
    SectionRecord a = makeSection("2", "1", "Ror", 20.0f, 0.0f);
    a.Bends = 4;
    a.TransitionCode = 3;
    a.ShutOffValve = "Kul";
    return {b, c, a};
}

} // namespace vesklar::test

#pragma once

// Generated projects for the benchmarks: registers like the sample ones and section networks of
// a chosen shape and size, stored in a temporary folder with the project's own record code.

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "model/Registers.h"
#include "support/ProjectFixture.h"
#include "support/RegisterRows.h"
#include "support/TempDir.h"

namespace vesklar::bench {

inline RegisterRecord pipeRow(std::int16_t dimension, float innerDiameter, float roughness) {
    RegisterRecord r;
    r.Dimension = dimension;
    r.InnerDiameter = innerDiameter;
    r.MaxGradient = 100;
    r.Roughness = roughness;
    r.BendZeta = 0.5f;
    return r;
}

// Registers like the sample ones: steel and copper pipe, balancing, radiator, differential-pressure,
// shut-off and control valves.
inline void writeRegisters(const std::filesystem::path& programDir) {
    std::vector<RegisterRecord> steel;
    const float steelRows[][2] = {{10, 0.0126f}, {15, 0.0161f}, {20, 0.0217f}, {25, 0.0273f}, {32, 0.0360f},
                                  {40, 0.0419f}, {50, 0.0531f}, {65, 0.0689f}, {80, 0.0809f}, {100, 0.1053f}};
    for (const auto& r : steelRows)
        steel.push_back(pipeRow(static_cast<std::int16_t>(r[0]), r[1], 0.00005f));
    test::writeRegisterFile(programDir, "Stal.rrm", steel);
    test::writeRegisterFile(programDir, "Koppar.rrm",
                            {pipeRow(12, 0.010f, 0.0000015f), pipeRow(15, 0.013f, 0.0000015f),
                             pipeRow(18, 0.016f, 0.0000015f), pipeRow(22, 0.020f, 0.0000015f)});

    auto valve = [](std::int16_t dimension, float connection, float kvs, float kvMin, float kvMax) {
        RegisterRecord r = test::registerRow(dimension, connection, kvs, kvMin, kvMax);
        r.KvDrop = kvMax;
        r.KvFixed = kvs;
        r.FlowMin = 0.01f;
        r.FlowMax = 2.0f * kvMax;
        r.DiffPressureMin = 5000;
        r.DiffPressureMax = 30000;
        return r;
    };
    test::writeRegisterFile(programDir, "Injust.rvm",
                            {valve(10, 0.0126f, 0, 0.04f, 0.9f), valve(15, 0.0161f, 0, 0.05f, 1.8f),
                             valve(20, 0.0217f, 0, 0.10f, 3.5f), valve(25, 0.0273f, 0, 0.2f, 6.0f)},
                            KindThrottle);
    test::writeRegisterFile(programDir, "Radvent.rvm",
                            {valve(10, 0.0095f, 0.7f, 0.03f, 0.6f), valve(15, 0.0125f, 1.0f, 0.05f, 0.9f)},
                            KindFixedKv);
    test::writeRegisterFile(programDir, "DiffReg.rvm",
                            {valve(15, 0.0161f, 1.6f, 0.1f, 1.6f), valve(20, 0.0217f, 2.5f, 0.2f, 2.5f),
                             valve(25, 0.0273f, 4.0f, 0.3f, 4.0f), valve(32, 0.036f, 6.3f, 0.5f, 6.3f),
                             valve(40, 0.0419f, 10.0f, 0.8f, 10.0f), valve(50, 0.0531f, 16.0f, 1.2f, 16.0f)},
                            KindDiff);
    test::writeRegisterFile(programDir, "Kulvent.rvm",
                            {valve(15, 0.015f, 16, 0, 16), valve(20, 0.020f, 28, 0, 28),
                             valve(25, 0.025f, 45, 0, 45), valve(32, 0.032f, 80, 0, 80),
                             valve(40, 0.040f, 125, 0, 125), valve(50, 0.050f, 200, 0, 200)},
                            KindShutOff);
    std::vector<RegisterRecord> control;
    for (float kvs : {0.25f, 0.4f, 0.63f, 1.0f, 1.6f})
        control.push_back(valve(15, 0.0161f, kvs, 0, 0));
    for (float kvs : {2.5f, 4.0f})
        control.push_back(valve(20, 0.0217f, kvs, 0, 0));
    test::writeRegisterFile(programDir, "Styrvent.rvm", control, KindControl);
}

enum class Shape { RandomTree, Chain, Comb };

inline const char* shapeName(Shape shape) {
    switch (shape) {
    case Shape::RandomTree: return "tree";
    case Shape::Chain: return "chain";
    case Shape::Comb: return "comb";
    }
    return "?";
}

// Node v (1..n) drains into parent[v]; node 1 into node 0, the boiler. A comb is a trunk on the
// odd nodes with a radiator on every even node.
inline std::vector<int> parentsOf(Shape shape, int n, std::mt19937& rng) {
    std::vector<int> parent(static_cast<std::size_t>(n) + 1, 0);
    for (int v = 2; v <= n; ++v) {
        switch (shape) {
        case Shape::RandomTree: parent[v] = std::uniform_int_distribution<int>(1, v - 1)(rng); break;
        case Shape::Chain: parent[v] = v - 1; break;
        case Shape::Comb: parent[v] = v % 2 == 1 ? v - 2 : v - 1; break;
        }
    }
    return parent;
}

// One section per node, from the node to its parent. Consumer ends are radiators of
// 0.02-0.07 m³/h, every fifth with a control valve, half with a radiator valve (the others get
// the default balancing valve from the check); every 16th distribution pipe has a
// differential-pressure valve, every 10th a shut-off valve. Stored shuffled, or feeders first as
// after an earlier check.
inline std::vector<SectionRecord> networkSections(Shape shape, int n, bool shuffled, unsigned seed = 1) {
    std::mt19937 rng(seed);
    const auto parent = parentsOf(shape, n, rng);
    std::vector<char> feeds(static_cast<std::size_t>(n) + 1, 0);
    for (int v = 2; v <= n; ++v)
        feeds[parent[v]] = 1;
    std::vector<int> nodes(static_cast<std::size_t>(n));
    std::iota(nodes.begin(), nodes.end(), 1);
    // Parents have lower numbers, so descending numbers put every feeder first.
    std::reverse(nodes.begin(), nodes.end());
    if (shuffled)
        std::shuffle(nodes.begin(), nodes.end(), rng);
    std::vector<SectionRecord> sections;
    sections.reserve(nodes.size());
    for (int i : nodes) {
        const bool radiator = !feeds[i];
        SectionRecord s = test::makeSection(std::to_string(i), std::to_string(parent[i]),
                                            radiator ? "Koppar" : "Stal", radiator ? 4.0f : 6.0f,
                                            radiator ? 0.02f + 0.001f * static_cast<float>(i % 50) : 0.0f);
        s.Bends = radiator ? 2 : 3;
        s.ZetaSum = radiator ? 2.5f : 1.0f;
        s.TransitionCode = static_cast<std::int16_t>(i % 2 == 0 ? 2 : 1);
        s.ExtraVolume = radiator ? 5 : 0;
        if (radiator && i % 2 == 0)
            s.ThrottleValve = "Radvent";
        if (radiator && i % 5 == 0)
            s.ControlValve = "Styrvent";
        if (!radiator && i % 16 == 0)
            s.ThrottleValve = "DiffReg";
        if (!radiator && i % 10 == 0)
            s.ShutOffValve = "Kulvent";
        sections.push_back(s);
    }
    return sections;
}

} // namespace vesklar::bench

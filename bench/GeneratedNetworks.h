#pragma once

// Generated projects for the benchmarks: registers like the sample ones and section networks of
// a chosen shape and size, stored in a temporary folder with the project's own record code.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/CheckAndCalculate.h"
#include "calc/InputCheck.h"
#include "calc/NetworkCalculation.h"
#include "model/Registers.h"
#include "support/ProjectFixture.h"
#include "support/RegisterRows.h"
#include "support/TempDir.h"

namespace vesklar::bench {

inline RegisterRecord pipeRow(std::int16_t dimension, float innerDiameter, float roughness) {
    RegisterRecord r;
    r.Dimension = dimension;
    r.InnerDiameter = innerDiameter;
    // Mains are sized for a lower gradient than the pipes out to the radiators.
    r.MaxGradient = dimension > 100 ? 50 : 100;
    r.Roughness = roughness;
    r.BendZeta = 0.5f;
    return r;
}

// Registers like the sample ones: steel pipe up to DN 1000 (the trunk of a network of 100 000
// radiators carries some 4500 m³/h), copper pipe, balancing, radiator, differential-pressure,
// shut-off and control valves.
inline void writeRegisters(const std::filesystem::path& programDir) {
    std::vector<RegisterRecord> steel;
    // Inner diameters of welded steel pipe.
    const float steelRows[][2] = {{10, 0.0126f},  {15, 0.0161f},  {20, 0.0217f},  {25, 0.0273f},
                                  {32, 0.0360f},  {40, 0.0419f},  {50, 0.0531f},  {65, 0.0689f},
                                  {80, 0.0809f},  {100, 0.1053f}, {125, 0.1317f}, {150, 0.1593f},
                                  {200, 0.2065f}, {250, 0.2604f}, {300, 0.3097f}, {350, 0.3396f},
                                  {400, 0.3888f}, {450, 0.4370f}, {500, 0.4860f}, {600, 0.5850f},
                                  {700, 0.6860f}, {800, 0.7846f}, {900, 0.8820f}, {1000, 0.9840f}};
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
    // Full-bore ball and butterfly valves: Kvs grows with the square of the bore.
    std::vector<RegisterRecord> shutOff;
    for (const auto& r : steelRows) {
        if (r[0] < 15)
            continue;
        const float bore = r[0] / 1000.0f;
        const float kvs = 200.0f * (bore / 0.05f) * (bore / 0.05f);
        shutOff.push_back(valve(static_cast<std::int16_t>(r[0]), bore, kvs, 0, kvs));
    }
    test::writeRegisterFile(programDir, "Kulvent.rvm", shutOff, KindShutOff);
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

// Radiators a comb's trunk (a riser) carries before the next trunk starts at the boiler. The
// balancing needs about one pass per radiator of a trunk to settle it.
inline constexpr int TeethPerTrunk = 50;

// Node v (1..n) drains into parent[v] < v; node 1 into node 0, the boiler. A comb is a trunk with
// a radiator at every trunk node; after TeethPerTrunk radiators the next trunk starts at node 1,
// so node 1 gathers every trunk.
inline std::vector<int> parentsOf(Shape shape, int n, std::mt19937& rng) {
    std::vector<int> parent(static_cast<std::size_t>(n) + 1, 0);
    int trunkTail = 1;
    int teeth = 0;
    bool toothNext = true;
    for (int v = 2; v <= n; ++v) {
        switch (shape) {
        case Shape::RandomTree: parent[v] = std::uniform_int_distribution<int>(1, v - 1)(rng); break;
        case Shape::Chain: parent[v] = v - 1; break;
        case Shape::Comb:
            if (toothNext) {
                parent[v] = trunkTail;
                ++teeth;
            } else {
                parent[v] = teeth >= TeethPerTrunk ? 1 : trunkTail;
                if (teeth >= TeethPerTrunk)
                    teeth = 0;
                trunkTail = v;
            }
            toothNext = !toothNext;
            break;
        }
    }
    return parent;
}

// The radiator flow of node i, m³/h.
inline float radiatorFlow(int i) { return 0.02f + 0.001f * static_cast<float>(i % 50); }

// Pipe runs from a radiator to the boiler longer than this many distribution pipes of full length
// get shorter pipes with fewer fittings, so the boiler's pressure stays that of a real plant
// (some tens of kPa) and the float sums of the balancing keep their precision.
inline constexpr int FullLengthDepth = 20;

// One section per node, from the node to its parent, stored in the given order of nodes. Consumer
// ends are radiators of 0.02-0.07 m³/h, every fifth with a control valve, half with a radiator
// valve (the others get the default balancing valve from the check); every 16th distribution
// pipe that carries at most 0.3 m³/h has a differential-pressure valve, every 10th a shut-off valve.
inline std::vector<SectionRecord> sectionsOf(const std::vector<int>& parent, const std::vector<int>& nodes) {
    const int n = static_cast<int>(parent.size()) - 1;
    std::vector<char> feeds(static_cast<std::size_t>(n) + 1, 0);
    std::vector<int> depth(static_cast<std::size_t>(n) + 1, 0);
    int deepest = 0;
    for (int v = 1; v <= n; ++v) {
        feeds[parent[v]] = 1;
        depth[v] = depth[parent[v]] + 1;
        deepest = std::max(deepest, depth[v]);
    }
    std::vector<float> load(static_cast<std::size_t>(n) + 1, 0.0f);
    for (int v = n; v >= 1; --v) {
        if (!feeds[v])
            load[v] = radiatorFlow(v);
        load[parent[v]] += load[v];
    }
    const float scale = std::min(1.0f, static_cast<float>(FullLengthDepth) / static_cast<float>(deepest));
    // Each differential-pressure valve takes the basic throttling on top: on a long run only a few.
    const int diffSpacing = deepest > FullLengthDepth ? deepest / 20 : 1;

    std::vector<SectionRecord> sections;
    sections.reserve(nodes.size());
    for (int i : nodes) {
        const bool radiator = !feeds[i];
        SectionRecord s = test::makeSection(std::to_string(i), std::to_string(parent[i]),
                                            radiator ? "Koppar" : "Stal", radiator ? 4.0f : 6.0f * scale,
                                            radiator ? radiatorFlow(i) : 0.0f);
        s.Bends = radiator ? 2.0f : std::round(2.0f * scale);
        s.ZetaSum = radiator ? 2.5f : 0.5f * scale;
        s.TransitionCode = static_cast<std::int16_t>(i % 2 == 0 ? 2 : 1);
        s.ExtraVolume = radiator ? 5 : 0;
        if (radiator && i % 2 == 0)
            s.ThrottleValve = "Radvent";
        if (radiator && i % 5 == 0)
            s.ControlValve = "Styrvent";
        if (!radiator && i % 16 == 0 && load[i] <= 0.3f && depth[i] % diffSpacing == 0)
            s.ThrottleValve = "DiffReg";
        if (!radiator && i % 10 == 0)
            s.ShutOffValve = "Kulvent";
        sections.push_back(s);
    }
    return sections;
}

// A network of the given shape and size, stored shuffled, or feeders first as after an earlier
// check.
inline std::vector<SectionRecord> networkSections(Shape shape, int n, bool shuffled, unsigned seed = 1) {
    std::mt19937 rng(seed);
    const auto parent = parentsOf(shape, n, rng);
    std::vector<int> nodes(static_cast<std::size_t>(n));
    std::iota(nodes.begin(), nodes.end(), 1);
    // Parents have lower numbers, so descending numbers put every feeder first.
    std::reverse(nodes.begin(), nodes.end());
    if (shuffled)
        std::shuffle(nodes.begin(), nodes.end(), rng);
    return sectionsOf(parent, nodes);
}

// A generated network stored as a project in a temporary folder, with the sample registers: what
// the calculation button runs on.
struct StoredProject {
    test::TempDir dir;
    std::filesystem::path programDir = dir / "program";
    std::filesystem::path base = dir / "Net";
    GeneralRecord general = test::defaultGeneral();
    std::vector<SectionRecord> sections;

    explicit StoredProject(std::vector<SectionRecord> network) : sections(std::move(network)) {
        std::filesystem::create_directory(programDir);
        writeRegisters(programDir);
        general.TerminalValveDefault = "Injust";
        general.EndPressure = 40000;
        write();
    }
    void write() const { test::writeProject(base, general, sections); }

    void check() const {
        if (calc::KontrolleraIndata(base, programDir, general.TerminalValveDefault, {}) != 0)
            throw std::runtime_error("the generated network has faults");
    }
    void calculate() const {
        calc::CalcInputs inputs;
        inputs.projectPath = base;
        inputs.programDir = programDir;
        calc::RunCalculation(inputs);
    }
    // What the calculation button runs, without its section limit: the check hands its sections
    // to the calculation, which replaces the files once.
    void checkAndCalculate() const {
        calc::CalcInputs inputs;
        inputs.projectPath = base;
        inputs.programDir = programDir;
        if (calc::checkAndCalculate(inputs, general.TerminalValveDefault, {}).outcome ==
            calc::CalculationOutcome::FaultsFound)
            throw std::runtime_error("the generated network has faults");
    }
};

} // namespace vesklar::bench

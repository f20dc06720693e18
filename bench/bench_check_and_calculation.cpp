// What the calculation button costs on a stored project: the input check and the whole calculation
// run, files included, on generated tree networks of 100 and 1000 sections.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "calc/InputCheck.h"
#include "calc/RunCalculation.h"
#include "model/Registers.h"
#include "support/ProjectFixture.h"
#include "support/RegisterRows.h"
#include "support/TempDir.h"

using namespace vesklar;

namespace {

RegisterRecord pipeRow(std::int16_t dimension, float innerDiameter, float roughness) {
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
void writeRegisters(const std::filesystem::path& programDir) {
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

// Node i (1..n) drains into node i / 2: section i runs from node i to node i / 2, the boiler from
// node 1 to node 0. Nodes above n / 2 are radiators of 0.02-0.07 m³/h, every fifth with a control
// valve; half have a radiator valve, the others get the default balancing valve from the check.
// Every 16th distribution pipe has a differential-pressure valve, every 10th a shut-off valve.
// rootFirst lists the sections as entered from the boiler out, so the check has to reorder them;
// otherwise they are stored feeders first, as after an earlier calculation.
std::vector<SectionRecord> treeSections(int n, bool rootFirst) {
    std::vector<SectionRecord> sections;
    for (int i = 1; i <= n; ++i) {
        const bool radiator = 2 * i > n;
        SectionRecord s = test::makeSection(std::to_string(i), std::to_string(i / 2),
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
    if (!rootFirst)
        std::reverse(sections.begin(), sections.end());
    return sections;
}

struct TreeProject {
    test::TempDir dir;
    std::filesystem::path programDir = dir / "program";
    std::filesystem::path base = dir / "Tree";
    GeneralRecord general = test::defaultGeneral();
    std::vector<SectionRecord> sections;

    TreeProject(int n, bool rootFirst) : sections(treeSections(n, rootFirst)) {
        std::filesystem::create_directory(programDir);
        writeRegisters(programDir);
        general.TerminalValveDefault = "Injust";
        general.EndPressure = 40000;
        write();
    }
    void write() const { test::writeProject(base, general, sections); }

    void checkAndCalculate() const {
        if (calc::KontrolleraIndata(base, programDir, general.TerminalValveDefault, {}) != 0)
            throw std::runtime_error("the generated network has faults");
        calc::CalcInputs inputs;
        inputs.projectPath = base;
        inputs.programDir = programDir;
        calc::RunCalculation(inputs);
    }
};

// A project calculated again: the check finds it in order and rewrites nothing.
void BM_CheckAndCalculate(benchmark::State& bench) {
    TreeProject tree(static_cast<int>(bench.range(0)), false);
    for (auto _ : bench)
        tree.checkAndCalculate();
    bench.SetComplexityN(bench.range(0));
}
BENCHMARK(BM_CheckAndCalculate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

// The first calculation of a network entered from the boiler out: the check reorders it.
void BM_CheckAndCalculateEnteredRootFirst(benchmark::State& bench) {
    TreeProject tree(static_cast<int>(bench.range(0)), true);
    for (auto _ : bench) {
        bench.PauseTiming();
        tree.write();
        bench.ResumeTiming();
        tree.checkAndCalculate();
    }
    bench.SetComplexityN(bench.range(0));
}
BENCHMARK(BM_CheckAndCalculateEnteredRootFirst)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

BENCHMARK_MAIN();

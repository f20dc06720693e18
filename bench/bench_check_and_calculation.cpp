// What the calculation button costs on a stored project: the input check and the whole calculation
// run, files included, on generated tree networks of 100 and 1000 sections.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "GeneratedNetworks.h"
#include "calc/InputCheck.h"
#include "calc/RunCalculation.h"
#include "model/Registers.h"
#include "support/ProjectFixture.h"
#include "support/RegisterRows.h"
#include "support/TempDir.h"

using namespace vesklar;

namespace {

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
        bench::writeRegisters(programDir);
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

// The first three calculation passes and the whole calculation run over a tree of 1000 sections,
// the largest network the program calculates.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "calc/FlowsAndPipes.h"
#include "calc/NetworkCalculation.h"
#include "calc/ValveSizing.h"
#include "support/ProjectFixture.h"
#include "support/TempDir.h"

using namespace vesklar;

namespace {

constexpr int SectionCount = 1000;

// Section k runs from node k to node k / 2; section 1 ends in node 0, the root. Sections above
// 500 feed nothing and are terminal. Records run from k = 1000 down to 1, feeders first.
struct TreeProject {
    test::TempDir dir;
    std::filesystem::path programDir = dir / "program";
    std::filesystem::path project = dir / "Tree";
    std::vector<SectionRecord> sections;

    TreeProject() {
        std::filesystem::create_directory(programDir);
        // Steel pipe sizes as pairs of dimension and inner diameter; the valve rows below reuse
        // the first four diameters for DN 10 to 25.
        const float pipes[][2] = {{10, 0.0126f}, {15, 0.0161f}, {20, 0.0217f}, {25, 0.0273f}, {32, 0.0360f},
                                  {40, 0.0419f}, {50, 0.0531f}, {65, 0.0689f}, {80, 0.0809f}, {100, 0.1053f}};
        std::vector<RegisterRecord> pipe;
        for (const auto& p : pipes) {
            RegisterRecord r;
            r.Dimension = static_cast<std::int16_t>(p[0]);
            r.InnerDiameter = p[1];
            r.MaxGradient = 100;
            r.Roughness = 0.00005f;
            r.BendZeta = 0.5f;
            pipe.push_back(r);
        }
        test::writeRegisterFile(programDir, "Stal.rrm", pipe);
        std::vector<RegisterRecord> valve;
        // Four valve rows, DN 10, 15, 20 and 25, whose Kv values rise by one from row to row.
        for (int i = 0; i < 4; ++i) {
            RegisterRecord r;
            r.Dimension = static_cast<std::int16_t>(10 + 5 * i);
            r.InnerDiameter = pipes[i][1];
            r.Kvs = 1.0f + i;
            r.KvMin = 0.1f;
            r.KvMax = 1.0f + i;
            r.KvDrop = 2.0f + i;
            r.KvFixed = 4.0f + i;
            valve.push_back(r);
        }
        test::writeRegisterFile(programDir, "Injust.rvm", valve, "Stryp");
        // The same rows serve as the shut-off register, written under another kind.
        test::writeRegisterFile(programDir, "Kulvent.rvm", valve, "Avst");

        // A blank record at index 0 makes the sections 1-based, as the calculation state holds
        // them; the project file gets every record but this one.
        sections.push_back(SectionRecord{});
        for (int k = SectionCount; k >= 1; --k) {
            SectionRecord s = test::makeSection(std::to_string(k), std::to_string(k / 2), "Stal", 5.0f);
            // Sections 501 to 1000 are terminal, each with 0.02 m³/h, so the 500 of them bring 10
            // m³/h to section 1.
            bool terminal = k > SectionCount / 2;
            s.TerminalFlag = terminal ? 1 : 0;
            s.Flow = terminal ? 0.02f : 0.0f;
            s.ThrottleValve = terminal ? "Injust" : "";
            // Every tenth section, 100 in all, carries a shut-off valve.
            s.ShutOffValve = k % 10 == 0 ? "Kulvent" : "";
            s.TransitionCode = static_cast<std::int16_t>(k % 2 == 0 ? 2 : 1);
            s.Bends = 2;
            s.ZetaSum = 1.5f;
            sections.push_back(s);
        }
        test::writeProject(project, test::defaultGeneral(), {sections.begin() + 1, sections.end()});
    }
};

// Times the first three passes only, in memory, with the registers read from the program folder
// and no project files involved.
void BM_Passes1To3(benchmark::State& bench) {
    TreeProject tree;
    calc::CalcState state(tree.programDir);
    state.general = test::defaultGeneral();
    for (auto _ : bench) {
        bench.PauseTiming();
        // The sections are copied in again, blank slot included, untimed, so every round starts
        // from the same input.
        state.sections.assign(tree.sections.begin(), tree.sections.end());
        bench.ResumeTiming();
        calc::CalcFlowsAndPipeSizes(state);
        calc::SelectValveSizes(state);
        calc::CalcTransitionLossesAndTotals(state);
        benchmark::DoNotOptimize(state.sections.data());
    }
}
BENCHMARK(BM_Passes1To3)->Unit(benchmark::kMillisecond);

// Times the whole run from the stored project's paths; each round runs again on the same folder.
void BM_RunCalculation(benchmark::State& bench) {
    TreeProject tree;
    calc::CalcInputs inputs;
    inputs.projectPath = tree.project;
    inputs.programDir = tree.programDir;
    for (auto _ : bench)
        calc::RunCalculation(inputs);
}
BENCHMARK(BM_RunCalculation)->Unit(benchmark::kMillisecond);

} // namespace

VESKLAR_BENCHMARK_MAIN()

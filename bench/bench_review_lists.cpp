// Filling the review lists of a 1000-section project: the files read once, every cell of the
// input or result list, in full and along the dimensioning path.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <string>

#include "reports/ReviewLists.h"
#include "support/ProjectFixture.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::reports;

namespace {

// Node i (1..n) drains into node i / 2; section k runs from node n + 1 - k, so every section
// comes after the ones that feed it and the root is last. Every section carries results and
// valves, so every cell kind is written.
struct Project {
    test::TempDir dir;
    std::filesystem::path base = dir / "Stor";

    explicit Project(int n) {
        std::vector<SectionRecord> sections;
        for (int node = n; node >= 1; --node) {
            SectionRecord s = test::makeSection("N" + std::to_string(node), "N" + std::to_string(node / 2),
                                                "Stal", 12.5f, 0.02f * static_cast<float>(node % 40 + 1));
            const bool terminal = 2 * node > n;
            s.TerminalFlag = terminal ? 1 : 0;
            s.PipeDimension = terminal ? 15 : 25;
            s.CalcFlow = s.Flow * 1.1f;
            s.Velocity = 0.4f + 0.001f * static_cast<float>(node);
            s.SingleResistanceDrop = 123.4f * static_cast<float>(node % 9);
            s.FrictionGradient = 50.0f + static_cast<float>(node % 100);
            s.FrictionDrop = 1000.0f + 777.0f * static_cast<float>(node);
            s.RequiredPressure = 5000.0f + 100.0f * static_cast<float>(node);
            s.ThrottlePressure = 1500.0f + static_cast<float>(node);
            s.ExtraPressureDrop = node % 3 == 0 ? 150000.0f : 0.0f;
            s.FlowFactor = node % 5 == 0 ? 0.8f : 1.0f;
            s.InfoText = node % 4 == 0 ? "Radiator" : "";
            if (terminal || node % 7 == 0) {
                s.ThrottleValve = "Injust";
                s.ThrottleValveKind = node % 2 == 0 ? "Stryp" : "Diff";
                s.ThrottleValveDimension = 15;
                s.ThrottleKvSetting = 0.35f;
                s.ThrottleKvFixed = 1.6f;
            }
            if (node % 3 == 0) {
                s.ControlValve = "Styr";
                s.ControlValveKvs = 1.6f;
                s.ControlValveDimension = 15;
            }
            sections.push_back(s);
        }
        GeneralRecord g = test::defaultGeneral();
        g.ResultsValid = 1;
        g.IndexCircuitSection = 1;
        g.IndexCircuitText = "N1000 - N500";
        g.NetworkVolume = 1234.5f;
        test::writeProject(base, g, sections);
    }
};

void fill(benchmark::State& state, ReviewList list, bool pathView) {
    Project project(1000);
    ReviewSettings settings;
    settings.list = list;
    settings.dimPathView = pathView;
    settings.flowUnit = FlowUnit::LitrePerSecond;
    settings.column0Width = 80;
    settings.textWidth = [](const std::string& text) { return 7 * static_cast<int>(text.size()); };
    for (auto _ : state) {
        ReviewGrid grid = fillReviewGrid(project.base, settings);
        benchmark::DoNotOptimize(grid.rows.data());
    }
}

void BM_InputListFull(benchmark::State& state) {
    fill(state, ReviewList::Input, false);
}
void BM_ResultListFull(benchmark::State& state) {
    fill(state, ReviewList::Result, false);
}
void BM_ResultListPath(benchmark::State& state) {
    fill(state, ReviewList::Result, true);
}

} // namespace

BENCHMARK(BM_InputListFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultListFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultListPath)->Unit(benchmark::kMillisecond);

VESKLAR_BENCHMARK_MAIN()

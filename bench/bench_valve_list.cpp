// Building the valve list of a 1000-section project with all three valves on every section
// (3000 rows), from its section file, in file order and sorted by the exchange sort.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <string>

#include "reports/ValveList.h"
#include "support/ProjectFixture.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::reports;

namespace {

struct Project {
    test::TempDir dir;
    std::filesystem::path base = dir / "Stor";

    explicit Project(int n) {
        std::vector<SectionRecord> sections;
        for (int k = 1; k <= n; ++k) {
            // Start nodes in no order of their own, so the sort has work to do.
            const int node = (k * 379) % 1009;
            SectionRecord s = test::makeSection("N" + std::to_string(node), "N" + std::to_string(node / 2));
            s.CalcFlow = 0.02f * static_cast<float>(k % 40 + 1);
            s.RequiredPressure = 5000.0f + 10.0f * static_cast<float>(k);
            s.ThrottlePressure = 1500.0f;
            s.ShutOffValve = "Kul";
            s.ThrottleValve = "Injust";
            s.ThrottleValveKind = k % 3 == 0 ? "Diff" : k % 3 == 1 ? "FastKv" : "Stryp";
            s.ThrottleValveDimension = 15;
            s.ThrottleKvMin = 0.1f;
            s.ThrottleKvSetting = k % 10 == 0 ? 0.08f : 0.35f;
            s.ThrottleKvFixed = 1.6f;
            s.ValveStatus = k % 10 == 0 ? "Går ej" : "";
            s.ControlValve = "Styr";
            s.ControlValveKvs = 1.6f;
            s.ControlValveDimension = 15;
            sections.push_back(s);
        }
        test::writeProject(base, test::defaultGeneral(), sections);
    }
};

void build(benchmark::State& state, bool sorted) {
    Project project(1000);
    const ValveListSettings settings{FlowUnit::LitrePerSecond, true, sorted};
    for (auto _ : state) {
        std::vector<ValveListRow> rows = readValveList(project.base, settings);
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_ValveListFileOrder(benchmark::State& state) {
    build(state, false);
}
void BM_ValveListSorted(benchmark::State& state) {
    build(state, true);
}

} // namespace

BENCHMARK(BM_ValveListFileOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValveListSorted)->Unit(benchmark::kMillisecond);

VESKLAR_BENCHMARK_MAIN()

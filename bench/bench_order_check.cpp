// The order check alone, in memory: the loop search and the reordering of generated networks of
// every shape, 100 to 100 000 sections, stored feeders first or shuffled.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "GeneratedNetworks.h"
#include "calc/OrderCheck.h"

using namespace vesklar;

namespace {

void BM_PlanSectionOrder(benchmark::State& state) {
    const auto shape = static_cast<bench::Shape>(state.range(0));
    const auto n = static_cast<int>(state.range(1));
    const bool shuffled = state.range(2) != 0;
    std::vector<SectionRecord> sections(1); // record 0 holds no section
    for (auto& s : bench::networkSections(shape, n, shuffled))
        sections.push_back(std::move(s));
    for (auto _ : state) {
        auto plan = calc::planSectionOrder(sections);
        if (!plan.loops.empty() || plan.moved != shuffled)
            state.SkipWithError("unexpected plan");
        benchmark::DoNotOptimize(plan);
    }
    state.SetLabel(std::string(bench::shapeName(shape)) + (shuffled ? " shuffled" : " in order"));
    state.counters["per_section"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_PlanSectionOrder)
    ->ArgNames({"shape", "n", "shuffled"})
    ->ArgsProduct({{0, 1, 2}, {100, 1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

VESKLAR_BENCHMARK_MAIN()

// The check and the calculation on generated networks of every shape, 100 to 100 000 sections,
// files included: each apart and both together, with the time per section.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "GeneratedNetworks.h"

using namespace vesklar;

namespace {

struct Project : bench::StoredProject {
    Project(bench::Shape shape, int n, bool shuffled)
        : StoredProject(bench::networkSections(shape, n, shuffled)) {}
};

bench::Shape shapeOf(const benchmark::State& state) { return static_cast<bench::Shape>(state.range(0)); }

void label(benchmark::State& state) {
    const auto n = state.range(1);
    state.SetLabel(std::string(bench::shapeName(shapeOf(state))) + (state.range(2) ? " shuffled" : " in order"));
    state.counters["per_section"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// The input check with the order check; a shuffled file is stored shuffled again before each run.
void BM_Check(benchmark::State& state) {
    Project p(shapeOf(state), static_cast<int>(state.range(1)), state.range(2) != 0);
    for (auto _ : state) {
        if (state.range(2)) {
            state.PauseTiming();
            p.write();
            state.ResumeTiming();
        }
        p.check();
    }
    label(state);
}

// The calculation of a checked project.
void BM_Calculate(benchmark::State& state) {
    Project p(shapeOf(state), static_cast<int>(state.range(1)), state.range(2) != 0);
    p.check();
    for (auto _ : state) {
        try {
            p.calculate();
        } catch (const std::exception& e) {
            // Some generated networks do not settle; the run goes on with the others.
            state.SkipWithError(e.what());
            break;
        }
    }
    label(state);
}

// What the calculation button costs.
void BM_CheckAndCalculate(benchmark::State& state) {
    Project p(shapeOf(state), static_cast<int>(state.range(1)), state.range(2) != 0);
    for (auto _ : state) {
        if (state.range(2)) {
            state.PauseTiming();
            p.write();
            state.ResumeTiming();
        }
        p.check();
        try {
            p.calculate();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    label(state);
}

void shapesAndSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape", "n", "shuffled"});
    b->ArgsProduct({{0, 1, 2}, {100, 1000, 10000, 100000}, {0, 1}});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Check)->Apply(shapesAndSizes);
BENCHMARK(BM_Calculate)->Apply(shapesAndSizes);
BENCHMARK(BM_CheckAndCalculate)->Apply(shapesAndSizes);

} // namespace

VESKLAR_BENCHMARK_MAIN()

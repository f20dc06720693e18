// Balancing a 1000-section network: the passes until it settles, the re-choice of the control
// valves and the results, on a tree as the earlier passes leave it.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <random>
#include <string>

#include "calc/Balancing.h"
#include "calc/CalcState.h"
#include "support/ProjectFixture.h"
#include "support/RegisterRows.h"
#include "support/TempDir.h"

using namespace vesklar;

namespace {

// Node i (1..n) drains into node i / 2; section k runs from node n + 1 - k, so every section comes
// after the ones that feed it and the root (node 1) is last. Nodes above n / 2 are consumers.
calc::CalcState makeNetwork(const std::filesystem::path& programDir, int n) {
    test::writeRegisterFile(
        programDir, "Injust.rvm",
        {test::registerRow(10, 0.016f, 0, 0.05f, 0.6f), test::registerRow(15, 0.021f, 0, 0.1f, 1.2f),
         test::registerRow(20, 0.027f, 0, 0.3f, 2.5f), test::registerRow(25, 0.035f, 0, 0.8f, 5)},
        "Stryp");
    test::writeRegisterFile(
        programDir, "Styr.rvm",
        {test::registerRow(10, 0.016f, 0.4f, 0, 0), test::registerRow(15, 0.021f, 1.0f, 0, 0),
         test::registerRow(15, 0.021f, 1.6f, 0, 0), test::registerRow(20, 0.027f, 2.5f, 0, 0),
         test::registerRow(25, 0.035f, 4.0f, 0, 0)},
        "Styr");
    calc::CalcState state(programDir);
    state.density = 988;
    state.basicThrottling = 1500;
    state.endPressure = 0;
    state.sections.assign(static_cast<std::size_t>(n) + 1, SectionRecord{});

    std::mt19937 random(12345);
    std::uniform_real_distribution<float> drop(200.0f, 3000.0f);
    std::vector<float> flow(static_cast<std::size_t>(n) + 1, 0.0f);
    for (int node = n; node >= 1; --node) {
        auto& s = state.sections[static_cast<std::size_t>(n + 1 - node)];
        s = SectionRecord::blank("Stal", 50);
        s.StartNode = std::to_string(node);
        s.EndNode = std::to_string(node / 2);
        const bool terminal = 2 * node > n;
        s.TerminalFlag = terminal ? 1 : 0;
        if (terminal)
            flow[static_cast<std::size_t>(node)] = 0.02f + 0.001f * static_cast<float>(node % 50);
        s.CalcFlow = flow[static_cast<std::size_t>(node)];
        flow[static_cast<std::size_t>(node / 2)] += s.CalcFlow;
        s.SectionPressureDrop = drop(random);
        s.InnerDiameter = terminal ? 0.016f : 0.027f;
        s.Velocity = s.CalcFlow / (s.InnerDiameter * s.InnerDiameter * 3.1415f * 900.0f);
        if (terminal || node % 7 == 0) {
            s.ThrottleValve = "Injust";
            s.ThrottleValveKind = "Stryp";
            s.ThrottleValveDimension = terminal ? 10 : 20;
            s.ThrottleKvMin = terminal ? 0.05f : 0.3f;
            s.ThrottleKvMax = terminal ? 0.6f : 2.5f;
        }
        if (terminal && node % 5 == 0)
            s.ControlValve = "Styr";
    }
    state.registers.valve("Injust");
    state.registers.valve("Styr");
    return state;
}

void BM_BalanceNetwork(benchmark::State& bench) {
    test::TempDir dir;
    const auto network = makeNetwork(dir.path(), static_cast<int>(bench.range(0)));
    for (auto _ : bench) {
        bench.PauseTiming();
        auto state = network;
        bench.ResumeTiming();
        calc::BalanceNetwork(state, 1500, false);
        benchmark::DoNotOptimize(state.sections.data());
    }
}

} // namespace

BENCHMARK(BM_BalanceNetwork)->Arg(1000)->Unit(benchmark::kMillisecond);

VESKLAR_BENCHMARK_MAIN()

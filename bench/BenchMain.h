#pragma once

// The benchmarks' main: the process set up as the program's main() sets it up, then Google
// Benchmark's usual main.

#include <benchmark/benchmark.h>

#include "platform/ProcessStart.h"

namespace vesklar::bench {

// Google Benchmark's usual main, after the process is set up.
inline int runBenchmarks(int& argc, char** argv) {
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}

} // namespace vesklar::bench

#define VESKLAR_BENCHMARK_MAIN()                                                                    \
    int main(int argc, char** argv) {                                                               \
        vesklar::platform::prepareProcess();                                                        \
        return vesklar::bench::runBenchmarks(argc, argv);                                           \
    }

#pragma once

// The benchmarks' main: the program's own memory settings, then Google Benchmark's usual main.

#include <benchmark/benchmark.h>

#include "platform/MemoryReuse.h"

#define VESKLAR_BENCHMARK_MAIN()                                                                    \
    int main(int argc, char** argv) {                                                               \
        vesklar::platform::keepFreedMemoryForReuse();                                               \
        ::benchmark::Initialize(&argc, argv);                                                       \
        if (::benchmark::ReportUnrecognizedArguments(argc, argv))                                   \
            return 1;                                                                               \
        ::benchmark::RunSpecifiedBenchmarks();                                                      \
        ::benchmark::Shutdown();                                                                    \
        return 0;                                                                                   \
    }

// Reading and writing a 1000-section file, as every calculation and review list does.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "model/RecordFile.h"
#include "support/TempDir.h"

using namespace vesklar;

static void BM_ReadWriteSectionFile(benchmark::State& state) {
    test::TempDir dir;
    auto path = dir / "bench.rd2";
    std::vector<SectionRecord> records(1001);
    for (std::size_t i = 1; i < records.size(); ++i) {
        records[i] = SectionRecord::blank("Stal", 50);
        records[i].StartNode = std::to_string(i + 1);
        records[i].EndNode = std::to_string(i / 2 + 1);
    }
    for (auto _ : state) {
        writeAllRecords(path, records);
        auto back = readAllRecords<SectionRecord>(path);
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(BM_ReadWriteSectionFile)->Unit(benchmark::kMillisecond);

VESKLAR_BENCHMARK_MAIN()

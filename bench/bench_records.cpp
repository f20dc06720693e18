// Reading and writing a 1000-section file, as every calculation and review list does.
#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "GeneratedNetworks.h"
#include "model/RecordFile.h"
#include "support/TempDir.h"

using namespace vesklar;

// Each iteration writes all 1001 records into a fresh temporary folder and reads them back, so the
// time covers both directions through the file.
static void BM_ReadWriteSectionFile(benchmark::State& state) {
    test::TempDir dir;
    auto path = dir / "bench.rd2";
    // Record 0 stays default-constructed; records 1 to 1000 become blank sections.
    std::vector<SectionRecord> records(1001);
    for (std::size_t i = 1; i < records.size(); ++i) {
        records[i] = SectionRecord::blank("Stal", 50);
        // Section i runs from node i + 1 to node i / 2 + 1, so the nodes form a binary tree rooted
        // at node 1: section 1 runs 2 to 1, section 5 runs 6 to 3.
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

// The codec alone, without the file: a generated network of 1000 sections after a calculation,
// with a status text on every section and an info text with Swedish letters on every tenth.
static std::vector<SectionRecord> calculatedSections() {
    auto sections = bench::networkSections(bench::Shape::RandomTree, 1000, false);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        sections[i].ThrottleValveKind = "Stryp";
        // ThrottleValveKind is set on every section, but the status text only on indexes 0, 3, 6
        // and so on (334 of the 1000); the rest stay empty.
        sections[i].FlowStatus = i % 3 == 0 ? "Flöde > max" : "";
        if (i % 10 == 0)
            sections[i].InfoText = "Radiator i kök, plan 2, mot gården";
    }
    return sections;
}

static void BM_EncodeSections(benchmark::State& state) {
    const auto sections = calculatedSections();
    // One Size-byte slot per section, allocated outside the timed loop so only encoding is
    // measured.
    std::vector<std::uint8_t> bytes(sections.size() * SectionRecord::Size);
    for (auto _ : state) {
        // Section i fills the slot starting at byte i * Size, e.g. section 2 fills bytes 2 * Size
        // up to 3 * Size - 1.
        for (std::size_t i = 0; i < sections.size(); ++i)
            codec::encodeInto(sections[i], std::span<std::uint8_t>(bytes).subspan(i * SectionRecord::Size,
                                                                                  SectionRecord::Size));
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_EncodeSections)->Unit(benchmark::kMicrosecond);

static void BM_DecodeSections(benchmark::State& state) {
    const auto sections = calculatedSections();
    std::vector<std::uint8_t> bytes(sections.size() * SectionRecord::Size);
    for (std::size_t i = 0; i < sections.size(); ++i)
        codec::encodeInto(sections[i], std::span<std::uint8_t>(bytes).subspan(i * SectionRecord::Size,
                                                                              SectionRecord::Size));
    for (auto _ : state) {
        // The 1000 target records are allocated inside the timed loop, so their construction
        // counts in each iteration.
        std::vector<SectionRecord> back(sections.size());
        for (std::size_t i = 0; i < back.size(); ++i)
            codec::decodeInto(back[i], std::span<const std::uint8_t>(bytes).subspan(i * SectionRecord::Size,
                                                                                    SectionRecord::Size));
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(BM_DecodeSections)->Unit(benchmark::kMicrosecond);

VESKLAR_BENCHMARK_MAIN()

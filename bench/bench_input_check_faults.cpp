// The input check of a damaged project whose 1000 sections are all blank: every section pairs
// with every other, 2 000 000 error records (132 MB). The goal is under a second, with the
// records written as found so the peak memory stays that of the sections.
#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include <sys/resource.h>

#include <vector>

#include "calc/InputCheck.h"
#include "support/ProjectFixture.h"
#include "support/TempDir.h"

using namespace vesklar;

namespace {

void BlankSectionsChecked(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    test::TempDir dir;
    const auto base = dir.path() / "Net";
    test::writeProject(base, test::defaultGeneral(),
                       std::vector<SectionRecord>(static_cast<std::size_t>(n), SectionRecord::blank("", 50)));
    int records = 0;
    for (auto _ : state)
        records = calc::KontrolleraIndata(base, dir.path(), "", {});
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["error_records"] = records;
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

BENCHMARK(BlankSectionsChecked)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

VESKLAR_BENCHMARK_MAIN()

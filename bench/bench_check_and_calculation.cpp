// What the calculation button costs on a stored project: the input check and the whole calculation
// run, files included, on generated tree networks of 100 and 1000 sections, and with a general file
// far larger than its record.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "GeneratedNetworks.h"
#include "support/SparseFiles.h"

using namespace vesklar;

namespace {

// Node i (1..n) drains into node i / 2: section i runs from node i to node i / 2, the boiler from
// node 1 to node 0; the sections are those of the generated networks. rootFirst lists them as
// entered from the boiler out, so the check has to reorder them; otherwise they are stored feeders
// first, as after an earlier calculation.
std::vector<SectionRecord> treeSections(int n, bool rootFirst) {
    std::vector<int> parent(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i)
        parent[i] = i / 2;
    std::vector<int> nodes(static_cast<std::size_t>(n));
    std::iota(nodes.begin(), nodes.end(), 1);
    if (!rootFirst)
        std::reverse(nodes.begin(), nodes.end());
    return bench::sectionsOf(parent, nodes);
}

// checkAndCalculate() is the button's run: one commit of every changed file.
struct TreeProject : bench::StoredProject {
    TreeProject(int n, bool rootFirst) : StoredProject(treeSections(n, rootFirst)) {}
};

// A project calculated again: the check finds it in order and rewrites nothing.
void BM_CheckAndCalculate(benchmark::State& bench) {
    TreeProject tree(static_cast<int>(bench.range(0)), false);
    for (auto _ : bench)
        tree.checkAndCalculate();
    bench.SetComplexityN(bench.range(0));
}
BENCHMARK(BM_CheckAndCalculate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

// The first calculation of a network entered from the boiler out: the check reorders it.
void BM_CheckAndCalculateEnteredRootFirst(benchmark::State& bench) {
    TreeProject tree(static_cast<int>(bench.range(0)), true);
    for (auto _ : bench) {
        bench.PauseTiming();
        tree.write();
        bench.ResumeTiming();
        tree.checkAndCalculate();
    }
    bench.SetComplexityN(bench.range(0));
}
BENCHMARK(BM_CheckAndCalculateEnteredRootFirst)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A general file that is its record followed by 4 GB of holes (damaged, or made sparse): the run
// costs what it costs without them, well under a second, and its peak memory stays far below
// 300 MB. The file keeps its holes.
void BM_CheckAndCalculateGeneralFileWithLargeTail(benchmark::State& bench) {
    TreeProject tree(1000, false);
    const auto general = ProjectFiles{tree.base}.general();
    test::extendWithHole(general, GeneralRecord::Size + (std::uint64_t{4} << 30));
    for (auto _ : bench)
        tree.checkAndCalculate();
    bench.counters["peak_rss_MB"] = static_cast<double>(test::ProcessUse::now().peakResidentKB) / 1024.0;
    bench.counters["general_file_blocks"] = static_cast<double>(test::allocatedBlocks(general));
}
BENCHMARK(BM_CheckAndCalculateGeneralFileWithLargeTail)->Unit(benchmark::kMillisecond);

} // namespace

VESKLAR_BENCHMARK_MAIN()

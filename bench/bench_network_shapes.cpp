// The check and the calculation on generated networks of every shape, 100 to 100 000 sections,
// files included: each apart and both together, with the time per section. The project lies in
// the system's temporary folder: run with TMPDIR=/dev/shm for a RAM disk, TMPDIR on a real disk
// otherwise.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "GeneratedNetworks.h"
#include "model/RecordFile.h"

using namespace vesklar;

namespace {

struct Project : bench::StoredProject {
    Project(bench::Shape shape, int n, bool shuffled)
        : StoredProject(bench::networkSections(shape, n, shuffled)) {}
};

bench::Shape shapeOf(const benchmark::State& state) {
    return static_cast<bench::Shape>(state.range(0));
}

void label(benchmark::State& state) {
    const auto n = state.range(1);
    state.SetLabel(std::string(bench::shapeName(shapeOf(state))) +
                   (state.range(2) ? " shuffled" : " in order"));
    state.counters["per_section"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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

// Stores the project as entered, without the material file of an earlier run.
void enter(const Project& p) {
    p.write();
    std::filesystem::remove(ProjectFiles{p.base}.materials());
}

// The same, untimed.
void enter(benchmark::State& state, const Project& p) {
    state.PauseTiming();
    enter(p);
    state.ResumeTiming();
}

// A project as entered and calculated: the sections stored as entered (in order or shuffled) and
// the material file of an earlier run gone, so the run has every result file to write. What the
// calculation button runs, without its section limit.
void BM_EnteredAndCalculated(benchmark::State& state) {
    Project p(shapeOf(state), static_cast<int>(state.range(1)), state.range(2) != 0);
    for (auto _ : state) {
        enter(state, p);
        try {
            p.checkAndCalculate();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    label(state);
}

// Every byte of a file, in one read.
std::vector<std::uint8_t> wholeFile(const std::filesystem::path& path) {
    auto file = RecordFile::open(path, 1, RecordFile::Mode::ReadOnly);
    return file.read(file.count());
}

// Every file of the folder (not of its subfolders) with its bytes.
std::map<std::filesystem::path, std::vector<std::uint8_t>> filesIn(const std::filesystem::path& folder) {
    std::map<std::filesystem::path, std::vector<std::uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path()] = wholeFile(entry.path());
    return files;
}

// The floor of the run above: what no run can do without. The general record, the sections and
// every register are read once; every file the run changes (found by comparing the project folder
// before and after a real run) is replaced once, all together, with a sync, as the run replaces
// them: the general record, which says whether the results are valid, last.
void BM_FilesFloor(benchmark::State& state) {
    Project p(shapeOf(state), static_cast<int>(state.range(1)), state.range(2) != 0);
    const ProjectFiles files{p.base};
    // The first run makes the files every later run finds (the empty error file).
    p.checkAndCalculate();
    enter(p);
    const auto before = filesIn(p.base.parent_path());
    p.checkAndCalculate();
    std::vector<std::pair<std::filesystem::path, std::vector<std::uint8_t>>> changed;
    for (auto& [path, bytes] : filesIn(p.base.parent_path())) {
        const auto old = before.find(path);
        if (old == before.end() || old->second != bytes)
            changed.emplace_back(path, std::move(bytes));
    }
    std::stable_partition(changed.begin(), changed.end(),
                          [&](const auto& f) { return f.first != files.general(); });
    std::vector<FileContents> replacements;
    for (const auto& [path, bytes] : changed)
        replacements.push_back({path, bytes});
    state.counters["files_replaced"] = static_cast<double>(replacements.size());

    for (auto _ : state) {
        enter(state, p);
        std::size_t read = 0;
        read += wholeFile(files.general()).size();
        read += wholeFile(files.sections()).size();
        for (const auto& entry : std::filesystem::directory_iterator(p.programDir))
            read += wholeFile(entry.path()).size();
        benchmark::DoNotOptimize(read);
        replaceFilesContents(replacements);
    }
    label(state);
}

void goalSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape", "n", "shuffled"});
    b->ArgsProduct({{0, 1, 2}, {1000, 100006}, {0, 1}});
    b->Unit(benchmark::kMillisecond);
}

void shapesAndSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape", "n", "shuffled"});
    b->ArgsProduct({{0, 1, 2}, {100, 1000, 10000, 100000}, {0, 1}});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Check)->Apply(shapesAndSizes);
BENCHMARK(BM_Calculate)->Apply(shapesAndSizes);
BENCHMARK(BM_CheckAndCalculate)->Apply(shapesAndSizes);
BENCHMARK(BM_EnteredAndCalculated)->Apply(goalSizes);
BENCHMARK(BM_FilesFloor)->Apply(goalSizes);

} // namespace

VESKLAR_BENCHMARK_MAIN()

// The check and the calculation on generated networks of every shape, 100 to 100 000 sections,
// files included: each apart and both together, with the time per section. The project lies in
// the system's temporary folder: run with TMPDIR=/dev/shm for a RAM disk, TMPDIR on a real disk
// otherwise.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "GeneratedNetworks.h"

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

// Stores the project as entered, without the material file of an earlier run, untimed.
void enter(benchmark::State& state, const Project& p) {
    state.PauseTiming();
    p.write();
    std::filesystem::remove(ProjectFiles{p.base}.materials());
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

// The floor of the run above: what no run can do without. The general record, the sections and
// every register are read once; the files the run changes (sections and material quantities,
// taken from a real run) are replaced once each, together, with a sync; the general record is
// written in place.
void BM_FilesFloor(benchmark::State& state) {
    Project p(shapeOf(state), static_cast<int>(state.range(1)), state.range(2) != 0);
    const ProjectFiles files{p.base};
    p.checkAndCalculate();
    const auto newSections = test::readBytes(files.sections());
    const auto newMaterials = test::readBytes(files.materials());
    const auto general = readRecordAt<GeneralRecord>(files.general(), 0);
    std::vector<std::filesystem::path> registers;
    for (const auto& e : std::filesystem::directory_iterator(p.programDir))
        registers.push_back(e.path());
    for (auto _ : state) {
        enter(state, p);
        std::size_t read = 0;
        read += test::readBytes(files.general()).size();
        read += test::readBytes(files.sections()).size();
        for (const auto& entry : std::filesystem::directory_iterator(p.programDir))
            read += test::readBytes(entry.path()).size();
        benchmark::DoNotOptimize(read);
        replaceFilesContents({{files.sections(), newSections}, {files.materials(), newMaterials}});
        writeRecordAt(files.general(), 0, general);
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

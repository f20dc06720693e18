// The list windows on the offscreen platform, each shown and painted: the error list window on the
// 2 000 000 error records of 1000 blank sections (goal: open in under a second, peak resident
// size under 100 MB), and the review page of a calculated 1000-section project, entered and
// switched to the result list (goal: each at most three times one check and calculation of the
// same project, measured here as well).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QApplication>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <memory>

#include "BenchMain.h"
#include "GeneratedNetworks.h"
#include "app/ProgramProcess.h"
#include "calc/InputCheck.h"
#include "platform/QtServices.h"
#include "ui/main/ErrorListModel.h"
#include "ui/main/ErrorListWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ReviewListsPage.h"

using namespace vesklar;

namespace {

double peakResidentMB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The main window as the program makes it, on the given program folder, with a project open.
struct Window {
    platform::QtServices qt;
    platform::AppServices services;
    std::unique_ptr<ui::MainWindow> form;

    Window(const std::filesystem::path& programDir, const std::filesystem::path& base)
        : services(qt.services(programDir, true)) {
        form = std::make_unique<ui::MainWindow>(services);
        form->FormCreate(
            {QStringLiteral("vesklar"), QString::fromStdString(ProjectFiles{base}.general().string())});
        form->resize(1024, 768);
        form->show();
        QCoreApplication::processEvents();
    }
    ~Window() { form->hide(); }
};

// Laid out and painted as the window system asks before the user sees it: the pending layout and
// update requests, once.
void paint(QWidget*) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void BM_ErrorListWindowBlankSections(benchmark::State& state) {
    test::TempDir dir;
    const auto base = dir.path() / "Tom";
    test::writeProject(base, test::defaultGeneral(),
                       std::vector<SectionRecord>(1000, SectionRecord::blank("", 50)));
    const int records = calc::KontrolleraIndata(base, dir.path(), "", {});
    const auto errors = ProjectFiles{base}.errors();
    const auto aside = dir.path() / "aside";
    Window window(dir.path(), base);
    for (auto _ : state) {
        state.PauseTiming();
        // Closed and emptied, as before a check, so that every round reads the file anew.
        window.form->Form2->close();
        std::filesystem::rename(errors, aside);
        window.form->Form2->VisaFel();
        std::filesystem::rename(aside, errors);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        window.form->VisaFel();
        paint(window.form->Form2);
    }
    if (window.form->Form2->StringGrid1->model()->rowCount() != records)
        state.SkipWithError("the window does not show every record");
    state.counters["error_records"] = records;
    state.counters["peak_rss_MB"] = peakResidentMB();
}
BENCHMARK(BM_ErrorListWindowBlankSections)->Unit(benchmark::kMillisecond)->Iterations(3);

// A calculated tree of 1000 sections (node i drains into node i / 2), stored feeders first.
struct CalculatedProject : bench::StoredProject {
    CalculatedProject() : StoredProject(sections(1000)) {
        check();
        calculate();
    }
    static std::vector<SectionRecord> sections(int n) {
        std::vector<int> parent(static_cast<std::size_t>(n) + 1, 0);
        for (int i = 1; i <= n; ++i)
            parent[static_cast<std::size_t>(i)] = i / 2;
        std::vector<int> nodes;
        for (int i = n; i >= 1; --i)
            nodes.push_back(i);
        return bench::sectionsOf(parent, nodes);
    }
};

// What the calculation button runs: one commit of every changed file.
void BM_CheckAndCalculate1000(benchmark::State& state) {
    CalculatedProject project;
    for (auto _ : state)
        project.checkAndCalculate();
}
BENCHMARK(BM_CheckAndCalculate1000)->Unit(benchmark::kMillisecond);

void BM_EnterReviewPage1000(benchmark::State& state) {
    CalculatedProject project;
    Window window(project.programDir, project.base);
    auto* pages = window.form->PageControl1;
    pages->setCurrentIndex(ui::MainWindow::ReviewPage);
    window.form->Granska->IndatListButton->click();
    for (auto _ : state) {
        state.PauseTiming();
        pages->setCurrentIndex(ui::MainWindow::CalcPage);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        pages->setCurrentIndex(ui::MainWindow::ReviewPage);
        paint(window.form.get());
    }
    state.counters["rows"] = window.form->Granska->StringGrid1->model()->rowCount();
}
BENCHMARK(BM_EnterReviewPage1000)->Unit(benchmark::kMillisecond);

void BM_SwitchToResultList1000(benchmark::State& state) {
    CalculatedProject project;
    Window window(project.programDir, project.base);
    window.form->PageControl1->setCurrentIndex(ui::MainWindow::ReviewPage);
    auto* page = window.form->Granska;
    for (auto _ : state) {
        state.PauseTiming();
        page->IndatListButton->click();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        page->ResultListButton->click();
        paint(window.form.get());
    }
    state.counters["rows"] = page->StringGrid1->model()->rowCount();
}
BENCHMARK(BM_SwitchToResultList1000)->Unit(benchmark::kMillisecond);

// The page's own part of both: the fill of the input list and the result list, headers and column
// widths included, without the events that paint the window.
void BM_FillListsWithoutPainting1000(benchmark::State& state) {
    CalculatedProject project;
    Window window(project.programDir, project.base);
    window.form->PageControl1->setCurrentIndex(ui::MainWindow::ReviewPage);
    auto* page = window.form->Granska;
    bool result = false;
    for (auto _ : state) {
        (result ? page->ResultListButton : page->IndatListButton)->setChecked(true);
        result = !result;
    }
    QCoreApplication::processEvents();
}
BENCHMARK(BM_FillListsWithoutPainting1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const app::ProgramProcess process(argc, argv);
    return bench::runBenchmarks(argc, argv);
}

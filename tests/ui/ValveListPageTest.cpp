/*
 * Tests the valve list on the review page of the example project "Villa", built from the sample
 * registers. The fixture writes the registers and the project, starts the window on it, and waits
 * until the window is exposed. Most tests calculate, show the list, and compare the grid's rows
 * with reports::readValveList on the project files. The print tests swap in a recording printer
 * through services->makeReportPrinter and compare its texts with reports::PrintValveList run
 * directly. The last test prints the list to a PDF next to the project through
 * platform::QtReportPrinter.
 */
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <fstream>

#include "ProjectTable.h"
#include "RegisterTable.h"
#include "platform/QtReportPrinter.h"
#include "reports/ValveList.h"
#include "reports/ValveListReport.h"
#include "support/RecordingPrinter.h"
#include "support/SampleData.h"
#include "support/TextFiles.h"
#include "ui/MainWindowFixture.h"
#include "ui/main/CalculationPage.h"
#include "ui/main/Controls.h"
#include "ui/main/GeneralDataPage.h"
#include "ui/main/GranskaPage.h"

namespace vesklar::test {
namespace {

using reports::ValveListRow;
using ui::MainWindow;
using Rows = std::vector<ValveListRow>;

// A printer that keeps the report name of every job and where its texts begin.
class JobLog : public RecordingPrinter {
public:
    // One entry per job: the report name from beginJob.
    std::vector<std::string> reports;
    // The value of texts.size() when each job began. Job i's texts run from firstText[i] to the
    // next job's start, or to the end for the last job.
    std::vector<std::size_t> firstText;
    void beginJob(const reports::PrintJobInfo& info) override {
        RecordingPrinter::beginJob(info);
        reports.push_back(info.reportName);
        firstText.push_back(texts.size());
    }
};

// The same texts at the same places, in the same order.
void expectSamePrintout(const std::vector<PrintedText>& printed, const std::vector<PrintedText>& expected) {
    // Sizes are asserted first so that the indexing below stays in range. A mismatch reports its
    // index through the streamed i.
    ASSERT_EQ(printed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(
            std::tie(printed[i].page, printed[i].y, printed[i].x, printed[i].text, printed[i].points),
            std::tie(expected[i].page, expected[i].y, expected[i].x, expected[i].text, expected[i].points))
            << i;
}

// The example project on the sample registers: every kind of valve ("Stryp", "Diff", "FastKv",
// control and shut-off valves), so its calculated valve list holds every kind of row.
class ValveListPage : public MainWindowFixture {
protected:
    // The window is shown and exposed so that the grid has its real size, which the column-width
    // check relies on. Messages from starting up are cleared.
    void SetUp() override {
        MainWindowFixture::SetUp();
        writeSampleRegisters(programDir.path());
        const auto villa = sampleVilla();
        writeProject(base, villa.general, villa.sections);
        start({path(ProjectFiles{base}.general())});
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        prompter.clear();
    }

    void calculate() {
        showPage(MainWindow::CalcPage);
        form->Kalkyl->Beraekna->click();
    }
    // makeReportPrinter must be copyable, so the unique_ptr sits inside a shared_ptr. The first
    // call moves the printer out and any later call returns an empty pointer. The returned raw
    // pointer is for inspection while whoever took the printer still holds it.
    template <class P = RecordingPrinter> P* usePrinter() {
        auto owned = std::make_unique<P>();
        P* printer = owned.get();
        auto shared = std::make_shared<std::unique_ptr<P>>(std::move(owned));
        services->makeReportPrinter = [shared](QWidget*) -> std::unique_ptr<reports::ReportPrinter> {
            return std::move(*shared);
        };
        return printer;
    }

    ui::GranskaPage& page() { return *form->Granska; }
    QTableView* grid() { return page().StringGrid1; }
    void showValveList() {
        showPage(MainWindow::ReviewPage);
        // Clicking VentilFortButton builds the list from the project files as they are at that
        // moment.
        page().VentilFortButton->click();
    }

    // The grid's data rows.
    Rows shownRows() {
        Rows rows;
        // Header rows, counted by fixedRows, are skipped. Each data row is read as
        // ValveListColumns strings, in the same form readValveList returns.
        for (int r = page().fixedRows(); r < grid()->model()->rowCount(); ++r) {
            ValveListRow row;
            for (int c = 0; c < reports::ValveListColumns; ++c)
                row[static_cast<std::size_t>(c)] = page().cell(r, c).toStdString();
            rows.push_back(row);
        }
        return rows;
    }
    Rows listFromFile(bool sorted) {
        // Reads the list straight from the files with the window's current flow unit. The last
        // flag picks sorted order or file order.
        return reports::readValveList(base, {form->AllmIndata->flowUnit(), true, sorted});
    }
    // Whether some row of the list holds the text in the column.
    static bool anyCell(const Rows& rows, std::size_t column, const std::string& text) {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const ValveListRow& r) { return r[column] == text; });
    }

    std::filesystem::path base = projects / "Villa";
};

// DimWayCheckBox is turned on first to show that choosing the list clears and disables it. The
// columns must fill the grid width minus 8 and minus the scroll bar's extent plus 3. For example,
// an 800-pixel grid with a 16-pixel scroll bar gives columns summing to 773.
TEST_F(ValveListPage, ChoosingTheListShowsEveryValveOfTheCalculatedProject) {
    calculate();
    showPage(MainWindow::ReviewPage);
    page().DimWayCheckBox->setChecked(true);
    ASSERT_TRUE(state().DimPathView);
    page().VentilFortButton->click();

    EXPECT_EQ(grid()->model()->columnCount(), 8);
    EXPECT_EQ(page().cell(0, 0), QStringLiteral("Sträcka"));
    EXPECT_EQ(page().cell(1, 2), QStringLiteral("l/h")); // the example enters W
    EXPECT_EQ(page().cell(0, 7), QStringLiteral("Anmärkning"));
    const Rows rows = shownRows();
    EXPECT_EQ(rows, listFromFile(false));
    // Each kind of row is there: shut-off, throttle with a presetting, control with its authority.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                            [](const ValveListRow& r) { return r[6].empty() && !r[3].empty(); }));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                            [](const ValveListRow& r) { return r[7].rfind("Aukt. ", 0) == 0; }));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const ValveListRow& r) { return !r[4].empty(); }));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const ValveListRow& r) { return !r[5].empty(); }));

    // The view's controls.
    EXPECT_FALSE(page().DimWayCheckBox->isChecked());
    EXPECT_FALSE(page().DimWayCheckBox->isEnabled());
    EXPECT_FALSE(state().DimPathView);
    EXPECT_TRUE(page().SortCheckBox->isEnabled());
    EXPECT_FALSE(page().SoekSpeedButton1->isEnabled());
    EXPECT_TRUE(page().UtskriftButton->isEnabled());
    EXPECT_EQ(page().UtskriftButton->toolTip(), QStringLiteral("Utskrift av ventilförteckning"));
    // Column 7 takes the rest of the grid's width.
    int sum = 0;
    for (int c = 0; c < grid()->model()->columnCount(); ++c)
        sum += grid()->columnWidth(c);
    // The rows of the example need a scroll bar: its width and 3 stay free.
    ASSERT_GT(grid()->verticalHeader()->length(), grid()->viewport()->height());
    const int margin = grid()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid()) + 3;
    EXPECT_EQ(sum, grid()->width() - 8 - margin);
    EXPECT_TRUE(prompter.log.empty());
}

// Checking the sort box re-sorts the shown list, and unchecking it rebuilds file order. The box
// stays checked while the results list disables it, and the next valve-list build applies it.
TEST_F(ValveListPage, SortedInPlaceAndRebuiltInFileOrder) {
    calculate();
    showValveList();
    const Rows fileOrder = shownRows();
    page().SortCheckBox->setChecked(true);
    const Rows sorted = shownRows();
    EXPECT_EQ(sorted, listFromFile(true));
    EXPECT_NE(sorted, fileOrder);
    page().SortCheckBox->setChecked(false);
    EXPECT_EQ(shownRows(), fileOrder);

    // The box keeps its state between views and applies at the next build.
    page().SortCheckBox->setChecked(true);
    page().ResultListButton->click();
    EXPECT_FALSE(page().SortCheckBox->isEnabled());
    EXPECT_TRUE(page().SortCheckBox->isChecked());
    page().VentilFortButton->click();
    EXPECT_EQ(shownRows(), sorted);
}

// The results list brings back ReviewColumns and the header from resultListHeader. FlowUnit::Watt
// matches the example, which enters W.
TEST_F(ValveListPage, OtherListsLeaveNoValveListBehind) {
    calculate();
    showValveList();
    page().ResultListButton->click();
    EXPECT_EQ(grid()->model()->columnCount(), reports::ReviewColumns);
    EXPECT_FALSE(page().SortCheckBox->isEnabled());
    EXPECT_TRUE(page().SoekSpeedButton1->isEnabled());
    const auto header = reports::resultListHeader(FlowUnit::Watt);
    for (int r = 0; r < reports::ReviewFixedRows; ++r)
        for (int c = 0; c < reports::ReviewColumns; ++c)
            EXPECT_EQ(page().cell(r, c).toStdString(),
                      header[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])
                << r << " " << c;
    EXPECT_EQ(page().UtskriftButton->toolTip(), QStringLiteral("Utskrift av resultat"));
}

// A single and a double click on row 4, column 1 change neither Info, the page nor the current
// section.
TEST_F(ValveListPage, ClicksOnTheListOpenNothing) {
    calculate();
    showValveList();
    const int section = state().CurrentSection;
    page().Info->setText(QStringLiteral("kvar"));
    const QPoint at = grid()->visualRect(grid()->model()->index(4, 1)).center();
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(page().Info->text(), QStringLiteral("kvar"));
    EXPECT_EQ(form->PageControl1->currentIndex(), MainWindow::ReviewPage);
    EXPECT_EQ(state().CurrentSection, section);
}

// The search for a throttle valve without a status starts at the second record. Writing the file
// leaves the shown grid unchanged, and the list is rebuilt only when the review page is shown
// again.
TEST_F(ValveListPage, ShowingThePageAgainRebuildsTheList) {
    calculate();
    showValveList();
    // The example's first section with a throttle valve gets another presetting in the file.
    auto sections = readAllRecords<SectionRecord>(ProjectFiles{base}.sections());
    auto throttle = std::find_if(sections.begin() + 1, sections.end(), [](const SectionRecord& s) {
        return !s.ThrottleValve.empty() && s.ValveStatus.empty();
    });
    ASSERT_NE(throttle, sections.end());
    throttle->ThrottleKvSetting = 7.77f;
    writeAllRecords(ProjectFiles{base}.sections(), sections);
    EXPECT_FALSE(anyCell(shownRows(), 3, "7.77"));
    showPage(MainWindow::FilePage);
    showPage(MainWindow::ReviewPage);
    EXPECT_TRUE(anyCell(shownRows(), 3, "7.77"));
    EXPECT_EQ(shownRows(), listFromFile(false));
}

// The grid is built before the calculation, so its rows are stale. The printout must equal
// PrintValveList on the calculated file. The Aktion text is compared exactly, including its
// trailing spaces.
TEST_F(ValveListPage, CalculationPrintsTheNewListNotTheStaleGrid) {
    // The grid shows the list before the calculation: no presetting yet.
    showValveList();
    const Rows stale = shownRows();
    form->Kalkyl->VentilFortCheckBox->setChecked(true);
    auto* printer = usePrinter();
    calculate();
    EXPECT_EQ(form->Kalkyl->Aktion->text(), QStringLiteral("Utskrift klar         "));
    EXPECT_EQ(printer->jobsEnded, 1);
    EXPECT_EQ(printer->lastJob.reportName, "ventillista");
    EXPECT_TRUE(prompter.messages().empty());

    // What the calculated file gives, printed straight: the same texts at the same places.
    RecordingPrinter expected;
    reports::PrintValveList(base, form->printSettings(), false, expected);
    expectSamePrintout(printer->texts, expected.texts);
    const Rows calculated = listFromFile(false);
    EXPECT_NE(calculated, stale);
    for (const ValveListRow& row : calculated) {
        for (const std::string& text : row) {
            // Every non-empty cell of the calculated list must appear somewhere in the printout.
            EXPECT_TRUE(text.empty() || !printer->find(text).empty()) << text;
        }
    }

    // Back on the review page the grid shows what was printed.
    showPage(MainWindow::ReviewPage);
    EXPECT_EQ(shownRows(), calculated);
}

// With both print boxes on, the results job comes before the valve-list job. The valve-list job is
// the slice from firstText[1] to the end, compared with a sorted PrintValveList. The last check
// shows that sorting does change the order, so this comparison can tell sorted output from
// unsorted.
TEST_F(ValveListPage, CalculationPrintsTheValveListWhateverTheGridShowsAndAfterTheResults) {
    showPage(MainWindow::ReviewPage);
    page().IndatListButton->click();
    page().SortCheckBox->setChecked(true); // disabled for the user here, yet its state counts
    form->Kalkyl->CheckBox1->setChecked(true);
    form->Kalkyl->VentilFortCheckBox->setChecked(true);
    auto* printer = usePrinter<JobLog>();
    calculate();
    EXPECT_EQ(printer->reports, (std::vector<std::string>{"resultat", "ventillista"}));
    EXPECT_EQ(printer->jobsEnded, 2);
    EXPECT_FALSE(printer->find("INJUSTERINGSLISTA").empty());
    // The valve list's job is the sorted list from the calculated file, nothing else.
    RecordingPrinter expected;
    reports::PrintValveList(base, form->printSettings(), true, expected);
    ASSERT_EQ(printer->firstText.size(), 2u);
    const std::vector<PrintedText> valveJob(
        printer->texts.begin() + static_cast<std::ptrdiff_t>(printer->firstText[1]), printer->texts.end());
    expectSamePrintout(valveJob, expected.texts);
    EXPECT_NE(listFromFile(true), listFromFile(false));
}

TEST_F(ValveListPage, PrintFailureAfterTheCalculationIsShown) {
    form->Kalkyl->VentilFortCheckBox->setChecked(true);
    auto* printer = usePrinter();
    // The printer fails once 3 texts are printed. The failure shows as one message, Aktion keeps
    // its printing text, and the job is aborted, not ended.
    printer->failAfterTexts = 3;
    calculate();
    EXPECT_EQ(prompter.messages(), std::vector<QString>{QStringLiteral("printer failed")});
    EXPECT_EQ(form->Kalkyl->Aktion->text(), QStringLiteral("Skriver ut ventillista   "));
    EXPECT_EQ(printer->jobsAborted, 1);
    EXPECT_EQ(printer->jobsEnded, 0);
}

// The window is restarted with no project. Checking the button leaves the results grid's column
// count, keeps the sort box disabled and shows nothing.
TEST_F(ValveListPage, WithoutProjectTheButtonDoesNothing) {
    form->hide();
    form.reset();
    start();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    prompter.clear();
    page().VentilFortButton->setChecked(true);
    EXPECT_FALSE(page().SortCheckBox->isEnabled());
    EXPECT_EQ(grid()->model()->columnCount(), reports::ReviewColumns);
    EXPECT_TRUE(prompter.log.empty());
}

TEST(ValveListPdf, ReportBecomesAPdfBesideTheProject) {
    TempDir dir;
    SectionRecord s = makeSection("7", "R");
    s.ShutOffValve = "Kul";
    s.ThrottleValve = "STAD";
    s.ThrottleValveKind = "Stryp";
    s.ThrottleKvSetting = 0.35f;
    s.ValveStatus = "Går ej";
    writeProject(dir / "Net", defaultGeneral(), {s});
    // The chooser callback accepts the offered file name as the output, and noPrintQueues lists no
    // printers, so the job is written to a PDF.
    platform::QtReportPrinter printer(
        [](QPrinter& p, const QString& offered) {
            p.setOutputFileName(offered);
            return true;
        },
        platform::noPrintQueues());
    ASSERT_TRUE(printer.choosePrinter(reports::reportJob(dir / "Net", reports::ReportKind::ValveList)));
    const auto written = reports::PrintValveList(dir / "Net", reports::PrintSettings{}, false, printer);
    // The file is named after the project base with "-ventillista.pdf" added, and it starts with
    // the PDF signature.
    EXPECT_EQ(written, dir / "Net-ventillista.pdf");
    std::ifstream in(written, std::ios::binary);
    const std::string pdf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
}

} // namespace
} // namespace vesklar::test

/*
 * Drives the real main window through the review page's print button and the error list window's
 * print button. It judges each report by what a recording printer, the scripted prompter and the
 * page's memo saw. Most tests first write and calculate the three-section project on disk, then
 * start the window on it and open the review page, so every report has results to print. Before
 * printing, each test swaps the window's report printer factory through usePrinter and keeps a
 * pointer to read the printer's counts, job names and drawn texts. Some tests hand in a real Qt
 * printer instead, which writes PDF files beside the project or sends jobs to a fake print queue
 * whose shared state the test reads and changes.
 */
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <fstream>

#include "calc/NetworkCalculation.h"
#include "model/RecordFile.h"
#include "platform/QtReportPrinter.h"
#include "support/FakePrintQueues.h"
#include "support/RecordingPrinter.h"
#include "support/ThreeSectionNetwork.h"
#include "ui/main/ErrorListWindow.h"
#include "ui/main/ReviewListsPage.h"
#include "ui/MainWindowFixture.h"

namespace vesklar::test {
namespace {

using ui::MainWindow;

// Compared with prompter.messages(): this is told when a print has no project behind it, after the
// set-up dialog has been answered either way.
const QString NothingToPrint = QStringLiteral("Det finns inget att skriva ut");
// Told when the review page or the error list is used with no project open.
const QString NoProject = QStringLiteral("Fil måste väljas före hantering av data");

// Picks which of the page's three list radio buttons choose() checks.
enum class View { Input, Result, Valve };

// A printer that notes the print button's cursor when a job begins.
class CursorProbePrinter : public RecordingPrinter {
public:
    // Must be set before the first job begins, because beginJob reads this widget's cursor.
    QWidget* button = nullptr;
    std::vector<Qt::CursorShape> cursorsAtBegin;
    void beginJob(const reports::PrintJobInfo& info) override {
        // Records the cursor at the moment the job starts, which is during the report run, then
        // forwards the call so the usual job counts are kept.
        cursorsAtBegin.push_back(button->cursor().shape());
        RecordingPrinter::beginJob(info);
    }
};

// Reads at most n bytes. If the file is shorter or missing, gcount gives the bytes actually read
// and the string is cut to that, so a missing PDF yields an empty string and fails the "%PDF"
// comparison instead of reading garbage. Example: n = 4 on a 2-byte file gives a 2-character
// string.
std::string fileStart(const std::filesystem::path& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string text(n, '\0');
    in.read(text.data(), static_cast<std::streamsize>(n));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// The three-section network of support/ThreeSectionNetwork.h, calculated, so every view has
// content: results, the dimensioning path, the material quantities and the valves.
class ReviewPrint : public MainWindowFixture {
protected:
    // The registers are written into the program folder before any test writes or calculates a
    // project that refers to them.
    void SetUp() override {
        MainWindowFixture::SetUp();
        writeThreeSectionRegisters(programDir.path());
    }

    // Order matters: the project is written and calculated on disk before the window starts, so
    // the window opens a project whose general record already says the results are valid. The
    // assert stops the test if the calculation did not mark them.
    void openCalculated() {
        GeneralRecord g = defaultGeneral();
        g.PlantName1 = "Villa Ek";
        writeProject(base, g, threeSectionNetwork());
        calc::CalcInputs in;
        in.projectPath = base;
        in.programDir = programDir.path();
        // Progress texts from the calculation are dropped.
        in.status = [](const std::string&) {};
        calc::RunCalculation(in);
        ASSERT_EQ(readRecordAt<GeneralRecord>(files.general(), 0).ResultsValid, 1);
        start({}, true);
        showActive();
        openProject(files.general());
        showPage(MainWindow::ReviewPage);
        // Drops whatever starting and opening told, so each test sees only the messages of its own
        // print.
        prompter.clear();
    }

    // The printer the window makes for its first report.
    template <class P = RecordingPrinter> P* usePrinter(std::unique_ptr<P> owned = std::make_unique<P>()) {
        P* printer = owned.get();
        // The factory is a copyable std::function but the printer is move-only, so it is parked
        // behind a shared_ptr. The first call moves it out, and any later call returns an empty
        // unique_ptr.
        auto shared = std::make_shared<std::unique_ptr<P>>(std::move(owned));
        services->makeReportPrinter = [shared](QWidget*) -> std::unique_ptr<reports::ReportPrinter> {
            return std::move(*shared);
        };
        return printer;
    }

    // Shows a view as the user would choose it.
    void choose(View view, bool pathView, bool material) {
        // Both boxes are cleared before the list button is checked and set only after it, so every
        // case starts from the same state whatever the previous case left. The asserts catch a
        // handler that undoes either box.
        page().MtrlCheckBoxVal->setChecked(false);
        page().DimWayCheckBox->setChecked(false);
        QRadioButton* button = view == View::Input    ? page().IndatListButton
                               : view == View::Result ? page().ResultListButton
                                                      : page().VentilFortButton;
        button->setChecked(true);
        page().DimWayCheckBox->setChecked(pathView);
        page().MtrlCheckBoxVal->setChecked(material);
        ASSERT_EQ(page().DimWayCheckBox->isChecked(), pathView);
        ASSERT_EQ(page().MtrlCheckBoxVal->isChecked(), material);
    }

    // Clicks rather than calling a handler, so the whole click path runs, including the cursor
    // change.
    void print() { page().UtskriftButton->click(); }
    QStringList memo() { return page().Memo1->toPlainText().split(QLatin1Char('\n')); }
    ui::ReviewListsPage& page() { return *form->Granska; }
    // Qt sets WA_SetCursor while a widget has its own cursor and clears it on unsetCursor. False
    // after a print means the wait cursor was taken off again.
    bool buttonCursorSet() { return page().UtskriftButton->testAttribute(Qt::WA_SetCursor); }

    // Base path without extension; ProjectFiles builds each project file name from it, and reports
    // are titled with its stem.
    std::filesystem::path base = projects / "Villa";
    ProjectFiles files{base};
};

TEST_F(ReviewPrint, EachViewPrintsItsReport) {
    openCalculated();
    RecordingPrinter* printer = usePrinter();
    struct Case {
        View view;
        bool pathView;
        bool material;
        const char* memoTitle;
        const char* reportName;
        const char* title;
    } cases[] = {
        {View::Result, false, false, "Utskrift av resultat", "resultat", "RESULTAT"},
        {View::Result, true, false, "Utskrift av resultat", "resultat", "RESULTAT  Dim. väg"},
        {View::Input, false, false, "Utskrift av indata", "indata", "INDATA"},
        {View::Input, true, false, "Utskrift av indata", "indata", "INDATA  Dim. väg"},
        // The material view wins over the list shown.
        {View::Result, false, true, "Utskrift av material", "material", "MATERIALMÄNGD"},
        {View::Input, true, true, "Utskrift av material", "material", "MATERIALMÄNGD"},
        {View::Input, false, true, "Utskrift av material", "material", "MATERIALMÄNGD"},
        {View::Valve, false, true, "Utskrift av material", "material", "MATERIALMÄNGD"},
        {View::Valve, false, false, "Utskrift av ventilförteckning med injusteringsdata", "ventillista",
         "INJUSTERINGSLISTA"},
    };
    // The same printer object serves every case; it is reset before each click, so the counts
    // below are those of this case alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.memoTitle) + (c.pathView ? ", path view" : ""));
        choose(c.view, c.pathView, c.material);
        *printer = RecordingPrinter{};
        print();
        EXPECT_TRUE(prompter.messages().empty());
        // One set-up dialog, one job begun and one ended per click.
        EXPECT_EQ(printer->setUps, 1);
        EXPECT_EQ(printer->jobsBegun, 1);
        EXPECT_EQ(printer->jobsEnded, 1);
        EXPECT_EQ(printer->lastJob.reportName, c.reportName);
        // The job of the view's report, titled for the queue; the dialog was shown for that job.
        const std::string caption = c.material               ? "Materialmängd"
                                    : c.view == View::Result ? "Resultat"
                                    : c.view == View::Input  ? "Indata"
                                                             : "Ventilförteckning";
        // The material box wins over the list shown. Example: Input with material checked gives
        // "Villa – Materialmängd" and report name "material".
        EXPECT_EQ(printer->lastJob.title, "Villa – " + caption);
        EXPECT_EQ(printer->setUpFor.title, printer->lastJob.title);
        EXPECT_EQ(printer->setUpFor.reportName, c.reportName);
        // find returns the drawn texts that match, so each heading appears exactly once.
        EXPECT_EQ(printer->find(c.title).size(), 1u);
        EXPECT_EQ(printer->find("Villa Ek").size(), 1u);
        EXPECT_EQ(memo().value(0).toStdString(), c.memoTitle);
        EXPECT_EQ(memo().value(1), QStringLiteral("Klar"));
        EXPECT_FALSE(buttonCursorSet());
    }
}

TEST_F(ReviewPrint, CancelledSetUpStillPrintsTheViewShown) {
    openCalculated();
    RecordingPrinter* printer = usePrinter();
    // The set-up dialog is cancelled, yet the report still runs to the end.
    printer->setUpConfirmed = false;
    choose(View::Result, false, false);
    print();
    EXPECT_EQ(printer->setUps, 1);
    EXPECT_EQ(printer->jobsEnded, 1);
    EXPECT_EQ(printer->lastJob.reportName, "resultat");
    EXPECT_EQ(memo(), (QStringList{QStringLiteral("Utskrift av resultat"), QStringLiteral("Klar")}));
}

TEST_F(ReviewPrint, WithoutAProjectNothingPrintsWhateverTheSetUpAnswered) {
    // Each pass starts its own window and destroys it at the end, so the next start() begins
    // fresh.
    for (bool confirmed : {true, false}) {
        SCOPED_TRACE(confirmed ? "confirmed" : "cancelled");
        start();
        showPage(MainWindow::ReviewPage);
        EXPECT_EQ(prompter.messages(), std::vector<QString>{NoProject});
        prompter.clear();
        // The button stays enabled with no project, so the click reaches the handler. The set-up
        // dialog is still shown once before the refusal is told.
        ASSERT_TRUE(page().UtskriftButton->isEnabled());
        RecordingPrinter* printer = usePrinter();
        printer->setUpConfirmed = confirmed;
        print();
        EXPECT_EQ(printer->setUps, 1);
        EXPECT_EQ(prompter.messages(), std::vector<QString>{NothingToPrint});
        EXPECT_EQ(printer->jobsBegun, 0);
        EXPECT_FALSE(buttonCursorSet());
        form->hide();
        form.reset();
        prompter.clear();
    }
}

TEST_F(ReviewPrint, HourglassOnTheButtonWhileTheReportRuns) {
    openCalculated();
    auto* printer = usePrinter(std::make_unique<CursorProbePrinter>());
    printer->button = page().UtskriftButton;
    choose(View::Result, false, false);
    ASSERT_FALSE(buttonCursorSet());
    print();
    // Exactly one job began, and the button showed the wait cursor at that moment.
    EXPECT_EQ(printer->cursorsAtBegin, std::vector<Qt::CursorShape>{Qt::WaitCursor});
    EXPECT_FALSE(buttonCursorSet());
}

// Case 1 removes the section file, so the report fails before any job begins and an I/O error is
// told. Case 2 lets the printer fail after five texts, so one job begins and none ends.
TEST_F(ReviewPrint, FailedReportShowsItsMessageWithoutKlar) {
    struct Case {
        const char* what;
        bool breakFile;     // the section file goes before the click
        int failAfterTexts; // the printer fails after this many texts (negative: never)
        int jobsBegun;
        const char* message; // the start of the message shown
    } cases[] = {
        {"section file gone", true, -1, 0, "In/ut-fel: "},
        {"printer fails half-way", false, 5, 1, "printer failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openCalculated();
        RecordingPrinter* printer = usePrinter();
        choose(View::Result, false, false);
        // -1 leaves the printer working for the whole report.
        printer->failAfterTexts = c.failAfterTexts;
        if (c.breakFile)
            std::filesystem::remove(files.sections());
        print();
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_TRUE(prompter.messages()[0].startsWith(QString::fromUtf8(c.message)))
            << prompter.messages()[0].toStdString();
        EXPECT_EQ(printer->jobsBegun, c.jobsBegun);
        EXPECT_EQ(printer->jobsEnded, 0);
        // After a failure no job is left open on the printer.
        EXPECT_FALSE(printer->jobOpen);
        // The title line is written, but the outcome line stays empty rather than "Klar".
        EXPECT_EQ(memo(), (QStringList{QStringLiteral("Utskrift av resultat"), QString()}));
        EXPECT_FALSE(buttonCursorSet());
        // openCalculated rewrites the project and starts a new window, so the removed section file
        // of case 1 does not reach case 2.
        form->hide();
        form.reset();
        prompter.clear();
    }
}

TEST_F(ReviewPrint, ValveListPrintsTheGridAsItStands) {
    openCalculated();
    RecordingPrinter* printer = usePrinter();
    choose(View::Valve, false, false);
    // The rows as the grid holds them now; the print must draw these rows.
    const std::vector<reports::ValveListRow> shown = page().valveRows();
    ASSERT_FALSE(shown.empty());
    // A list built again would need the section file.
    std::filesystem::remove(files.sections());
    // The section file is gone, so a print that built the list again would fail. No message and
    // one finished job show the grid's rows were used.
    print();
    EXPECT_TRUE(prompter.messages().empty());
    EXPECT_EQ(printer->jobsEnded, 1);
    for (const reports::ValveListRow& row : shown)
        EXPECT_FALSE(printer->find(row[1]).empty()) << row[1];
    EXPECT_EQ(memo().value(1), QStringLiteral("Klar"));
}

// Real PDF files through the dispatch, where the system has no print queue.
TEST_F(ReviewPrint, PdfOfEveryReportBesideTheProject) {
    openCalculated();
    // The set-up callback accepts the file name offered, and there is no print queue, so each
    // report is written to a PDF named after the project stem and report name, in the projects
    // folder.
    usePrinter(std::make_unique<platform::QtReportPrinter>(
        [](QPrinter& printer, const QString& offered) {
            printer.setOutputFileName(offered);
            return true;
        },
        platform::noPrintQueues()));
    struct Case {
        View view;
        bool pathView;
        bool material;
        const char* file;
    } cases[] = {
        {View::Result, true, false, "Villa-resultat.pdf"},
        {View::Input, false, false, "Villa-indata.pdf"},
        {View::Result, false, true, "Villa-material.pdf"},
        {View::Valve, false, false, "Villa-ventillista.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        choose(c.view, c.pathView, c.material);
        print();
        EXPECT_TRUE(prompter.messages().empty());
        const std::filesystem::path pdf = projects.path() / c.file;
        EXPECT_EQ(fileStart(pdf, 4), "%PDF");
        // On success the memo's outcome line names the written file.
        EXPECT_EQ(memo().value(1), QStringLiteral("Klar, skriven till ") + path(pdf));
    }

    // The error list, from its window.
    writeAllRecords(files.errors(), std::vector<ErrorRecord>{ErrorRecord{}});
    // One error record gives the list a row to print. The error window's button then writes its
    // own PDF and tells the outcome through the prompter, not the memo.
    form->Form2->showList();
    form->Form2->SpeedButton1->click();
    const std::filesystem::path errorPdf = projects.path() / "Villa-felmeddelande.pdf";
    EXPECT_EQ(fileStart(errorPdf, 4), "%PDF");
    EXPECT_EQ(prompter.messages(),
              std::vector<QString>{QStringLiteral("Felmeddelande: skriven till ") + path(errorPdf)});
}

// Reports on a print queue: each print says the printer it went to, and one the queue did not take
// says so, naming the report and the printer, and is never "Klar".
TEST_F(ReviewPrint, ReportsOnAQueueSayWhereTheyWentOrWhyNot) {
    openCalculated();
    // Shared with FakePrintQueues, so the test can read the jobs taken and make the queue refuse.
    auto queue = std::make_shared<FakeQueueState>();
    usePrinter(std::make_unique<platform::QtReportPrinter>([](QPrinter&, const QString&) { return true; },
                                                           std::make_unique<FakePrintQueues>(queue)));
    choose(View::Result, false, false);
    print();
    EXPECT_TRUE(prompter.messages().empty());
    EXPECT_EQ(memo().value(1), QStringLiteral("Klar, skickad till skrivaren Kontor"));
    // The report went to the queue as one job titled with the project stem and the report caption.
    ASSERT_EQ(queue->jobs.size(), 1u);
    EXPECT_EQ(queue->jobs.back().title, "Villa – Resultat");

    // The error list, from its window.
    writeAllRecords(files.errors(), std::vector<ErrorRecord>{ErrorRecord{}});
    form->Form2->showList();
    form->Form2->SpeedButton1->click();
    EXPECT_EQ(prompter.messages(),
              std::vector<QString>{QStringLiteral("Felmeddelande: skickad till skrivaren Kontor")});
    ASSERT_EQ(queue->jobs.size(), 2u);
    EXPECT_EQ(queue->jobs.back().title, "Villa – Felmeddelande");
    prompter.clear();

    // The queue stops taking jobs.
    queue->refusal = "skrivaren tar inte emot utskrifter";
    choose(View::Input, false, false);
    print();
    // A refused job is told once; the message names the report and the printer.
    ASSERT_EQ(prompter.messages().size(), 1u);
    const QString told = prompter.messages().front();
    EXPECT_TRUE(told.contains(QStringLiteral("Villa – Indata"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Kontor"))) << told.toStdString();
    EXPECT_FALSE(memo().value(1).startsWith(QStringLiteral("Klar")));
    // The refused job adds nothing to the queue and is not written to a PDF instead.
    EXPECT_EQ(queue->jobs.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(projects.path() / "Villa-indata.pdf"));
}

// --- The error list window's print button ---

ErrorRecord errorRecord(int number, const char* start, const char* end, const char* text) {
    // Number is cast to a 16-bit section number; 7 and 12 used below fit.
    ErrorRecord e;
    e.Kind = 1;
    e.SectionNumber = static_cast<std::int16_t>(number);
    e.StartNode = start;
    e.EndNode = end;
    e.Message = text;
    return e;
}

TEST_F(ReviewPrint, ErrorListPrintsTheRowsTheWindowShows) {
    openCalculated();
    writeAllRecords(files.errors(), std::vector<ErrorRecord>{errorRecord(7, "3", "2", "Flöde saknas"),
                                                             errorRecord(12, "8", "5", "Slinga")});
    form->Form2->showList();
    // Two rows shown, one per record written.
    ASSERT_EQ(form->Form2->StringGrid1->model()->rowCount(), 2);
    // The grid as it is shown, not the file as it is now.
    std::filesystem::remove(files.errors());
    RecordingPrinter* printer = usePrinter();
    form->Form2->SpeedButton1->click();

    // A job on a printer is told as well as a file.
    EXPECT_EQ(prompter.messages(),
              std::vector<QString>{QStringLiteral("Felmeddelande: utskriven på skrivaren")});
    // Unlike the review page, the error list prints without a set-up dialog.
    EXPECT_EQ(printer->setUps, 0);
    EXPECT_EQ(printer->jobsEnded, 1);
    EXPECT_EQ(printer->lastJob.reportName, "felmeddelande");
    EXPECT_EQ(printer->find("FELMEDDELANDE").size(), 1u);
    const auto first = printer->find("Flöde saknas");
    const auto second = printer->find("Slinga");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    std::vector<std::string> firstLine, secondLine;
    // line(1, y) gives the texts on page 1 at that height, left to right: number, "start - end",
    // message.
    for (const auto& t : printer->line(1, first[0].y))
        firstLine.push_back(t.text);
    for (const auto& t : printer->line(1, second[0].y))
        secondLine.push_back(t.text);
    EXPECT_EQ(firstLine, (std::vector<std::string>{"7", "3 - 2", "Flöde saknas"}));
    EXPECT_EQ(secondLine, (std::vector<std::string>{"12", "8 - 5", "Slinga"}));
    // Rows keep the grid's order down the page.
    EXPECT_GT(second[0].y, first[0].y);
}

TEST_F(ReviewPrint, ErrorListWithoutAProjectPrintsNothing) {
    start();
    RecordingPrinter* printer = usePrinter();
    form->Form2->showList();
    form->Form2->SpeedButton1->click();
    EXPECT_EQ(prompter.messages(), std::vector<QString>{NoProject});
    // With no project the click tells the project message and begins no job.
    EXPECT_EQ(printer->jobsBegun, 0);
}

} // namespace
} // namespace vesklar::test

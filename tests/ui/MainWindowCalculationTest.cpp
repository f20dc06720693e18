/*
 * Drives the main window through calculation runs, report printing, error search and the error
 * list window, using sample registers and an example project written to the test directories.
 * CalculationRunWindow writes a project and opens it as from the command line. It hooks a
 * PaintTrace onto the calculation page's status label to record every painted text, and replaces
 * the report printer through services->makeReportPrinter. Each test then compares the painted
 * statuses, the prompter's messages and beeps, the printed texts and the files on disk.
 * ErrorListWindow builds on this with a three-section project and four error records, to test how
 * double-click, Enter and re-activation map rows to sections.
 */
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <fstream>

#include "ProjectTable.h"
#include "RegisterTable.h"
#include "calc/CheckAndCalculate.h"
#include "model/RecordCodec.h"
#include "platform/QtReportPrinter.h"
#include "reports/InputDataReport.h"
#include "reports/MaterialReport.h"
#include "reports/ResultsReport.h"
#include "support/FakePrintQueues.h"
#include "support/RecordingPrinter.h"
#include "support/SampleData.h"
#include "support/TextFiles.h"
#include "ui/MainWindowFixture.h"
#include "ui/main/CalculationPage.h"
#include "ui/main/Controls.h"
#include "ui/main/ErrorListWindow.h"
#include "ui/main/FileHandlingPage.h"
#include "ui/main/GeneralDataPage.h"
#include "ui/main/SectionInputPage.h"

namespace vesklar::test {
namespace {

using ui::MainWindow;
using ui::toQt;
using Trace = std::vector<QString>;

// The status and message texts must match exactly. The run statuses are padded with trailing
// spaces, and the "done" texts differ from one another only in that padding.
const QString NoProject = QStringLiteral("Fil måste väljas före hantering av data");
const QString Checking = QStringLiteral("Kontrollerar sträckor");
const QString FaultsFound = QStringLiteral("Fel funna            ");
const QString Calculating = QStringLiteral("Beräkning pågår      ");
const QString Calculated = QStringLiteral("Beräkning klar       ");
const QString Aborted = QStringLiteral("Beräkning avbruten   ");
const QString PrintingResults = QStringLiteral("Skriver ut resultat  ");
const QString ResultsPrinted = QStringLiteral("Utskrift klar        ");
const QString PrintingInput = QStringLiteral("Skriver ut indata     ");
const QString InputPrinted = QStringLiteral("Utskrift klar         ");
const QString PrintingMaterial = QStringLiteral("Skriver ut material   ");
const QString MaterialPrinted = QStringLiteral("Utskrift klar         ");
const QString ValveListPrinted = QStringLiteral("Utskrift klar         ");

// Records what a label shows each time it is painted: a status text that is set but not
// repainted at once never shows while the run blocks the window.
class PaintTrace : public QObject {
public:
    // When extra is given, each paint records its result instead of the label's text. This lets a
    // test sample the cursor or a button caption at the moment the status is drawn.
    explicit PaintTrace(QLabel* label, std::function<QString()> extra = {})
        : label_(label), extra_(std::move(extra)) {
        label_->installEventFilter(this);
    }
    // Returns false so the paint still goes through. The filter only observes.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label_ && event->type() == QEvent::Paint)
            texts.push_back(extra_ ? extra_() : label_->text());
        return false;
    }
    // One entry per paint of the label, in order.
    Trace texts;

private:
    QLabel* label_;
    std::function<QString()> extra_;
};

// A printer whose jobs go to a file, as where the system has no printer.
class FilePrinter : public RecordingPrinter {
public:
    std::filesystem::path file;
    // Each test sets file before the run; the window reports this path as where the job went.
    std::filesystem::path writtenFile() const override { return file; }
};

// The same texts at the same places in the same fonts, in the same order.
void expectSamePrint(const RecordingPrinter& printed, const RecordingPrinter& expected) {
    // Asserting the count first makes the indexing below safe.
    ASSERT_EQ(printed.texts.size(), expected.texts.size());
    for (std::size_t i = 0; i < expected.texts.size(); ++i) {
        const auto& a = printed.texts[i];
        const auto& b = expected.texts[i];
        // All six fields must match. On a mismatch, the index and text of the printed entry are
        // shown.
        EXPECT_EQ(std::tie(a.page, a.x, a.y, a.text, a.font, a.points),
                  std::tie(b.page, b.x, b.y, b.text, b.font, b.points))
            << i << ": " << a.text;
    }
}

ErrorRecord errorRecord(std::uint8_t kind, int number, const char* start, const char* end, const char* text) {
    ErrorRecord e;
    e.Kind = kind;
    // The number is narrowed to 16 bits, as the record stores it.
    e.SectionNumber = static_cast<std::int16_t>(number);
    e.StartNode = start;
    e.EndNode = end;
    e.Message = text;
    return e;
}

// The main window on the sample registers and the example project.
class CalculationRunWindow : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // The registers go into the program directory before any window starts, so the run can
        // find its materials and valves.
        writeSampleRegisters(programDir.path());
        villa = sampleVilla();
    }

    // Writes the project and opens it as the command line does; the window shows the calculation page.
    MainWindow& open(const GeneralRecord& general, const std::vector<SectionRecord>& sections) {
        // Writes the project files under base, replacing any earlier ones.
        writeProject(base, general, sections);
        return openWritten();
    }
    MainWindow& openVilla() { return open(villa.general, villa.sections); }
    MainWindow& openWritten() {
        // The general file's path is the argument, as on the command line.
        start({path(files.general())});
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        showPage(MainWindow::CalcPage);
        // The trace starts only after the page is shown, so paints from opening the project are
        // not recorded.
        trace = std::make_unique<PaintTrace>(form->Kalkyl->Aktion);
        // Cleared so that messages from opening the project don't count against the test.
        prompter.clear();
        return *form;
    }
    // The printer the window makes when a report is due.
    template <class P = RecordingPrinter> P* usePrinter() {
        auto owned = std::make_unique<P>();
        P* printer = owned.get();
        auto shared = std::make_shared<std::unique_ptr<P>>(std::move(owned));
        services->makeReportPrinter = [shared](QWidget*) -> std::unique_ptr<reports::ReportPrinter> {
            return std::move(*shared);
        };
        return printer;
    }
    void calculate() { form->Kalkyl->Beraekna->click(); }
    // Returns an empty string when nothing has been painted.
    QString lastStatus() const { return trace->texts.empty() ? QString() : trace->texts.back(); }
    ui::ErrorListWindow* errorList() { return form->Form2; }
    // Returns an empty list when no error file exists, so a test can tell "no file" apart from "no
    // records" only with fileExists.
    std::vector<ErrorRecord> storedErrors() {
        return fileExists(files.errors()) ? readAllRecords<ErrorRecord>(files.errors())
                                          : std::vector<ErrorRecord>{};
    }
    // Record 0 of the general file carries ResultsValid.
    GeneralRecord storedGeneral() { return readRecordAt<GeneralRecord>(files.general(), 0); }

    tools::ProjectTable villa;
    std::filesystem::path base = projects / "Villa";
    ProjectFiles files{base};
    // Replaced at every open; it watches the status label of the current window.
    std::unique_ptr<PaintTrace> trace;
};

// --- The run from the button ---

TEST_F(CalculationRunWindow, WithoutProjectNothingRuns) {
    start();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    showPage(MainWindow::CalcPage);
    trace = std::make_unique<PaintTrace>(form->Kalkyl->Aktion);
    prompter.clear();
    calculate();
    // Nothing is painted, because the run stops before its first status.
    EXPECT_TRUE(trace->texts.empty());
    EXPECT_EQ(prompter.messages(), Trace{NoProject});
    EXPECT_EQ(prompter.beeps(), 1);
}

TEST_F(CalculationRunWindow, TooManySectionsAreRefusedUntouched) {
    // A chain of 1001 sections, counted from the file.
    std::vector<SectionRecord> chain;
    // Each section runs from node i + 2 to node i + 1, so the sections form one unbroken chain 2 →
    // 1, 3 → 2, and so on.
    for (int i = 0; i < 1001; ++i)
        chain.push_back(makeSection(std::to_string(i + 2), std::to_string(i + 1), "Stal", 1, 0.01f));
    chain.push_back(makeSection("", "")); // a blank last section stays too
    open(villa.general, chain);
    calculate();
    EXPECT_TRUE(trace->texts.empty());
    EXPECT_EQ(prompter.messages(),
              Trace{QStringLiteral("Går ej att beräkna denna fil. Den innehåller för många sträckor")});
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_FALSE(fileExists(files.errors()));
    // The file still holds all 1001 sections and the blank one, so the refusal touched nothing.
    EXPECT_EQ(sectionCount(files.sections()), 1002);
    EXPECT_FALSE(errorList()->isVisible());
}

TEST_F(CalculationRunWindow, FaultsStopTheRunWithTheErrorList) {
    // A material the registers do not have, which gives a fault rather than a warning.
    villa.sections[2].PipeMaterial = "Saknas";
    openVilla();
    form->Kalkyl->CheckBox1->setChecked(true);
    auto* printer = usePrinter();
    calculate();
    EXPECT_EQ(trace->texts, (Trace{Checking, FaultsFound}));
    EXPECT_TRUE(prompter.log.empty());
    ASSERT_EQ(storedErrors().size(), 1u);
    EXPECT_EQ(storedErrors()[0].Message, "Materialtyp finns ej");
    EXPECT_TRUE(errorList()->isVisible());
    // The run sets no caption of its own.
    EXPECT_EQ(errorList()->windowTitle(), QStringLiteral("Felmeddelande"));
    EXPECT_EQ(errorList()->StringGrid1->model()->rowCount(), 1);
    // A printer is installed and the results report is ticked, yet no job starts, because the
    // faults end the run before printing.
    EXPECT_EQ(printer->jobsBegun, 0);
    EXPECT_EQ(form->Kalkyl->Aktion->text(), FaultsFound);
}

TEST_F(CalculationRunWindow, WarningsShowTheErrorListAndThePrintoutFollows) {
    // No throttle valve of the example takes 30000 Pa of basic throttling: two warnings each.
    villa.general.BasicThrottling = 30000;
    openVilla();
    form->Kalkyl->CheckBox1->setChecked(true);
    auto* printer = usePrinter();
    calculate();
    EXPECT_EQ(trace->texts, (Trace{Checking, Calculating, Calculated, PrintingResults, ResultsPrinted}));
    const auto errors = storedErrors();
    ASSERT_FALSE(errors.empty());
    // Every record is a warning (kind 0), unlike the faults of kind 1 in the error-list tests.
    for (const auto& e : errors)
        EXPECT_EQ(e.Kind, 0) << e.Message;
    EXPECT_EQ(errors[0].Message, "Strypventil klarar ej grundstrypning");
    EXPECT_TRUE(errorList()->isVisible());
    EXPECT_EQ(errorList()->StringGrid1->model()->rowCount(), static_cast<int>(errors.size()));
    // Despite the warnings, the results report prints and its job ends once.
    EXPECT_EQ(printer->jobsEnded, 1);
    EXPECT_EQ(storedGeneral().ResultsValid, 1);
    EXPECT_TRUE(prompter.log.empty());
}

TEST_F(CalculationRunWindow, CleanRunEndsWithCalculationDone) {
    openVilla();
    PaintTrace cursor(form->Kalkyl->Aktion, [] {
        return QApplication::overrideCursor() ? QStringLiteral("hourglass") : QStringLiteral("arrow");
    });
    calculate();
    EXPECT_EQ(trace->texts, (Trace{Checking, Calculating, Calculated}));
    // All three statuses are painted under the hourglass, and none of them after the cursor is
    // restored.
    EXPECT_EQ(cursor.texts, Trace(3, QStringLiteral("hourglass")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(prompter.log.empty());
    EXPECT_TRUE(storedErrors().empty());
    EXPECT_FALSE(errorList()->isVisible());
    EXPECT_EQ(storedGeneral().ResultsValid, 1);
    // Leaving the page takes the stored flag in.
    showPage(MainWindow::FilePage);
    // Stored results count only once the window reads the flag back when the page is left.
    EXPECT_TRUE(state().CalcValidFlag);
}

TEST_F(CalculationRunWindow, BlankLastSectionIsCutAndTheWindowFollows) {
    auto sections = villa.sections;
    sections.push_back(makeSection("", "", "Koppar"));
    open(villa.general, sections);
    const int n = static_cast<int>(villa.sections.size());
    // The blank section counts, and opening makes it the current one.
    ASSERT_EQ(state().SectionCount, n + 1);
    ASSERT_EQ(state().CurrentSection, n + 1);
    calculate();
    EXPECT_EQ(lastStatus(), Calculated);
    // The run cut the blank section from the file, and the window's count and current number
    // follow it.
    EXPECT_EQ(sectionCount(files.sections()), n);
    EXPECT_EQ(state().SectionCount, n);
    EXPECT_EQ(state().CurrentSection, n);
    // The section page holds the record now stored under that number (the order check moved
    // the sections), so a later save writes back what it read.
    const auto shown = readRecordAt<SectionRecord>(files.sections(), static_cast<std::size_t>(n));
    EXPECT_EQ(form->StrackInMatning->Startnr->text(), toQt(shown.StartNode));
    EXPECT_EQ(form->StrackInMatning->Slutnr->text(), toQt(shown.EndNode));
    EXPECT_FALSE(state().SectionInputChanged);
}

TEST_F(CalculationRunWindow, LoneBlankSectionIsReportedNotCut) {
    open(villa.general, {makeSection("", "", "Koppar")});
    calculate();
    EXPECT_EQ(trace->texts, (Trace{Checking, FaultsFound}));
    EXPECT_FALSE(storedErrors().empty());
    // The file keeps one more record than it has sections, with section k at index k. So one blank
    // section still means two records: the blank one was not cut.
    EXPECT_EQ(readAllRecords<SectionRecord>(files.sections()).size(), 2u);
    EXPECT_EQ(state().SectionCount, 1);
    EXPECT_EQ(state().CurrentSection, 1);
}

TEST_F(CalculationRunWindow, FailingRunLeavesResultsNotValid) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& programDir, const ProjectFiles& files)> breakIt;
        QString messageStart;
        Trace statuses; // the last one stays on the label
    } cases[] = {
        {"pipe register without inner diameters",
         [](const std::filesystem::path& dir, const ProjectFiles&) {
             // Two rows give dimensions only, with no inner diameters, which makes the calculation
             // itself fail.
             std::vector<RegisterRecord> rows(2);
             rows[0].Dimension = 15;
             rows[1].Dimension = 22;
             writeRegisterFile(dir, "Koppar.rrm", rows);
         },
         QStringLiteral("Beräkningsfel: "),
         {Checking, Calculating, Aborted}},
        {"error file that cannot be written",
         [](const std::filesystem::path&, const ProjectFiles& f) {
             // A directory at the error file's path cannot be opened as a file for writing.
             std::filesystem::create_directory(f.errors());
         },
         // The error file is written with the results, once, at the end of the run.
         QStringLiteral("In/ut-fel: "),
         {Checking, Calculating, Aborted}},
        {"faults found, and their error list cannot be written",
         [](const std::filesystem::path&, const ProjectFiles& f) {
             auto sections = readAllRecords<SectionRecord>(f.sections());
             // Index 3 is the third section, because section k sits at record k.
             sections[3].PipeMaterial = "Saknas";
             writeAllRecords(f.sections(), sections);
             std::filesystem::create_directory(f.errors());
         },
         // The check itself fails, before any calculation.
         QStringLiteral("In/ut-fel: "),
         {Checking, Aborted}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The trace goes first, because it points at a label owned by the window.
        trace.reset();
        form.reset();
        // Removes the directory that an earlier case left at the error file's path.
        std::filesystem::remove_all(files.errors());
        // Rewrites the sample registers, which undoes the register the first case broke, and
        // reloads villa before the next case breaks something.
        SetUp();
        villa.general.ResultsValid = 1; // results of an earlier run
        writeProject(base, villa.general, villa.sections);
        c.breakIt(programDir.path(), files);
        openWritten();
        // The stored ResultsValid of 1 sets the flag when the project opens, so the next lines
        // show the failure clearing it.
        ASSERT_TRUE(state().CalcValidFlag);
        calculate();
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_TRUE(prompter.messages()[0].startsWith(c.messageStart))
            << prompter.messages()[0].toStdString();
        EXPECT_EQ(trace->texts, c.statuses);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass goes with the failure";
        EXPECT_EQ(storedGeneral().ResultsValid, 0);
        EXPECT_FALSE(state().CalcValidFlag);
        showPage(MainWindow::FilePage);
        // The flag stays cleared after leaving the page, because the stored value is 0 too.
        EXPECT_FALSE(state().CalcValidFlag);
    }
}

TEST_F(CalculationRunWindow, BasicThrottlingThatIsNoWholeNumberStopsTheRunUntouched) {
    openVilla();
    // A fractional value in the basic-throttling field stops the run before its first status, and
    // no error file is written.
    form->AllmIndata->Grundstryp->setText(QStringLiteral("1500.5"));
    calculate();
    EXPECT_EQ(prompter.messages(),
              Trace{QStringLiteral("Grundstrypn. ventil: '1500.5' är inget giltigt tal")});
    EXPECT_TRUE(trace->texts.empty());
    EXPECT_FALSE(fileExists(files.errors()));
}

// --- Printing the reports ---

TEST_F(CalculationRunWindow, ResultsReportPrintsWithTheSettingsTheWindowShows) {
    openVilla();
    form->Kalkyl->CheckBox1->setChecked(true);
    // Text size 12, row spacing 18, English and litres per second. Each must reach the report.
    form->Filhantering->TextStorlek->setValue(12);
    form->Filhantering->RadAvst->setValue(18);
    form->Filhantering->EngelskaButton->setChecked(true);
    form->AllmIndata->LiterSekButton->setChecked(true);
    auto* printer = usePrinter();
    calculate();
    EXPECT_EQ(trace->texts, (Trace{Checking, Calculating, Calculated, PrintingResults, ResultsPrinted}));
    EXPECT_EQ(printer->jobsBegun, 1);
    EXPECT_EQ(printer->jobsEnded, 1);
    EXPECT_EQ(printer->jobsAborted, 0);
    EXPECT_TRUE(printer->misuse.empty());
    EXPECT_EQ(printer->lastJob.reportName, "resultat");
    EXPECT_EQ(printer->lastJob.projectBase, base);
    EXPECT_FALSE(printer->find("RESULT").empty());

    // The same report printed straight from the calculated files with those settings.
    RecordingPrinter expected;
    // The same values in PrintSettings: 12, 18, English and litres per second, matching the
    // window's settings above.
    reports::PrintSettings settings{12, 18, reports::ReportLanguage::English, FlowUnit::LitrePerSecond, true};
    reports::PrintResults(base, settings, false, expected);
    expectSamePrint(*printer, expected);
    // Every section of the example is a row: its section text is printed.
    for (const auto& s : villa.sections)
        EXPECT_FALSE(printer->find(s.StartNode + " - " + s.EndNode).empty()) << s.StartNode;
    EXPECT_TRUE(prompter.log.empty());
}

// Each report of the run by itself: its file name, its check box, its name on the page and its
// two status texts.
struct RunReport {
    const char* name;
    // A pointer to a member, so one loop can tick the box of each report on the window's
    // calculation page.
    QCheckBox* ui::CalculationPage::*box;
    QString pageName;
    QString printing;
    QString printed;
};
// Only the results and input reports. The material report and the valve list have their own tests.
const RunReport RunReports[] = {
    {"resultat", &ui::CalculationPage::CheckBox1, QStringLiteral("Resultat"), PrintingResults,
     ResultsPrinted},
    {"indata", &ui::CalculationPage::CheckBox2, QStringLiteral("Indata"), PrintingInput, InputPrinted},
};

TEST_F(CalculationRunWindow, ReportWrittenToAFileSaysWhere) {
    openVilla();
    auto* printer = usePrinter<FilePrinter>();
    for (const auto& report : RunReports) {
        SCOPED_TRACE(report.name);
        // Resolves the member on the window's own calculation page.
        QCheckBox* box = form->Kalkyl->*report.box;
        box->setChecked(true);
        // A separate file per report, so the page line must name the right one.
        printer->file = projects / ("Villa-" + std::string(report.name) + ".pdf");
        prompter.clear();
        calculate();
        EXPECT_EQ(printer->lastJob.reportName, report.name);
        EXPECT_EQ(form->Kalkyl->Utskrifter->text(),
                  report.pageName + QStringLiteral(": skriven till ") + path(printer->file));
        EXPECT_TRUE(prompter.messages().empty()) << "the page says it; no box to close";
        EXPECT_EQ(lastStatus(), report.printed);
        // Unticked again, so the next pass prints only its own report.
        box->setChecked(false);
    }
}

TEST_F(CalculationRunWindow, PageSaysForEachTickedReportWhetherItWasPrinted) {
    const QString ValveListLine = QStringLiteral("Ventilförteckning: utskriven på skrivaren");
    struct Case {
        bool results, input, material, valves;
        QStringList lines;
        QString status; // the last status shown
    } cases[] = {
        {true,
         true,
         true,
         true,
         {QStringLiteral("Resultat: utskriven på skrivaren"),
          QStringLiteral("Indata: utskriven på skrivaren"),
          QStringLiteral("Materialmängd: utskriven på skrivaren"), ValveListLine},
         ValveListPrinted},
        {false, true, false, false, {QStringLiteral("Indata: utskriven på skrivaren")}, InputPrinted},
        {false, false, false, true, {ValveListLine}, ValveListPrinted},
        {false, false, false, false, {}, Calculated},
    };
    openVilla();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1Char('|')).toStdString());
        form->Kalkyl->CheckBox1->setChecked(c.results);
        form->Kalkyl->CheckBox2->setChecked(c.input);
        form->Kalkyl->MtrlCheckBox->setChecked(c.material);
        form->Kalkyl->VentilFortCheckBox->setChecked(c.valves);
        // A new printer for each case, so no job counts carry over from an earlier case.
        usePrinter();
        // Cleared so that lastStatus is this run's last status.
        trace->texts.clear();
        calculate();
        // The lines come in the order results, input, material, valve list. With nothing ticked,
        // the page shows no line and the status stays at Calculated.
        EXPECT_EQ(form->Kalkyl->Utskrifter->text(), c.lines.join(QLatin1Char('\n')));
        EXPECT_EQ(lastStatus(), c.status);
    }
    // Entering the page again starts without the lines of the last run.
    showPage(MainWindow::FilePage);
    showPage(MainWindow::CalcPage);
    // Leaving the page and entering it again empties the lines.
    EXPECT_EQ(form->Kalkyl->Utskrifter->text(), QString());
}

TEST_F(CalculationRunWindow, PrintFailureIsShownAndNeverReadsAsDone) {
    openVilla();
    auto* printer = usePrinter();
    int aborted = 0;
    for (const auto& report : RunReports) {
        SCOPED_TRACE(report.name);
        QCheckBox* box = form->Kalkyl->*report.box;
        box->setChecked(true);
        // The texts and the failure limit are reset before each run on the same printer.
        printer->texts.clear();
        printer->failAfterTexts = 3;
        prompter.clear();
        calculate();
        EXPECT_EQ(prompter.messages(), Trace{QStringLiteral("printer failed")});
        // The status stays at the printing text, so a failed print never shows as done.
        EXPECT_EQ(lastStatus(), report.printing);
        EXPECT_EQ(form->Kalkyl->Utskrifter->text(), report.pageName + QStringLiteral(": ej utskriven"));
        EXPECT_EQ(printer->lastJob.reportName, report.name);
        // One printer serves both passes, so its abort count grows by one per report.
        EXPECT_EQ(printer->jobsAborted, ++aborted);
        EXPECT_EQ(printer->jobsEnded, 0);
        // The calculation itself stands.
        EXPECT_EQ(storedGeneral().ResultsValid, 1);
        box->setChecked(false);
    }
}

TEST_F(CalculationRunWindow, UntickedReportsPrintNothing) {
    openVilla();
    form->Kalkyl->CheckBox1->setChecked(false);
    bool made = false;
    // Records whether the window ever asks for a printer. It must not when no report is ticked.
    services->makeReportPrinter = [&made](QWidget*) -> std::unique_ptr<reports::ReportPrinter> {
        made = true;
        return std::make_unique<RecordingPrinter>();
    };
    calculate();
    EXPECT_EQ(lastStatus(), Calculated);
    EXPECT_FALSE(made);
}

TEST_F(CalculationRunWindow, InputReportFollowsTheResultsReportWithTheWindowsSettings) {
    openVilla();
    form->Kalkyl->CheckBox1->setChecked(true);
    form->Kalkyl->CheckBox2->setChecked(true);
    form->Filhantering->TextStorlek->setValue(9);
    form->Filhantering->RadAvst->setValue(11);
    form->Filhantering->EngelskaButton->setChecked(true);
    // LiterButton maps to LitrePerHour here, while LiterSekButton maps to LitrePerSecond in the
    // results test.
    form->AllmIndata->LiterButton->setChecked(true);
    auto* printer = usePrinter();
    calculate();
    EXPECT_EQ(trace->texts, (Trace{Checking, Calculating, Calculated, PrintingResults, ResultsPrinted,
                                   PrintingInput, InputPrinted}));
    // Two jobs on one printer, one per report, in the order results then input.
    EXPECT_EQ(printer->jobsBegun, 2);
    EXPECT_EQ(printer->jobsEnded, 2);
    EXPECT_TRUE(printer->misuse.empty());
    EXPECT_EQ(printer->lastJob.reportName, "indata");
    EXPECT_EQ(printer->lastJob.projectBase, base);
    // The input report's heading appears exactly once, so it was not printed twice.
    EXPECT_EQ(printer->find("INPUT").size(), 1u);

    // Both reports as printed straight from the calculated files with those settings.
    RecordingPrinter expected;
    reports::PrintSettings settings{9, 11, reports::ReportLanguage::English, FlowUnit::LitrePerHour, true};
    reports::PrintResults(base, settings, false, expected);
    // The expected texts are appended in the same order the run prints them.
    reports::PrintInputData(base, settings, false, expected);
    expectSamePrint(*printer, expected);
    EXPECT_TRUE(prompter.log.empty());
}

TEST_F(CalculationRunWindow, MaterialReportPrintsTheCalculatedQuantities) {
    openVilla();
    form->Kalkyl->MtrlCheckBox->setChecked(true);
    form->Filhantering->TextStorlek->setValue(11);
    auto* printer = usePrinter();
    calculate();
    EXPECT_EQ(trace->texts, (Trace{Checking, Calculating, Calculated, PrintingMaterial, MaterialPrinted}));
    EXPECT_EQ(printer->jobsBegun, 1);
    EXPECT_EQ(printer->jobsEnded, 1);
    EXPECT_TRUE(printer->misuse.empty());
    EXPECT_EQ(printer->lastJob.reportName, "material");
    EXPECT_EQ(printer->lastJob.projectBase, base);

    // The same report printed straight from the calculated files at 11 points.
    RecordingPrinter expected;
    // Default settings except the text size.
    reports::PrintSettings settings;
    settings.textSize = 11;
    reports::PrintMaterial(base, settings, expected);
    ASSERT_EQ(printer->texts.size(), expected.texts.size());
    for (std::size_t i = 0; i < expected.texts.size(); ++i) {
        const auto& a = printer->texts[i];
        const auto& b = expected.texts[i];
        // Fonts are left out of this comparison, unlike in expectSamePrint.
        EXPECT_EQ(std::tie(a.page, a.x, a.y, a.text, a.points), std::tie(b.page, b.x, b.y, b.text, b.points))
            << i << ": " << a.text;
    }
    // Every pipe material of the example heads a group.
    for (const auto& s : villa.sections)
        EXPECT_FALSE(printer->find(s.PipeMaterial).empty()) << s.PipeMaterial;
    EXPECT_TRUE(prompter.log.empty());
}

TEST_F(CalculationRunWindow, ResultsThenMaterialEachInAJobOfItsOwn) {
    openVilla();
    form->Kalkyl->CheckBox1->setChecked(true);
    form->Kalkyl->MtrlCheckBox->setChecked(true);
    auto* printer = usePrinter<FilePrinter>();
    printer->file = projects / "Villa.pdf";
    calculate();
    EXPECT_EQ(trace->texts, (Trace{Checking, Calculating, Calculated, PrintingResults, ResultsPrinted,
                                   PrintingMaterial, MaterialPrinted}));
    EXPECT_EQ(printer->jobsBegun, 2);
    EXPECT_EQ(printer->jobsEnded, 2);
    EXPECT_EQ(printer->lastJob.reportName, "material");
    const QString written = QStringLiteral(": skriven till ") + path(projects / "Villa.pdf");
    // Both reports went to the same file, and each one's line names it.
    EXPECT_EQ(form->Kalkyl->Utskrifter->text(),
              QStringLiteral("Resultat") + written + QStringLiteral("\nMaterialmängd") + written);
    EXPECT_TRUE(prompter.messages().empty()) << "the page says where; no box to close";
}

// On a print queue each report tells the printer it went to; one the queue drops is told by
// report and printer, and the reports after it are not started.
TEST_F(CalculationRunWindow, ReportsOnAQueueSayWhereTheyWentOrWhyNot) {
    openVilla();
    form->Kalkyl->CheckBox1->setChecked(true);
    form->Kalkyl->CheckBox2->setChecked(true);
    auto queue = std::make_shared<FakeQueueState>();
    // A real QtReportPrinter over fake queues that share one state, so the test can read the jobs
    // it sent and make the next one fail.
    services->makeReportPrinter = [queue](QWidget*) -> std::unique_ptr<reports::ReportPrinter> {
        return std::make_unique<platform::QtReportPrinter>(nullptr, std::make_unique<FakePrintQueues>(queue));
    };
    calculate();
    EXPECT_EQ(form->Kalkyl->Utskrifter->text(), QStringLiteral("Resultat: skickad till skrivaren Kontor\n"
                                                               "Indata: skickad till skrivaren Kontor"));
    ASSERT_EQ(queue->jobs.size(), 2u);
    EXPECT_EQ(queue->jobs[0].title, "Villa – Resultat");
    EXPECT_EQ(queue->jobs[1].title, "Villa – Indata");
    EXPECT_TRUE(prompter.messages().empty());

    // Makes the next job the queue receives fail.
    queue->jobFailure = "jobb 3 avbröts av skrivarkön";
    calculate();
    ASSERT_EQ(prompter.messages().size(), 1u);
    const QString told = prompter.messages().front();
    EXPECT_TRUE(told.contains(QStringLiteral("Villa – Resultat kom inte fram till skrivaren Kontor")))
        << told.toStdString();
    EXPECT_EQ(form->Kalkyl->Utskrifter->text(), QStringLiteral("Resultat: ej utskriven"));
    EXPECT_EQ(lastStatus(), PrintingResults);
    // Three jobs: two from the first run, plus the failed results job. The input report after it
    // was never started.
    EXPECT_EQ(queue->jobs.size(), 3u);
}

TEST_F(CalculationRunWindow, MaterialPrintFailureIsShownAndNeverReadsAsDone) {
    openVilla();
    form->Kalkyl->MtrlCheckBox->setChecked(true);
    auto* printer = usePrinter();
    // Fails after three texts, so the material job is aborted partway.
    printer->failAfterTexts = 3;
    calculate();
    EXPECT_EQ(prompter.messages(), Trace{QStringLiteral("printer failed")});
    EXPECT_EQ(lastStatus(), PrintingMaterial);
    EXPECT_EQ(form->Kalkyl->Utskrifter->text(), QStringLiteral("Materialmängd: ej utskriven"));
    EXPECT_EQ(printer->jobsAborted, 1);
    EXPECT_EQ(printer->jobsEnded, 0);
}

// --- Error search and error display ---

TEST_F(CalculationRunWindow, ErrorListCaptionFollowsTheFirstRecordsKind) {
    struct Case {
        const char* name;
        std::optional<std::vector<ErrorRecord>> records; // nullopt: no error file at all
        QString caption;                                 // empty: nothing registered
    } cases[] = {
        {"fault first",
         std::vector{errorRecord(1, 5, "101", "2", "Flöde saknas"), errorRecord(0, 6, "102", "2", "Varning")},
         QStringLiteral("FELMEDDELANDE - FATALA FEL")},
        {"warning first",
         std::vector{errorRecord(0, 6, "102", "2", "Varning"), errorRecord(1, 5, "101", "2", "Flöde saknas")},
         QStringLiteral("VARNING - UPPLYSNING")},
        {"empty error file", std::vector<ErrorRecord>{}, QString()},
        {"project never checked", std::nullopt, QString()},
    };
    openVilla();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the list closed and a neutral caption, so the caption checked
        // below is one the display set.
        errorList()->close();
        errorList()->setWindowTitle(QStringLiteral("Felmeddelande"));
        // Removes the error file of the previous case; the last case leaves none at all.
        std::filesystem::remove(files.errors());
        if (c.records)
            writeAllRecords(files.errors(), *c.records);
        prompter.clear();
        form->VisaFelButton->click();
        if (c.caption.isEmpty()) {
            EXPECT_EQ(prompter.messages(), Trace{QStringLiteral("Inga fatala fel registrerade")});
            EXPECT_EQ(prompter.beeps(), 1);
            EXPECT_FALSE(errorList()->isVisible());
            continue;
        }
        EXPECT_TRUE(prompter.log.empty());
        EXPECT_TRUE(errorList()->isVisible());
        EXPECT_EQ(errorList()->windowTitle(), c.caption);
        auto* grid = errorList()->StringGrid1;
        ASSERT_EQ(grid->model()->rowCount(), 2);
        for (int r = 0; r < 2; ++r) {
            const auto& e = (*c.records)[static_cast<std::size_t>(r)];
            // The columns are the number, "start - end" and the message, taken from the records in
            // file order.
            EXPECT_EQ(grid->model()->index(r, 0).data().toString(), QString::number(e.SectionNumber));
            EXPECT_EQ(grid->model()->index(r, 1).data().toString(), toQt(e.StartNode + " - " + e.EndNode));
            EXPECT_EQ(grid->model()->index(r, 2).data().toString(), toQt(e.Message));
        }
    }
}

TEST_F(CalculationRunWindow, ErrorSearchChecksUnderItsOwnCaption) {
    // A valve the registers do not have, which gives a fault.
    villa.sections[3].ThrottleValve = "Saknas";
    openVilla();
    auto* button = form->SearchFelSpeedButton;
    EXPECT_EQ(button->text(), QStringLiteral("Sök Fel"));
    // The caption the button shows while the check paints its status.
    PaintTrace captions(form->Kalkyl->Aktion, [button] { return button->text(); });
    form->Sk1->trigger();
    // The check paints its status exactly once, while the button shows "Kontroll".
    EXPECT_EQ(captions.texts, Trace{QStringLiteral("Kontroll")});
    // The caption that comes back is "Sök fel", which differs in case from the "Sök Fel" shown
    // before the first check.
    EXPECT_EQ(button->text(), QStringLiteral("Sök fel"));
    EXPECT_EQ(trace->texts, Trace{Checking});
    EXPECT_TRUE(errorList()->isVisible());
    EXPECT_EQ(errorList()->windowTitle(), QStringLiteral("FELMEDDELANDE - FATALA FEL"));
    ASSERT_EQ(errorList()->StringGrid1->model()->rowCount(), 1);
    EXPECT_EQ(errorList()->StringGrid1->model()->index(0, 2).data().toString(),
              QStringLiteral("Ventiltyp finns ej"));

    // A sound network: nothing to list.
    villa.sections[3].ThrottleValve = "";
    // Written back with the valve cleared, so the next check finds nothing.
    writeProject(base, villa.general, villa.sections);
    prompter.clear();
    button->click();
    EXPECT_EQ(prompter.messages(), Trace{QStringLiteral("Inga fatala fel registrerade")});
    EXPECT_FALSE(errorList()->isVisible()) << "the check closes the window";
}

TEST_F(CalculationRunWindow, ErrorSearchCaptionComesBackWhenTheCheckFails) {
    openVilla();
    // A directory at the error file's path makes the check fail with an I/O message.
    std::filesystem::create_directory(files.errors());
    form->SearchFelSpeedButton->click();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("In/ut-fel: ")));
    // The caption is put back even though the check failed.
    EXPECT_EQ(form->SearchFelSpeedButton->text(), QStringLiteral("Sök fel"));
}

TEST_F(CalculationRunWindow, ErrorSearchWithoutProject) {
    start();
    // Calls the slots directly. Without a project, each one gives the same message and leaves the
    // caption as it was.
    form->SearchFelSpeedButtonClick();
    form->VisaFel();
    EXPECT_EQ(prompter.messages(), (Trace{NoProject, NoProject}));
    EXPECT_EQ(form->SearchFelSpeedButton->text(), QStringLiteral("Sök Fel"));
}

TEST_F(CalculationRunWindow, ErrorSearchFollowsTheShownSectionWhenTheOrderCheckMovesIt) {
    // Entered root first: the order check puts 3 -> 2 before 2 -> 1.
    GeneralRecord general = defaultGeneral();
    open(general, {makeSection("2", "1", "Stal", 10, 0), makeSection("3", "2", "Stal", 5, 0.05f)});
    state().CurrentSection = 1;
    showPage(MainWindow::SectionPage);
    auto* page = form->StrackInMatning;
    ASSERT_EQ(page->Startnr->text(), QStringLiteral("2"));
    // A pending edit on section 1 (2 → 1), not yet saved.
    page->Langd->setText(QStringLiteral("12.0"));
    ASSERT_TRUE(state().SectionInputChanged);
    form->SearchFelSpeedButton->click();
    EXPECT_EQ(prompter.messages(), Trace{QStringLiteral("Inga fatala fel registrerade")});
    auto sections = readAllRecords<SectionRecord>(files.sections());
    // After the check, 3 → 2 sits at index 1 and 2 → 1 at index 2.
    ASSERT_EQ(sections[1].StartNode, "3") << "the order check reordered the file";
    // The pending edit was saved before the check and moved with its section.
    EXPECT_FLOAT_EQ(sections[2].Length, 12.0f);
    // The current number follows the shown section to its new place.
    EXPECT_EQ(state().CurrentSection, 2);
    EXPECT_EQ(page->Startnr->text(), QStringLiteral("2"));
    EXPECT_EQ(page->StrackNr->text(), QStringLiteral("2"));

    // The next save writes the shown section, not the one that took its old number.
    page->Langd->setText(QStringLiteral("14.0"));
    // Saves the pending edit to the section now shown.
    form->SkallSparaTest();
    sections = readAllRecords<SectionRecord>(files.sections());
    EXPECT_EQ(sections[1].StartNode, "3");
    // The length of section 3 → 2 is untouched by the save.
    EXPECT_FLOAT_EQ(sections[1].Length, 5.0f);
    EXPECT_EQ(sections[2].StartNode, "2");
    EXPECT_FLOAT_EQ(sections[2].Length, 14.0f);
}

TEST_F(CalculationRunWindow, ErrorSearchStopsWhenTheShownSectionCannotBeSaved) {
    // Entered root first: a check would put 3 -> 2 before 2 -> 1.
    open(defaultGeneral(), {makeSection("2", "1", "Stal", 10, 0), makeSection("3", "2", "Stal", 5, 0.05f)});
    state().CurrentSection = 1;
    showPage(MainWindow::SectionPage);
    auto* page = form->StrackInMatning;
    page->Langd->setText(QStringLiteral("12.0"));
    // The general file can no longer be written, so the save fails after the section record.
    std::filesystem::remove(files.general());
    // A directory replaces the general file, so writing it fails.
    std::filesystem::create_directory(files.general());
    prompter.clear();
    form->SearchFelSpeedButton->click();
    EXPECT_EQ(prompter.messages(),
              Trace{QStringLiteral("Ett skrivfel uppstod för sträckdata.\rKan ej spara sista ändringen")});
    EXPECT_EQ(form->SearchFelSpeedButton->text(), QStringLiteral("Sök fel"));
    EXPECT_TRUE(state().SectionInputChanged);
    auto sections = readAllRecords<SectionRecord>(files.sections());
    // No reorder happened: 2 → 1 is still at index 1.
    ASSERT_EQ(sections[1].StartNode, "2") << "no check ran while the edit is pending";

    // Once the general file is back, the pending edit lands on its own section and no other.
    std::filesystem::remove(files.general());
    // The general file is restored, so the pending save can complete.
    writeAllRecords(files.general(), std::vector{defaultGeneral()});
    form->SkallSparaTest();
    sections = readAllRecords<SectionRecord>(files.sections());
    // Three records for two sections: the slot at index 0, then sections 1 and 2.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[1].StartNode, "2");
    EXPECT_FLOAT_EQ(sections[1].Length, 12.0f);
    EXPECT_EQ(sections[2].StartNode, "3");
    EXPECT_FLOAT_EQ(sections[2].Length, 5.0f);
}

// --- The error list window ---

class ErrorListWindow : public CalculationRunWindow {
protected:
    // Sections 3 -> 2, 2 -> 1 and a doubled 3 -> 2; the error list names them.
    void SetUp() override {
        CalculationRunWindow::SetUp();
        open(defaultGeneral(), {makeSection("3", "2"), makeSection("2", "1"), makeSection("3", "2")});
        // Four cases for the double-click test. Number 3 has nodes 3 → 2 and still matches. Number
        // 2 has nodes 3 → 2, while section 2 is 2 → 1. Number 9 is beyond the file and has nodes 2
        // → 1. The nodes 7 → 6 belong to no section.
        writeAllRecords(files.errors(), std::vector{
                                            errorRecord(1, 3, "3", "2", "by number"),
                                            errorRecord(1, 2, "3", "2", "renumbered"),
                                            errorRecord(1, 9, "2", "1", "number beyond the file"),
                                            errorRecord(1, 1, "7", "6", "removed"),
                                        });
        // Opens the list through the window, as its button does.
        form->VisaFel();
        ASSERT_TRUE(errorList()->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(errorList()));
        prompter.clear();
    }
    // Double-clicks a point of the grid as the user does.
    void doubleClick(QPoint at) {
        QWidget* viewport = errorList()->StringGrid1->viewport();
        // A click, then a double-click, as a real double-click arrives.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    }
    // Another window takes the activation, then the error list gets it back.
    void activateAgain(QWidget& elsewhere) {
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        errorList()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(errorList()));
    }
    void doubleClickRow(int row) {
        auto* grid = errorList()->StringGrid1;
        // The centre of the row's message cell.
        doubleClick(grid->visualRect(grid->model()->index(row, 2)).center());
    }
};

// The cases run in order: the last one keeps whatever section the one before it opened.
TEST_F(ErrorListWindow, DoubleClickOpensTheSectionByNumberOrByNodes) {
    struct Case {
        int row;
        int expected;
        bool removed;
    } cases[] = {
        {0, 3, false}, // its number still has its nodes
        {1, 1, false}, // number 2 is another section now: the first with the nodes
        {2, 2, false}, // a number beyond the file is no section
        {3, 2, true},  // no section has the nodes: the shown one stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        prompter.clear();
        doubleClickRow(c.row);
        EXPECT_EQ(state().CurrentSection, c.expected);
        EXPECT_EQ(form->PageControl1->currentIndex(), MainWindow::SectionPage);
        EXPECT_EQ(form->StrackInMatning->StrackNr->text(), QString::number(c.expected));
        const auto shown =
            readRecordAt<SectionRecord>(files.sections(), static_cast<std::size_t>(c.expected));
        EXPECT_EQ(form->StrackInMatning->Startnr->text(), toQt(shown.StartNode));
        EXPECT_TRUE(state().NumberCheckOk);
        EXPECT_FALSE(state().SectionInputChanged);
        EXPECT_EQ(prompter.messages(), c.removed ? Trace{QStringLiteral("Sträckan är borttagen")} : Trace{});
        EXPECT_EQ(prompter.beeps(), c.removed ? 1 : 0);
    }
}

TEST_F(ErrorListWindow, DoubleClickSavesThePendingInputFirst) {
    showPage(MainWindow::SectionPage);
    // After SetUp, the last section opened is section 3.
    ASSERT_EQ(state().CurrentSection, 3);
    form->StrackInMatning->StrakInfo->setText(QStringLiteral("ändrad"));
    ASSERT_TRUE(state().SectionInputChanged);
    // Row 2 opens section 2. The pending edit of section 3 is saved first and does not follow to
    // section 2.
    doubleClickRow(2);
    EXPECT_EQ(readRecordAt<SectionRecord>(files.sections(), 3).InfoText, "ändrad");
    EXPECT_EQ(state().CurrentSection, 2);
    // The info field now shows section 2, which has no info text.
    EXPECT_EQ(form->StrackInMatning->StrakInfo->text(), QString());
}

TEST_F(ErrorListWindow, DoubleClickBelowTheRowsDoesNothing) {
    auto* grid = errorList()->StringGrid1;
    errorList()->resize(500, 400);
    const QRect last = grid->visualRect(grid->model()->index(3, 2));
    // Ensures there is empty grid space more than 20 pixels below the last row.
    ASSERT_LT(last.bottom() + 20, grid->viewport()->height());
    showPage(MainWindow::FilePage);
    prompter.clear();
    // A double-click 15 pixels below the last row, where there is no row.
    doubleClick(QPoint(last.center().x(), last.bottom() + 15));
    EXPECT_EQ(form->PageControl1->currentIndex(), MainWindow::FilePage);
    EXPECT_TRUE(prompter.log.empty());
}

TEST_F(ErrorListWindow, EnterOpensTheCurrentRowAsADoubleClickDoes) {
    auto* grid = errorList()->StringGrid1;
    errorList()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(errorList()));
    grid->setFocus();
    // Each pair is a row and the section it opens: row 1 opens section 1, found by nodes, and row
    // 0 opens section 3, found by number.
    for (const auto& [row, section] : {std::pair{1, 1}, std::pair{0, 3}}) {
        SCOPED_TRACE(row);
        showPage(MainWindow::FilePage);
        grid->setCurrentIndex(grid->model()->index(row, 0));
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(form->PageControl1->currentIndex(), MainWindow::SectionPage);
        EXPECT_EQ(state().CurrentSection, section);
    }
    EXPECT_TRUE(prompter.messages().empty());
}

TEST_F(ErrorListWindow, OpeningASectionEntersTheSectionPage) {
    // A full project, never shown on the section page: "Ny sträcka" must follow its count.
    std::vector<SectionRecord> full;
    // 1000 sections, chained k + 1 → k.
    for (int k = 1; k <= 1000; ++k)
        full.push_back(makeSection(std::to_string(k + 1), std::to_string(k)));
    writeProject(base, defaultGeneral(), full);
    writeAllRecords(files.errors(), std::vector{errorRecord(1, 5, "6", "5", "Fel")});
    // Opens that project, without visiting the section page.
    form->FilValKontroll(base);
    form->VisaFel();
    ASSERT_TRUE(form->StrackInMatning->NyStracka->isEnabled());
    doubleClickRow(0);
    EXPECT_EQ(form->PageControl1->currentIndex(), MainWindow::SectionPage);
    EXPECT_EQ(state().CurrentSection, 5);
    // Entering the page disables adding a section, because the project is full.
    EXPECT_FALSE(form->StrackInMatning->NyStracka->isEnabled());
    // The focus lands in the start-node field.
    EXPECT_EQ(form->focusWidget(), form->StrackInMatning->Startnr);
}

TEST_F(ErrorListWindow, MessageColumnShowsTheLongestMessageWhole) {
    auto* grid = errorList()->StringGrid1;
    const std::string longest(40, 'W'); // a message fills its 40 characters
    writeAllRecords(files.errors(), std::vector{errorRecord(1, 1, "3", "2", "kort"),
                                                errorRecord(1, 2, "2", "1", longest.c_str())});
    form->VisaFel();
    // The item delegate keeps PM_FocusFrameHMargin + 1 free on each side; the grid line takes 1.
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
    const int needed =
        QFontMetrics(grid->font()).horizontalAdvance(grid->model()->index(1, 2).data().toString()) + margin;
    // The window's minimum width, narrower than the message needs.
    errorList()->resize(errorList()->minimumWidth(), 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->width() < needed; })) << "the window is narrow";
    // The column keeps the message's full width even though the grid is narrower.
    EXPECT_GE(grid->columnWidth(2), needed);
    // In a wide window the column grows past what the message needs, to fill the grid.
    errorList()->resize(needed + 400, 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->columnWidth(2) > needed; }))
        << "a wide window fills the grid";
}

TEST_F(ErrorListWindow, ColumnsFillTheGridWhateverItsWidth) {
    auto* grid = errorList()->StringGrid1;
    const QFontMetrics metrics(grid->font());
    // The number column fits "2000" plus 10, and the node column fits two 8-digit nodes plus 10,
    // whatever the window width.
    const int number = metrics.horizontalAdvance(QStringLiteral("2000")) + 10;
    const int nodes = metrics.horizontalAdvance(QStringLiteral("22222222 - 33333333")) + 10;
    for (int width : {400, 700}) {
        errorList()->resize(width, 300);
        EXPECT_EQ(grid->columnWidth(0), number);
        EXPECT_EQ(grid->columnWidth(1), nodes);
        // The message column: the grid less the other two, a grid line per column and 20.
        EXPECT_EQ(grid->columnWidth(2), grid->width() - number - nodes - 3 - 20) << width;
    }
    QStringList headers;
    for (int c = 0; c < 3; ++c)
        headers << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Nr", "Start - slutnr", "Felmeddelande"}));
    EXPECT_TRUE(errorList()->SpeedButton1->isEnabled());
    // The print button is enabled and labelled "Print".
    EXPECT_EQ(errorList()->SpeedButton1->text(), QStringLiteral("Print"));
}

TEST_F(ErrorListWindow, RefilledOnEveryActivationAndAFailureIsToldOnce) {
    auto* window = errorList();
    QWidget elsewhere; // another window takes the activation in between
    elsewhere.show();
    auto reactivate = [&] { activateAgain(elsewhere); };
    // New content appears only after the window is activated again.
    writeAllRecords(files.errors(), std::vector{errorRecord(0, 1, "3", "2", "ny")});
    reactivate();
    ASSERT_EQ(window->StringGrid1->model()->rowCount(), 1);
    EXPECT_EQ(window->StringGrid1->model()->index(0, 2).data().toString(), QStringLiteral("ny"));
    EXPECT_TRUE(prompter.log.empty());

    // An error file that cannot be read: said once, not again at every re-activation.
    std::filesystem::remove(files.errors());
    std::filesystem::create_directory(files.errors());
    // Two re-activations, but only one message about the unreadable file.
    reactivate();
    reactivate();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("In/ut-fel: ")));
    // Shown anew, it tries again.
    window->hide();
    std::filesystem::remove(files.errors());
    writeAllRecords(files.errors(), std::vector{errorRecord(1, 2, "2", "1", "igen")});
    window->show();
    reactivate();
    EXPECT_EQ(prompter.messages().size(), 1u);
    ASSERT_EQ(window->StringGrid1->model()->rowCount(), 1);
    EXPECT_EQ(window->StringGrid1->model()->index(0, 2).data().toString(), QStringLiteral("igen"));
}

// The resident size of this process in MB, now.
double residentMB() {
    // Reads VmRSS, given in kB, from Linux's /proc and divides by 1024. Returns 0 when the file or
    // the line is missing.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:"))
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Presses, then the window system activates the window under the press, then releases,
// double-clicks and releases, as a click into an inactive window arrives.
TEST_F(ErrorListWindow, DoubleClickIntoTheInactiveWindowActsOnTheFirstTry) {
    auto* window = errorList();
    auto* grid = window->StringGrid1;
    QWidget elsewhere; // the main window's page or another program had the activation
    elsewhere.show();
    struct Case {
        const char* name;
        // When true, the file is rewritten with row 1's message changed.
        bool fileChanged; // written again since the window last read it
    } cases[] = {{"file unchanged", false}, {"file written again", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showPage(MainWindow::FilePage);
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        if (c.fileChanged)
            writeAllRecords(files.errors(), std::vector{
                                                errorRecord(1, 3, "3", "2", "by number"),
                                                errorRecord(1, 2, "3", "2", "renumbered, again"),
                                                errorRecord(1, 9, "2", "1", "number beyond the file"),
                                                errorRecord(1, 1, "7", "6", "removed"),
                                            });
        const QPoint at = grid->visualRect(grid->model()->index(1, 2)).center();
        // The press arrives before the window is active, as it does from the window system.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(form->PageControl1->currentIndex(), MainWindow::SectionPage);
        EXPECT_EQ(state().CurrentSection, 1); // row 1: number 2 is another section, found by nodes
        // The row shows the rewritten text, so the file was read again before the double-click
        // acted.
        EXPECT_EQ(grid->model()->index(1, 2).data().toString(),
                  c.fileChanged ? QStringLiteral("renumbered, again") : QStringLiteral("renumbered"));
    }
    EXPECT_TRUE(prompter.messages().empty());
}

TEST_F(ErrorListWindow, AChangedFileIsReadAgainEvenAtTheSameSize) {
    auto* window = errorList();
    QWidget elsewhere;
    elsewhere.show();
    auto reactivate = [&] { activateAgain(elsewhere); };
    std::vector errors{errorRecord(1, 3, "3", "2", "by number"), errorRecord(1, 2, "3", "2", "renumbered"),
                       errorRecord(1, 9, "2", "1", "number beyond the file"),
                       errorRecord(1, 1, "7", "6", "removed")};
    // In place, as the check empties and writes the file: same name, same size.
    errors[3].Message = "borta";
    // Rewritten in place with four records again, so the file keeps its name and size.
    auto file = RecordFile::create(files.errors(), ErrorRecord::Size);
    for (const ErrorRecord& e : errors)
        file.writeRecord(e);
    file.close();
    reactivate();
    auto* model = window->StringGrid1->model();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->index(3, 2).data().toString(), QStringLiteral("borta"));
    // A wider message widens its column.
    errors[0].Message = std::string(40, 'W');
    writeAllRecords(files.errors(), errors);
    reactivate();
    // The same margin the window uses for its cells.
    const int margin = ui::cellTextMargin(window->StringGrid1);
    EXPECT_GE(window->StringGrid1->columnWidth(2),
              QFontMetrics(window->StringGrid1->font()).horizontalAdvance(QString(40, QLatin1Char('W'))) +
                  margin);
}

TEST_F(ErrorListWindow, AWarningIsShownWholeWithoutScrollingSideways) {
    auto* window = errorList();
    auto* grid = window->StringGrid1;
    // Closed and shrunk to its minimum, so the warnings are shown at the smallest size.
    window->close();
    window->resize(window->minimumSize());
    writeAllRecords(files.errors(),
                    std::vector{errorRecord(0, 2, "2", "1", "Strypventil klarar ej grundstrypning"),
                                errorRecord(0, 1, "3", "2", "Styrventil klarar ej auktoritet")});
    form->VisaFel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VARNING - UPPLYSNING"));
    // A horizontal scroll maximum of 0 means nothing lies beyond the right edge.
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "no sideways scroll";
    const QFontMetrics metrics(grid->font());
    const int margin = ui::cellTextMargin(grid);
    for (int r = 0; r < 2; ++r) {
        const QModelIndex cell = grid->model()->index(r, 2);
        EXPECT_LE(metrics.horizontalAdvance(cell.data().toString()) + margin, grid->columnWidth(2)) << r;
        // The cell's right edge lies inside the viewport.
        EXPECT_LE(grid->visualRect(cell).right(), grid->viewport()->width()) << r;
    }
    // Every caption of the header fits its column.
    const QFontMetrics headerMetrics(grid->horizontalHeader()->font());
    for (int c = 0; c < 3; ++c)
        EXPECT_LT(headerMetrics.horizontalAdvance(grid->model()->headerData(c, Qt::Horizontal).toString()),
                  grid->columnWidth(c))
            << c;
}

// Two million records, as the check writes for 1000 blank sections, in a file made a block at a
// time: the window shows them all without holding them, and the last row opens its section.
TEST_F(ErrorListWindow, MillionsOfRecordsAreReadAsTheyComeIntoView) {
    // 2,000,000 records written in blocks of 10,000: 200 writes of one reused buffer.
    constexpr std::size_t Records = 2'000'000;
    constexpr std::size_t Block = 10'000;
    {
        std::vector<std::uint8_t> bytes(Block * ErrorRecord::Size);
        std::ofstream out(files.errors(), std::ios::binary | std::ios::trunc);
        const char* messages[] = {"Omvänd numrering", "Dubbel numrering", "Flöde saknas"};
        for (std::size_t first = 0; first < Records; first += Block) {
            for (std::size_t i = 0; i < Block; ++i) {
                const std::size_t n = first + i;
                // Only the last record, number 2 with nodes 2 → 1, can be told apart. The others
                // have empty nodes, numbers cycling from 1 to 1000, and one of three messages in
                // turn.
                const ErrorRecord e = n + 1 == Records ? errorRecord(1, 2, "2", "1", "sista")
                                                       : errorRecord(1, static_cast<int>(n % 1000) + 1, "",
                                                                     "", messages[n % 3]);
                codec::encodeInto(
                    e, std::span<std::uint8_t>(bytes).subspan(i * ErrorRecord::Size, ErrorRecord::Size));
            }
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        ASSERT_TRUE(out.good());
    }
    auto* window = errorList();
    auto* grid = window->StringGrid1;
    // Measured before the list opens, so only what the window adds is counted.
    const double before = residentMB();
    form->VisaFel();
    QCoreApplication::processEvents();
    ASSERT_EQ(grid->model()->rowCount(), static_cast<int>(Records));
    // Record 0 takes the first of the three messages.
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QStringLiteral("Omvänd numrering"));

    const QModelIndex last = grid->model()->index(static_cast<int>(Records) - 1, 2);
    EXPECT_EQ(last.data().toString(), QStringLiteral("sista"));
    grid->scrollToBottom();
    QCoreApplication::processEvents();
    const QPoint at = grid->visualRect(last).center();
    // The last row must be on screen after scrolling, or the double-click would miss it.
    ASSERT_TRUE(grid->viewport()->rect().contains(at));
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(form->PageControl1->currentIndex(), MainWindow::SectionPage);
    // Number 2 with nodes 2 → 1 matches section 2 of the project, so the last record opens it.
    EXPECT_EQ(state().CurrentSection, 2);
    // The file is 132 MB; its records held as texts would take several times that.
    EXPECT_LT(residentMB() - before, 60.0);
}

} // namespace
} // namespace vesklar::test

// The main window's calculation run, error search and error display.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <limits>

#include "calc/CheckAndCalculate.h"
#include "calc/InputCheck.h"
#include "model/RecordFile.h"
#include "model/Win1252.h"
#include "platform/AppServices.h"
#include "platform/BusyCursor.h"
#include "reports/InputDataReport.h"
#include "reports/MaterialReport.h"
#include "reports/ResultsReport.h"
#include "reports/ValveListReport.h"
#include "ui/main/CalculationPage.h"
#include "ui/main/Controls.h"
#include "ui/main/ErrorListWindow.h"
#include "ui/main/FileHandlingPage.h"
#include "ui/main/GeneralDataPage.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PrintOutcome.h"
#include "ui/main/ProjectRecords.h"
#include "ui/main/ReviewListsPage.h"
#include "ui/main/SectionInputPage.h"

namespace vesklar::ui {
namespace {

// A report the calculation page offers: its check box, its name on the page, its status texts
// (trailing blanks included) and how it prints, giving the file the job went to (empty for a
// printer). Without a print function the report is not available yet.
struct ChosenReport {
    QCheckBox* box;
    QString name;
    QString printing;
    QString printed;
    std::function<std::filesystem::path()> print;
};

const QString TooManySectionsText =
    QStringLiteral("Går ej att beräkna denna fil. Den innehåller för många sträckor");
// Padded to the length of the run's other status texts ("Beräkning pågår      ").
const QString RunAbortedText = QStringLiteral("Beräkning avbruten   ");

// A button caption for the time a scope runs; the second caption comes back however it ends.
class CaptionWhile {
public:
    CaptionWhile(QToolButton* button, const QString& during, QString after)
        : button_(button), after_(std::move(after)) {
        button_->setText(during);
        button_->repaint();
    }
    ~CaptionWhile() {
        button_->setText(after_);
        button_->repaint();
    }
    CaptionWhile(const CaptionWhile&) = delete;
    CaptionWhile& operator=(const CaptionWhile&) = delete;

private:
    QToolButton* button_;
    QString after_;
};

} // namespace

void MainWindow::wireCalculationHandlers() {
    auto run = [this](void (MainWindow::*handler)()) {
        return [this, handler] { guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(Kalkyl->Beraekna, &QPushButton::clicked, this, run(&MainWindow::BeraeknaClick));
    connect(SearchFelSpeedButton, &QToolButton::clicked, this, run(&MainWindow::SearchFelSpeedButtonClick));
    connect(VisaFelButton, &QPushButton::clicked, this, run(&MainWindow::VisaFelSpeedButton1Click));
    connect(Sk1, &QAction::triggered, this, run(&MainWindow::SearchFel));
    connect(Visa1, &QAction::triggered, this, run(&MainWindow::VisaFel));
}

reports::ReportPrinter& MainWindow::reportPrinter() {
    if (!reportPrinter_) {
        if (!services_.makeReportPrinter)
            throw reports::PrintError("Ingen skrivare finns");
        reportPrinter_ = services_.makeReportPrinter(this);
    }
    return *reportPrinter_;
}

reports::PrintSettings MainWindow::printSettings() const {
    reports::PrintSettings settings;
    settings.textSize = Filhantering->TextStorlek->value();
    settings.rowPitch = Filhantering->RadAvst->value();
    settings.language = static_cast<reports::ReportLanguage>(Filhantering->reportLanguage());
    settings.flowUnit = AllmIndata->flowUnit();
    settings.decimalPointFlag = state_.DecimalPointFlag;
    return settings;
}

void MainWindow::BeraeknaClick() {
    Kalkyl->Beraekna->repaint();
    Kalkyl->setReportOutcomes({});
    if (!requireOpenProject())
        return;
    calc::CalcInputs inputs;
    inputs.projectPath = state_.ProjectPath;
    inputs.programDir = state_.ProgramDir;
    // Read before anything changes, so a text that is no whole number stops the run untouched.
    inputs.basicThrottlingText = convertField(AllmIndata->Grundstryp, [this] {
        return static_cast<int>(parseWhole(toStd(AllmIndata->Grundstryp->text()),
                                           std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    });
    inputs.decimalPointFlag = state_.DecimalPointFlag;
    // The general file the run puts in place stays held as the project's.
    inputs.aroundRename = [this](const std::filesystem::path& staged, const std::filesystem::path& target,
                                 const std::function<void()>& rename) {
        if (projectLock_)
            projectLock_->replace(staged, target, rename);
        else
            rename();
    };
    const calc::CalculationRunHooks hooks{[this](const std::string& text) { Kalkyl->setStatus(toQt(text)); },
                                          [this] { Form2->close(); }, [this] { Form2->showList(); }};

    const std::optional<std::string> shownStart = shownSectionStart();
    std::optional<platform::BusyCursor> busy(std::in_place);
    calc::CalculationRunResult result{};
    try {
        result = calc::runCalculationSteps(inputs, toStd(AllmIndata->KopplLednVentil->currentText()), hooks);
    } catch (...) {
        // The label must not go on saying that the check or the calculation is running.
        Kalkyl->setStatus(RunAbortedText);
        // Whatever the run left half-done, its results are not to be trusted.
        markResultsNotValid();
        try {
            followSectionFile();
        } catch (const std::exception&) {
            // The run's own error is the one to show.
        }
        throw;
    }
    followFileAfterCheck(shownStart);
    busy.reset();

    switch (result.outcome) {
    case calc::CalculationOutcome::TooManySections:
        services_.prompter.beep();
        services_.prompter.message(TooManySectionsText);
        return;
    case calc::CalculationOutcome::FaultsFound:
        return;
    case calc::CalculationOutcome::Calculated:
    case calc::CalculationOutcome::CalculatedWithWarnings:
        printChosenReports();
        return;
    }
}

void MainWindow::printChosenReports() {
    const ChosenReport chosen[] = {
        {Kalkyl->CheckBox1, QStringLiteral("Resultat"), QStringLiteral("Skriver ut resultat  "),
         QStringLiteral("Utskrift klar        "),
         [this] {
             return reports::PrintResults(state_.ProjectPath, printSettings(), state_.DimPathView,
                                          reportPrinter());
         }},
        {Kalkyl->CheckBox2, QStringLiteral("Indata"), QStringLiteral("Skriver ut indata     "),
         QStringLiteral("Utskrift klar         "),
         [this] {
             return reports::PrintInputData(state_.ProjectPath, printSettings(), state_.DimPathView,
                                            reportPrinter());
         }},
        {Kalkyl->MtrlCheckBox, QStringLiteral("Materialmängd"), QStringLiteral("Skriver ut material   "),
         QStringLiteral("Utskrift klar         "),
         [this] { return reports::PrintMaterial(state_.ProjectPath, printSettings(), reportPrinter()); }},
        // Built from the calculated file, not from the grid: the fitter needs the new presettings.
        {Kalkyl->VentilFortCheckBox, QStringLiteral("Ventilförteckning"),
         QStringLiteral("Skriver ut ventillista   "), QStringLiteral("Utskrift klar         "),
         [this] {
             return reports::PrintValveList(state_.ProjectPath, printSettings(),
                                            Granska->SortCheckBox->isChecked(), reportPrinter());
         }},
    };
    // One line per ticked report says what became of it, shown as soon as it is known.
    QStringList outcomes;
    auto tell = [this, &outcomes](const QString& line) {
        outcomes << line;
        Kalkyl->setReportOutcomes(outcomes);
    };
    for (const ChosenReport& report : chosen) {
        if (!report.box->isChecked())
            continue;
        if (!report.print) {
            tell(report.name + QStringLiteral(": rapporten finns inte ännu, ingenting skrevs ut"));
            continue;
        }
        std::filesystem::path written;
        try {
            platform::BusyCursor busy;
            Kalkyl->setStatus(report.printing);
            written = report.print();
            Kalkyl->setStatus(report.printed);
        } catch (...) {
            tell(report.name + QStringLiteral(": ej utskriven"));
            throw;
        }
        tell(report.name + QStringLiteral(": ") + printOutcome(written, reportPrinter().printerName()));
    }
}

void MainWindow::markResultsNotValid() noexcept {
    state_.CalcValidFlag = false;
    try {
        const auto file = state_.project().general();
        GeneralRecord general = readGeneralLenient(file);
        if (general.ResultsValid != 0) {
            general.ResultsValid = 0;
            writeRecordAt(file, 0, general);
        }
    } catch (const std::exception&) {
        // The file could not be written; the run's own error is shown.
    }
}

void MainWindow::followSectionFile() {
    state_.SectionCount = sectionCount(state_.project().sections());
    if (state_.CurrentSection > state_.SectionCount)
        state_.CurrentSection = state_.SectionCount;
    reloadSectionPage();
}

std::optional<std::string> MainWindow::shownSectionStart() {
    const auto sectionFile = state_.project().sections();
    if (!fileExists(sectionFile))
        return std::nullopt;
    // Only the shown section is read: the run reads the whole file itself.
    auto file = RecordFile::open(sectionFile, SectionRecord::Size, RecordFile::Mode::ReadOnly);
    if (state_.CurrentSection < 1 || static_cast<std::size_t>(state_.CurrentSection) >= file.count())
        return std::nullopt;
    file.seek(static_cast<std::size_t>(state_.CurrentSection));
    return file.readRecord<SectionRecord>().StartNode;
}

void MainWindow::followFileAfterCheck(const std::optional<std::string>& shownStart) {
    if (shownStart)
        followShownSection(shownStart);
    else
        followSectionFile();
    // A list filled before a reordering would open other sections than its rows show.
    if (PageControl1->currentIndex() == ReviewPage)
        Granska->refillView();
}

void MainWindow::reloadSectionPage() {
    // The page holds the record a later save writes back: it must be the stored one.
    const bool calcValid = state_.CalcValidFlag;
    StrackInMatning->LaesFraanStrackFil();
    StrackInMatning->Uppfriska();
    state_.CalcValidFlag = calcValid;
}

void MainWindow::SearchFelSpeedButtonClick() {
    SearchFelSpeedButton->repaint();
    SearchFel();
}

void MainWindow::SearchFel() {
    if (!requireOpenProject())
        return;
    // The check's tables hold as many sections as a calculation's.
    if (sectionCount(state_.project().sections()) > MaxSections) {
        services_.prompter.beep();
        services_.prompter.message(TooManySectionsText);
        return;
    }
    const int page = PageControl1->currentIndex();
    std::optional<std::string> shownStart;
    {
        CaptionWhile caption(SearchFelSpeedButton, QStringLiteral("Kontroll"), QStringLiteral("Sök fel"));
        // A section that could not be saved is not checked: a reordering would give its number
        // to another section, which the pending edit would then overwrite.
        if (page == SectionPage && state_.SectionInputChanged && !StrackInMatning->SparaTillStrackFil())
            return;
        if (page == GeneralPage && state_.GeneralInputChanged && !AllmIndata->SparaAllmIndata())
            return;
        // The section page follows its section whichever page the search started from.
        shownStart = shownSectionStart();
        calc::KontrolleraIndata(
            state_.ProjectPath, state_.ProgramDir, toStd(AllmIndata->KopplLednVentil->currentText()),
            {[this](const std::string& text) { Kalkyl->setStatus(toQt(text)); }, [this] { Form2->close(); }});
    }
    followFileAfterCheck(shownStart);
    showErrorList();
}

void MainWindow::followShownSection(const std::optional<std::string>& startNode) {
    // The order check may have moved the shown section to another record; without this the
    // next save would write the page over the section that now has its number.
    // Only the start nodes are compared: the records are not decoded as a whole.
    const auto sections = calc::StoredSections::read(state_.project().sections());
    const int n = sections.count();
    std::string stored;
    auto holdsShown = [&](int k) {
        if (k < 1 || k > n)
            return false;
        win1252::assignDecoded(stored, sections.startNode(k));
        return stored == *startNode;
    };
    if (!holdsShown(state_.CurrentSection))
        for (int k = 1; k <= n; ++k)
            if (holdsShown(k)) {
                state_.CurrentSection = k;
                break;
            }
    state_.SectionCount = std::max(n, 1);
    state_.CurrentSection = std::clamp(state_.CurrentSection, 1, state_.SectionCount);
    reloadSectionPage();
    state_.NumberCheckOk = true;
}

void MainWindow::VisaFelSpeedButton1Click() {
    VisaFelButton->repaint();
    VisaFel();
}

void MainWindow::VisaFel() {
    if (!requireOpenProject())
        return;
    showErrorList();
}

void MainWindow::showErrorList() {
    const auto file = state_.project().errors();
    // A project never checked has no error file: nothing is registered.
    if (calc::errorRecordCount(file) == 0) {
        services_.prompter.beep();
        services_.prompter.message(QStringLiteral("Inga fatala fel registrerade"));
        return;
    }
    const auto first = readRecordAt<ErrorRecord>(file, 0);
    Form2->setWindowTitle(first.Kind == 1 ? QStringLiteral("FELMEDDELANDE - FATALA FEL")
                                          : QStringLiteral("VARNING - UPPLYSNING"));
    Form2->showList();
}

void MainWindow::FelAendra() {
    // An edit that could not be saved keeps its section on the page.
    if (!SkallSparaTest())
        return;
    if (!requireOpenProject())
        return;
    ErrorRecord error;
    error.StartNode = Form2->StartNr;
    error.EndNode = Form2->SlutNr;
    error.SectionNumber = Form2->StrackNr;
    // Only the node texts are read: the whole section file is not decoded.
    const auto search = calc::findErrorSection(state_.project().sections(), error);
    if (search.section) {
        state_.CurrentSection = *search.section;
    } else {
        services_.prompter.beep();
        services_.prompter.message(QStringLiteral("Sträckan är borttagen"));
    }
    state_.SectionCount = std::max(search.sectionCount, 1);
    state_.CurrentSection = std::clamp(state_.CurrentSection, 1, state_.SectionCount);
    showSectionPageQuietly();
}

void MainWindow::showSectionPageQuietly() {
    // The page was saved here: the save test must not run again, but the section page is
    // entered as by the user's switch (its section loaded, "Ny sträcka" following the count).
    {
        const QSignalBlocker blocker(PageControl1);
        PageControl1->setCurrentIndex(SectionPage);
    }
    shownPage_ = SectionPage;
    enterSectionPage();
}

} // namespace vesklar::ui

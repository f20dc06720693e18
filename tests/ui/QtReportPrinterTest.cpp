#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <algorithm>
#include <fstream>
#include <regex>
#include <vector>

#include "model/Durability.h"
#include "model/RecordFile.h"
#include "platform/QtReportPrinter.h"
#include "reports/InputDataReport.h"
#include "reports/MaterialReport.h"
#include "reports/RadiatorListReport.h"
#include "reports/ResultsReport.h"
#include "support/DenyWrites.h"
#include "support/FakePrintQueues.h"
#include "support/LimitFileSize.h"
#include "support/ProjectFixture.h"
#include "support/TempDir.h"

using namespace vesklar;
using vesklar::platform::QtReportPrinter;

namespace {

// The print dialog, answered with "print to file" to the file it offers.
bool chooseFile(QPrinter& printer, const QString& offered) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(offered);
    return true;
}

// A system with one print queue, the dialog answered with "print to file".
std::unique_ptr<platform::PrintQueues> oneQueue() {
    return std::make_unique<test::FakePrintQueues>(std::make_shared<test::FakeQueueState>());
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int pdfPages(const std::string& pdf) {
    static const std::regex page(R"(/Type\s*/Page[^s])");
    return static_cast<int>(
        std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

} // namespace

TEST(QtReportPrinter, ResultsReportBecomesATwoPagePdfBesideTheProject) {
    test::TempDir dir;
    GeneralRecord g = test::defaultGeneral();
    g.PlantName1 = "Skolan";
    g.ResultsValid = 1;
    std::vector<SectionRecord> sections;
    // About 37 rows fit on an A4 page at 10 points and pitch 15: 60 rows take two pages.
    for (int i = 1; i <= 60; ++i) {
        SectionRecord s = test::makeSection(std::to_string(i), i == 60 ? "R" : std::to_string(i + 1));
        s.CalcFlow = 0.2f;
        s.RequiredPressure = 12000;
        sections.push_back(s);
    }
    test::writeProject(dir / "Net", g, sections);

    QtReportPrinter printer(chooseFile, oneQueue());
    ASSERT_TRUE(printer.choosePrinter(reports::reportJob(dir / "Net", reports::ReportKind::Results)));
    ASSERT_TRUE(printer.printsToFile());
    auto written = reports::PrintResults(dir / "Net", reports::PrintSettings{}, false, printer);

    EXPECT_EQ(written, dir / "Net-resultat.pdf");
    ASSERT_TRUE(std::filesystem::exists(written));
    std::string pdf = fileText(written);
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_EQ(pdfPages(pdf), 2);
}

TEST(QtReportPrinter, InputDataReportBecomesAPdfInEitherLanguage) {
    test::TempDir dir;
    GeneralRecord g = test::defaultGeneral();
    g.PlantName1 = "Förskolan Åby";
    std::vector<SectionRecord> sections;
    // Entries of one line and of five lines: 80 of them take more than one A4 page.
    for (int i = 1; i <= 80; ++i) {
        SectionRecord s =
            test::makeSection(std::to_string(i), i == 80 ? "R" : std::to_string(i + 1), "Stål", 5, 0.4f);
        if (i % 4 == 0) {
            s.ThrottleValve = "Injust";
            s.ControlValve = "StyrVent";
            s.ExtraVolume = 3;
            s.InfoText = "Värmeväxlare";
        }
        sections.push_back(s);
    }
    test::writeProject(dir / "Net", g, sections);

    for (auto language : {reports::ReportLanguage::Swedish, reports::ReportLanguage::English}) {
        SCOPED_TRACE(static_cast<int>(language));
        QtReportPrinter printer(chooseFile, oneQueue());
        ASSERT_TRUE(printer.choosePrinter(reports::reportJob(dir / "Net", reports::ReportKind::InputData)));
        reports::PrintSettings settings;
        settings.language = language;
        auto written = reports::PrintInputData(dir / "Net", settings, false, printer);
        EXPECT_EQ(written, dir / "Net-indata.pdf");
        std::string pdf = fileText(written);
        EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
        EXPECT_GE(pdfPages(pdf), 2);
        std::filesystem::remove(written);
    }
}

TEST(QtReportPrinter, InputDataReportBesideAReadOnlyProjectIsRefusedAndLeavesNoFile) {
    test::TempDir dir;
    test::writeProject(dir / "Net", test::defaultGeneral(), {test::makeSection("1", "R", "Stal", 5, 0.4f)});
    const auto sectionsBefore = test::readBytes(dir / "Net.rd2");
    QtReportPrinter printer(chooseFile, oneQueue());
    ASSERT_TRUE(printer.choosePrinter(reports::reportJob(dir / "Net", reports::ReportKind::InputData)));
    {
        test::DenyWrites deny(dir.path());
        EXPECT_THROW(reports::PrintInputData(dir / "Net", reports::PrintSettings{}, false, printer),
                     reports::PrintError);
    }
    EXPECT_TRUE(printer.writtenFile().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "Net-indata.pdf"));
    EXPECT_EQ(test::readBytes(dir / "Net.rd2"), sectionsBefore);
}

TEST(QtReportPrinter, RadiatorListBecomesAPdfBesideTheProject) {
    test::TempDir dir;
    test::writeProject(dir / "Villa", test::defaultGeneral(), {test::makeSection("1", "R")});
    const std::vector<reports::RadiatorListRow> rows = {
        {"101 Hall", "C22 600x1000", "1000", "A12"}, {"", "", "", ""}, {"102 Kök", "C11", "450", ""}};
    QtReportPrinter printer(nullptr, platform::noPrintQueues());
    auto written =
        reports::PrintRadiatorList(dir / "Villa", reports::PrintSettings{}, "/hus/plan1.tdi", rows, printer);
    EXPECT_EQ(written, dir / "Villa-radiatorer.pdf");
    const std::string pdf = fileText(written);
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_EQ(pdfPages(pdf), 1);
}

TEST(QtReportPrinter, MaterialReportBecomesATwoPagePdf) {
    test::TempDir dir;
    const ProjectFiles project = test::writeProject(dir / "Net", test::defaultGeneral(), {});
    // At 10 points a line is 4 mm: about 60 sizes fit on the first A4 page, 100 take two.
    std::vector<MaterialQuantityRecord> rows(100);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].Name = "Stal";
        rows[i].Dimension = static_cast<std::int16_t>(i + 1);
        rows[i].Quantity = 2.5f;
        rows[i].UnitText = "m";
    }
    writeAllRecords(project.materials(), rows);

    QtReportPrinter printer(chooseFile, oneQueue());
    ASSERT_TRUE(printer.choosePrinter(reports::reportJob(dir / "Net", reports::ReportKind::Material)));
    auto written = reports::PrintMaterial(dir / "Net", reports::PrintSettings{}, printer);

    EXPECT_EQ(written, dir / "Net-material.pdf");
    ASSERT_TRUE(std::filesystem::exists(written));
    std::string pdf = fileText(written);
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_EQ(pdfPages(pdf), 2);
}

TEST(QtReportPrinter, WithoutAPrinterJobsGoToFiles) {
    QtReportPrinter printer(nullptr, platform::noPrintQueues());
    EXPECT_TRUE(printer.printsToFile());
    auto caps = printer.capabilities();
    EXPECT_EQ(caps.HorzSize, 200); // A4 less 5 mm on each side
    EXPECT_GT(caps.VertRes, caps.HorzRes);
    EXPECT_FALSE(printer.choosePrinter({})); // no dialog to run
}

TEST(QtReportPrinter, JobThatCannotStartIsReportedAndLeavesNoFile) {
    test::TempDir dir;
    QtReportPrinter printer(chooseFile, platform::noPrintQueues());
    EXPECT_THROW(printer.beginJob({"Net", dir / "missing" / "Net", "resultat"}), reports::PrintError);
    EXPECT_TRUE(printer.writtenFile().empty());
    EXPECT_THROW(printer.textOut(0, 0, "x"), reports::PrintError);
}

TEST(QtReportPrinter, AbortedJobLeavesNoFile) {
    test::TempDir dir;
    QtReportPrinter printer(chooseFile, platform::noPrintQueues());
    printer.beginJob({"Net", dir / "Net", "resultat"});
    printer.setFont("Arial", 10);
    printer.textOut(100, 100, "Sträcka");
    printer.abortJob();
    EXPECT_FALSE(std::filesystem::exists(dir / "Net-resultat.pdf"));
    EXPECT_TRUE(printer.writtenFile().empty());
}

// Every name in the folder: a job must leave no hidden file behind.
static std::vector<std::string> folderNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

static std::filesystem::path writeEarlierReport(const std::filesystem::path& pdf) {
    std::ofstream(pdf, std::ios::binary) << "%PDF earlier report";
    return pdf;
}

TEST(QtReportPrinter, EarlierReportStaysUntilTheNewOneIsWhole) {
    test::TempDir dir;
    const auto pdf = writeEarlierReport(dir / "Net-resultat.pdf");
    QtReportPrinter printer(chooseFile, platform::noPrintQueues());

    // A job that fails part-way keeps the earlier report as it was.
    printer.beginJob({"Net", dir / "Net", "resultat"});
    printer.setFont("Arial", 10);
    printer.textOut(100, 100, "Sträcka");
    EXPECT_EQ(fileText(pdf), "%PDF earlier report");
    printer.abortJob();
    EXPECT_EQ(fileText(pdf), "%PDF earlier report");
    EXPECT_TRUE(printer.writtenFile().empty());
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"Net-resultat.pdf"});

    // A job that ends replaces it.
    printer.beginJob({"Net", dir / "Net", "resultat"});
    printer.textOut(100, 100, "Sträcka");
    printer.endJob();
    EXPECT_EQ(printer.writtenFile(), pdf);
    const std::string written = fileText(pdf);
    EXPECT_EQ(written.rfind("%PDF-", 0), 0u);
    EXPECT_EQ(pdfPages(written), 1);
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"Net-resultat.pdf"});
}

TEST(QtReportPrinter, ReportThatCannotTakeItsNameIsReportedAndTheEarlierOneStays) {
    test::TempDir dir;
    const auto pdf = writeEarlierReport(dir / "Net-resultat.pdf");
    QtReportPrinter printer(chooseFile, platform::noPrintQueues());
    printer.beginJob({"Net", dir / "Net", "resultat"});
    printer.textOut(100, 100, "Sträcka");
    // A folder under the report's name makes the final rename fail.
    std::filesystem::remove(pdf);
    std::filesystem::create_directory(pdf);
    std::filesystem::create_directory(pdf / "inside");
    EXPECT_THROW(printer.endJob(), reports::PrintError);
    EXPECT_TRUE(printer.writtenFile().empty());
    EXPECT_TRUE(std::filesystem::is_directory(pdf / "inside"));
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"Net-resultat.pdf"});
}

TEST(QtReportPrinter, MetricsOfArialAtThePrintersResolution) {
    QtReportPrinter printer(nullptr, platform::noPrintQueues());
    EXPECT_EQ(printer.setFont("Arial", 12), 12);
    int height12 = printer.textHeight("X");
    int width12 = printer.textWidth("Sträcka");
    printer.setFont("Arial", 6);
    // At 1200 dpi a 12-point line is about 12 / 72 · 1200 · 1.15 = 230 pixels.
    EXPECT_GT(height12, 200);
    EXPECT_LT(height12, 260);
    EXPECT_NEAR(printer.textHeight("X") * 2, height12, 4);
    EXPECT_NEAR(printer.textWidth("Sträcka") * 2, width12, 4);
}

TEST(QtReportPrinter, SetUpDialogAcceptsWithOK) {
    // The dialog only chooses the printer; the report prints after it, so its button says "OK".
    QPrinter printer;
    auto dialog = platform::printerSetUpDialog(printer, nullptr);
    dialog->open();
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Ok), nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    dialog->reject();
}

// --- Printing on a queue ---

namespace {

// A project of the results report with enough sections for two A4 pages.
void writeResultsProject(const std::filesystem::path& base, int sectionCount) {
    GeneralRecord g = test::defaultGeneral();
    g.ResultsValid = 1;
    std::vector<SectionRecord> sections;
    for (int i = 1; i <= sectionCount; ++i) {
        SectionRecord s =
            test::makeSection(std::to_string(i), i == sectionCount ? "R" : std::to_string(i + 1));
        s.CalcFlow = 0.2f;
        s.RequiredPressure = 12000;
        sections.push_back(s);
    }
    test::writeProject(base, g, sections);
}

// The dialog accepted as it was shown: a printer stays a printer.
bool keepChoice(QPrinter&, const QString&) {
    return true;
}

// Temporary files go to a folder of the test's own while it lives.
class TempFolderAt {
public:
    explicit TempFolderAt(const std::filesystem::path& dir) : before_(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QByteArray::fromStdString(dir.string()));
    }
    ~TempFolderAt() {
        if (before_.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", before_);
    }
    TempFolderAt(const TempFolderAt&) = delete;
    TempFolderAt& operator=(const TempFolderAt&) = delete;

private:
    QByteArray before_;
};

} // namespace

TEST(QtReportPrinterQueue, ReportGoesToTheQueueAsOneWholeJobNamedForTheReport) {
    test::TempDir dir;
    const auto tmp = dir / "tmp";
    std::filesystem::create_directory(tmp);
    const TempFolderAt tempFolder(tmp);
    writeResultsProject(dir / "Villa", 3);
    auto queue = std::make_shared<test::FakeQueueState>();
    QtReportPrinter printer(keepChoice, std::make_unique<test::FakePrintQueues>(queue));
    ASSERT_FALSE(printer.printsToFile());
    ASSERT_TRUE(printer.choosePrinter(reports::reportJob(dir / "Villa", reports::ReportKind::Results)));
    EXPECT_FALSE(printer.printsToFile());

    const auto written = reports::PrintResults(dir / "Villa", reports::PrintSettings{}, false, printer);
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(printer.printerName(), "Kontor");
    ASSERT_EQ(queue->jobs.size(), 1u);
    const test::SubmittedJob& job = queue->jobs.front();
    EXPECT_EQ(job.queue, "Kontor");
    EXPECT_EQ(job.title, "Villa – Resultat");
    EXPECT_EQ(job.pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(job.pdf.find("%%EOF"), std::string::npos);
    EXPECT_EQ(pdfPages(job.pdf), 1);
    // The temporary PDF handed over is gone, and nothing was written beside the project.
    EXPECT_TRUE(folderNames(tmp).empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "Villa-resultat.pdf"));
}

TEST(QtReportPrinterQueue, ReportThatDoesNotReachThePrinterIsNeverToldAsPrinted) {
    struct Case {
        const char* what;
        bool exists;
        const char* refusal;
        const char* jobFailure;
        std::size_t jobsHandedOver;
        const char* told; // part of the message besides the report and the printer
    } cases[] = {
        {"queue removed after start", false, "", "", 0, "finns inte"},
        {"queue refusing jobs", true, "skrivaren tar inte emot utskrifter", "", 0, "tar inte emot"},
        {"job aborted by the queue", true, "", "jobb 1 avbröts av skrivarkön", 1, "avbröts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        writeResultsProject(dir / "Villa", 3);
        auto queue = std::make_shared<test::FakeQueueState>();
        QtReportPrinter printer(keepChoice, std::make_unique<test::FakePrintQueues>(queue));
        ASSERT_EQ(printer.queue(), "Kontor");
        queue->exists = c.exists;
        queue->refusal = c.refusal;
        queue->jobFailure = c.jobFailure;
        try {
            reports::PrintResults(dir / "Villa", reports::PrintSettings{}, false, printer);
            ADD_FAILURE() << "printed";
        } catch (const reports::PrintError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("Villa – Resultat"), std::string::npos) << message;
            EXPECT_NE(message.find("Kontor"), std::string::npos) << message;
            EXPECT_NE(message.find(c.told), std::string::npos) << message;
        }
        EXPECT_EQ(queue->jobs.size(), c.jobsHandedOver);
        EXPECT_TRUE(printer.printerName().empty());
        EXPECT_TRUE(printer.writtenFile().empty());
        // No file stands in for the printer that failed.
        EXPECT_FALSE(std::filesystem::exists(dir / "Villa-resultat.pdf"));
    }
}

TEST(QtReportPrinterQueue, PagesAreThePrintersOwnPaperAndBreakAtItsHeight) {
    test::TempDir dir;
    // 60 rows take two A4 pages; Letter is 17.6 mm shorter, still two pages but each page holds
    // fewer rows.
    writeResultsProject(dir / "Villa", 60);
    auto queue = std::make_shared<test::FakeQueueState>();
    queue->layout = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(4, 4, 4, 4),
                                QPageLayout::Millimeter);
    QtReportPrinter printer(keepChoice, std::make_unique<test::FakePrintQueues>(queue));

    // Letter is 612 × 792 points; the PDF keeps margins in whole points, 4 mm = 11.3 pt → 11 pt.
    // At 1200 dpi: (792 − 22) / 72 · 1200 = 12833.3 pixels high (A4 would give 13652),
    // (612 − 22) / 72 · 1200 = 9833.3 pixels wide, on 590 pt = 208.1 mm.
    const reports::PrinterCapabilities caps = printer.capabilities();
    EXPECT_EQ(caps.HorzSize, 208);
    EXPECT_NEAR(caps.VertRes, 12833, 1);
    EXPECT_NEAR(caps.HorzRes, 9833, 1);

    reports::PrintResults(dir / "Villa", reports::PrintSettings{}, false, printer);
    ASSERT_EQ(queue->jobs.size(), 1u);
    const test::SubmittedJob& job = queue->jobs.front();
    EXPECT_EQ(job.option("media"), "Letter");
    // Letter is 612 × 792 points; every page of the job has that size.
    static const std::regex mediaBox(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])");
    int boxes = 0;
    for (auto it = std::sregex_iterator(job.pdf.begin(), job.pdf.end(), mediaBox);
         it != std::sregex_iterator(); ++it, ++boxes) {
        EXPECT_NEAR(std::stod((*it)[1]), 612, 0.5);
        EXPECT_NEAR(std::stod((*it)[2]), 792, 0.5);
    }
    EXPECT_GE(boxes, 1);
    EXPECT_EQ(pdfPages(job.pdf), 2);
}

// --- Printing to a file ---

TEST(QtReportPrinterQueue, SetUpDialogOffersTheReportsFileAlsoWhileAPrinterIsChosen) {
    test::TempDir dir;
    std::vector<QString> shown;
    auto dialog = [&](QPrinter& qprinter, const QString& offered) {
        auto d = platform::printerSetUpDialog(qprinter, nullptr, offered);
        d->open();
        if (auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename")))
            shown.push_back(file->text());
        d->reject();
        return false;
    };
    QtReportPrinter printer(dialog, oneQueue());
    ASSERT_FALSE(printer.printsToFile());
    EXPECT_FALSE(printer.choosePrinter(reports::reportJob(dir / "Villa", reports::ReportKind::InputData)));
    EXPECT_EQ(shown, std::vector<QString>{QString::fromStdString((dir / "Villa-indata.pdf").string())});
    // Cancelled, the printer chosen before stays.
    EXPECT_FALSE(printer.printsToFile());
    EXPECT_EQ(printer.queue(), "Kontor");
}

TEST(QtReportPrinter, SetUpDialogOffersTheReportsFileAndHonoursATypedOne) {
    test::TempDir dir;
    writeResultsProject(dir / "Villa", 3);
    const auto offeredPdf = dir / "Villa-resultat.pdf";
    const auto typedPdf = dir / "Utskrift" / "Mitt namn.pdf";
    std::filesystem::create_directory(dir / "Utskrift");

    // The real dialog: what its file box shows, and the name the user types there.
    std::vector<QString> shown;
    QString type;
    auto dialog = [&](QPrinter& qprinter, const QString& offered) {
        auto d = platform::printerSetUpDialog(qprinter, nullptr, offered);
        d->open();
        auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!file)
            return false;
        shown.push_back(file->text());
        // Printing to a file (the list's last entry) is what the dialog shows chosen, also where
        // the system has printers.
        auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
        EXPECT_TRUE(printers && printers->currentIndex() == printers->count() - 1);
        if (!type.isEmpty())
            file->setText(type);
        d->accept();
        return true;
    };
    QtReportPrinter printer(dialog, platform::noPrintQueues());
    const auto results = reports::reportJob(dir / "Villa", reports::ReportKind::Results);

    ASSERT_TRUE(printer.choosePrinter(results));
    EXPECT_EQ(reports::PrintResults(dir / "Villa", reports::PrintSettings{}, false, printer), offeredPdf);

    // After a file print the dialog offers the report's own name again, never the hidden one.
    type = QString::fromStdString(typedPdf.string());
    ASSERT_TRUE(printer.choosePrinter(results));
    EXPECT_EQ(reports::PrintResults(dir / "Villa", reports::PrintSettings{}, false, printer), typedPdf);
    EXPECT_EQ(fileText(typedPdf).rfind("%PDF-", 0), 0u);
    // Another report keeps its own name beside the project.
    EXPECT_EQ(reports::PrintInputData(dir / "Villa", reports::PrintSettings{}, false, printer),
              dir / "Villa-indata.pdf");

    ASSERT_EQ(shown.size(), 2u);
    for (const QString& text : shown)
        EXPECT_EQ(text, QString::fromStdString(offeredPdf.string()));
    EXPECT_EQ(folderNames(dir.path()),
              (std::vector<std::string>{"Utskrift", "Villa-indata.pdf", "Villa-resultat.pdf", "Villa.rd1",
                                        "Villa.rd2"}));
}

// The PDF is on the disk before it takes its name, and the name is on the disk after.
TEST(QtReportPrinter, ReportIsSyncedThenRenamedThenItsFolderSynced) {
    test::TempDir dir;
    writeResultsProject(dir / "Villa", 3);
    std::vector<std::pair<std::filesystem::path, bool>> syncs;
    std::vector<bool> reportThere; // whether the report had its name at each sync
    const auto pdf = dir / "Villa-resultat.pdf";
    const SyncObserver previous = observeSyncs([&](const std::filesystem::path& p, bool isFolder) {
        syncs.emplace_back(p, isFolder);
        reportThere.push_back(std::filesystem::exists(pdf));
    });
    QtReportPrinter printer(nullptr, platform::noPrintQueues());
    const auto written = reports::PrintResults(dir / "Villa", reports::PrintSettings{}, false, printer);
    observeSyncs(previous);

    EXPECT_EQ(written, pdf);
    // The hidden file of the job is synced when it is made (empty, told under the report's name)
    // and when the PDF is whole, both while the report's name is not yet taken; then the folder,
    // once the report has its name.
    ASSERT_EQ(syncs.size(), 3u);
    for (std::size_t i : {0u, 1u}) {
        EXPECT_FALSE(syncs[i].second);
        EXPECT_EQ(syncs[i].first.parent_path(), dir.path());
        EXPECT_FALSE(reportThere[i]);
    }
    EXPECT_EQ(syncs[1].first.filename().string().rfind(".Villa-resultat.pdf.tmp", 0), 0u)
        << syncs[1].first.string();
    EXPECT_EQ(syncs[2], std::make_pair(dir.path(), true));
    EXPECT_TRUE(reportThere[2]);
}

TEST(QtReportPrinter, ReportCutByAFullDiskNeverReplacesTheEarlierOne) {
    test::TempDir dir;
    writeResultsProject(dir / "Villa", 60);
    const auto pdf = writeEarlierReport(dir / "Villa-resultat.pdf");
    QtReportPrinter printer(nullptr, platform::noPrintQueues());
    {
        // Room for the start of the PDF but not its end, as on a disk that fills meanwhile.
        const test::LimitFileSize limit(4096);
        try {
            reports::PrintResults(dir / "Villa", reports::PrintSettings{}, false, printer);
            ADD_FAILURE() << "a cut report counted as done";
        } catch (const reports::PrintError& e) {
            // The user is told which report failed and that the earlier file stays.
            const std::string told = e.what();
            EXPECT_NE(told.find("Villa – Resultat kunde inte skrivas"), std::string::npos) << told;
            EXPECT_NE(told.find("den tidigare filen " + pdf.string() + " finns kvar"), std::string::npos)
                << told;
        }
    }
    EXPECT_EQ(fileText(pdf), "%PDF earlier report");
    EXPECT_TRUE(printer.writtenFile().empty());
    EXPECT_EQ(folderNames(dir.path()),
              (std::vector<std::string>{"Villa-resultat.pdf", "Villa.rd1", "Villa.rd2"}));

    // With room again the report replaces it whole.
    EXPECT_EQ(reports::PrintResults(dir / "Villa", reports::PrintSettings{}, false, printer), pdf);
    EXPECT_NE(fileText(pdf).find("%%EOF"), std::string::npos);
}

// --- A real CUPS queue with a PDF-writing printer, where the system has one running ---

namespace {

const char* const CupsPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

int run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Why a CUPS queue cannot be set up here; empty when it can.
std::string noCups() {
    QString status;
    if (run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &status) != 0 ||
        !status.contains(QStringLiteral("is running")))
        return "no CUPS scheduler is running (packages cups and printer-driver-cups-pdf, started by test.sh)";
    if (!std::filesystem::exists(CupsPdfDriver))
        return std::string("the PDF printer driver is missing: ") + CupsPdfDriver;
    return {};
}

// A queue of a PDF-writing printer whose default paper is Letter, removed when the test ends.
class LetterQueue {
public:
    LetterQueue() : name_(QStringLiteral("VesklarTest%1").arg(QCoreApplication::applicationPid())) {
        added_ = run(QStringLiteral("lpadmin"),
                     {QStringLiteral("-p"), name_, QStringLiteral("-E"), QStringLiteral("-v"),
                      QStringLiteral("cups-pdf:/"), QStringLiteral("-P"), QString::fromLatin1(CupsPdfDriver),
                      QStringLiteral("-o"), QStringLiteral("PageSize=Letter")}) == 0;
    }
    ~LetterQueue() { remove(); }
    LetterQueue(const LetterQueue&) = delete;
    LetterQueue& operator=(const LetterQueue&) = delete;

    bool added() const { return added_; }
    const QString& name() const { return name_; }
    void reject() { run(QStringLiteral("cupsreject"), {name_}); }
    void remove() {
        if (added_)
            run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name_});
        added_ = false;
    }

private:
    QString name_;
    bool added_ = false;
};

} // namespace

TEST(QtReportPrinterCups, LetterQueueGetsLetterPagesAndAFailedJobIsTold) {
    if (const std::string why = noCups(); !why.empty())
        GTEST_SKIP() << "No CUPS queue can be set up: " << why;
    LetterQueue queue;
    if (!queue.added())
        GTEST_SKIP() << "No CUPS queue can be set up: lpadmin refused to add one (it needs the right to "
                        "administer printers)";
    test::TempDir dir;
    // The PDF printer writes each job into the user's "PDF" folder, named after the job's title.
    const std::string project = "VesklarCupsTest" + std::to_string(QCoreApplication::applicationPid());
    struct RemoveOutput {
        std::string prefix;
        ~RemoveOutput() {
            std::error_code ec;
            const std::filesystem::path folder = qEnvironmentVariable("HOME").toStdString() + "/PDF";
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
                if (entry.path().filename().string().rfind(prefix, 0) == 0)
                    std::filesystem::remove(entry.path(), ec);
        }
    } removeOutput{project};
    writeResultsProject(dir / project, 3);

    // The user picks the queue in the dialog.
    QtReportPrinter printer(
        [&queue](QPrinter& qprinter, const QString&) {
            qprinter.setPrinterName(queue.name());
            return true;
        },
        platform::systemPrintQueues());
    ASSERT_TRUE(printer.choosePrinter(reports::reportJob(dir / project, reports::ReportKind::Results)));
    ASSERT_FALSE(printer.printsToFile());
    ASSERT_EQ(printer.queue(), queue.name().toStdString());
    // Letter is 279.4 mm high, A4 297 mm: the page is the printer's, less its margins.
    const reports::PrinterCapabilities caps = printer.capabilities();
    const double pageHeightMm = caps.VertRes * 25.4 / 1200;
    EXPECT_LT(pageHeightMm, 279.5);
    EXPECT_GT(pageHeightMm, 250);
    EXPECT_LT(caps.HorzSize, 216); // 215.9 mm wide

    EXPECT_TRUE(reports::PrintResults(dir / project, reports::PrintSettings{}, false, printer).empty());
    EXPECT_EQ(printer.printerName(), queue.name().toStdString());

    queue.reject();
    EXPECT_THROW(reports::PrintResults(dir / project, reports::PrintSettings{}, false, printer),
                 reports::PrintError);
    EXPECT_TRUE(printer.printerName().empty());

    queue.remove();
    try {
        reports::PrintResults(dir / project, reports::PrintSettings{}, false, printer);
        ADD_FAILURE() << "printed on a removed queue";
    } catch (const reports::PrintError& e) {
        EXPECT_NE(std::string(e.what()).find(queue.name().toStdString()), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / (project + "-resultat.pdf")));
}

#include "platform/QtReportPrinter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMarginsF>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "model/Durability.h"
#include "model/Errors.h"
#include "model/FileSwap.h"
#include "model/RecordFile.h"
#include "platform/QtText.h"

namespace vesklar::platform {
namespace {

// The layout of a report PDF when no printer tells its paper.
QPageLayout fileLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                       QPageLayout::Millimeter);
}

constexpr int JobResolution = 1200; // dots per inch, as a high-resolution printer

void prepare(QPdfWriter& writer, const QPageLayout& layout) {
    writer.setResolution(JobResolution);
    writer.setPageLayout(layout);
    writer.setCreator(QStringLiteral("VESKLAR"));
}

bool sameReport(const reports::PrintJobInfo& a, const reports::PrintJobInfo& b) {
    return a.projectBase == b.projectBase && a.reportName == b.reportName;
}

// Shows the dialog on printing to a file when the jobs go to files. Qt picks the system's printer
// each time the dialog is shown, whatever the printer was set to, so this is done on the show.
class ShowFileChoice : public QObject {
public:
    ShowFileChoice(QComboBox* printers, QLineEdit* file, QString offered, QObject* parent)
        : QObject(parent), printers_(printers), file_(file), offered_(std::move(offered)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            // Printing to a file is the list's last entry.
            printers_->setCurrentIndex(printers_->count() - 1);
            if (!offered_.isEmpty())
                file_->setText(offered_);
        }
        return false;
    }

private:
    QComboBox* printers_;
    QLineEdit* file_;
    QString offered_;
};

} // namespace

std::unique_ptr<QPrintDialog> printerSetUpDialog(QPrinter& printer, QWidget* parent,
                                                 const QString& offeredFile) {
    // Asked before the dialog exists: making it sets the printer to the system's printer.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    auto dialog = std::make_unique<QPrintDialog>(&printer, parent);
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
        if (QPushButton* accept = buttons->button(QDialogButtonBox::Ok))
            accept->setText(QStringLiteral("OK"));
    // Qt would offer a name of its own in the home folder; the report goes to offeredFile.
    auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    if (file && !offeredFile.isEmpty())
        file->setText(offeredFile);
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    if (file && printers && toFile)
        dialog->installEventFilter(new ShowFileChoice(printers, file, offeredFile, dialog.get()));
    return dialog;
}

PrintDialogRunner qtPrintDialog(QWidget* parent) {
    return [parent](QPrinter& printer, const QString& offeredFile) {
        return printerSetUpDialog(printer, parent, offeredFile)->exec() == QDialog::Accepted;
    };
}

QtReportPrinter::QtReportPrinter(PrintDialogRunner runDialog, std::unique_ptr<PrintQueues> queues)
    : runDialog_(std::move(runDialog)), queues_(std::move(queues)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)), layout_(fileLayout()),
      font_(QStringLiteral("Arial"), 10) {
    if (!queues_)
        queues_ = noPrintQueues();
    measure_ = std::make_unique<QPdfWriter>(&measureBuffer_);
    const std::string queue = queues_->defaultName();
    if (queue.empty())
        useFileOutput();
    else
        useQueue(queue);
}

QtReportPrinter::~QtReportPrinter() {
    if (painter_.isActive() || jobOut_.isOpen())
        abortJob();
}

void QtReportPrinter::setLayout(const QPageLayout& layout) {
    layout_ = layout;
    prepare(*measure_, layout_);
}

void QtReportPrinter::useFileOutput() {
    toFile_ = true;
    printer_->setOutputFormat(QPrinter::PdfFormat);
    setLayout(fileLayout());
}

void QtReportPrinter::useQueue(const std::string& queue) {
    toFile_ = false;
    queue_ = queue;
    // The printer's own paper: a Letter printer gets Letter pages, broken at its page height.
    setLayout(queues_->defaultLayout(queue).value_or(fileLayout()));
}

std::filesystem::path QtReportPrinter::fileFor(const reports::PrintJobInfo& info) const {
    if (!typedFile_.empty() && sameReport(info, typedFor_))
        return typedFile_;
    return reports::reportFile(info);
}

bool QtReportPrinter::choosePrinter(const reports::PrintJobInfo& next) {
    if (!runDialog_)
        return false;
    const QString offered = next.projectBase.empty() ? QString() : toQt(fileFor(next).string());
    printer_->setDocName(toQt(next.title));
    if (toFile_) {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(offered);
    } else {
        printer_->setOutputFileName(QString());
        printer_->setOutputFormat(QPrinter::NativeFormat);
        printer_->setPrinterName(toQt(queue_));
    }
    printer_->setPageLayout(layout_);
    const QPageSize shownPage = printer_->pageLayout().pageSize();
    if (!runDialog_(*printer_, offered))
        return false;

    // The dialog names a file for printing to a file and none for a printer.
    const QString typed = printer_->outputFileName();
    if (!typed.isEmpty() || queues_->names().empty()) {
        toFile_ = true;
        setLayout(fileLayout());
        // A name typed in the dialog is where that report goes; any other report keeps its own.
        typedFile_.clear();
        if (!typed.isEmpty() && typed != offered && !next.projectBase.empty()) {
            std::filesystem::path file = typed.toStdString();
            if (file.extension().empty())
                file += ".pdf";
            typedFile_ = std::filesystem::absolute(file);
            typedFor_ = next;
        }
        return true;
    }
    // A printer the queues do not know (Qt lists its own) leaves the queue as it was.
    std::string chosen = printer_->printerName().toStdString();
    const auto known = queues_->names();
    if (std::find(known.begin(), known.end(), chosen) == known.end())
        chosen = queue_.empty() ? queues_->defaultName() : queue_;
    const bool samePaper = printer_->pageLayout().pageSize().isEquivalentTo(shownPage);
    if (chosen != queue_ || toFile_)
        useQueue(chosen);
    // Paper the user chose in the dialog wins over the printer's default.
    if (!samePaper)
        setLayout(printer_->pageLayout());
    return true;
}

reports::PrinterCapabilities QtReportPrinter::capabilities() {
    return {measure_->width(), measure_->widthMM(), measure_->height()};
}

QueueOptions QtReportPrinter::queueOptions() const {
    QueueOptions options;
    const QString media = layout_.pageSize().key();
    if (!media.isEmpty())
        options.emplace_back("media", media.toStdString());
    if (printer_->copyCount() > 1)
        options.emplace_back("copies", std::to_string(printer_->copyCount()));
    switch (printer_->duplex()) {
    case QPrinter::DuplexLongSide:
        options.emplace_back("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.emplace_back("sides", "two-sided-short-edge");
        break;
    case QPrinter::DuplexNone:
        options.emplace_back("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        break;
    }
    return options;
}

void QtReportPrinter::beginJob(const reports::PrintJobInfo& info) {
    if (painter_.isActive() || jobOut_.isOpen())
        abortJob();
    writtenFile_.clear();
    printedOn_.clear();
    jobInfo_ = info;
    jobFile_.clear();
    stagedFile_.clear();
    if (!toFile_) {
        // A queue removed or stopped since it was chosen: said now, before anything is drawn.
        const std::string refusal = queues_->refusal(queue_);
        if (!refusal.empty())
            throw reports::PrintError(info.title + " kan inte skrivas ut på skrivaren " + queue_ + ": " +
                                      refusal);
    }
    const std::filesystem::path target =
        toFile_ ? fileFor(info)
                : std::filesystem::path(QDir::tempPath().toStdString()) / "vesklar-utskrift.pdf";
    // The report is written under a hidden name and takes its own name only when whole, so a job
    // that fails keeps an earlier report of that name.
    try {
        stagedFile_ = stageFileContents(target, {});
    } catch (const IoError&) {
        throw reports::PrintError("Utskriften kunde inte startas: " + target.string());
    }
    jobOut_.setFileName(toQt(stagedFile_.string()));
    if (!jobOut_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        removeStagedFile();
        throw reports::PrintError("Utskriften kunde inte startas: " + target.string());
    }
    job_ = std::make_unique<QPdfWriter>(&jobOut_);
    prepare(*job_, layout_);
    job_->setTitle(toQt(info.title));
    if (!painter_.begin(job_.get())) {
        closeJobFile();
        removeStagedFile();
        throw reports::PrintError("Utskriften kunde inte startas: " + target.string());
    }
    painter_.setFont(font_);
    if (toFile_)
        jobFile_ = target;
}

void QtReportPrinter::closeJobFile() noexcept {
    job_.reset();
    if (jobOut_.isOpen())
        jobOut_.close();
}

void QtReportPrinter::removeStagedFile() noexcept {
    if (stagedFile_.empty())
        return;
    std::error_code ec;
    std::filesystem::remove(stagedFile_, ec);
    stagedFile_.clear();
}

void QtReportPrinter::requireJob() const {
    if (!painter_.isActive())
        throw reports::PrintError("Ingen utskrift pågår");
}

void QtReportPrinter::newPage() {
    requireJob();
    if (!job_->newPage())
        throw reports::PrintError("Ny sida kunde inte påbörjas");
}

std::string QtReportPrinter::finishJobFile() {
    const bool ended = painter_.end();
    job_.reset();
    // The PDF writer does not tell of failed writes: the file does. Its own text may be no more
    // than "Unknown error", so the kind of failure is said first.
    const auto writeError = [this] {
        return "skrivfel, disken kan vara full: " + jobOut_.errorString().toStdString();
    };
    std::string failure;
    if (!ended)
        failure = "utskriften kunde inte avslutas";
    else if (!jobOut_.flush() || jobOut_.error() != QFileDevice::NoError)
        failure = writeError();
    else if (!syncDescriptor(jobOut_.handle(), stagedFile_))
        failure = std::string("filen kunde inte sparas på disken: ") + std::strerror(errno);
    jobOut_.close();
    if (failure.empty() && jobOut_.error() != QFileDevice::NoError)
        failure = writeError();
    return failure;
}

void QtReportPrinter::endJob() {
    requireJob();
    const std::string failure = finishJobFile();
    if (!failure.empty()) {
        removeStagedFile();
        std::string outcome = "skrivaren " + queue_ + " fick ingenting";
        if (toFile_)
            outcome = fileExists(jobFile_)
                          ? "den tidigare filen " + jobFile_.string() + " finns kvar som den var"
                          : "ingen fil " + jobFile_.string() + " skrevs";
        jobFile_.clear();
        throw reports::PrintError(jobInfo_.title + " kunde inte skrivas (" + failure + "); " + outcome);
    }
    if (toFile_) {
        try {
            renameFile(stagedFile_, jobFile_);
        } catch (const IoError&) {
            removeStagedFile();
            throw reports::PrintError("Utskriften kunde inte sparas: " + jobFile_.string());
        }
        stagedFile_.clear();
        writtenFile_ = jobFile_;
        if (!typedFile_.empty() && sameReport(jobInfo_, typedFor_))
            typedFile_.clear();
        return;
    }
    const QueueJob job = queues_->submit(queue_, stagedFile_, jobInfo_.title, queueOptions());
    removeStagedFile();
    if (!job.failure.empty())
        throw reports::PrintError(jobInfo_.title + " kom inte fram till skrivaren " + queue_ + ": " +
                                  job.failure);
    printedOn_ = queue_;
}

void QtReportPrinter::abortJob() noexcept {
    if (painter_.isActive())
        painter_.end();
    closeJobFile();
    // A half-written file is no report; an earlier one of that name stays.
    removeStagedFile();
    jobFile_.clear();
}

int QtReportPrinter::setFont(const std::string& name, int points) {
    font_ = QFont(toQt(name));
    font_.setPointSize(points);
    if (painter_.isActive())
        painter_.setFont(font_);
    return QFontInfo(font_).pointSize();
}

void QtReportPrinter::textOut(int x, int y, const std::string& text) {
    requireJob();
    // The text's top goes to y; Qt places the baseline.
    painter_.drawText(x, y + QFontMetrics(font_, measure_.get()).ascent(), toQt(text));
}

int QtReportPrinter::textWidth(const std::string& text) {
    return QFontMetrics(font_, measure_.get()).horizontalAdvance(toQt(text));
}

int QtReportPrinter::textHeight(const std::string&) {
    return QFontMetrics(font_, measure_.get()).height();
}

} // namespace vesklar::platform

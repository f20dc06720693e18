#include "platform/QtReportPrinter.h"

#include <QDialogButtonBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include "model/FileSwap.h"
#include "model/RecordFile.h"

namespace vesklar::platform {
namespace {

QString toQt(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

std::unique_ptr<QPrintDialog> printerSetUpDialog(QPrinter& printer, QWidget* parent) {
    auto dialog = std::make_unique<QPrintDialog>(&printer, parent);
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
        if (QPushButton* accept = buttons->button(QDialogButtonBox::Ok))
            accept->setText(QStringLiteral("OK"));
    return dialog;
}

PrintDialogRunner qtPrintDialog(QWidget* parent) {
    return [parent](QPrinter& printer) {
        return printerSetUpDialog(printer, parent)->exec() == QDialog::Accepted;
    };
}

QtReportPrinter::QtReportPrinter(PrintDialogRunner runDialog, std::function<bool()> systemHasPrinter)
    : runDialog_(std::move(runDialog)), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      font_(QStringLiteral("Arial"), 10) {
    bool hasPrinter = systemHasPrinter ? systemHasPrinter() : !QPrinterInfo::availablePrinters().isEmpty();
    if (!hasPrinter)
        useFileOutput();
}

QtReportPrinter::~QtReportPrinter() {
    if (painter_.isActive())
        abortJob();
}

void QtReportPrinter::useFileOutput() {
    toFile_ = true;
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                        QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
}

bool QtReportPrinter::choosePrinter() {
    if (!runDialog_ || !runDialog_(*printer_))
        return false;
    // Printing to a file: the file is named after the project and the report, not in the dialog.
    toFile_ = printer_->outputFormat() == QPrinter::PdfFormat;
    return true;
}

reports::PrinterCapabilities QtReportPrinter::capabilities() {
    return {printer_->width(), printer_->widthMM(), printer_->height()};
}

void QtReportPrinter::beginJob(const reports::PrintJobInfo& info) {
    writtenFile_.clear();
    jobFile_.clear();
    stagedFile_.clear();
    if (toFile_) {
        const auto target = info.projectBase.parent_path() /
                            (info.projectBase.filename().string() + "-" + info.reportName + ".pdf");
        // The report is written under a hidden name and takes its own name only when whole, so a
        // job that fails keeps an earlier report of that name.
        try {
            stagedFile_ = stageFileContents(target, {});
        } catch (const IoError&) {
            throw reports::PrintError("Utskriften kunde inte startas: " + target.string());
        }
        jobFile_ = target;
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(toQt(stagedFile_.string()));
    }
    printer_->setDocName(toQt(info.title));
    // QPrinter is valid even without a printer; only begin() tells whether the job started.
    if (!painter_.begin(printer_.get())) {
        std::string where = toFile_ ? ": " + jobFile_.string() : "";
        removeStagedFile();
        jobFile_.clear();
        throw reports::PrintError("Utskriften kunde inte startas" + where);
    }
    painter_.setFont(font_);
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
    if (!printer_->newPage())
        throw reports::PrintError("Ny sida kunde inte påbörjas");
}

void QtReportPrinter::endJob() {
    requireJob();
    if (!painter_.end()) {
        removeStagedFile();
        throw reports::PrintError("Utskriften kunde inte avslutas");
    }
    if (!stagedFile_.empty()) {
        try {
            renameFile(stagedFile_, jobFile_);
        } catch (const IoError&) {
            removeStagedFile();
            throw reports::PrintError("Utskriften kunde inte sparas: " + jobFile_.string());
        }
        stagedFile_.clear();
    }
    writtenFile_ = jobFile_;
}

void QtReportPrinter::abortJob() noexcept {
    printer_->abort();
    if (painter_.isActive())
        painter_.end();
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
    painter_.drawText(x, y + QFontMetrics(font_, printer_.get()).ascent(), toQt(text));
}

int QtReportPrinter::textWidth(const std::string& text) {
    return QFontMetrics(font_, printer_.get()).horizontalAdvance(toQt(text));
}

int QtReportPrinter::textHeight(const std::string&) {
    return QFontMetrics(font_, printer_.get()).height();
}

} // namespace vesklar::platform

#pragma once

// The report printer on Qt. Every job is drawn into a PDF: a file beside the project when the
// system has no printer or printing to a file was chosen, otherwise a temporary file handed to
// the chosen print queue, whose answer says whether the report was printed.

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QString>
#include <functional>
#include <memory>

#include "platform/PrintQueues.h"
#include "reports/ReportPrinter.h"

class QPdfWriter;
class QPrintDialog;
class QPrinter;
class QWidget;

namespace vesklar::platform {

// Shows the print dialog for the printer, offering offeredFile for printing to a file; false when
// the user cancelled it.
using PrintDialogRunner = std::function<bool(QPrinter&, const QString& offeredFile)>;

// Qt's print dialog as the printer set-up: its accept button reads "OK", since it only chooses
// the printer (Qt labels it "Print"), and printing to a file offers offeredFile.
std::unique_ptr<QPrintDialog> printerSetUpDialog(QPrinter& printer, QWidget* parent,
                                                 const QString& offeredFile = {});

// The set-up dialog, modal, parented to the given window.
PrintDialogRunner qtPrintDialog(QWidget* parent);

class QtReportPrinter : public reports::ReportPrinter {
public:
    explicit QtReportPrinter(PrintDialogRunner runDialog,
                             std::unique_ptr<PrintQueues> queues = systemPrintQueues());
    ~QtReportPrinter() override;

    bool choosePrinter(const reports::PrintJobInfo& next) override;
    // Jobs become PDF files beside the project.
    bool printsToFile() const { return toFile_; }
    // The queue jobs go to when they do not go to a file.
    const std::string& queue() const { return queue_; }
    // The file a job of that report will be written to when printing to a file.
    std::filesystem::path fileFor(const reports::PrintJobInfo& info) const;

    reports::PrinterCapabilities capabilities() override;
    void beginJob(const reports::PrintJobInfo& info) override;
    void newPage() override;
    void endJob() override;
    void abortJob() noexcept override;
    int setFont(const std::string& name, int points) override;
    void textOut(int x, int y, const std::string& text) override;
    int textWidth(const std::string& text) override;
    int textHeight(const std::string& text) override;
    std::filesystem::path writtenFile() const override { return writtenFile_; }
    std::string printerName() const override { return printedOn_; }

private:
    void useFileOutput();
    void useQueue(const std::string& queue);
    void setLayout(const QPageLayout& layout);
    QueueOptions queueOptions() const;
    void requireJob() const;
    void closeJobFile() noexcept;
    void removeStagedFile() noexcept;
    // Ends the PDF and puts it on the disk; the reason when any write failed.
    std::string finishJobFile();

    PrintDialogRunner runDialog_;
    std::unique_ptr<PrintQueues> queues_;
    std::unique_ptr<QPrinter> printer_; // the settings the dialog shows and changes
    QPageLayout layout_;                // the paper the reports are laid out on
    QBuffer measureBuffer_;
    std::unique_ptr<QPdfWriter> measure_; // metrics at the job's resolution, outside a job too
    QFont font_;
    bool toFile_ = false;
    std::string queue_;
    // A file typed in the dialog, for the report the dialog was shown for.
    std::filesystem::path typedFile_;
    reports::PrintJobInfo typedFor_;

    QFile jobOut_;
    std::unique_ptr<QPdfWriter> job_;
    QPainter painter_;
    reports::PrintJobInfo jobInfo_;
    std::filesystem::path jobFile_;
    std::filesystem::path stagedFile_; // where the PDF is written until the job ends
    std::filesystem::path writtenFile_;
    std::string printedOn_;
};

} // namespace vesklar::platform

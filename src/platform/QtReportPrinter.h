#pragma once

// The report printer on Qt: the printer chosen in the print dialog, or a PDF beside the project
// when the system has no printer or printing to a file was chosen.

#include <QFont>
#include <QPainter>
#include <functional>
#include <memory>

#include "reports/ReportPrinter.h"

class QPrintDialog;
class QPrinter;
class QWidget;

namespace vesklar::platform {

// Shows the print dialog for the printer; false when the user cancelled it.
using PrintDialogRunner = std::function<bool(QPrinter&)>;

// Qt's print dialog as the printer set-up: its accept button reads "OK", since it only chooses
// the printer (Qt labels it "Print").
std::unique_ptr<QPrintDialog> printerSetUpDialog(QPrinter& printer, QWidget* parent);

// The set-up dialog, modal, parented to the given window.
PrintDialogRunner qtPrintDialog(QWidget* parent);

class QtReportPrinter : public reports::ReportPrinter {
public:
    // systemHasPrinter answers whether the system has a print queue; by default the CUPS queues.
    explicit QtReportPrinter(PrintDialogRunner runDialog, std::function<bool()> systemHasPrinter = {});
    ~QtReportPrinter() override;

    bool choosePrinter() override;
    // Jobs become PDF files beside the project.
    bool printsToFile() const { return toFile_; }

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

private:
    void useFileOutput();
    void requireJob() const;
    void removeStagedFile() noexcept;

    PrintDialogRunner runDialog_;
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    QFont font_;
    bool toFile_ = false;
    std::filesystem::path jobFile_;
    std::filesystem::path stagedFile_; // where the PDF is written until the job ends
    std::filesystem::path writtenFile_;
};

} // namespace vesklar::platform

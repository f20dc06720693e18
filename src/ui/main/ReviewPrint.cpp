// The review page's print button: the report of the view shown.

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <functional>

#include "platform/AppServices.h"
#include "reports/InputDataReport.h"
#include "reports/MaterialReport.h"
#include "reports/ResultsReport.h"
#include "reports/ValveListReport.h"
#include "ui/main/Controls.h"
#include "ui/main/GranskaPage.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PrintOutcome.h"

namespace vesklar::ui {
namespace {

// A widget's cursor for the time a scope runs; the default comes back however the scope ends.
class CursorWhile {
public:
    CursorWhile(QWidget* widget, Qt::CursorShape shape) : widget_(widget) { widget_->setCursor(shape); }
    ~CursorWhile() { widget_->unsetCursor(); }
    CursorWhile(const CursorWhile&) = delete;
    CursorWhile& operator=(const CursorWhile&) = delete;

private:
    QWidget* widget_;
};

// Replaces a line of the memo and shows it at once (the report blocks the window); a line the
// memo does not have is not added.
void setMemoLine(QPlainTextEdit* memo, int line, const QString& text) {
    QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    if (line >= lines.size())
        return;
    lines[line] = text;
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    memo->viewport()->repaint();
}

} // namespace

void MainWindow::wirePrintHandlers() {
    connect(Granska->UtskriftButton, &QToolButton::clicked, this,
            [this] { guarded([this] { UtskriftButtonClick(); }); });
}

void MainWindow::UtskriftButtonClick() {
    GranskaPage& page = *Granska;
    page.UtskriftButton->repaint();
    // Cancelled, the dialog leaves the printer chosen before, and the report still prints. The
    // dialog offers the file the report of the view shown would be written to.
    reports::ReportPrinter& printer = reportPrinter();
    reports::PrintJobInfo next;
    if (state_.FileOpenFlag && !state_.ProjectPath.empty()) {
        const auto kind = page.MtrlCheckBoxVal->isChecked()    ? reports::ReportKind::Material
                          : page.ResultListButton->isChecked() ? reports::ReportKind::Results
                          : page.IndatListButton->isChecked()  ? reports::ReportKind::InputData
                                                               : reports::ReportKind::ValveList;
        next = reports::reportJob(reports::reportBasePath(state_.ProjectPath), kind);
    }
    printer.choosePrinter(next);
    // Without a project no report may start: it would open files beside the working folder.
    if (!state_.FileOpenFlag || state_.ProjectPath.empty()) {
        services_.prompter.message(QStringLiteral("Det finns inget att skriva ut"));
        return;
    }
    const CursorWhile hourglass(page.UtskriftButton, Qt::WaitCursor);
    const std::filesystem::path project = state_.ProjectPath;

    // "Klar" only once the report is done; a report that fails ends the click with its message.
    auto print = [&page, &printer](const QString& title, bool emptySecondLine,
                                   const std::function<std::filesystem::path()>& report) {
        setMemoLine(page.Memo1, 0, title);
        if (emptySecondLine)
            setMemoLine(page.Memo1, 1, QString());
        const std::filesystem::path written = report();
        const std::string queue = printer.printerName();
        setMemoLine(page.Memo1, 1,
                    written.empty() && queue.empty()
                        ? QStringLiteral("Klar")
                        : QStringLiteral("Klar, ") + printOutcome(written, queue));
    };

    if (page.MtrlCheckBoxVal->isChecked()) {
        print(QStringLiteral("Utskrift av material"), false,
              [&] { return reports::PrintMaterial(project, printSettings(), printer); });
        return;
    }
    if (page.ResultListButton->isChecked())
        print(QStringLiteral("Utskrift av resultat"), true,
              [&] { return reports::PrintResults(project, printSettings(), state_.DimPathView, printer); });
    if (page.IndatListButton->isChecked())
        print(QStringLiteral("Utskrift av indata"), true,
              [&] { return reports::PrintInputData(project, printSettings(), state_.DimPathView, printer); });
    // The list as it stands in the grid, not built again.
    if (page.VentilFortButton->isChecked())
        print(QStringLiteral("Utskrift av ventilförteckning med injusteringsdata"), true, [&] {
            return reports::PrintValveListRows(project, page.valveRows(), printSettings(), printer);
        });
}

} // namespace vesklar::ui

/*
 * Runs the error list tool window. VisaFel reads the error records of the open project into shown_
 * and mirrors them into a three-column grid. A double-click, or Enter, on a row copies that
 * record's nodes and section number into public fields and then calls the main window's FelAendra.
 * The print button prints the grid's current text and tells the user where it went. Filling runs
 * on activation. filling_ blocks re-entry, and fillFailed_ stops retries until the next showing.
 * Each user action goes through runGuarded with the main window's prompter.
 */
#include "ui/main/TForm2.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "model/RecordFile.h"
#include "platform/AppServices.h"
#include "platform/BusyCursor.h"
#include "platform/ErrorGuard.h"
#include "reports/ErrorListReport.h"
#include "ui/main/Controls.h"
#include "ui/main/PrintOutcome.h"
#include "ui/main/TForm1.h"

namespace vesklar::ui {

// mainWindow is dereferenced into main_, so it must not be null.
TForm2::TForm2(TForm1* mainWindow) : QWidget(mainWindow, Qt::Tool), main_(*mainWindow) {
    setObjectName("Form2");
    setWindowTitle(QStringLiteral("Felmeddelande"));
    setMinimumSize(335, 122);
    auto* layout = new QVBoxLayout(this);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText(QStringLiteral("Print"));
    // Clicking print leaves keyboard focus in the grid, where Enter opens a row.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    StringGrid1 = new QTableWidget(0, 3, this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setToolTip(QStringLiteral("Dubbelklicka på sträcka som skall ändras"));
    StringGrid1->verticalHeader()->hide();
    // Read-only, single-row selection makes Enter and double-click refer to exactly one record.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Stretching stays off because KolumnBredd sizes the last column itself.
    StringGrid1->horizontalHeader()->setStretchLastSection(false);
    // The filter handles grid resizes and the Enter key.
    StringGrid1->installEventFilter(this);
    layout->addWidget(SpeedButton1);
    layout->addWidget(StringGrid1);
    KolumnBredd();
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { platform::runGuarded(main_.services().prompter, [this] { SpeedButton1Click(); }); });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        platform::runGuarded(main_.services().prompter, [this, row] { StringGrid1DblClick(row); });
    });
}

void TForm2::KolumnBredd() {
    StringGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Nr"), QStringLiteral("Start - slutnr"), QStringLiteral("Felmeddelande")});
    const QFontMetrics metrics(StringGrid1->font());
    // Each width is the width of a sample text plus 10 pixels of padding.
    const int number = metrics.horizontalAdvance(QStringLiteral("2000")) + 10;
    const int nodes = metrics.horizontalAdvance(QStringLiteral("22222222 - 33333333")) + 10;
    const int gridLineWidth = StringGrid1->showGrid() ? 1 : 0;
    StringGrid1->setColumnWidth(0, number);
    StringGrid1->setColumnWidth(1, nodes);
    // The message column fills the grid, but is never narrower than its longest message.
    int longest = 0;
    for (const ErrorRecord& e : shown_)
        longest = std::max(longest, metrics.horizontalAdvance(toQt(e.Message)) + cellTextMargin(StringGrid1));
    // For example, with a grid 600 wide, number 40, nodes 150 and one-pixel lines, the fill is
    // 600-40-150-3-20=387. A longest message of 450 wins instead, and the grid then scrolls
    // sideways.
    StringGrid1->setColumnWidth(
        2, std::max(StringGrid1->width() - number - nodes - gridLineWidth * 3 - 20, longest));
}

void TForm2::VisaFel() {
    StringGrid1->setVisible(true);
    KolumnBredd();
    std::vector<ErrorRecord> records;
    const ProgramState& state = main_.state();
    // With no project open, the list becomes empty.
    if (state.FileOpenFlag) {
        // A project never checked has no error file; anything else in its place is an error.
        const auto file = state.project().errors();
        // The error_code overload does not throw, so a failed check counts as no file.
        std::error_code ec;
        if (std::filesystem::exists(file, ec))
            records = readAllRecords<ErrorRecord>(file);
    }
    // shown_ is replaced before the rows are rebuilt, so row r always shows shown_[r], which
    // StringGrid1DblClick depends on.
    shown_ = std::move(records);
    StringGrid1->clearContents();
    StringGrid1->setRowCount(static_cast<int>(shown_.size()));
    for (int r = 0; r < static_cast<int>(shown_.size()); ++r) {
        const ErrorRecord& e = shown_[static_cast<std::size_t>(r)];
        StringGrid1->setItem(r, 0, new QTableWidgetItem(QString::number(e.SectionNumber)));
        StringGrid1->setItem(r, 1, new QTableWidgetItem(toQt(e.StartNode + " - " + e.EndNode)));
        StringGrid1->setItem(r, 2, new QTableWidgetItem(toQt(e.Message)));
    }
    // Sized again now that shown_ holds the new messages.
    KolumnBredd();
}

void TForm2::StringGrid1DblClick(int row) {
    // currentRow gives -1 when no row is current, so such a request is ignored.
    if (row < 0 || row >= static_cast<int>(shown_.size()))
        return;
    const ErrorRecord& e = shown_[static_cast<std::size_t>(row)];
    StartNr = e.StartNode;
    SlutNr = e.EndNode;
    StrackNr = e.SectionNumber;
    // FelAendra reads these three fields, so they are set first.
    main_.FelAendra();
}

void TForm2::SpeedButton1Click() {
    auto cellText = [this](int row, int column) {
        const QTableWidgetItem* item = StringGrid1->item(row, column);
        // A missing cell prints as an empty string.
        return item ? toStd(item->text()) : std::string();
    };
    std::vector<reports::ErrorListRow> rows;
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        rows.push_back({cellText(r, 0), cellText(r, 1), cellText(r, 2)});
    std::filesystem::path written;
    reports::ReportPrinter& printer = main_.reportPrinter();
    {
        // The scope removes the busy cursor before the message box appears.
        const platform::BusyCursor busy;
        written = reports::PrintErrorList(main_.state().ProjectPath, rows, main_.printSettings(), printer);
    }
    // Told wherever it went: a job on a printer is as much news as a file.
    main_.services().prompter.message(QStringLiteral("Felmeddelande: ") +
                                          printOutcome(written, printer.printerName()),
                                      platform::MessageKind::Information);
}

void TForm2::FormActivate() {
    // An error message shown during VisaFel re-activates the window. These flags keep that from
    // starting a second fill, or the same failing fill again.
    if (filling_ || fillFailed_)
        return;
    filling_ = true;
    // runGuarded returns false when the call failed and the user was told.
    fillFailed_ = !platform::runGuarded(main_.services().prompter, [this] { VisaFel(); });
    filling_ = false;
}

void TForm2::showList() {
    show();
    raise();
    activateWindow();
    // Cleared so that an explicit request always tries again after a failure.
    fillFailed_ = false;
    // Filled here as well: whether showing activates the window is up to the window system.
    FormActivate();
}

void TForm2::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Acts only when the window becomes active, not when it loses activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TForm2::showEvent(QShowEvent* event) {
    // Every new showing allows one more attempt after a failed fill.
    fillFailed_ = false;
    QWidget::showEvent(event);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StringGrid1 && event->type() == QEvent::Resize)
        KolumnBredd();
    // Enter opens the current row, as a double-click does.
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int row = StringGrid1->currentRow();
            platform::runGuarded(main_.services().prompter, [this, row] { StringGrid1DblClick(row); });
            // The key is consumed so the grid does not also act on Enter.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vesklar::ui

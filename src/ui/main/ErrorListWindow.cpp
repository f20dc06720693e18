/*
 * Shows the project's error records in a grid and opens the record of a double-clicked row (or the
 * current row on Enter) in the main window. Column widths come from measureTexts, which measures
 * the file's distinct texts once per refresh, and KolumnBredd, which sets the widths and runs
 * again on every grid resize. Activation refreshes the model through FormActivate. filling_ and
 * fillFailed_ keep an error message from setting off a new refresh of its own. Every user action
 * runs inside runGuarded, so failures reach the main window's prompter.
 */
#include "ui/main/ErrorListWindow.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "model/Errors.h"
#include "platform/AppServices.h"
#include "platform/BusyCursor.h"
#include "platform/ErrorGuard.h"
#include "reports/ErrorListReport.h"
#include "ui/main/Controls.h"
#include "ui/main/ErrorListModel.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PrintOutcome.h"

namespace vesklar::ui {

ErrorListWindow::ErrorListWindow(MainWindow* mainWindow) : QWidget(mainWindow, Qt::Tool), main_(*mainWindow) {
    setObjectName("Form2");
    setWindowTitle(QStringLiteral("Felmeddelande"));
    setMinimumSize(335, 122);
    keepCaptionWhole(this);
    auto* layout = new QVBoxLayout(this);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText(QStringLiteral("Print"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    model_ = new ErrorListModel(this);
    StringGrid1 = new QTableView(this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setModel(model_);
    StringGrid1->setToolTip(QStringLiteral("Dubbelklicka på sträcka som skall ändras"));
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setWordWrap(false);
    StringGrid1->setTextElideMode(Qt::ElideNone);
    StringGrid1->horizontalHeader()->setStretchLastSection(false);
    StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StringGrid1->installEventFilter(this);
    layout->addWidget(SpeedButton1);
    layout->addWidget(StringGrid1);
    // Measured before the first width setting, so the header captions already bound every column.
    measureTexts();
    KolumnBredd();
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { platform::runGuarded(main_.services().prompter, [this] { SpeedButton1Click(); }); });
    connect(StringGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        platform::runGuarded(main_.services().prompter,
                             [this, row = index.row()] { StringGrid1DblClick(row); });
    });
}

void ErrorListWindow::measureTexts() {
    // Widths as Qt lays the texts out, rounded up: a rounded advance can fall a pixel short.
    const QFontMetrics metrics(StringGrid1->font());
    const QFont font = StringGrid1->font();
    const int margin = cellTextMargin(StringGrid1);
    const reports::ErrorListTexts& texts = model_->texts();
    // A header caption keeps the header's margins free on both sides.
    const QHeaderView* header = StringGrid1->horizontalHeader();
    // Example: a header margin of 4 gives 2 × 4 + 2 = 10 pixels added to each caption.
    const int headerMargin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2;
    auto caption = [&](int column) {
        return shownTextWidth(header->font(), model_->headerData(column, Qt::Horizontal).toString()) + headerMargin;
    };
    // Each column starts from its caption width, and the cell texts below can only widen it.
    needed_ = {caption(0), caption(1), caption(2)};
    for (const std::int16_t section : texts.sections)
        needed_.number =
            std::max(needed_.number, shownTextWidth(font, QString::number(section)) + margin);
    // The widest start and the widest end node side by side: never narrower than any pair. Texts
    // beyond those kept count with the widest character.
    auto widest = [&metrics, &font](const std::vector<std::string>& list, std::size_t longer) {
        // The widest measured text, or longer times the font's widest character, whichever is
        // more.
        int w = static_cast<int>(longer) * metrics.maxWidth();
        for (const std::string& text : list)
            w = std::max(w, shownTextWidth(font, toQt(text)));
        return w;
    };
    // Without start nodes the node column keeps its caption width.
    if (!texts.startNodes.empty())
        needed_.nodes = std::max(needed_.nodes, widest(texts.startNodes, texts.longerStartNode) +
                                                    shownTextWidth(font, QStringLiteral(" - ")) +
                                                    widest(texts.endNodes, texts.longerEndNode) + margin);
    needed_.message = std::max(needed_.message, widest(texts.messages, texts.longerMessage) + margin);
}

void ErrorListWindow::KolumnBredd() {
    const QFontMetrics metrics(StringGrid1->font());
    // Each fixed column is at least as wide as a sample text plus 10, wider if a measured text
    // needs it.
    const int number = std::max(metrics.horizontalAdvance(QStringLiteral("2000")) + 10, needed_.number);
    const int nodes =
        std::max(metrics.horizontalAdvance(QStringLiteral("22222222 - 33333333")) + 10, needed_.nodes);
    // Example: a 600-pixel grid with columns of 50 and 150 and grid lines leaves 600 − 50 − 150 −
    // 3 − 20 = 377 for messages, unless the longest message needs more.
    const int gridLineWidth = StringGrid1->showGrid() ? 1 : 0;
    StringGrid1->setColumnWidth(0, number);
    StringGrid1->setColumnWidth(1, nodes);
    // The message column fills the grid, but is never narrower than its longest message.
    StringGrid1->setColumnWidth(
        2, std::max(StringGrid1->width() - number - nodes - gridLineWidth * 3 - 20, needed_.message));
}

int ErrorListWindow::neededWidth() const {
    const int gridLineWidth = StringGrid1->showGrid() ? 1 : 0;
    const int columns = StringGrid1->columnWidth(0) + StringGrid1->columnWidth(1) + needed_.message;
    const int grid = columns + gridLineWidth * 3 + 20;
    // Window width minus grid width is what the layout keeps around the grid; the columns are
    // added to it.
    const int forColumns = width() - StringGrid1->width() + grid;
    // The title bar holds an icon and a close button beside the caption.
    const int forCaption = QFontMetrics(QApplication::font()).horizontalAdvance(windowTitle()) * 5 / 4 + 100;
    return std::max(forColumns, forCaption);
}

void ErrorListWindow::VisaFel() {
    StringGrid1->setVisible(true);
    const ProgramState& state = main_.state();
    // A project never checked has no error file; anything else in its place is an error.
    if (model_->refresh(state.FileOpenFlag ? state.project().errors() : std::filesystem::path()))
        measureTexts();
    // Run even when nothing was re-read, since the grid may have changed width.
    KolumnBredd();
}

void ErrorListWindow::StringGrid1DblClick(int row) {
    const std::optional<ErrorRecord> e = model_->record(row);
    // An invalid index gives row -1 and a shortened file gives nullopt; both leave the main window
    // untouched.
    if (!e)
        return;
    StartNr = e->StartNode;
    SlutNr = e->EndNode;
    StrackNr = e->SectionNumber;
    main_.FelAendra();
}

void ErrorListWindow::SpeedButton1Click() {
    const std::size_t rows = static_cast<std::size_t>(model_->rowCount());
    auto rowAt = [this](std::size_t r) {
        const std::optional<ErrorRecord> e = model_->readRecord(static_cast<int>(r));
        // readRecord lets IoError through, and a row the file no longer holds is raised as one
        // too, so a print never runs short without a report.
        if (!e)
            throw IoError(main_.state().project().errors().string(), "the file was cut while printed");
        return reports::errorListRow(*e);
    };
    std::filesystem::path written;
    reports::ReportPrinter& printer = main_.reportPrinter();
    {
        // Scoped, so the cursor is back to normal before the outcome message appears.
        const platform::BusyCursor busy;
        written =
            reports::PrintErrorList(main_.state().ProjectPath, rows, rowAt, main_.printSettings(), printer);
    }
    // Told wherever it went: a job on a printer is as much news as a file.
    main_.services().prompter.message(QStringLiteral("Felmeddelande: ") +
                                          printOutcome(written, printer.printerName()),
                                      platform::MessageKind::Information);
}

void ErrorListWindow::FormActivate() {
    // filling_ blocks re-entry while a fill runs; fillFailed_ blocks retries until the window is
    // shown again.
    if (filling_ || fillFailed_)
        return;
    filling_ = true;
    // runGuarded returns false when the fill failed.
    fillFailed_ = !platform::runGuarded(main_.services().prompter, [this] { VisaFel(); });
    filling_ = false;
}

void ErrorListWindow::showList() {
    show();
    raise();
    activateWindow();
    // Cleared again here since show() on a visible window sends no show event.
    fillFailed_ = false;
    // Filled here as well: whether showing activates the window is up to the window system.
    FormActivate();
    // Wide enough for the longest message and the caption, as far as the screen allows.
    const QScreen* screen = this->screen();
    // Without a screen the current width is the limit, so the window is not widened.
    const int room = screen ? screen->availableGeometry().width() : width();
    // Only grows: needed 900 on an 800-pixel screen widens a narrower window to 800, and a wider
    // window keeps its width.
    if (const int needed = std::min(neededWidth(), room); width() < needed)
        resize(needed, height());
}

void ErrorListWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    // A new font changes every measured width, so measuring and layout run again.
    if (event->type() == QEvent::FontChange) {
        measureTexts();
        KolumnBredd();
    }
}

void ErrorListWindow::showEvent(QShowEvent* event) {
    fillFailed_ = false;
    QWidget::showEvent(event);
}

bool ErrorListWindow::eventFilter(QObject* watched, QEvent* event) {
    // The message column follows the grid's width.
    if (watched == StringGrid1 && event->type() == QEvent::Resize)
        KolumnBredd();
    // Enter opens the current row, as a double-click does.
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With no current row this is -1, which opens nothing.
            const int row = StringGrid1->currentIndex().row();
            platform::runGuarded(main_.services().prompter, [this, row] { StringGrid1DblClick(row); });
            // Consumed, so the grid does not also handle the key.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vesklar::ui

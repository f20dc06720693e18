/*
 * The review page's controls, and the fill of its grid with the input, result or valve list read
 * from the project files. A view button leads through showList to writeListHeader, which writes
 * the header rows and sizes the columns, and then to fillShown. There GranskaFiler calls
 * reports::fillReviewGrid, moves the rows into the TextGridModel and keeps the row map in shown_
 * for clicks and searches. KolumnBredd fits the columns from cached cell widths, which setCell,
 * showRows and font changes mark dirty. When the grid loses focus, the top row is saved in
 * state_.ReviewTopRow.
 */
#include "ui/main/ReviewListsPage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <array>

#include "platform/AppServices.h"
#include "platform/BusyCursor.h"
#include "platform/ErrorGuard.h"
#include "ui/common/BandPaintingStyle.h"
#include "ui/main/Controls.h"
#include "ui/main/GeneralDataPage.h"
#include "ui/main/ProgramState.h"
#include "ui/main/SectionInputPage.h"
#include "ui/main/TextGridDelegate.h"
#include "ui/main/TextGridModel.h"

namespace vesklar::ui {

using reports::ReviewList;

// Builds one row of controls (three view buttons, three check boxes, two tool buttons), then the
// memo, the info line and the grid below it, each spanning every column of that top row.
ReviewListsPage::ReviewListsPage(ProgramState& state, platform::AppServices& services,
                                 GeneralDataPage& generalPage, SectionInputPage& sectionPage, QWidget* parent)
    : QWidget(parent), state_(state), services_(services), guarded(services.prompter),
      generalPage_(generalPage), sectionPage_(sectionPage) {
    setObjectName("Granska");
    auto* grid = new QGridLayout(this);
    // The button group makes the three view buttons exclusive. None is checked here, so shownList
    // gives None until one is chosen.
    auto* views = new QButtonGroup(this);
    IndatListButton = new QRadioButton(QStringLiteral("&Indata"), this);
    ResultListButton = new QRadioButton(QStringLiteral("&Resultat"), this);
    VentilFortButton = new QRadioButton(QStringLiteral("Ventil&fört."), this);
    IndatListButton->setObjectName("IndatListButton");
    ResultListButton->setObjectName("ResultListButton");
    VentilFortButton->setObjectName("VentilFortButton");
    // Counts the top row's cells: after both loops it is 3 + 5 = 8, the span used by the memo, the
    // info line and the grid.
    int column = 0;
    for (auto* button : {IndatListButton, ResultListButton, VentilFortButton}) {
        views->addButton(button);
        grid->addWidget(button, 0, column++);
    }
    DimWayCheckBox = new QCheckBox(QStringLiteral("Visa dim. väg"), this);
    DimWayCheckBox->setObjectName("DimWayCheckBox");
    MtrlCheckBoxVal = new QCheckBox(QStringLiteral("Visa Material"), this);
    MtrlCheckBoxVal->setObjectName("MtrlCheckBoxVal");
    SortCheckBox = new QCheckBox(QStringLiteral("Sorterad"), this);
    SortCheckBox->setObjectName("SortCheckBox");
    // Sorting stays off here, and showList turns it off again for the input and result lists.
    SortCheckBox->setEnabled(false);
    UtskriftButton = newSpeedButton(this, "UtskriftButton", QStringLiteral("&Print"), QString());
    // Printing is enabled only once showList shows a list.
    UtskriftButton->setEnabled(false);
    SoekSpeedButton1 =
        newSpeedButton(this, "SoekSpeedButton1", QStringLiteral("&Sök"), QStringLiteral("Sök sträcka"));
    for (QWidget* control : std::initializer_list<QWidget*>{DimWayCheckBox, MtrlCheckBoxVal, SortCheckBox,
                                                            UtskriftButton, SoekSpeedButton1})
        grid->addWidget(control, 0, column++);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    // The memo is held to 60 pixels so that the extra height goes to the grid row.
    Memo1->setMaximumHeight(60);
    grid->addWidget(Memo1, 1, 0, 1, column);
    Info = new QLineEdit(this);
    Info->setObjectName("Info");
    Info->setReadOnly(true);
    // The user cannot edit the info line; only StringGrid1Click writes to it.
    Info->setEnabled(false);
    QFont bold = Info->font();
    bold.setBold(true);
    Info->setFont(bold);
    grid->addWidget(Info, 2, 0, 1, column);

    // The model keeps every cell as a std::string, with ReviewFixedRows header rows.
    list_ = new TextGridModel(reports::ReviewColumns, reports::ReviewFixedRows, this);
    StringGrid1 = new QTableView(this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setModel(list_);
    StringGrid1->setItemDelegate(new TextGridDelegate(StringGrid1));
    StringGrid1->setToolTip(QStringLiteral("Dubbelklicka på sträcka som skall ändras"));
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // A node text wider than its column is cut, never shortened with "...".
    StringGrid1->setTextElideMode(Qt::ElideNone);
    StringGrid1->setWordWrap(false);
    StringGrid1->verticalHeader()->hide();
    const int pointSize = StringGrid1->font().pointSize();
    // A minimum of 1 lets the default row height below be applied even when it is smaller than the
    // style's usual minimum.
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);
    // Row height scales with the font at 17 pixels per 8 points. A 9-point font gives 17 * 9 / 8 =
    // 153 / 8 = 19. A font sized in pixels reports no point size and gets 17.
    StringGrid1->verticalHeader()->setDefaultSectionSize(pointSize > 0 ? 17 * pointSize / 8 : 17);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->horizontalHeader()->setStretchLastSection(false);
    StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A zero minimum lets every width from KolumnBredd, 0 included, apply as given.
    StringGrid1->horizontalHeader()->setMinimumSectionSize(0);
    // The filter sends the grid's resize, font change and focus-out events to eventFilter.
    StringGrid1->installEventFilter(this);
    BandPaintingStyle::install(StringGrid1->verticalScrollBar());
    BandPaintingStyle::install(StringGrid1->horizontalScrollBar());
    grid->addWidget(StringGrid1, 3, 0, 1, column);
    // Keeps one data row past the header rows, which setFixedRows then hides.
    list_->setRowCount(reports::ReviewFixedRows + 1);
    setFixedRows(reports::ReviewFixedRows);

    // Only the grid's row takes extra height.
    grid->setRowStretch(3, 1);
    setUpMaterialView();

    // A radio button's handler runs when it becomes checked, by a click or from code.
    connect(IndatListButton, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            guarded([this] { IndatListButtonClick(); });
    });
    connect(ResultListButton, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            guarded([this] { ResultListButtonClick(); });
    });
    connect(VentilFortButton, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            guarded([this] { VentilFortButtonClick(); });
    });
    // A check box handler runs on every toggle, including setChecked from code, unless a
    // QSignalBlocker holds it as setViewBoxes does.
    connect(SortCheckBox, &QCheckBox::toggled, this, [this] { guarded([this] { SortCheckBoxClick(); }); });
    connect(DimWayCheckBox, &QCheckBox::toggled, this,
            [this] { guarded([this] { DimWayCheckBoxClick(); }); });
    // The clicked row is the model's row, which is also the list's row, since the header rows are
    // hidden grid rows.
    connect(StringGrid1, &QTableView::clicked, this,
            [this](const QModelIndex& at) { guarded([this, row = at.row()] { StringGrid1Click(row); }); });
    connect(StringGrid1, &QTableView::doubleClicked, this,
            [this](const QModelIndex& at) { guarded([this, row = at.row()] { StringGrid1DblClick(row); }); });
    connect(SoekSpeedButton1, &QToolButton::clicked, this,
            [this] { guarded([this] { SoekSpeedButton1Click(); }); });
}

bool ReviewListsPage::viewChosen() const {
    return IndatListButton->isChecked() || ResultListButton->isChecked() || VentilFortButton->isChecked();
}

// Checks the buttons in order and gives None while no view is chosen.
ReviewList ReviewListsPage::shownList() const {
    if (IndatListButton->isChecked())
        return ReviewList::Input;
    if (ResultListButton->isChecked())
        return ReviewList::Result;
    if (VentilFortButton->isChecked())
        return ReviewList::Valve;
    return ReviewList::None;
}

// --- The grid in the list's own row numbers ---------------------------------------------------

void ReviewListsPage::setFixedRows(int count) {
    // Hides the rows below the new count and shows the rest. Going up to the larger of the old and
    // new counts also unhides former header rows: from 3 to 2, row 2 becomes visible again. At
    // least one row always follows the header rows.
    const int previous = fixedRows_;
    fixedRows_ = count;
    list_->setHeaderRows(count);
    if (list_->rowCount() <= count)
        list_->setRowCount(count + 1);
    for (int r = 0; r < std::max(previous, count); ++r)
        StringGrid1->setRowHidden(r, r < count);
}

// Skipping an unchanged text keeps the cached column widths valid; any real change marks them for
// measuring.
void ReviewListsPage::setCell(int row, int column, const QString& text) {
    const std::string stored = toStd(text);
    if (list_->cell(row, column) == stored)
        return;
    cellWidthsDirty_ = true;
    list_->setCell(row, column, stored);
}

QString ReviewListsPage::cell(int row, int column) const {
    return toQt(list_->cell(row, column));
}

int ReviewListsPage::topRow() const {
    // rowAt(0) is the row at the top of the viewport. It is -1 when no row is there, and the first
    // row after the header is used instead.
    const int row = StringGrid1->rowAt(0);
    return row < 0 ? fixedRows_ : row;
}

void ReviewListsPage::setTopRow(int row) {
    // A header row or a row past the end leaves the scroll position as it was.
    if (row < fixedRows_ || row >= list_->rowCount())
        return;
    // The scroll range follows the new row count only after the pending layout.
    StringGrid1->doItemsLayout();
    StringGrid1->scrollTo(StringGrid1->model()->index(row, 0), QAbstractItemView::PositionAtTop);
}

void ReviewListsPage::writeHeaderRows(const reports::ReviewHeader& header) {
    // Each header cell goes through setCell, so only texts that changed mark the widths dirty.
    for (int r = 0; r < reports::ReviewFixedRows; ++r)
        for (int c = 0; c < list_->columnCount(); ++c)
            setCell(r, c, toQt(header[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
}

void ReviewListsPage::NollstaelGrid1() {
    // One empty row replaces every data row. shown_ and valveRows_ are emptied as well, so clicks
    // and searches find nothing until the next fill.
    list_->replaceRowsFrom(fixedRows_, std::vector<TextGridModel::Row>(1));
    cellWidthsDirty_ = true;
    shown_ = reports::ReviewGrid{};
    valveRows_.clear();
}

// --- Header rows and column widths ------------------------------------------------------------

void ReviewListsPage::checkWidthsFont() const {
    widths_.useFont(StringGrid1->font());
}

int ReviewListsPage::measured(const std::string& text) const {
    checkWidthsFont();
    return widths_.width(text);
}

reports::TextWidth ReviewListsPage::textWidth() const {
    return [this](const std::string& text) { return measured(text); };
}

void ReviewListsPage::writeListHeader(ReviewList list) {
    headerList_ = list;
    // The header depends on the flow unit. It is kept with its list in header_ and headerList_
    // because KolumnBredd needs both.
    header_ = reports::reviewHeader(list, generalPage_.flowUnit());
    writeHeaderRows(header_);
    KolumnBredd();
}

void ReviewListsPage::VisaIndataGrid() {
    writeListHeader(ReviewList::Input);
}

void ReviewListsPage::VisaResultatGrid() {
    writeListHeader(ReviewList::Result);
}

// Each column's width is its widest text plus the cell margin, over all rows, header rows
// included. The result is cached until a cell or the font changes.
const reports::CellWidths& ReviewListsPage::cellWidths() {
    if (!cellWidthsDirty_)
        return cellWidths_;
    cellWidths_.fill(0);
    const int margin = cellTextMargin(StringGrid1);
    // The column count is held to ReviewColumns so that the indexes stay within last and
    // cellWidths_.
    const auto columns = static_cast<std::size_t>(std::min(list_->columnCount(), reports::ReviewColumns));
    // A header cell shows as one line of the column's header. A section's two rows repeat many
    // texts of the section above, and some of the row above: those reuse the width found there
    // instead of a look-up.
    struct Last {
        const std::string* text = nullptr;
        int width = 0;
    };
    // last[r % 2][c] remembers the text and width of column c in the latest row of the same
    // parity. If rows 4 and 6 both show "DN20", row 6 reuses row 4's width without measuring.
    std::array<std::array<Last, reports::ReviewColumns>, 2> last{};
    const std::vector<TextGridModel::Row>& rows = list_->rows();
    checkWidthsFont();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const TextGridModel::Row& row = rows[r];
        for (std::size_t c = 0; c < columns; ++c) {
            if (row[c].empty())
                continue;
            Last& seen = last[r % 2][c];
            if (!seen.text || *seen.text != row[c]) {
                const Last& above = last[(r + 1) % 2][c];
                // The pointer comparison makes sure the other slot still refers to the row
                // directly above, not to an older row of that parity.
                if (r > 0 && above.text == &rows[r - 1][c] && *above.text == row[c])
                    seen = {&row[c], above.width};
                else
                    seen = {&row[c], widths_.width(row[c]) + margin};
            }
            cellWidths_[c] = std::max(cellWidths_[c], seen.width);
        }
    }
    cellWidthsDirty_ = false;
    return cellWidths_;
}

void ReviewListsPage::KolumnBredd() {
    // Until a header has been written there is nothing to size.
    if (headerList_ == ReviewList::None)
        return;
    reports::GridGeometry geometry;
    geometry.width = StringGrid1->width();
    // Grid lines add one pixel per column when they are shown.
    geometry.lineWidth = StringGrid1->showGrid() ? 1 : 0;
    // The header's length is up to date at once; the scroll bar itself follows later.
    geometry.verticalScrollBar = StringGrid1->verticalHeader()->length() > StringGrid1->viewport()->height();
    geometry.scrollBarWidth =
        StringGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, StringGrid1);
    const reports::ColumnWidths widths =
        reports::reviewColumnWidths(headerList_, header_, geometry, textWidth(), cellWidths());
    // The width rule can lower the column count. showList raises it again before the next header.
    list_->setColumnCount(widths.columnCount);
    for (int c = 0; c < widths.columnCount; ++c)
        StringGrid1->setColumnWidth(c, widths.widths[static_cast<std::size_t>(c)]);
    // Before the window is shown its grid has no real width to measure.
    if (widths.windowWidening > 0 && window()->isVisible() && !wideningWindow_) {
        const QScopedValueRollback widening(wideningWindow_, true);
        window()->resize(window()->width() + widths.windowWidening, window()->height());
    }
}

// --- The fill ---------------------------------------------------------------------------------

void ReviewListsPage::GranskaFiler() {
    // Settings are taken from the program state and the general page at the moment of the fill.
    reports::ReviewSettings settings;
    settings.list = shownList();
    settings.dimPathView = state_.DimPathView;
    settings.flowUnit = generalPage_.flowUnit();
    settings.decimalPointFlag = state_.DecimalPointFlag;
    settings.supplyTempText = toStd(generalPage_.TilloppsTemp->text());
    settings.returnTempText = toStd(generalPage_.ReturTemp->text());
    settings.heatCapacityText = toStd(generalPage_.Varmekapaciteten->text());
    settings.column0Width = StringGrid1->columnWidth(0);
    // The font does not change during the fill: checked once, not per text.
    checkWidthsFont();
    settings.textWidth = [this](const std::string& text) { return widths_.width(text); };
    // A failed fill leaves no map of the rows shown before.
    shown_ = reports::ReviewGrid{};
    reports::ReviewGrid filled = reports::fillReviewGrid(state_.ProjectPath, settings);
    // showRows moves the rows out of filled. Its memo, flags and row map stay in place and then
    // move into shown_.
    showRows(filled);
    // Setting the text lays the memo's document out anew, the same text included.
    if (const QString memo = toQt(filled.memo[0]) + QLatin1Char('\n') + toQt(filled.memo[1]);
        Memo1->toPlainText() != memo)
        Memo1->setPlainText(memo);
    setViewBoxes(filled.resultsValid);
    // The fill can change the path view, so the state takes the value the fill used.
    state_.DimPathView = filled.dimPathView;
    shown_ = std::move(filled);
    // Widths come last, once the new rows and cells are in the model.
    KolumnBredd();
}

void ReviewListsPage::showRows(reports::ReviewGrid& grid) {
    // std::min keeps the start row within the filled grid when it has fewer rows than
    // FirstDataRow.
    const int first = std::min(reports::FirstDataRow, grid.rowCount());
    // The cells move into the model; the grid keeps its row map for clicks and searches.
    list_->replaceRowsAfter(first, std::move(grid.rows));
    grid.rows.clear();
    cellWidthsDirty_ = true;
    // Reapplies the header rows' hiding and the one-row minimum to the rows just replaced.
    setFixedRows(fixedRows_);
}

void ReviewListsPage::setViewBoxes(bool resultsValid) {
    // With no valid results, both view boxes are unchecked and disabled.
    if (resultsValid) {
        DimWayCheckBox->setEnabled(true);
        MtrlCheckBoxVal->setEnabled(true);
        return;
    }
    {
        // Unchecking the path view here is no second fill.
        const QSignalBlocker blocker(DimWayCheckBox);
        DimWayCheckBox->setChecked(false);
    }
    DimWayCheckBox->setEnabled(false);
    MtrlCheckBoxVal->setChecked(false);
    MtrlCheckBoxVal->setEnabled(false);
}

void ReviewListsPage::fillShown() {
    {
        // The busy cursor lasts only for the fill, not for the print hint or the scrolling.
        const platform::BusyCursor busy;
        GranskaFiler();
    }
    PrintHint();
    // The top row is set after the fill because the row count has just changed.
    applyTopRow();
}

void ReviewListsPage::applyTopRow() {
    setTopRow(reports::topRowAfterFill(state_.DimPathView, state_.ReviewTopRow, list_->rowCount()));
}

void ReviewListsPage::PrintHint() {
    UtskriftButton->setToolTip(
        toQt(reports::printHint(shownList(), state_.DimPathView, MtrlCheckBoxVal->isChecked())));
}

// --- Handlers ---------------------------------------------------------------------------------

void ReviewListsPage::showList(ReviewList list) {
    // Restores the full column count and header rows before the header is written, since
    // KolumnBredd may have lowered the column count.
    UtskriftButton->setEnabled(true);
    SoekSpeedButton1->setEnabled(true);
    SortCheckBox->setEnabled(false);
    StringGrid1->show();
    list_->setColumnCount(reports::ReviewColumns);
    setFixedRows(reports::ReviewFixedRows);
    writeListHeader(list);
    // Outside the path view, the input list starts no higher than the first data row. This also
    // applies without a project, when only the header is shown.
    if (list == ReviewList::Input && !state_.DimPathView) {
        state_.ReviewTopRow = std::max(state_.ReviewTopRow, reports::FirstDataRow);
        setTopRow(state_.ReviewTopRow);
    }
    // Without an open project, only the header rows are shown.
    if (state_.FileOpenFlag)
        fillShown();
}

void ReviewListsPage::IndatListButtonClick() {
    showList(ReviewList::Input);
}

void ReviewListsPage::ResultListButtonClick() {
    showList(ReviewList::Result);
}

// With no view chosen, nothing is refilled.
void ReviewListsPage::refillView() {
    const ReviewList list = shownList();
    if (list == ReviewList::Valve) {
        {
            const platform::BusyCursor busy;
            VisaVentilFortGrid();
        }
        PrintHint();
        return;
    }
    if (list != ReviewList::Input && list != ReviewList::Result)
        return;
    writeListHeader(list);
    fillShown();
}

void ReviewListsPage::DimWayCheckBoxClick() {
    state_.DimPathView = DimWayCheckBox->isChecked();
    // Search is disabled while the path view is on.
    SoekSpeedButton1->setEnabled(!state_.DimPathView);
    // Unchecked when the page is shown without a project: there is nothing to fill.
    if (state_.FileOpenFlag)
        fillShown();
    else
        PrintHint();
}

// Ignored on the valve list and without a project. The row map must give a section from 1 to
// SectionCount. That section is then read and shown on the section page before the page is
// switched.
void ReviewListsPage::StringGrid1DblClick(int row) {
    if (VentilFortButton->isChecked() || !state_.FileOpenFlag)
        return;
    // A checked path view box keeps the state's path view on.
    if (DimWayCheckBox->isChecked())
        state_.DimPathView = true;
    const std::optional<int> section = shown_.sectionAtRow(row);
    if (!section || *section < 1 || *section > state_.SectionCount)
        return;
    state_.CurrentSection = *section;
    sectionPage_.LaesFraanStrackFil();
    sectionPage_.Uppfriska();
    if (showSectionPage)
        showSectionPage();
}

void ReviewListsPage::StringGrid1Click(int row) {
    // A row without an info line leaves the info line's text unchanged.
    if (const std::optional<std::string> line = shown_.infoLine(row))
        Info->setText(toQt(*line));
}

void ReviewListsPage::StringGrid1Exit() {
    // reports::reviewTopRowOnExit chooses the row to keep from the list, the path view, the
    // current top row and the stored one.
    state_.ReviewTopRow =
        reports::reviewTopRowOnExit(shownList(), state_.DimPathView, topRow(), state_.ReviewTopRow);
}

void ReviewListsPage::SoekSpeedButton1Click() {
    // The section page's code box is hidden first, even when no project is open.
    if (sectionPage_.KodBox)
        sectionPage_.KodBox->hide();
    if (!state_.FileOpenFlag) {
        services_.prompter.beep();
        services_.prompter.message(QStringLiteral("Fil måste väljas före hantering av data"));
        return;
    }
    if (!searchDialog)
        return;
    const int section = searchDialog(QStringLiteral("Sök sträcka"));
    // A cancelled dialog gives 0; that and any negative number end the search.
    if (section < 1)
        return;
    // A section the list does not show leaves it where it was.
    if (const std::optional<int> row = shown_.searchTopRow(std::to_string(section), {}, {}))
        setTopRow(*row);
}

// A font change marks the widths dirty before KolumnBredd measures with the new font. A hidden
// grid is not sized. The base result is returned, so every event still reaches the grid.
bool ReviewListsPage::eventFilter(QObject* watched, QEvent* event) {
    // The columns follow the grid's width, as after a fill, and its font, which grows with the window.
    if (watched == StringGrid1 && event->type() == QEvent::FontChange)
        cellWidthsDirty_ = true;
    if (watched == StringGrid1 && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange) &&
        StringGrid1->isVisible())
        KolumnBredd();
    if (watched == StringGrid1 && event->type() == QEvent::FocusOut) {
        // The focus reason decides whether leaving the grid saves its top row.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A message box or a menu takes the focus only for a while.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            guarded([this] { StringGrid1Exit(); });
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vesklar::ui

// The review page's material view: the project's material quantities in a small grid over the
// list.

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <unordered_map>

#include "model/RecordFile.h"
#include "platform/BusyCursor.h"
#include "reports/MaterialReport.h"
#include "ui/main/Controls.h"
#include "ui/main/ProgramState.h"
#include "ui/main/ReviewListsPage.h"
#include "ui/main/TextGridModel.h"

namespace vesklar::ui {
namespace {

// The Base colour the material view starts with; the double-click toggle compares against it to
// tell which of its two colours is showing.
const QColor Aqua(0, 255, 255);
constexpr int DefaultColumnWidth = 60;
// Gap in pixels between a quantity's right end and the right edge of its cell.
constexpr int QuantityInset = 4;

// Column 1: the text right-aligned 4 pixels inside the cell, centred in its height.
class QuantityDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lets the style draw the cell without its text, then draws the text itself. Example: a
    // 60-pixel cell at x 100 with 30-pixel text puts the text at 100 + 60 − 4 − 30 = 126, so it
    // ends 4 pixels short of the edge at 160.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // Clearing the text makes the style paint only background, selection and focus, so the
        // text is not drawn twice.
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const QFontMetrics metrics(opt.font);
        const int width = metrics.horizontalAdvance(text);
        const int height = metrics.height();
        const QRect& cell = opt.rect;
        const int x = cell.x() + cell.width() - QuantityInset - width;
        // Example: a 20-pixel row and a 14-pixel font height give a top offset of 3.
        const int y = cell.y() + (cell.height() - height) / 2;
        painter->save();
        // Text wider than the cell starts left of it; the clip keeps it inside the cell.
        painter->setClipRect(cell);
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                             : QPalette::Text));
        painter->drawText(QRect(x, y, width, height), Qt::AlignLeft | Qt::AlignTop, text);
        painter->restore();
    }
};

// Follows the list's size and takes double-clicks anywhere on the view.
class MaterialViewFilter : public QObject {
public:
    // Parented to the page, so it is destroyed with it. StringGrid1 and StringGrid2 must already
    // exist, since their pointers are taken here.
    explicit MaterialViewFilter(ReviewListsPage* page)
        : QObject(page), page_(page), list_(page->StringGrid1), view_(page->StringGrid2->viewport()) {}

    // The watched widgets are compared as kept here: while the page is being destroyed, its
    // members must not be reached through it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == list_ && (type == QEvent::Resize || type == QEvent::Move))
            page_->layoutMaterialView();
        if (watched == view_ && type == QEvent::MouseButtonDblClick) {
            page_->StringGrid2DblClick();
            // The double-click is consumed and goes no further into the view.
            return true;
        }
        return false;
    }

private:
    ReviewListsPage* page_;
    const QObject* list_;
    const QObject* view_;
};

// Width of the widest distinct text in column 1, measured with the grid's font; 0 when the model
// has no rows.
int widestQuantity(const QTableView* grid, const TextGridModel& model) {
    int widest = 0;
    // The quantities repeat: each distinct text is measured once.
    std::unordered_map<std::string, int> seen;
    for (const TextGridModel::Row& row : model.rows())
        if (auto [at, added] = seen.try_emplace(row[1], 0); added) {
            at->second = shownTextWidth(grid->font(), toQt(row[1]));
            widest = std::max(widest, at->second);
        }
    return widest;
}

// The material column never cuts a name or its header: the view grows over the list instead.
void setColumnWidths(QTableView* grid, int column0, int column1) {
    const int names = widestInColumn(grid, 0);
    // Example: names 80 wide with column0 at 60 widen the grid by 20 and set column 0 to 80.
    if (column0 < names) {
        grid->resize(grid->width() + names - column0, grid->height());
        column0 = names;
    }
    grid->setColumnWidth(0, column0);
    grid->setColumnWidth(1, column1);
}

} // namespace

void ReviewListsPage::setUpMaterialView() {
    // It lies over the list, outside the page's layout.
    material_ = new TextGridModel(2, 0, this);
    material_->setHeaderLabels({QStringLiteral("Material"), QStringLiteral("Mängd")},
                               {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter});
    StringGrid2 = new QTableView(this);
    StringGrid2->setObjectName("StringGrid2");
    StringGrid2->setModel(material_);
    StringGrid2->setToolTip(QStringLiteral("Dubbelklicka för att byta färg"));
    StringGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid2->setTextElideMode(Qt::ElideNone);
    StringGrid2->setWordWrap(false);
    StringGrid2->verticalHeader()->hide();
    StringGrid2->verticalHeader()->setMinimumSectionSize(1);
    // Rows match the list's row height.
    StringGrid2->verticalHeader()->setDefaultSectionSize(StringGrid1->verticalHeader()->defaultSectionSize());
    StringGrid2->horizontalHeader()->setDefaultSectionSize(DefaultColumnWidth);
    // A minimum of 0 lets computed widths go below the default section width.
    StringGrid2->horizontalHeader()->setMinimumSectionSize(0);
    StringGrid2->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid2->horizontalHeader()->setStretchLastSection(false);
    StringGrid2->setItemDelegateForColumn(1, new QuantityDelegate(StringGrid2));
    QPalette palette = StringGrid2->palette();
    palette.setColor(QPalette::Base, Aqua);
    StringGrid2->setPalette(palette);
    // Hidden until the material checkbox is checked with a file open.
    StringGrid2->hide();

    auto* filter = new MaterialViewFilter(this);
    StringGrid1->installEventFilter(filter);
    // Mouse events go to the viewport, not the view itself, so the filter watches the viewport.
    StringGrid2->viewport()->installEventFilter(filter);
    // A double-click on the header toggles the colour as a double-click on the cells does.
    connect(StringGrid2->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this] { StringGrid2DblClick(); });
    connect(MtrlCheckBoxVal, &QCheckBox::toggled, this,
            [this] { guarded([this] { MtrlCheckBoxValClick(); }); });
}

void ReviewListsPage::MtrlCheckBoxValClick() {
    // Unchecked, or with no open file, the view is only hidden.
    if (!MtrlCheckBoxVal->isChecked() || !state_.FileOpenFlag) {
        StringGrid2->hide();
        PrintHint();
        return;
    }
    // Read whole before the grid is touched: a missing file leaves the view as it was.
    const auto records = readAllRecords<MaterialQuantityRecord>(state_.project().materials());
    {
        // The busy cursor is restored before PrintHint, at the end of this block.
        const platform::BusyCursor busy;
        const auto rows = reports::materialGridRows(records, state_.DecimalPointFlag);
        // Row 0 of the report's rows is not shown; every later row becomes one grid row. An empty
        // result gives no rows.
        std::vector<TextGridModel::Row> shown(rows.empty() ? 0 : rows.size() - 1);
        for (std::size_t r = 1; r < rows.size(); ++r) {
            shown[r - 1][0] = rows[r].material;
            shown[r - 1][1] = rows[r].quantity;
        }
        material_->replaceRowsFrom(0, std::move(shown));
        // The view is placed first: the width passed to the column calculation below is the one
        // this sets.
        layoutMaterialView();
        // One pixel per grid line when lines are drawn, none otherwise.
        const int lineWidth = StringGrid2->showGrid() ? 1 : 0;
        const auto widths = reports::materialGridBuildWidths(
            StringGrid2->width(), DefaultColumnWidth, lineWidth, widestQuantity(StringGrid2, *material_));
        setColumnWidths(StringGrid2, widths.column0, widths.column1);
        StringGrid2->setUpdatesEnabled(true);
        StringGrid2->show();
        StringGrid2->raise();
    }
    PrintHint();
}

void ReviewListsPage::StringGrid2DblClick() {
    QPalette palette = StringGrid2->palette();
    const QColor window = QApplication::palette(StringGrid2).color(QPalette::Base);
    // Toggles Base between the start colour and the application's Base colour for this widget.
    palette.setColor(QPalette::Base, palette.color(QPalette::Base) == Aqua ? window : Aqua);
    StringGrid2->setPalette(palette);
}

void ReviewListsPage::layoutMaterialView() {
    const QRect list = StringGrid1->geometry();
    // A vertical scroll bar is expected when the rows together are taller than the viewport; its
    // width then counts as chrome.
    const bool scrollBar = StringGrid2->verticalHeader()->length() > StringGrid2->viewport()->height();
    const int chrome =
        2 * StringGrid2->frameWidth() +
        (scrollBar ? StringGrid2->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, StringGrid2) : 0);
    const auto widths =
        reports::materialGridWidths(list.width(), chrome, widestQuantity(StringGrid2, *material_));
    // Same position and height as the list; only the width comes from the column calculation.
    StringGrid2->setGeometry(list.x(), list.y(), widths.grid, list.height());
    setColumnWidths(StringGrid2, widths.column0, widths.column1);
}

} // namespace vesklar::ui

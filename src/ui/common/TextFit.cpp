#include "ui/common/TextFit.h"

#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QSet>
#include <QTableView>
#include <algorithm>
#include <cmath>

namespace vesklar::ui {

int shownTextWidth(const QFont& font, const QString& text) {
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

int cellTextMargin(const QTableView* grid) {
    // The item delegate keeps the focus frame's margin + 1 free on each side of the text.
    const int textMargin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return 2 * textMargin + (grid->showGrid() ? 1 : 0);
}

int editWidthFor(const QLineEdit* edit, const QString& text) {
    // QLineEdit::sizeHint is 17 'x' and its margins wrapped in the style's frame: what is not the
    // 17 'x' is what the edit keeps around any text.
    const QFontMetrics metrics(edit->font());
    const int around = edit->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    const int bearings = std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing());
    return around + shownTextWidth(edit->font(), text) + 1 + bearings;
}

int comboWidthFor(const QComboBox* box, const QString& text) {
    // What the style keeps beside the text field, measured on a box of any width.
    constexpr int Probe = 200;
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.rect = QRect(0, 0, Probe, box->height());
    const QRect field =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    const int inside =
        box->lineEdit() ? editWidthFor(box->lineEdit(), text) : shownTextWidth(box->font(), text) + 2;
    return Probe - field.width() + inside;
}

QString widestNodeNumber(const QFont& font) {
    const QString digits(10, QLatin1Char('0'));
    const QString marked = QStringLiteral("WW") + QString(8, QLatin1Char('0'));
    return shownTextWidth(font, marked) > shownTextWidth(font, digits) ? marked : digits;
}

int captionWidth(const QWidget* window) {
    constexpr int TitleBarChrome = 3 * 32 + 2 * 8;
    QFont font = window->font();
    font.setBold(true);
    return shownTextWidth(font, window->windowTitle()) + TitleBarChrome;
}

namespace {

class CaptionWidth : public QObject {
public:
    explicit CaptionWidth(QWidget* window) : QObject(window), window_(window) { apply(); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == window_ && (type == QEvent::WindowTitleChange || type == QEvent::FontChange ||
                                   type == QEvent::LayoutRequest || type == QEvent::Show))
            apply();
        return false;
    }

private:
    void apply() {
        // A width set here replaces the one the window's layout would ask for: keep the larger.
        int width = captionWidth(window_);
        if (const QLayout* layout = window_->layout())
            width = std::max(width, layout->totalMinimumSize().width());
        if (window_->minimumWidth() < width)
            window_->setMinimumWidth(width);
    }
    QWidget* window_;
};

} // namespace

void keepCaptionWhole(QWidget* window) {
    window->installEventFilter(new CaptionWidth(window));
}

int widestInColumn(const QTableView* grid, int column) {
    const QAbstractItemModel* model = grid->model();
    int widest = 0;
    if (const QString header = model->headerData(column, Qt::Horizontal).toString(); !header.isEmpty()) {
        // The header keeps its margin on both sides of the text.
        const QHeaderView* view = grid->horizontalHeader();
        const int margin = view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view);
        widest = shownTextWidth(view->font(), header) + 2 * margin;
    }
    // Texts repeat down a column: each distinct one is measured once.
    const QFont font = grid->font();
    const int margin = cellTextMargin(grid);
    QSet<QString> seen;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString text = model->index(r, column).data().toString();
        if (!text.isEmpty() && !seen.contains(text)) {
            seen.insert(text);
            widest = std::max(widest, shownTextWidth(font, text) + margin);
        }
    }
    return widest;
}

} // namespace vesklar::ui

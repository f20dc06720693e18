#include "ui/common/TextFit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStyle>
#include <QTableView>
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

int cellWidthFor(const QTableView* grid, const QFont& font, const QString& text) {
    return shownTextWidth(font, text) + cellTextMargin(grid);
}

} // namespace vesklar::ui

#pragma once

// How much room a text takes where Qt draws it, for the layouts that size controls to their texts.

#include <QString>

class QFont;
class QTableView;
class QTableWidget;

namespace vesklar::ui {

// The text's natural width in the font, rounded up: Qt elides a cell or a tab as soon as that
// width exceeds its room by a fraction of a pixel, so a rounded advance can fall one pixel short.
int shownTextWidth(const QFont& font, const QString& text);

// Pixels a grid cell's text cannot use: the item's text margins on both sides and the grid line.
int cellTextMargin(const QTableView* grid);

// The width a grid's column needs to show its header and every cell whole.
int widestInColumn(const QTableWidget* grid, int column);

} // namespace vesklar::ui

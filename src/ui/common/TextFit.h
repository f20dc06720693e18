#pragma once

// How much room a text takes where Qt draws it, for the layouts that size controls to their texts.

#include <QString>

class QComboBox;
class QFont;
class QLineEdit;
class QTableView;
class QWidget;

namespace vesklar::ui {

// The text's natural width in the font, rounded up: Qt elides a cell or a tab as soon as that
// width exceeds its room by a fraction of a pixel, so a rounded advance can fall one pixel short.
int shownTextWidth(const QFont& font, const QString& text);

// Pixels a grid cell's text cannot use: the item's text margins on both sides and the grid line.
int cellTextMargin(const QTableView* grid);

// The width a line edit needs to show the text whole: the text, the cursor and what the edit
// keeps around them (frame and margins).
int editWidthFor(const QLineEdit* edit, const QString& text);

// The same for an editable choice box: its text field and the frame and arrow around it.
int comboWidthFor(const QComboBox* box, const QString& text);

// The widest text a node number of 10 characters shows: digits, or a two-letter marking in front.
QString widestNodeNumber(const QFont& font);

// The width a window needs for its caption whole in the title bar: the caption in a bold font
// beside the window manager's buttons (three of 32 pixels) with a margin of 8 on each side.
int captionWidth(const QWidget* window);

// Keeps the window at least as wide as its caption, also when the caption changes.
void keepCaptionWhole(QWidget* window);

// The width a grid's column needs to show its header and every cell whole.
int widestInColumn(const QTableView* grid, int column);

} // namespace vesklar::ui

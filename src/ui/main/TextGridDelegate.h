#pragma once

#include <QFont>
#include <QMargins>
#include <QStyledItemDelegate>
#include <vector>

namespace vesklar::ui {

// The cell painter of the review grids: paints a plain cell (one line of text, left-aligned and
// centred in its height, neither selected nor current) as Qt's standard delegate does, laying its
// text out once where the standard one lays it out several times. Every other cell is left to the
// standard delegate.
class TextGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    // The style's text box of a plain cell, as offsets from the cell.
    QMargins textBox(const QStyleOptionViewItem& opt, const QStyle* style) const;

    // The text boxes found, per cell size, for cells whose box does not follow their text (the
    // decoration shown selected); forgotten when the font changes.
    struct Box {
        QSize cell;
        QMargins offsets;
    };
    mutable std::vector<Box> boxes_;
    mutable QFont boxesFont_;
};

} // namespace vesklar::ui

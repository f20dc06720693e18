#pragma once

#include <QStyledItemDelegate>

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
};

} // namespace vesklar::ui

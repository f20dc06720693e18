#pragma once

#include <QFont>
#include <QMargins>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vesklar::ui {

// The cell painter of the review grids: paints a plain cell (one line of text, left-aligned and
// centred in its height, neither selected nor current) as Qt's standard delegate does, laying its
// text out once where the standard one lays it out several times, and once for all paints of the
// same text in the same column width. Every other cell is left to the standard delegate.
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

    // A cell text laid out in one line of the given width, as the paint draws it.
    struct Laid {
        std::unique_ptr<QTextLayout> layout;
        int height = 0; // the rounded height of its bounding rectangle
    };
    const Laid& laidOut(const QString& text, const QFont& font, int lineWidth) const;
    struct LaidKeyHash {
        std::size_t operator()(const std::pair<int, QString>& key) const noexcept {
            return qHash(key.second, static_cast<std::size_t>(key.first));
        }
    };
    // The texts of the cells painted, per line width; forgotten when the font changes, and when
    // they grow many as the grid scrolls through a long list.
    mutable std::unordered_map<std::pair<int, QString>, Laid, LaidKeyHash> laid_;
    mutable QFont laidFont_;
};

} // namespace vesklar::ui

#include "ui/main/TextGridDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace vesklar::ui {
namespace {

// What the fast path paints the same as the standard delegate: a single line of text with the
// view's default alignment, no check box, icon or wrapping, not selected, not current, not edited.
bool plainCell(const QStyleOptionViewItem& opt) {
    constexpr QStyleOptionViewItem::ViewItemFeatures Others = QStyleOptionViewItem::WrapText |
                                                              QStyleOptionViewItem::HasCheckIndicator |
                                                              QStyleOptionViewItem::HasDecoration;
    constexpr QStyle::State Marked = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing;
    return !(opt.features & Others) && !(opt.state & Marked) && opt.direction == Qt::LeftToRight &&
           opt.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter) &&
           !opt.text.contains(QChar::LineSeparator);
}

} // namespace

void TextGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (!plainCell(opt)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    painter->save();
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (opt.features & QStyleOptionViewItem::HasDisplay && !opt.text.isEmpty()) {
        QPalette::ColorGroup group =
            opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(opt.palette.color(group, QPalette::Text));

        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        // The text box the style gives the cell's text; the text sits inside its margins, centred
        // in its height on the line's rounded height, as the standard delegate places it.
        const QRect box = opt.rect - textBox(opt, style);
        const Laid& text = laidOut(opt.text, opt.font, std::max(0, box.width() - 2 * margin));
        const QRect textBox = box.adjusted(margin, 0, -margin, 0);
        const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                 QSize(textBox.width(), text.height), textBox);
        const int textTop = placed.top();
        text.layout->draw(painter, QPointF(textBox.left(), textTop));
    }
    painter->restore();
}

const TextGridDelegate::Laid& TextGridDelegate::laidOut(const QString& text, const QFont& font,
                                                        int lineWidth) const {
    if (laidFont_ != font || laid_.size() > 4096) {
        laid_.clear();
        laidFont_ = font;
    }
    auto [at, added] = laid_.try_emplace({lineWidth, text});
    if (!added)
        return at->second;
    Laid& laid = at->second;
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(Qt::LeftToRight);
    textOption.setAlignment(QStyle::visualAlignment(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter));
    laid.layout = std::make_unique<QTextLayout>(text, font);
    laid.layout->setTextOption(textOption);
    // Without it the layout drops its shaped glyphs after each draw and shapes them again.
    laid.layout->setCacheEnabled(true);
    laid.layout->beginLayout();
    QTextLine line = laid.layout->createLine();
    line.setLineWidth(lineWidth);
    line.setPosition(QPointF(0, 0));
    laid.layout->endLayout();
    laid.height = laid.layout->boundingRect().size().toSize().height();
    return laid;
}

QMargins TextGridDelegate::textBox(const QStyleOptionViewItem& opt, const QStyle* style) const {
    auto measured = [&] {
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        return QMargins(box.left() - opt.rect.left(), box.top() - opt.rect.top(),
                        opt.rect.right() - box.right(), opt.rect.bottom() - box.bottom());
    };
    // Without the decoration shown selected the box is as wide and high as the text itself.
    if (!opt.showDecorationSelected)
        return measured();
    if (boxesFont_ != opt.font || boxes_.size() > 64) {
        boxes_.clear();
        boxesFont_ = opt.font;
    }
    const auto found =
        std::find_if(boxes_.begin(), boxes_.end(), [&](const Box& b) { return b.cell == opt.rect.size(); });
    if (found != boxes_.end())
        return found->offsets;
    boxes_.push_back({opt.rect.size(), measured()});
    return boxes_.back().offsets;
}

} // namespace vesklar::ui

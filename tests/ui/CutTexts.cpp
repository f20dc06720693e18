/*
 * Finds the texts a window shows cut. Walk gathers the root widget and its visible children that
 * share its window, and passes each one by type to a checker. The checker fills the style option
 * the widget itself paints with, asks the widget's style for the rectangle its text gets, and
 * measures the text with textSize in the widget's font. A text wider or higher than its room is
 * recorded as a CutText through cut. A text that fits is checked against each ancestor's rectangle
 * by insideAncestors. cutTexts runs one Walk per call, and describe turns the results into a
 * failure message.
 */
#include "ui/CutTexts.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <sstream>

#include "ui/common/TextFit.h"

namespace vesklar::test {
namespace {

// The style options a widget paints with are filled by protected members; a pointer to such a
// member taken through a derived class reaches them without copying Qt's own rules.
struct PushButtonOption : QPushButton {
    // &PushButtonOption::initStyleOption has the type "pointer to QPushButton member", so it can
    // be called on any QPushButton even though this struct is never constructed.
    static constexpr auto init = &PushButtonOption::initStyleOption;
};
struct CheckBoxOption : QCheckBox {
    static constexpr auto init = &CheckBoxOption::initStyleOption;
};
struct RadioButtonOption : QRadioButton {
    static constexpr auto init = &RadioButtonOption::initStyleOption;
};
struct ToolButtonOption : QToolButton {
    static constexpr auto init = &ToolButtonOption::initStyleOption;
};
struct TabOption : QTabBar {
    static constexpr auto init = &TabOption::initStyleOption;
};
struct HeaderOption : QHeaderView {
    // Unlike the others, the header's pointer takes the section number as well as the option.
    static constexpr auto init = &HeaderOption::initStyleOptionForIndex;
};
struct ViewItemOption : QAbstractItemView {
    // Item views fill their base option with initViewItemOption rather than initStyleOption.
    static constexpr auto init = &ViewItemOption::initViewItemOption;
};
struct DelegateOption : QStyledItemDelegate {
    static constexpr auto init = &DelegateOption::initStyleOption;
};
struct LineEditOption : QLineEdit {
    // The cast fixes the constant's type to the QLineEdit member that takes a QStyleOptionFrame*,
    // which is the type lineEditRoom calls through.
    static constexpr auto init =
        static_cast<void (QLineEdit::*)(QStyleOptionFrame*) const>(&LineEditOption::initStyleOption);
};
struct ComboBoxOption : QComboBox {
    static constexpr auto init = &ComboBoxOption::initStyleOption;
};
struct GroupBoxOption : QGroupBox {
    static constexpr auto init = &GroupBoxOption::initStyleOption;
};

// The size a text takes as Qt lays it out: each line's natural width rounded up (a cell is elided
// as soon as that width exceeds its room), the lines one above the other.
QSize textSize(const QFont& font, QString text, bool mnemonic) {
    // With mnemonics, a single "&" marks the shortcut letter and is not drawn, while "&&" draws
    // one "&". Each "&&" is parked as a placeholder first so that removing the single ones cannot
    // eat it: "Spara && &Stäng" becomes "Spara & Stäng".
    if (mnemonic) {
        static const QString Escaped = QStringLiteral("\x01");
        text.replace(QStringLiteral("&&"), Escaped)
            .remove(QLatin1Char('&'))
            .replace(Escaped, QStringLiteral("&"));
    }
    const QFontMetricsF metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    qreal width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const QFontMetrics whole(font);
    // Height is one line's height plus the line spacing for each further line: three lines with
    // height 16 and spacing 18 give 16 + 2 × 18 = 52.
    return {static_cast<int>(std::ceil(width)),
            whole.height() + (static_cast<int>(lines.size()) - 1) * whole.lineSpacing()};
}

// Builds "Window/Parent/Child" from the outermost widget down, using the class name where a widget
// has no object name. The walk stops at the window so paths start there; a widget outside the
// window gets its full chain up to its top-level widget.
QString pathOf(const QWidget* w, const QWidget* window) {
    QStringList names;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        names.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                                : p->objectName());
        if (p == window)
            break;
    }
    return names.join(QLatin1Char('/'));
}

// One pass over a root widget. cuts_ collects the records in the order the widgets are visited.
class Walk {
public:
    // window_ is the root's top-level window. Only widgets of that window are checked, and all
    // paths start at it.
    explicit Walk(QWidget* root) : root_(root), window_(root->window()) {}

    std::vector<CutText> run() {
        // The caption is checked only when the walk covers a whole window, not a single part of
        // one.
        if (root_ == window_)
            checkTitle();
        // findChildren searches recursively, so grandchildren are included. The root itself is
        // added at the front.
        QList<QWidget*> widgets = root_->findChildren<QWidget*>();
        widgets.prepend(root_);
        for (QWidget* w : widgets) {
            // Skips dialogs and other windows parented to the root, and widgets that are not
            // visible. isVisible is false when any ancestor is hidden, so the pages of tabs that
            // are not shown are skipped as well.
            if (w->window() != window_ || !w->isVisible())
                continue;
            check(w);
        }
        return cuts_;
    }

private:
    // Every record goes through here. An optional part such as "tab 2" is added after the widget's
    // path.
    void cut(const QWidget* w, const QString& part, const QString& text, int needed, int room) {
        QString where = pathOf(w, window_);
        if (!part.isEmpty())
            where += QLatin1Char(' ') + part;
        cuts_.push_back({where, text, needed, room});
    }

    // Width first, then height: a text fits when both fit.
    bool fits(const QWidget* w, const QString& part, const QString& text, QSize needed, QSize room) {
        // At most one record per text: a width shortfall is reported with widths; otherwise a
        // height shortfall is reported with heights and a "(height)" suffix.
        if (needed.width() > room.width()) {
            cut(w, part, text, needed.width(), room.width());
            return false;
        }
        if (needed.height() > room.height()) {
            cut(w, part + QStringLiteral(" (height)"), text, needed.height(), room.height());
            return false;
        }
        return true;
    }

    // A control whose text an ancestor does not show whole: cut at the ancestor's edge. Inside a
    // scrolled view the rows and columns are checked on their own.
    void insideAncestors(QWidget* w, const QString& text) {
        // r starts in the widget's own coordinates. Each step moves it by the child's position
        // into the parent's coordinates. Example: a button at x = 300, 120 wide, in a parent 380
        // wide spans 300..419, so the parent shows 80 pixels: needed 120, room 80.
        QRect r = w->rect();
        QWidget* child = w;
        // The loop ends once the window has been checked as a parent, or when there is no parent
        // left.
        for (QWidget* p = w->parentWidget(); p && child != window_; p = p->parentWidget()) {
            // Content inside a scroll area's viewport can be scrolled into view, so clipping there
            // is not a cut, and the walk stops.
            if (auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget());
                area && area->viewport() == p)
                return;
            r.translate(child->pos());
            if (!p->rect().contains(r)) {
                const QRect shown = p->rect().intersected(r);
                // Only the first ancestor that clips is reported, with the widget's full width
                // against the width it shows.
                cut(w, QStringLiteral("(outside ") + pathOf(p, window_) + QLatin1Char(')'), text, r.width(),
                    shown.width());
                return;
            }
            child = p;
        }
    }

    // The window manager shortens a caption that does not fit beside its buttons.
    void checkTitle() {
        const QString title = window_->windowTitle();
        if (title.isEmpty())
            return;
        // The width ui::captionWidth reports is compared with the window's outer frame width,
        // which includes the decorations.
        const int needed = ui::captionWidth(window_);
        if (needed > window_->frameGeometry().width())
            cut(window_, QStringLiteral("caption"), title, needed, window_->frameGeometry().width());
    }

    // The first matching type wins. QHeaderView is a QAbstractItemView, so headers must be tested
    // before item views. A combo box's line edit is a child widget of its own and is checked as a
    // line edit as well. Widgets of other types are not checked.
    void check(QWidget* w) {
        if (auto* label = qobject_cast<QLabel*>(w))
            checkLabel(label);
        else if (auto* push = qobject_cast<QPushButton*>(w))
            checkButton(push);
        else if (auto* box = qobject_cast<QCheckBox*>(w))
            checkIndicator(box, CheckBoxOption::init, QStyle::SE_CheckBoxContents);
        else if (auto* radio = qobject_cast<QRadioButton*>(w))
            checkIndicator(radio, RadioButtonOption::init, QStyle::SE_RadioButtonContents);
        else if (auto* tool = qobject_cast<QToolButton*>(w))
            checkToolButton(tool);
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            checkTabs(tabs);
        else if (auto* header = qobject_cast<QHeaderView*>(w))
            checkHeader(header);
        else if (auto* view = qobject_cast<QAbstractItemView*>(w))
            checkCells(view);
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            checkLineEdit(edit);
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            checkComboItems(combo);
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            checkGroupTitle(group);
    }

    void checkLabel(QLabel* label) {
        const QString text = label->text();
        // Rich text is skipped because textSize measures plain text only. AutoText is judged with
        // Qt::mightBeRichText, the same test QLabel applies.
        if (text.isEmpty() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return;
        const QFontMetrics fm = label->fontMetrics();
        // The room QLabel lays its text out in: contents less margin and indent.
        const int margin = label->margin();
        // The contents rectangle shrinks by the margin on all four sides.
        QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        int indent = label->indent();
        // A negative indent on a framed label means half the width of an "x", less the margin, as
        // QLabel itself computes it.
        if (indent < 0 && label->frameWidth() > 0)
            indent = fm.horizontalAdvance(QLatin1Char('x')) / 2 - margin;
        // visualAlignment turns leading and trailing into left and right for the layout direction,
        // so the indent is taken from the side the text is aligned to.
        const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        if (indent > 0) {
            if (align & Qt::AlignLeft)
                room.setLeft(room.left() + indent);
            if (align & Qt::AlignRight)
                room.setRight(room.right() - indent);
            if (align & Qt::AlignTop)
                room.setTop(room.top() + indent);
            if (align & Qt::AlignBottom)
                room.setBottom(room.bottom() - indent);
        }
        int flags = static_cast<int>(align);
        if (label->wordWrap())
            flags |= Qt::TextWordWrap;
        // Only a label with a buddy gives "&" its mnemonic meaning, which is why textSize strips
        // the ampersands only then.
        flags |= label->buddy() ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
        // Wrapped text is laid out in the room's width with an almost unlimited height of 1 << 20
        // pixels, so usually only its height can fail. Width fails only when a single word is
        // wider than the room.
        const QSize needed = label->wordWrap()
                                 ? fm.boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, text).size()
                                 : textSize(label->font(), text, label->buddy() != nullptr);
        if (fits(label, {}, text, needed, room.size()))
            insideAncestors(label, text);
    }

    void checkButton(QPushButton* button) {
        const QString text = button->text();
        if (text.isEmpty())
            return;
        QStyleOptionButton option;
        (button->*PushButtonOption::init)(&option);
        // A button icon takes its icon width plus 4 pixels of the contents rectangle before the
        // text.
        QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        if (!button->icon().isNull())
            room.setLeft(room.left() + option.iconSize.width() + 4);
        const QSize needed = textSize(button->font(), text, true);
        if (fits(button, {}, text, needed, room.size()))
            insideAncestors(button, text);
    }

    template <class Button>
    void checkIndicator(Button* button, void (Button::*init)(QStyleOptionButton*) const,
                        QStyle::SubElement contents) {
        const QString text = button->text();
        if (text.isEmpty())
            return;
        QStyleOptionButton option;
        (button->*init)(&option);
        QRect room = button->style()->subElementRect(contents, &option, button);
        // The label is drawn up to the control's own edge.
        room.setRight(std::max(room.right(), button->rect().right()));
        const QSize needed = textSize(button->font(), text, true);
        if (fits(button, {}, text, needed, QSize(room.width(), button->height())))
            insideAncestors(button, text);
    }

    void checkToolButton(QToolButton* button) {
        const QString text = button->text();
        // An icon-only tool button shows no text, so there is nothing to measure.
        if (text.isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        // A tool button inside a tab bar or a header scrolls, it shows no text.
        if (qobject_cast<QTabBar*>(button->parentWidget()))
            return;
        QStyleOptionToolButton option;
        (button->*ToolButtonOption::init)(&option);
        QStyle* style = button->style();
        // The frame width is taken off each side of the button's rectangle. Text beside an icon
        // also loses the icon width plus 4 pixels.
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
        QRect room = style->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, button)
                         .adjusted(frame, frame, -frame, -frame);
        if (!option.icon.isNull() && option.toolButtonStyle == Qt::ToolButtonTextBesideIcon)
            room.setLeft(room.left() + option.iconSize.width() + 4);
        const QSize needed = textSize(button->font(), text, true);
        if (fits(button, {}, text, needed, room.size()))
            insideAncestors(button, text);
    }

    void checkTabs(QTabBar* bar) {
        // Each visible tab is measured against the text rectangle its style gives it and reported
        // as "tab i". The ancestor check is not run for tabs.
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            QStyleOptionTab option;
            (bar->*TabOption::init)(&option, i);
            const QRect room = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
            const QString text = bar->tabText(i);
            const QSize needed = textSize(bar->font(), text, true);
            fits(bar, QStringLiteral("tab %1").arg(i), text, needed, room.size());
        }
    }

    void checkHeader(QHeaderView* header) {
        QAbstractItemModel* model = header->model();
        if (!model)
            return;
        for (int i = 0; i < header->count(); ++i) {
            // Hidden or zero-size sections are not drawn, so they are skipped.
            if (header->isSectionHidden(i) || header->sectionSize(i) == 0)
                continue;
            const QString text = model->headerData(i, header->orientation(), Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            QStyleOptionHeader option;
            // initFrom copies the widget's state and palette before the section is filled in. The
            // horizontal flag and a rectangle at the origin with the section's own size complete
            // what the style needs to place the label.
            option.initFrom(header);
            (header->*HeaderOption::init)(&option, i);
            if (header->orientation() == Qt::Horizontal)
                option.state |= QStyle::State_Horizontal;
            option.rect = header->orientation() == Qt::Horizontal
                              ? QRect(0, 0, header->sectionSize(i), header->height())
                              : QRect(0, 0, header->width(), header->sectionSize(i));
            const QRect room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
            QFont font = header->font();
            // A font from the model's FontRole overrides the header font. resolve fills in
            // whatever that font leaves unset from the header's font.
            if (const QVariant f = model->headerData(i, header->orientation(), Qt::FontRole);
                f.canConvert<QFont>())
                font = qvariant_cast<QFont>(f).resolve(font);
            // Header text is measured without mnemonic handling, so an "&" counts as drawn.
            const QSize needed = textSize(font, text, false);
            fits(header, QStringLiteral("section %1").arg(i), text, needed, room.size());
        }
    }

    void checkCells(QAbstractItemView* view) {
        QAbstractItemModel* model = view->model();
        if (!model)
            return;
        // Cells are walked from the view's root index, not the model's top level.
        checkCellsUnder(view, view->rootIndex());
    }

    void checkCellsUnder(QAbstractItemView* view, const QModelIndex& parent) {
        QAbstractItemModel* model = view->model();
        auto* tree = qobject_cast<QTreeView*>(view);
        // Every row and column under the parent is checked. In a tree, only rows that are expanded
        // are descended into, through their column-0 index, which is where child rows hang.
        for (int r = 0; r < model->rowCount(parent); ++r) {
            for (int c = 0; c < model->columnCount(parent); ++c) {
                const QModelIndex index = model->index(r, c, parent);
                checkCell(view, index);
            }
            const QModelIndex first = model->index(r, 0, parent);
            if (tree && tree->isExpanded(first))
                checkCellsUnder(view, first);
        }
    }

    void checkCell(QAbstractItemView* view, const QModelIndex& index) {
        // visualRect is empty for hidden rows and columns, and for columns of width 0.
        const QRect rect = view->visualRect(index);
        // Hidden rows and columns, and columns of width 0 that carry data without showing it.
        if (rect.width() <= 0 || rect.height() <= 0)
            return;
        QStyleOptionViewItem option;
        (view->*ViewItemOption::init)(&option);
        // A styled delegate fills the text, font and alignment exactly as painting does. Any other
        // delegate is measured with the display text in the view's font.
        if (auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(index)))
            (delegate->*DelegateOption::init)(&option, index);
        else
            option.text = index.data(Qt::DisplayRole).toString();
        if (option.text.isEmpty())
            return;
        option.rect = rect;
        QStyle* style = view->style();
        // The text is laid out inside the text rectangle less the focus-frame margin plus one on
        // each side. With a metric of 2, a 100-pixel text rectangle leaves 100 − 2 × 3 = 94.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
        const QSize room(text.width() - 2 * margin, text.height());
        const QSize needed = textSize(option.font, option.text, false);
        fits(view, QStringLiteral("cell %1,%2").arg(index.row()).arg(index.column()), option.text, needed,
             room);
    }

    // The width a line edit shows its text in: contents less text margins and its own margin of 2
    // a side; the cursor takes one pixel more.
    static int lineEditRoom(QLineEdit* edit) {
        QStyleOptionFrame option;
        (edit->*LineEditOption::init)(&option);
        const QRect r = edit->style()
                            ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                            .marginsRemoved(edit->textMargins());
        // 2 pixels off each side for the line edit's own margin and 1 for the cursor: 120 pixels
        // of contents with no text margins leave 115.
        return r.width() - 2 * 2 - 1;
    }

    void checkLineEdit(QLineEdit* edit) {
        const QString text = edit->displayText();
        if (text.isEmpty())
            return;
        const int room = lineEditRoom(edit);
        // Only the width of a line edit's text is compared. Its displayText is what is drawn, so a
        // password edit is measured by its mask characters.
        const int needed = textSize(edit->font(), text, false).width();
        if (needed > room)
            cut(edit, {}, text, needed, room);
        else if (auto* combo = qobject_cast<QComboBox*>(edit->parentWidget()); !combo)
            insideAncestors(edit, text);
    }

    // Every entry of a choice box's list is shown whole once chosen.
    void checkComboItems(QComboBox* combo) {
        // An editable combo box measures against its line edit's room. A plain one uses the edit
        // field less 1 pixel on each side.
        int room = 0;
        if (combo->isEditable() && combo->lineEdit()) {
            room = lineEditRoom(combo->lineEdit());
        } else {
            QStyleOptionComboBox option;
            (combo->*ComboBoxOption::init)(&option);
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, combo);
            // The label is drawn a pixel inside the field on each side.
            room = field.width() - 2;
        }
        // Every entry is measured, not only the current one, because any entry may be chosen. An
        // icon adds its width plus 4 pixels to the entry.
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            int needed = textSize(combo->font(), text, false).width();
            if (!combo->itemIcon(i).isNull())
                needed += combo->iconSize().width() + 4;
            if (needed > room)
                cut(combo, QStringLiteral("item %1").arg(i), text, needed, room);
        }
        // The ancestor check compares the combo box's rectangle, not a text width, so one check
        // with the first entry's text as the label is enough.
        if (combo->count() > 0)
            insideAncestors(combo, combo->itemText(0));
    }

    void checkGroupTitle(QGroupBox* group) {
        const QString text = group->title();
        if (text.isEmpty())
            return;
        QStyleOptionGroupBox option;
        (group->*GroupBoxOption::init)(&option);
        const QRect label =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        // The style draws the title from the label's left edge; the box's own edge cuts it.
        const int room = group->width() - label.left();
        const QSize needed = textSize(group->font(), text, true);
        if (fits(group, QStringLiteral("title"), text, needed, QSize(room, label.height())))
            insideAncestors(group, text);
    }

    QWidget* root_;
    QWidget* window_;
    std::vector<CutText> cuts_;
};

} // namespace

// A fresh Walk on every call, so the results never carry over from an earlier call.
std::vector<CutText> cutTexts(QWidget* widget) {
    return Walk(widget).run();
}

// Each line reads: path: "text" needs N, has M.
std::string describe(const std::vector<CutText>& cuts) {
    std::ostringstream out;
    for (const CutText& c : cuts)
        out << c.where.toStdString() << ": \"" << c.text.toStdString() << "\" needs " << c.needed << ", has "
            << c.room << '\n';
    return out.str();
}

} // namespace vesklar::test

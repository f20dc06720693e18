#include "ui/common/FittingLabel.h"

#include <QEvent>

#include "ui/common/TextFit.h"

namespace vesklar::ui {
namespace {

constexpr int SmallestPointSize = 6;

} // namespace

FittingLabel::FittingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

QSize FittingLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void FittingLabel::fit() {
    if (fitting_)
        return;
    fitting_ = true;
    // The size the window gives its controls, then smaller while the text does not fit.
    QFont shown = parentWidget() ? parentWidget()->font() : font();
    const int room = contentsRect().width() - 2 * margin();
    while (shown.pointSize() > SmallestPointSize && shownTextWidth(shown, text()) > room)
        shown.setPointSize(shown.pointSize() - 1);
    if (shown != font())
        setFont(shown);
    fitting_ = false;
}

void FittingLabel::paintEvent(QPaintEvent* event) {
    // The text may have changed since the last paint; setText tells no one.
    fit();
    QLabel::paintEvent(event);
}

void FittingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

void FittingLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        fit();
}

} // namespace vesklar::ui

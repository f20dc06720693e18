/*
 * Creates a named tool button with caption and tooltip that never takes keyboard focus.
 */
#include "ui/common/SpeedButton.h"

#include <QToolButton>

namespace vesklar::ui {

QToolButton* newSpeedButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace vesklar::ui

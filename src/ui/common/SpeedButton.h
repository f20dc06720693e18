#pragma once

#include <QString>

class QToolButton;
class QWidget;

namespace vesklar::ui {

// A speed button: it never takes the focus, so the focused control's exit check does not run.
QToolButton* newSpeedButton(QWidget* parent, const char* name, const QString& caption,
                            const QString& hint = {});

} // namespace vesklar::ui

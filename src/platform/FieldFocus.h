#pragma once

#include <QString>

class QWidget;

namespace vesklar::platform {

// The text of an edit, an editable combo box or a spin box; empty for other controls.
QString fieldText(const QWidget* field);
// The whole text is selected (false for an empty one).
bool fieldTextSelected(const QWidget* field);
// Selects the whole text, so the next key typed replaces it.
void selectFieldText(QWidget* field);
// Puts the focus into a field that a message sent the user back to, its text selected.
void focusField(QWidget* field);

} // namespace vesklar::platform

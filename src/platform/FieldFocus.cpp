/*
 * Finds the line edit inside a plain edit, a combo box or a spin box, so that reading, selecting
 * and focusing text work alike for all three.
 */
#include "platform/FieldFocus.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>

namespace vesklar::platform {
namespace {

// A combo box that is not editable has no line edit, so its text reads as empty.
QLineEdit* lineEditOf(const QWidget* field) {
    if (auto* edit = qobject_cast<QLineEdit*>(const_cast<QWidget*>(field)))
        return edit;
    if (auto* box = qobject_cast<const QComboBox*>(field))
        return box->lineEdit();
    // A spin box keeps its edit to itself, but it is its only line edit child.
    if (qobject_cast<const QAbstractSpinBox*>(field))
        return field->findChild<QLineEdit*>();
    return nullptr;
}

} // namespace

QString fieldText(const QWidget* field) {
    const QLineEdit* edit = lineEditOf(field);
    return edit ? edit->text() : QString();
}

bool fieldTextSelected(const QWidget* field) {
    const QLineEdit* edit = lineEditOf(field);
    return edit && !edit->text().isEmpty() && edit->selectedText() == edit->text();
}

void selectFieldText(QWidget* field) {
    if (QLineEdit* edit = lineEditOf(field))
        edit->selectAll();
}

// The text is selected after the focus moves, so the next key typed replaces the refused value.
void focusField(QWidget* field) {
    field->setFocus(Qt::OtherFocusReason);
    selectFieldText(field);
}

} // namespace vesklar::platform

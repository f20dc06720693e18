#pragma once

// Small helpers for the controls of the main window: creation with their object names, filling
// choice boxes without running their handlers, and reading numbers the way the savers do.

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QString>
#include <QTableView>
#include <QToolButton>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ErrorGuard.h"
#include "platform/QtText.h"
#include "ui/common/SpeedButton.h"
#include "ui/common/TextFit.h"

namespace vesklar::ui {

using platform::toQt;
using platform::toStd;

QLineEdit* newEdit(QWidget* parent, const char* name, int maxLength = 0);
// A number edit that limits typing to maxLength characters but shows a longer loaded text
// whole (QLineEdit::setMaxLength would cut what a loader puts in).
QLineEdit* newNumberEdit(QWidget* parent, const char* name, int maxLength);
void limitTyping(QLineEdit* edit, int maxLength);
// An editable choice box that never adds typed texts to its list.
QComboBox* newChoiceBox(QWidget* parent, const char* name, int maxLength = 0);
// The same for a box of a class of its own.
QComboBox* makeChoiceBox(QComboBox* box, const char* name, int maxLength = 0);

// Replaces the items (sorted the Swedish way when asked) without running a handler and without
// selecting an item: the box keeps the text it showed.
void setItems(QComboBox* box, const std::vector<std::string>& items, bool sortSwedish);
// Sets the shown text without running a handler.
void setBoxText(QComboBox* box, const QString& text);
void sortSwedish(QStringList& items);
// A group box with a vertical layout.
QGroupBox* newGroup(QWidget* parent, const char* name, const QString& caption);
QSpinBox* newSpin(QWidget* parent, const char* name, int min, int max, int value);

// The caption a refusal of the field's text names ("Längd"); a combo box's caption belongs to its
// line edit.
void setFieldCaption(QWidget* field, const QString& caption);
QString fieldCaption(const QWidget* field);
// Runs the conversion of a field's text; a text that is no number is refused naming the field.
template <class Convert> auto convertField(QWidget* field, Convert&& convert) -> decltype(convert()) {
    try {
        return convert();
    } catch (const platform::FieldConversionError&) {
        throw;
    } catch (const ConversionError& e) {
        throw platform::FieldConversionError(field, fieldCaption(field), e.text());
    }
}

// A spin box showing a stored value: one outside the box's range is given back as stored until
// the box changes otherwise, so an unrelated edit never writes the clamped value in its place.
class KeptSpinValue {
public:
    // Follows the box from now on.
    void attach(QSpinBox* box);
    // Shows the stored value (clamped by the box) and keeps it when the box cannot show it.
    void load(int stored);
    // The value to store.
    int value() const;

private:
    QSpinBox* box_ = nullptr;
    std::optional<int> kept_;
    bool loading_ = false;
};

// Number text of an edit as a saver reads it: an empty edit first gets "0" (visibly), then the
// text goes through the decimal separator and is converted strictly.
double readNumber(QLineEdit* edit, bool decimalPointFlag);
std::int16_t readWhole(QLineEdit* edit, bool decimalPointFlag);
// A number as a record stores it, a 32-bit float: one that is not finite there (1e39) is no
// number either, a ConversionError of the text.
float toStoredFloat(double value, const QString& text);
float readFloat(QLineEdit* edit, bool decimalPointFlag);
// The text as it stands (no empty-text rule): an empty text is no number.
double parseShown(const QString& text, bool decimalPointFlag);

} // namespace vesklar::ui

/*
 * Creates the main window's controls with their object names and reads numbers from their texts.
 * Choice boxes are filled under a signal blocker, so no handler runs. Number reads go through
 * convertField, which turns a ConversionError into a FieldConversionError that names the field by
 * the caption kept as a dynamic property. KeptSpinValue must be attached to its spin box before
 * load and value are used.
 */
#include "ui/main/Controls.h"

#include <QCollator>
#include <QLocale>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>
#include <QValidator>
#include <cmath>

#include "model/Errors.h"
#include "model/NumberText.h"

namespace vesklar::ui {

QLineEdit* newEdit(QWidget* parent, const char* name, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

namespace {

class TypingLimit : public QValidator {
public:
    // The validator is parented to the edit, so it lives and dies with it.
    TypingLimit(QLineEdit* edit, int maxLength) : QValidator(edit), maxLength_(maxLength) {
        // The text before an edit: the line edit's own text already holds the edited one here.
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { shownLength_ = text.size(); });
        // Validation runs before textChanged, so shownLength_ still holds the length before the
        // edit.
        shownLength_ = edit->text().size();
    }
    // With a limit of 5 and a loaded text of 8, deleting down to 7 is accepted and typing a 9th
    // character is refused. Once the text is down to 5, a 6th is refused too.
    State validate(QString& input, int&) const override {
        // Shortening a longer loaded text stays possible.
        return input.size() > maxLength_ && input.size() > shownLength_ ? Invalid : Acceptable;
    }

private:
    int maxLength_;
    qsizetype shownLength_ = 0;
};

} // namespace

void limitTyping(QLineEdit* edit, int maxLength) {
    edit->setValidator(new TypingLimit(edit, maxLength));
}

QLineEdit* newNumberEdit(QWidget* parent, const char* name, int maxLength) {
    auto* edit = newEdit(parent, name);
    limitTyping(edit, maxLength);
    return edit;
}

QComboBox* newChoiceBox(QWidget* parent, const char* name, int maxLength) {
    return makeChoiceBox(new QComboBox(parent), name, maxLength);
}

QComboBox* makeChoiceBox(QComboBox* box, const char* name, int maxLength) {
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Edit"));
    if (maxLength > 0)
        box->lineEdit()->setMaxLength(maxLength);
    return box;
}

QGroupBox* newGroup(QWidget* parent, const char* name, const QString& caption) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    new QVBoxLayout(group);
    return group;
}

QSpinBox* newSpin(QWidget* parent, const char* name, int min, int max, int value) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(min, max);
    spin->setValue(value);
    return spin;
}

void sortSwedish(QStringList& items) {
    QCollator collator(QLocale(QLocale::Swedish, QLocale::Sweden));
    // Stable, so items the collator finds equal keep their input order.
    std::stable_sort(items.begin(), items.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

void setItems(QComboBox* box, const std::vector<std::string>& items, bool sorted) {
    QStringList list;
    for (const auto& item : items)
        list << toQt(item);
    if (sorted)
        sortSwedish(list);
    // Order matters: clear() empties the edit text, so it is saved first and restored after the
    // index is set to none.
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(list);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

void setBoxText(QComboBox* box, const QString& text) {
    const QSignalBlocker blocker(box);
    // When no item matches exactly, findText gives -1 and nothing is selected; setEditText still
    // shows the text.
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    box->setEditText(text);
}

double parseShown(const QString& text, bool decimalPointFlag) {
    return parseNumber(DecimalFormat(toStd(text), decimalPointFlag));
}

namespace {
// Stored as a dynamic property, so any widget can carry a caption without a subclass.
const char* const CaptionProperty = "fieldCaption";
}

void setFieldCaption(QWidget* field, const QString& caption) {
    field->setProperty(CaptionProperty, caption);
}

QString fieldCaption(const QWidget* field) {
    return field ? field->property(CaptionProperty).toString() : QString();
}

double readNumber(QLineEdit* edit, bool decimalPointFlag) {
    // The "0" stays in the edit, so the user sees what was stored.
    if (edit->text().isEmpty())
        edit->setText(QStringLiteral("0"));
    return convertField(edit, [&] { return parseShown(edit->text(), decimalPointFlag); });
}

void KeptSpinValue::attach(QSpinBox* box) {
    box_ = box;
    QObject::connect(box_, &QSpinBox::valueChanged, box_, [this] {
        if (!loading_)
            kept_.reset();
    });
}

void KeptSpinValue::load(int stored) {
    // The flag keeps the valueChanged handler from dropping kept_ while the box clamps the stored
    // value.
    loading_ = true;
    box_->setValue(stored);
    loading_ = false;
    // With a range of 0 to 99, storing 150 shows 99, but value() returns 150 until the user
    // changes the box.
    if (stored < box_->minimum() || stored > box_->maximum())
        kept_ = stored;
    else
        kept_.reset();
}

int KeptSpinValue::value() const {
    return kept_ ? *kept_ : box_->value();
}

float toStoredFloat(double value, const QString& text) {
    const auto stored = static_cast<float>(value);
    // A double such as 1e39 is finite but overflows a float to infinity, and is then refused like
    // a non-number.
    if (!std::isfinite(stored))
        throw ConversionError(toStd(text));
    return stored;
}

float readFloat(QLineEdit* edit, bool decimalPointFlag) {
    // readNumber already names the edit; convertField rethrows that FieldConversionError
    // unchanged, and wraps only the float overflow here.
    return convertField(edit, [&] { return toStoredFloat(readNumber(edit, decimalPointFlag), edit->text()); });
}

std::int16_t readWhole(QLineEdit* edit, bool decimalPointFlag) {
    if (edit->text().isEmpty())
        edit->setText(QStringLiteral("0"));
    return convertField(edit, [&] { return parseInt16(DecimalFormat(toStd(edit->text()), decimalPointFlag)); });
}

} // namespace vesklar::ui

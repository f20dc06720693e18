// The section page's transition code with its buttons, and the checks when an edit is left.

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include "model/Errors.h"
#include "model/NumberText.h"
#include "platform/AppServices.h"
#include "ui/main/Controls.h"
#include "ui/main/FocusWatcher.h"
#include "ui/main/ProgramState.h"
#include "ui/main/SectionInputPage.h"

namespace vesklar::ui {
namespace {

// The box's items are searched from the first up to the first empty one.
bool listHolds(const QComboBox* box, const QString& text) {
    // An empty text never matches, because the loop stops at the first empty item before comparing
    // it. Items placed after an empty one are never found either.
    for (int i = 0; i < box->count() && !box->itemText(i).isEmpty(); ++i)
        if (box->itemText(i) == text)
            return true;
    return false;
}

} // namespace

// Only a single digit from 0 to 4 is accepted once the text is trimmed. " 3 " passes, while "03",
// "5" and an empty text fail.
bool transitionCodeAccepted(const QString& text) {
    const QString code = text.trimmed();
    return code.size() == 1 && code.at(0) >= QLatin1Char('0') && code.at(0) <= QLatin1Char('4');
}

void SectionInputPage::OvergkodClick() {
    VentilPanel->hide();
    StyrPanel->hide();
    KodBox->show();
    // An empty code box is shown as "0" before the check, so opening the panel with no code
    // selects button 0.
    if (OvergKod->text().isEmpty())
        OvergKod->setText(QStringLiteral("0"));
    const bool accepted = transitionCodeAccepted(OvergKod->text());
    // A rejected text gives -1, which matches no index, so every button ends unchecked.
    const int code = accepted ? OvergKod->text().trimmed().toInt() : -1;
    QToolButton* buttons[] = {Kod0Btn, Kod1Btn, Kod2Btn, Kod3Btn, Kod4Btn};
    for (int i = 0; i < 5; ++i)
        buttons[i]->setChecked(i == code);
    if (!accepted) {
        services_.prompter.beep();
        services_.prompter.message(QStringLiteral("Felaktig övergångskod"));
    }
}

void SectionInputPage::OvergkodExit() {
    // Focus is sent back to the code box for as long as its text fails the same test used when the
    // panel opens.
    if (!transitionCodeAccepted(OvergKod->text()))
        focus_->giveFocusBack(OvergKod);
}

void SectionInputPage::KodBtnClick(int code) {
    // The clicked code becomes the box text, and only its own button stays checked.
    OvergKod->setText(QString::number(code));
    QToolButton* buttons[] = {Kod0Btn, Kod1Btn, Kod2Btn, Kod3Btn, Kod4Btn};
    for (int i = 0; i < 5; ++i)
        buttons[i]->setChecked(i == code);
}

void SectionInputPage::StartnrExit() {
    // StrackNrKontroll clears the pending flag itself, so leaving the other number field
    // afterwards does not repeat the check.
    if (state_.NumberCheckPending)
        StrackNrKontroll();
}

void SectionInputPage::SlutnrExit() {
    if (state_.NumberCheckPending)
        StrackNrKontroll();
}

void SectionInputPage::RorDimValBoxExit() {
    // Only a name already in the dimension list is accepted; the message is shown, but focus is
    // not held back.
    if (!listHolds(RorDimValBox, RorDimValBox->currentText())) {
        services_.prompter.beep();
        services_.prompter.message(QStringLiteral("Angiven rördimension finns ej"));
    }
}

void SectionInputPage::StyrpanelExit() {
    if (!listHolds(KvsVal, KvsVal->currentText())) {
        services_.prompter.beep();
        services_.prompter.message(QStringLiteral("Angivet Kvs finns ej för ventilen"));
    }
}

void SectionInputPage::VattenVolymExit() {
    // The volume is trimmed and parsed exactly as pageToRecord does, so a text that passes here
    // also converts when saved. For example, "12  " parses as 12.
    QString volume = VattenVolym->text();
    while (volume.endsWith(QLatin1Char(' ')))
        volume.chop(1);
    try {
        parseInt16(toStd(volume.left(10).trimmed()));
    } catch (const ConversionError&) {
        focus_->giveFocusBack(VattenVolym);
    }
}

} // namespace vesklar::ui

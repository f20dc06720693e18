// The section page's register boxes: their lists read from the registers, the valve panels they
// show, the Kvs box and the info memo.

#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <optional>
#include <string>
#include <vector>

#include "model/Registers.h"
#include "platform/AppServices.h"
#include "ui/main/Controls.h"
#include "ui/main/ProgramState.h"
#include "ui/main/SectionInputPage.h"

namespace vesklar::ui {

// The path names ProgramDir plus the name with ".rrm" for a pipe register, or ".rvm" for a valve
// register.
void SectionInputPage::missingRegister(const std::string& name, RegisterType type) {
    // Names the file looked for, so the user can see which register is missing where.
    const auto file = state_.ProgramDir / (name + (type == RegisterType::Pipe ? ".rrm" : ".rvm"));
    services_.prompter.beep();
    services_.prompter.message(QStringLiteral("Detta material finns ej i register\rHittar inte filen ") +
                                   toQt(file.string()),
                               platform::MessageKind::Warning);
}

// When there is no register, the box gets the list "0" alone and false is returned. When there is
// one, its items fill the box, and an empty current text becomes "0".
bool SectionInputPage::fillRegisterList(QComboBox* box,
                                        const std::optional<std::vector<std::string>>& items) {
    // "0" first: the calculation then chooses the size itself.
    setItems(box, items ? *items : std::vector<std::string>{"0"}, false);
    if (!items)
        return false;
    if (box->currentText().isEmpty())
        setBoxText(box, QStringLiteral("0"));
    return true;
}

bool SectionInputPage::LaesInDim() {
    const std::string material = toStd(RorMaterialBox->currentText());
    // True only when the material's dimension list was found; otherwise the user is warned once.
    if (fillRegisterList(RorDimValBox, dimensionList(state_.ProgramDir, material)))
        return true;
    missingRegister(material, RegisterType::Pipe);
    return false;
}

bool SectionInputPage::LaesInStyr() {
    const std::string valve = toStd(StyrValBox->currentText());
    // An empty control valve counts as found, and the Kvs list is left untouched.
    if (valve.empty() || fillRegisterList(KvsVal, kvsList(state_.ProgramDir, valve, state_.DecimalPointFlag)))
        return true;
    missingRegister(valve, RegisterType::Valve);
    return false;
}

void SectionInputPage::hideCodeAndValvePanels() {
    KodBox->hide();
    hideValvePanels();
}

void SectionInputPage::hideValvePanels() {
    VentilPanel->hide();
    StyrPanel->hide();
}

void SectionInputPage::setMemo(const QString& line1, const QString& line2, const QString& line3) {
    Memo2->setPlainText(line1 + QLatin1Char('\n') + line2 + QLatin1Char('\n') + line3);
}

// When the register is missing, the user is warned and the info strings keep their earlier texts.
// The pipe argument selects the pipe or valve pair, and the Kv text is replaced only when kvText
// is set.
bool SectionInputPage::readInfo(QComboBox* box, RegisterType type, bool pipe, bool kvText) {
    const std::string name = toStd(box->currentText());
    const auto info = readRegisterInfo(state_.ProgramDir, name, type, state_.DecimalPointFlag);
    if (!info) {
        missingRegister(name, type);
        return false;
    }
    (pipe ? PipeRegisterInfo1 : ValveRegisterInfo1) = info->line1;
    (pipe ? PipeRegisterInfo2 : ValveRegisterInfo2) = info->line2;
    if (kvText)
        ValveRegisterKvText = info->kvText;
    return true;
}

void SectionInputPage::showPipeInfo() {
    setMemo(toQt(PipeRegisterInfo1), toQt(PipeRegisterInfo2), {});
}

void SectionInputPage::showValveInfo() {
    // The first line is cut to 75 characters, counting the "Kv för tryck = " prefix.
    setMemo((QStringLiteral("Kv för tryck = ") + toQt(ValveRegisterKvText)).left(75),
            toQt(ValveRegisterInfo1), toQt(ValveRegisterInfo2));
}

void SectionInputPage::RorMaterialBoxChange() {
    KodBox->hide();
    markChanged(true);
    // An empty material clears the memo and reads no register, so the dimension list stays as it
    // was.
    if (RorMaterialBox->currentText().isEmpty()) {
        Memo2->clear();
        return;
    }
    // A missing register is told once; its info keeps the texts read before.
    if (LaesInDim())
        readInfo(RorMaterialBox, RegisterType::Pipe, true, false);
    showPipeInfo();
}

void SectionInputPage::RorMaterialBoxEnter() {
    KodBox->hide();
    StyrPanel->hide();
    if (RorMaterialBox->currentText().isEmpty()) {
        Memo2->clear();
        return;
    }
    readInfo(RorMaterialBox, RegisterType::Pipe, true, false);
    showPipeInfo();
}

// Only the throttle valve box shows the valve panel. The shut-off box hides it only when its name
// is empty.
void SectionInputPage::valveBoxEntered(QComboBox* box, bool showsValvePanel) {
    KodBox->hide();
    StyrPanel->hide();
    if (box->currentText().isEmpty()) {
        VentilPanel->hide();
        Memo2->clear();
        return;
    }
    if (showsValvePanel)
        VentilPanel->show();
    readInfo(box, RegisterType::Valve, false, true);
    showValveInfo();
}

void SectionInputPage::VentilValBoxEnter() {
    valveBoxEntered(VentilValBox, true);
}

void SectionInputPage::VentilValBoxChange() {
    markChanged(true);
    VentilValBoxEnter();
}

void SectionInputPage::AventilValBoxEnter() {
    valveBoxEntered(AventilValBox, false);
}

void SectionInputPage::AventilValBoxChange() {
    markChanged(true);
    AventilValBoxEnter();
}

void SectionInputPage::StyrValBoxChange() {
    KodBox->hide();
    markChanged(true);
    // With no control valve the authority panel is shown and the control panel is hidden.
    if (StyrValBox->currentText().isEmpty()) {
        AuktoritetsPanel->show();
        StyrPanel->hide();
        Memo2->clear();
        return;
    }
    const bool found = LaesInStyr();
    // The authority panel is decided after LaesInStyr has refilled the Kvs box, using its new
    // text.
    AuktoritetsPanel->setVisible(KvsVal->currentText() == QStringLiteral("0"));
    StyrPanel->show();
    if (found)
        readInfo(StyrValBox, RegisterType::Valve, false, false);
    setMemo(toQt(ValveRegisterInfo1), toQt(ValveRegisterInfo2), {});
}

void SectionInputPage::StyrValBoxEnter() {
    VentilPanel->hide();
    if (StyrValBox->currentText().isEmpty()) {
        StyrPanel->hide();
        Memo2->clear();
        return;
    }
    StyrPanel->show();
    readInfo(StyrValBox, RegisterType::Valve, false, false);
    setMemo(toQt(ValveRegisterInfo1), toQt(ValveRegisterInfo2), {});
    // KvsValChange sets the authority panel's visibility from the Kvs shown, and it also marks the
    // page changed.
    KvsValChange();
}

void SectionInputPage::showPanelsForTypedName(QComboBox* box) {
    // The panels follow the name as it is typed, as the change handlers would show them, so Tab
    // from the box reaches them; the register is read when the name is complete.
    const bool named = !box->currentText().isEmpty();
    KodBox->hide();
    if (box == VentilValBox || box == AventilValBox)
        StyrPanel->hide();
    if (box == VentilValBox)
        VentilPanel->setVisible(named);
    else if (box == AventilValBox && !named)
        VentilPanel->hide();
    else if (box == StyrValBox) {
        StyrPanel->setVisible(named);
        if (!named)
            AuktoritetsPanel->show();
    }
}

void SectionInputPage::RegisterBoxExit() {
    Memo2->clear();
}

// Only the box recorded as typed into is checked, and typedBox_ is cleared so the check runs once
// per typing. The box and its text are kept in checkedBox_ and checkedText_, and the change
// handler of each matching registerBoxes_ entry runs.
void SectionInputPage::checkTypedRegister(QComboBox* box) {
    if (typedBox_ != box)
        return;
    typedBox_ = nullptr;
    checkedBox_ = box;
    checkedText_ = box->currentText();
    for (const RegisterBox& r : registerBoxes_)
        if (r.box == box)
            (this->*r.change)();
}

void SectionInputPage::KvsValChange() {
    markChanged(true);
    // Kvs 0 lets the calculation choose the valve by its authority.
    AuktoritetsPanel->setVisible(KvsVal->currentText() == QStringLiteral("0"));
}

// Visibility follows the box texts alone, with no register read, which lets a load show the panels
// quickly.
void SectionInputPage::showPanelsOfSection() {
    VentilPanel->setVisible(!VentilValBox->currentText().isEmpty());
    StyrPanel->setVisible(!StyrValBox->currentText().isEmpty());
    AuktoritetsPanel->setVisible(KvsVal->currentText() == QStringLiteral("0"));
    Memo2->clear();
}

} // namespace vesklar::ui

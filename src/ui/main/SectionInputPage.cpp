/*
 * Builds the section input page: a left panel for the section number, browsing, copying, deleting
 * and creating sections, and a right panel for the section's input fields. Edits mark the page
 * changed through markChanged, which also invalidates the calculation unless only the info text
 * changed. Register combo boxes follow one scheme: typing records the box in typedBox_ and is
 * checked only on Enter or leaving the box, while a pick from the list runs the box's change
 * handler at once; checkedBox_ and checkedText_ keep the duplicate activation after Enter from
 * running it twice. Focus enter and exit handlers are wired last, after every widget exists, and
 * the panels of the current section are shown at the end.
 */
#include "ui/main/SectionInputPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/AppServices.h"
#include "platform/ErrorGuard.h"
#include "ui/main/Controls.h"
#include "ui/main/FocusWatcher.h"
#include "ui/main/ProgramState.h"
#include "ui/main/ProportionalLayout.h"

namespace vesklar::ui {
namespace {

// The button joins the parent's layout only when the parent already has one; otherwise its
// placement is left to the caller.
QPushButton* newButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    if (parent->layout())
        parent->layout()->addWidget(button);
    return button;
}

} // namespace

SectionInputPage::SectionInputPage(ProgramState& state, platform::AppServices& services,
                                   GeneralDataPage& generalPage, QWidget* parent)
    : QWidget(parent), state_(state), services_(services), generalPage_(generalPage) {
    setObjectName("StrackInMatning");
    auto* columns = new QHBoxLayout(this);

    // Left panel: section number, browsing, copy, delete, new section.
    Panel3 = new QWidget(this);
    Panel3->setObjectName("Panel3");
    auto* left = new QVBoxLayout(Panel3);
    GroupBox8 = newGroup(Panel3, "GroupBox8", QStringLiteral("Sträcknummer"));
    StrackNr = new QLabel(QStringLiteral("1"), GroupBox8);
    StrackNr->setObjectName("StrackNr");
    auto* maxRow = new QHBoxLayout;
    MaxAntal = new QLabel(GroupBox8);
    MaxAntal->setObjectName("MaxAntal");
    maxRow->addWidget(new QLabel(QStringLiteral("Max"), GroupBox8));
    maxRow->addWidget(MaxAntal);
    GroupBox8->layout()->addWidget(StrackNr);
    // The cast holds only when the group's layout is a QVBoxLayout.
    static_cast<QVBoxLayout*>(GroupBox8->layout())->addLayout(maxRow);
    left->addWidget(GroupBox8);

    GroupBox9 = newGroup(Panel3, "GroupBox9", QStringLiteral("Bläddra"));
    Blaeddra = new QWidget(GroupBox9);
    Blaeddra->setObjectName("Blaeddra");
    Blaeddra->setToolTip(QStringLiteral("Page Up och Page Down tangent"));
    auto* browseRow = new QHBoxLayout(Blaeddra);
    BlaeddraUp = newSpeedButton(Blaeddra, "BlaeddraUp", QStringLiteral("Upp"));
    BlaeddraDown = newSpeedButton(Blaeddra, "BlaeddraDown", QStringLiteral("Ner"));
    browseRow->addWidget(BlaeddraUp);
    browseRow->addWidget(BlaeddraDown);
    GroupBox9->layout()->addWidget(Blaeddra);
    left->addWidget(GroupBox9);

    GroupBox10 = newGroup(Panel3, "GroupBox10", QStringLiteral("Kopiera"));
    StrackSoek = newButton(GroupBox10, "StrackSoek", QStringLiteral("&Sök"));
    KopiaStracka = newButton(GroupBox10, "KopiaStracka", QStringLiteral("&En sträcka"));
    SubRutinButton = newButton(GroupBox10, "SubRutinButton", QStringLiteral("&Multisträckor"));
    left->addWidget(GroupBox10);

    GroupBox11 = newGroup(Panel3, "GroupBox11", QStringLiteral("Radera"));
    RaderaButton = newButton(GroupBox11, "RaderaButton", QStringLiteral("&Visad sträcka"));
    left->addWidget(GroupBox11);

    VisaRadiatorCheckBox = new QCheckBox(QStringLiteral("&Radiatorlista"), Panel3);
    VisaRadiatorCheckBox->setObjectName("VisaRadiatorCheckBox");
    // Enabled once the start number has text.
    VisaRadiatorCheckBox->setEnabled(false);
    left->addWidget(VisaRadiatorCheckBox);
    Panel5 = new QWidget(Panel3);
    Panel5->setObjectName("Panel5");
    (new QVBoxLayout(Panel5))->addWidget(NyStracka = new QPushButton(QStringLiteral("&Ny sträcka"), Panel5));
    NyStracka->setObjectName("NyStracka");
    left->addWidget(Panel5);
    left->addStretch();
    // Stretch 19 here against 80 for the right panel splits extra width in about that ratio.
    columns->addWidget(Panel3, 19);

    // Right panel: the section's input, placed by the layout on every resize. Controls are made in
    // their tab order.
    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    namespace text = layout::caption;
    // Returns the label, so a caption can be kept as a member, as InfoStracka is.
    auto caption = [](QWidget* parent, const char* name, const char* text) {
        auto* label = new QLabel(QString::fromUtf8(text), parent);
        label->setObjectName(name);
        return label;
    };

    caption(Panel2, "StartnrLabel", text::Nodes);
    Startnr = newEdit(Panel2, "Startnr", 10);
    Slutnr = newEdit(Panel2, "Slutnr", 10);

    caption(Panel2, "OvergKodLabel", text::TransitionCode);
    OvergKod = newNumberEdit(Panel2, "OvergKod", 2);
    KodBox = new QGroupBox(QString::fromUtf8(text::TransitionCode), Panel2);
    KodBox->setObjectName("KodBox");
    // The names and hints are indexed by transition code 0 to 4, in step with codeSlots and the
    // loop bound of 5.
    const std::pair<const char*, const char*> codeButtons[] = {{"Kod0Btn", "Inget tryckfall"},
                                                               {"Kod1Btn", "Rakt igenom"},
                                                               {"Kod2Btn", "Avgrening"},
                                                               {"Kod3Btn", "Fördelning"},
                                                               {"Kod4Btn", "Förstoring/Förminskning"}};
    QToolButton** codeSlots[] = {&Kod0Btn, &Kod1Btn, &Kod2Btn, &Kod3Btn, &Kod4Btn};
    for (int code = 0; code < 5; ++code) {
        auto* button = newSpeedButton(KodBox, codeButtons[code].first, QString::number(code),
                                     QString::fromUtf8(codeButtons[code].second));
        button->setCheckable(true);
        *codeSlots[code] = button;
        // The code is captured by value, so each button reports its own code.
        connect(button, &QToolButton::clicked, this, [this, code] { KodBtnClick(code); });
    }
    KodBox->hide();

    caption(Panel2, "RorMaterialBoxLabel", text::Pipe);
    RorMaterialBox = newChoiceBox(Panel2, "RorMaterialBox", 10);
    RorDimValBox = newChoiceBox(Panel2, "RorDimValBox");
    // At most 4 characters can be typed as a dimension.
    limitTyping(RorDimValBox->lineEdit(), 4);
    // Dimension 0 (sized by the calculation) is there before any material is chosen.
    setItems(RorDimValBox, {"0"}, false);
    setBoxText(RorDimValBox, QStringLiteral("0"));

    caption(Panel2, "LangdLabel", text::Length);
    Langd = newNumberEdit(Panel2, "Langd", 5);

    caption(Panel2, "FlodeLabel", text::Flow);
    Flode = newNumberEdit(Panel2, "Flode", 10);
    LabelFlode = new QLabel(Panel2);
    LabelFlode->setObjectName("LabelFlode");
    caption(Panel2, "RedFaktLabel", text::FlowFactor);
    RedFakt = newNumberEdit(Panel2, "RedFakt", 4);
    RadiatorVal = newEdit(Panel2, "RadiatorVal");
    RadiatorVal->hide();

    caption(Panel2, "VentilValBoxLabel", text::ThrottleValve);
    VentilValBox = newChoiceBox(Panel2, "VentilValBox", 10);
    VentilPanel = new QWidget(Panel2);
    VentilPanel->setObjectName("VentilPanel");
    RelativVentStorlek = newSpin(VentilPanel, "RelativVentStorlek", -3, 1, 0);
    // Ties the spin box to the kept offset, so a stored value the box cannot show is not lost.
    offsetStored_.attach(RelativVentStorlek);
    RelativVentStorlek->setToolTip(QStringLiteral("Minskning av ventildimension"));
    GrundStrypCheck = new QCheckBox(QString::fromUtf8(text::BasicThrottling), VentilPanel);
    GrundStrypCheck->setObjectName("GrundStrypCheck");
    // Basic throttling starts checked.
    GrundStrypCheck->setChecked(true);

    caption(Panel2, "StyrValBoxLabel", text::ControlValve);
    StyrValBox = newChoiceBox(Panel2, "StyrValBox", 15);
    StyrPanel = new QWidget(Panel2);
    StyrPanel->setObjectName("StyrPanel");
    caption(StyrPanel, "KvsValLabel", text::Kvs);
    KvsVal = newChoiceBox(StyrPanel, "KvsVal");
    AuktoritetsPanel = new QWidget(StyrPanel);
    AuktoritetsPanel->setObjectName("AuktoritetsPanel");
    caption(AuktoritetsPanel, "AuktoritetLabel", text::Authority);
    Auktoritet = newSpin(AuktoritetsPanel, "Auktoritet", 0, 100, 50);
    // As for the offset: the stored authority is kept even when the spin box cannot show it.
    authorityStored_.attach(Auktoritet);

    caption(Panel2, "AventilValBoxLabel", text::ShutOffValve);
    AventilValBox = newChoiceBox(Panel2, "AventilValBox", 10);

    caption(Panel2, "BojarLabel", text::Bends);
    Bojar = newEdit(Panel2, "Bojar");

    GroupBox7 = new QGroupBox(QString::fromUtf8(text::Resistance), Panel2);
    GroupBox7->setObjectName("GroupBox7");
    caption(GroupBox7, "SpecMotstLabel", text::ExtraDrop);
    SpecMotst = newEdit(GroupBox7, "SpecMotst");
    caption(GroupBox7, "KSILabel", text::ZetaSum);
    KSI = newEdit(GroupBox7, "KSI");

    caption(Panel2, "VattenVolymLabel", text::ExtraVolume);
    VattenVolym = newEdit(Panel2, "VattenVolym");
    InfoStracka = caption(Panel2, "InfoStracka", text::Info);
    StrakInfo = newEdit(Panel2, "StrakInfo", 50);
    Memo2 = new QPlainTextEdit(Panel2);
    Memo2->setObjectName("Memo2");
    Memo2->setReadOnly(true);
    Memo2->setToolTip(QStringLiteral("Materialinformation"));
    columns->addWidget(Panel2, 80);

    // A text that is no number is refused naming its field.
    const std::pair<QWidget*, const char*> captions[] = {
        {OvergKod, "Övergångskod"},     {RorDimValBox->lineEdit(), "Rördimension"},
        {Langd, "Längd"},               {Flode, "Flöde"},
        {RedFakt, "Flödesfaktor"},      {KvsVal->lineEdit(), "Kvs"},
        {Bojar, "Antal böjar"},         {SpecMotst, "Extra tryckfall"},
        {KSI, "Summa engångsmotstånd"}, {VattenVolym, "Extra vattenvolym"}};
    // Names each numeric field, so a refusal says which field is wrong.
    for (const auto& [field, caption] : captions)
        setFieldCaption(field, QString::fromUtf8(caption));

    // Change tracking (texts and values set by code run these too, as the loaders rely on).
    for (auto* edit : {Startnr, Slutnr})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            // Numbering input changes the calculation and sets NumberCheckPending, which makes the
            // next command that leaves the section run the numbering check first.
            markChanged(true);
            state_.NumberCheckPending = true;
            const bool hasStart = !Startnr->text().isEmpty();
            // Unchecking before disabling fires toggled, so an open radiator list is closed
            // through showRadiatorList(false).
            if (!hasStart)
                VisaRadiatorCheckBox->setChecked(false);
            VisaRadiatorCheckBox->setEnabled(hasStart);
        });
    for (auto* edit : {OvergKod, Langd, Flode, RedFakt, Bojar, SpecMotst, KSI, VattenVolym})
        connect(edit, &QLineEdit::textChanged, this, [this] { markChanged(true); });
    // The info text is saved but does not invalidate the calculation.
    connect(StrakInfo, &QLineEdit::textChanged, this, [this] { markChanged(false); });
    connect(RelativVentStorlek, &QSpinBox::valueChanged, this, [this] { markChanged(true); });
    connect(Auktoritet, &QSpinBox::valueChanged, this, [this] { markChanged(true); });
    connect(GrundStrypCheck, &QCheckBox::toggled, this, [this] { markChanged(true); });

    // Choice boxes run their handlers only for the user's typing or picking.
    connect(RorDimValBox->lineEdit(), &QLineEdit::textEdited, this, [this] { markChanged(true); });
    connect(RorDimValBox, &QComboBox::textActivated, this, [this] { markChanged(true); });
    // Both typing and picking in the Kvs box run KvsValChange through the prompter's guard.
    auto runKvs = [this] { platform::runGuarded(services_.prompter, [this] { KvsValChange(); }); };
    connect(KvsVal->lineEdit(), &QLineEdit::textEdited, this, runKvs);
    connect(KvsVal, &QComboBox::textActivated, this, runKvs);
    // A register box reads its register for a pick from the list at once; a typed name only
    // when it is complete, so a half-typed name raises no message that takes the typing away.
    registerBoxes_ = {{RorMaterialBox, &SectionInputPage::RorMaterialBoxChange},
                      {VentilValBox, &SectionInputPage::VentilValBoxChange},
                      {AventilValBox, &SectionInputPage::AventilValBoxChange},
                      {StyrValBox, &SectionInputPage::StyrValBoxChange}};
    for (const RegisterBox& r : registerBoxes_) {
        QComboBox* box = r.box;
        // Typing only records the pending box and adjusts the panels; no register is read for a
        // name that may be half-typed.
        connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, box] {
            typedBox_ = box;
            checkedBox_ = nullptr;
            markChanged(true);
            showPanelsForTypedName(box);
        });
        // Enter checks the typed name at once instead of waiting for the box to be left.
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this, box] {
            platform::runGuarded(services_.prompter, [this, box] { checkTypedRegister(box); });
        });
        connect(box, &QComboBox::textActivated, this, [this, box, change = r.change](const QString& text) {
            // Enter or leaving the box makes it select the item matching the text just checked.
            if (checkedBox_ == box && text.compare(checkedText_, Qt::CaseInsensitive) == 0) {
                checkedBox_ = nullptr;
                return;
            }
            // A pick replaces any pending typed name in this box.
            if (typedBox_ == box)
                typedBox_ = nullptr;
            // Runs the box's own change handler through its member pointer, under the prompter's
            // guard.
            platform::runGuarded(services_.prompter, [this, change] { (this->*change)(); });
        });
    }

    // Every button click here goes through the prompter's guard.
    auto onClick = [this](QAbstractButton* button, void (SectionInputPage::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, [this, handler] {
            platform::runGuarded(services_.prompter, [this, handler] { (this->*handler)(); });
        });
    };
    onClick(BlaeddraUp, &SectionInputPage::BlaeddraUpClick);
    onClick(BlaeddraDown, &SectionInputPage::BlaeddraDownClick);
    onClick(NyStracka, &SectionInputPage::NyStrackaClick);
    onClick(RaderaButton, &SectionInputPage::RaderaButtonClick);
    // The radiator checkbox is wired without the guard.
    connect(VisaRadiatorCheckBox, &QCheckBox::toggled, this, [this] { VisaRadiatorCheckBoxClick(); });
    // Focus handlers need every watched widget built above.
    wireFocusHandlers();
    showPanelsOfSection();
}

// SectionInputChanged is set for every edit; CalcValidFlag is cleared only for calculation input.
void SectionInputPage::markChanged(bool calcInput) {
    state_.SectionInputChanged = true;
    if (calcInput)
        state_.CalcValidFlag = false;
}

void SectionInputPage::VisaRadiatorCheckBoxClick() {
    if (showRadiatorList)
        showRadiatorList(VisaRadiatorCheckBox->isChecked());
}

void SectionInputPage::takeOverRadiator(const QString& flow, const QString& volume) {
    // setText fires the edits' textChanged handlers as typing would.
    Flode->setText(flow);
    VattenVolym->setText(volume);
    // Also when a text was already the same: the section is to be saved with the radiator.
    markChanged(true);
}

// The watcher is given the prompter; watch takes an enter handler and an exit handler, and an
// empty one means none.
void SectionInputPage::wireFocusHandlers() {
    focus_ = new FocusWatcher(this, services_.prompter);
    // Turns a member function pointer into a callable bound to this page.
    auto handler = [this](void (SectionInputPage::*member)()) {
        return [this, member] { (this->*member)(); };
    };
    const auto hideAll = handler(&SectionInputPage::hideCodeAndValvePanels);
    focus_->watch(Startnr, hideAll, handler(&SectionInputPage::StartnrExit));
    focus_->watch(Slutnr, hideAll, handler(&SectionInputPage::SlutnrExit));
    // These edits only hide the panels on entry; leaving them runs no check.
    for (QLineEdit* edit : {Langd, Flode, RedFakt, Bojar, SpecMotst, KSI})
        focus_->watch(edit, hideAll, {});
    for (QLineEdit* edit : {Startnr, Slutnr, Langd, Flode, RedFakt, Bojar, SpecMotst, KSI})
        focus_->onClick(edit, hideAll, true);
    focus_->watch(OvergKod, handler(&SectionInputPage::OvergkodClick),
                  handler(&SectionInputPage::OvergkodExit));
    focus_->onClick(OvergKod, handler(&SectionInputPage::OvergkodClick), true);
    const auto hideValves = handler(&SectionInputPage::hideValvePanels);
    // No entry handler: only leaving the water volume runs its check.
    focus_->watch(VattenVolym, {}, handler(&SectionInputPage::VattenVolymExit));
    focus_->onClick(VattenVolym, hideValves, false);
    focus_->onClick(StrakInfo, hideValves, false);
    focus_->watch(
        RorDimValBox, [this] { KodBox->hide(); }, handler(&SectionInputPage::RorDimValBoxExit));
    // Leaving a register box checks a typed name first, then empties the memo.
    const auto registerExit = [this](QComboBox* box) {
        // Runs even when the name check ends in a message: checkedBox_ is reset and the memo
        // emptied after the guarded check.
        return [this, box] {
            platform::runGuarded(services_.prompter, [this, box] { checkTypedRegister(box); });
            checkedBox_ = nullptr;
            RegisterBoxExit();
        };
    };
    focus_->watch(RorMaterialBox, handler(&SectionInputPage::RorMaterialBoxEnter),
                  registerExit(RorMaterialBox));
    focus_->watch(VentilValBox, handler(&SectionInputPage::VentilValBoxEnter), registerExit(VentilValBox));
    focus_->watch(AventilValBox, handler(&SectionInputPage::AventilValBoxEnter), registerExit(AventilValBox));
    focus_->watch(StyrValBox, handler(&SectionInputPage::StyrValBoxEnter), registerExit(StyrValBox));
    // Leaving the control panel as a whole runs its own check.
    focus_->watch(StyrPanel, {}, handler(&SectionInputPage::StyrpanelExit));
}

} // namespace vesklar::ui

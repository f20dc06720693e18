/*
 * Builds the general data page and moves the project's one general record between the file and the
 * page. It also keeps the water data (supply and return temperature, density, viscosity and heat
 * capacity) consistent with the section flows. Every edit sets GeneralInputChanged, and edits to
 * calculation inputs also clear CalcValidFlag. Application-wide focus changes drive the water
 * group. Entering it runs VattendataEnter, which snapshots the shown values into the program
 * state. Leaving it runs VattendataExit, which checks them against that snapshot and can rescale
 * the stored section flows. HamtaAllmIndata fills the page from the record, and SparaAllmIndata
 * writes it back through pageToRecord.
 */
#include "ui/main/GeneralDataPage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "calc/WaterProperties.h"
#include "model/RecordFile.h"
#include "platform/AppServices.h"
#include "platform/ErrorGuard.h"
#include "platform/FieldFocus.h"
#include "ui/main/Controls.h"
#include "ui/main/FileHandlingPage.h"
#include "ui/main/FocusWatcher.h"
#include "ui/main/ProgramState.h"
#include "ui/main/ProjectRecords.h"
#include "ui/main/ProportionalLayout.h"

namespace vesklar::ui {
namespace {

// Keeps at most `length` bytes, and shorter text comes back whole; e.g. cut("998.2345", 7) gives
// "998.234" and cut("60", 7) gives "60".
std::string cut(const std::string& text, std::size_t length) {
    return text.substr(0, length);
}

// The enum's numeric value indexes the caption table, so the table's order has to follow
// FlowUnit's.
QString flowLabelText(FlowUnit unit) {
    return QString::fromUtf8(layout::caption::FlowUnit.at(static_cast<std::size_t>(unit)));
}

} // namespace

// Grid rows: 0 holds the plant names over four columns, 1 the signature and both dates, 2 the
// units and water data, 3 minimum flow, end pressure, basic throttling and valve; row 4 takes the
// spare height.
GeneralDataPage::GeneralDataPage(ProgramState& state, platform::AppServices& services,
                                 FileHandlingPage& filePage, QWidget* parent)
    : QWidget(parent), state_(state), services_(services), filePage_(filePage) {
    setObjectName("AllmIndata");
    auto* grid = new QGridLayout(this);

    GroupBox1 = newGroup(this, "GroupBox1", QStringLiteral("Anläggning"));
    auto* plant = GroupBox1->layout();
    Anl = newEdit(GroupBox1, "Anl", 60);
    Anl1 = newEdit(GroupBox1, "Anl1", 60);
    plant->addWidget(Anl);
    plant->addWidget(Anl1);
    grid->addWidget(GroupBox1, 0, 0, 1, 4);

    GroupBox2 = newGroup(this, "GroupBox2", QStringLiteral("Signatur"));
    Sign = newEdit(GroupBox2, "Sign", 30);
    GroupBox2->layout()->addWidget(Sign);
    grid->addWidget(GroupBox2, 1, 0, 1, 2);
    GroupBox3 = newGroup(this, "GroupBox3", QStringLiteral("&Datum Skapad"));
    Datum = newEdit(GroupBox3, "Datum", 10);
    GroupBox3->layout()->addWidget(Datum);
    grid->addWidget(GroupBox3, 1, 2);
    GroupBox4 = newGroup(this, "GroupBox4", QStringLiteral("Datum &Reviderad"));
    RevDatum = newEdit(GroupBox4, "RevDatum", 10);
    GroupBox4->layout()->addWidget(RevDatum);
    grid->addWidget(GroupBox4, 1, 3);

    EnhetsVal = newGroup(this, "EnhetsVal", QStringLiteral("Enhetsval"));
    auto* units = EnhetsVal->layout();
    auto* unitGroup = new QButtonGroup(EnhetsVal);
    WattButton = new QRadioButton(QStringLiteral("Watt"), EnhetsVal);
    LiterButton = new QRadioButton(QStringLiteral("l/h"), EnhetsVal);
    LiterSekButton = new QRadioButton(QStringLiteral("l/s"), EnhetsVal);
    WattButton->setObjectName("WattButton");
    LiterButton->setObjectName("LiterButton");
    LiterSekButton->setObjectName("LiterSekButton");
    for (auto* button : {WattButton, LiterButton, LiterSekButton}) {
        unitGroup->addButton(button);
        units->addWidget(button);
    }
    // This runs before the toggled connections below exist, so the default choice neither calls
    // unitChosen nor marks the input changed.
    WattButton->setChecked(true);
    grid->addWidget(EnhetsVal, 2, 0);

    Vattendata = new QGroupBox(QStringLiteral("Vattendata"), this);
    Vattendata->setObjectName("Vattendata");
    auto* water = new QGridLayout(Vattendata);
    TilloppsTemp = newEdit(Vattendata, "TilloppsTemp");
    TilloppsTemp->setText(QStringLiteral("60"));
    ReturTemp = newEdit(Vattendata, "ReturTemp");
    ReturTemp->setText(QStringLiteral("40"));
    Densiteten = newEdit(Vattendata, "Densiteten");
    Viskositeten = newEdit(Vattendata, "Viskositeten");
    Varmekapaciteten = newEdit(Vattendata, "Varmekapaciteten");
    CheckBox4 = new QCheckBox(QStringLiteral("Egna Data"), Vattendata);
    CheckBox4->setObjectName("CheckBox4");
    CheckBox4->setToolTip(QStringLiteral("Omarkerad = Rent vatten 1 - 99 grader C"));
    const std::pair<const char*, QLineEdit*> waterRows[] = {{"Tillopp", TilloppsTemp},
                                                            {"Retur", ReturTemp},
                                                            {"Densitet kg/m3", Densiteten},
                                                            {"Kin. visk. m2/s * E-6", Viskositeten},
                                                            {"Värmekap. J/kg * C", Varmekapaciteten}};
    int row = 0;
    for (const auto& [caption, edit] : waterRows) {
        water->addWidget(new QLabel(QString::fromUtf8(caption), Vattendata), row, 0);
        water->addWidget(edit, row++, 1);
    }
    water->addWidget(CheckBox4, row, 0, 1, 2);
    // They start disabled to match CheckBox4 starting unchecked, where VattenDataBer computes
    // them; CheckBox4Click enables them only for own data.
    for (auto* edit : {Densiteten, Viskositeten, Varmekapaciteten})
        edit->setEnabled(false);
    grid->addWidget(Vattendata, 2, 1, 1, 2);

    const std::pair<QWidget*, const char*> captions[] = {
        {TilloppsTemp, "Tillopp"},   {ReturTemp, "Retur"},          {Densiteten, "Densitet"},
        {Viskositeten, "Kin. visk."}, {Varmekapaciteten, "Värmekap."}};
    for (const auto& [field, caption] : captions)
        setFieldCaption(field, QString::fromUtf8(caption));

    MinstaFlow = newGroup(this, "MinstaFlow", QStringLiteral("&Min. Flöde"));
    MinFlow = newEdit(MinstaFlow, "MinFlow");
    MinFlow->setText(QStringLiteral("10"));
    MinstaFlow->layout()->addWidget(MinFlow);
    grid->addWidget(MinstaFlow, 3, 0);
    GroupBox5 = newGroup(this, "GroupBox5", QStringLiteral("Sluttryck &Pa"));
    Sluttryck = newEdit(GroupBox5, "Sluttryck");
    Sluttryck->setText(QStringLiteral("0"));
    GroupBox5->layout()->addWidget(Sluttryck);
    grid->addWidget(GroupBox5, 3, 1);
    Grundstrypning = newGroup(this, "Grundstrypning", QStringLiteral("&Grundstrypn. ventil"));
    Grundstryp = newEdit(Grundstrypning, "Grundstryp");
    Grundstryp->setText(QStringLiteral("1500"));
    Grundstrypning->layout()->addWidget(Grundstryp);
    setFieldCaption(MinFlow, QStringLiteral("Min. Flöde"));
    setFieldCaption(Sluttryck, QStringLiteral("Sluttryck"));
    setFieldCaption(Grundstryp, QStringLiteral("Grundstrypn. ventil"));
    grid->addWidget(Grundstrypning, 3, 2);
    KopplingsVentil = newGroup(this, "KopplingsVentil", QStringLiteral("Ventil &Kopplingsledn."));
    KopplLednVentil = newChoiceBox(KopplingsVentil, "KopplLednVentil", 8);
    KopplingsVentil->layout()->addWidget(KopplLednVentil);
    grid->addWidget(KopplingsVentil, 3, 3);
    grid->setRowStretch(4, 1);

    // Change tracking: every edit marks the input changed; calculation inputs also mark the
    // stored results as no longer valid.
    auto inputChanged = [this] { state_.GeneralInputChanged = true; };
    auto calcInputChanged = [this] {
        state_.GeneralInputChanged = true;
        state_.CalcValidFlag = false;
    };
    for (auto* edit : {Anl, Anl1, Sign, Datum})
        connect(edit, &QLineEdit::textChanged, this, inputChanged);
    for (auto* edit : {TilloppsTemp, ReturTemp, Densiteten, Viskositeten, Varmekapaciteten, MinFlow,
                       Sluttryck, Grundstryp})
        connect(edit, &QLineEdit::textChanged, this, calcInputChanged);
    // textEdited fires only on typing and textActivated only on a user's pick, so text set by
    // code, as in HamtaAllmIndata, does not mark the valve as changed.
    connect(KopplLednVentil->lineEdit(), &QLineEdit::textEdited, this, calcInputChanged);
    connect(KopplLednVentil, &QComboBox::textActivated, this, calcInputChanged);
    // Each button reacts only when turned on, so one change of unit calls unitChosen once and not
    // again for the button turned off.
    connect(WattButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            unitChosen(FlowUnit::Watt);
    });
    connect(LiterButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            unitChosen(FlowUnit::LitrePerHour);
    });
    connect(LiterSekButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            unitChosen(FlowUnit::LitrePerSecond);
    });
    // toggled fires for setChecked from code too, so loading a record that flips the box also
    // refills the three water fields.
    connect(CheckBox4, &QCheckBox::toggled, this,
            [this] { platform::runGuarded(services_.prompter, [this] { CheckBox4Click(); }); });
    // The box's own state is input too, even when the three values happen to stay the same.
    connect(CheckBox4, &QCheckBox::clicked, this, inputChanged);
    // Focus moves anywhere in the application arrive here; onFocusChanged narrows them to entering
    // and leaving the water group.
    connect(qApp, &QApplication::focusChanged, this, &GeneralDataPage::onFocusChanged);
    minFlowFocus_ = new FocusWatcher(this, services_.prompter);
    minFlowFocus_->watch(MinFlow, {}, [this] { MinFlowExit(); });
}

// Rejects text holding either decimal separator, e.g. "10.5" or "10,5", while "10" passes; the
// focus is sent back before the message, so the user stays in the field.
void GeneralDataPage::MinFlowExit() {
    const QString text = MinFlow->text();
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char(',')))
        return;
    minFlowFocus_->giveFocusBack(MinFlow);
    services_.prompter.beep();
    services_.prompter.message(QStringLiteral("Endast heltal tillåtet"), platform::MessageKind::Error);
}

// Until this is called, unitChosen only marks the input changed, and VattendataExit sees the
// section flow as empty.
void GeneralDataPage::attachSectionFlow(QLineEdit* flow, QLabel* flowLabel) {
    sectionFlow_ = flow;
    flowLabel_ = flowLabel;
    flowLabel_->setText(flowLabelText(flowUnit()));
}

void GeneralDataPage::unitChosen(FlowUnit unit) {
    if (flowLabel_)
        flowLabel_->setText(flowLabelText(unit));
    state_.GeneralInputChanged = true;
}

// With no unit button checked, the flows count as W.
FlowUnit GeneralDataPage::flowUnit() const {
    if (LiterButton->isChecked())
        return FlowUnit::LitrePerHour;
    if (LiterSekButton->isChecked())
        return FlowUnit::LitrePerSecond;
    return FlowUnit::Watt;
}

WaterInputs GeneralDataPage::readWaterInputs() {
    const bool dp = state_.DecimalPointFlag;
    return {readNumber(TilloppsTemp, dp), readNumber(ReturTemp, dp), readNumber(Varmekapaciteten, dp)};
}

WaterInputs GeneralDataPage::shownWaterInputs() const {
    const bool dp = state_.DecimalPointFlag;
    return {parseShown(TilloppsTemp->text(), dp), parseShown(ReturTemp->text(), dp),
            parseShown(Varmekapaciteten->text(), dp)};
}

// These snapshots are what VattendataExit compares the heat capacity against and what
// CheckBox4Click restores; e.g. "0.474601" is kept as "0.47460".
void GeneralDataPage::setStoredWaterTexts(const std::string& density, const std::string& viscosity,
                                          const std::string& heatCapacity) {
    state_.StoredDensityText = cut(density, 7);
    state_.StoredViscosityText = cut(viscosity, 7);
    state_.StoredHeatCapacityText = cut(heatCapacity, 7);
}

// The file version is stored in the state even when it differs from the current one; such a record
// leaves every control as it was.
void GeneralDataPage::HamtaAllmIndata() {
    const GeneralRecord g = readGeneralLenient(state_.project().general());
    state_.FileVersion = g.FileVersion;
    if (g.FileVersion != GeneralRecord::CurrentFileVersion)
        return;
    const bool dp = state_.DecimalPointFlag;
    Anl->setText(toQt(g.PlantName1));
    Anl1->setText(toQt(g.PlantName2));
    Sign->setText(toQt(g.Signature));
    Datum->setText(toQt(g.CreatedDate));
    RevDatum->setText(toQt(g.RevisedDate));
    // Each setText that changes the text fires the change handlers, which set GeneralInputChanged
    // and clear CalcValidFlag; the ResultsValid step at the end relies on this.
    TilloppsTemp->setText(toQt(formatGeneral(g.SupplyTemp, dp)));
    state_.StoredSupplyTemp = g.SupplyTemp;
    ReturTemp->setText(toQt(formatGeneral(g.ReturnTemp, dp)));
    state_.StoredReturnTemp = g.ReturnTemp;
    Sluttryck->setText(toQt(formatGeneral(g.EndPressure, dp)));
    Grundstryp->setText(toQt(formatWhole(g.BasicThrottling)));
    setBoxText(KopplLednVentil, toQt(g.TerminalValveDefault));
    const std::string density = formatGeneral(g.Density, dp);
    Densiteten->setText(toQt(density));
    Viskositeten->setText(toQt(cut(formatFixed(g.Viscosity, 4, dp), 10)));
    const std::string heatCapacity = formatGeneral(g.HeatCapacity, dp);
    Varmekapaciteten->setText(toQt(heatCapacity));
    setStoredWaterTexts(density, formatFixed(g.Viscosity, 4, true), heatCapacity);
    MinFlow->setText(toQt(formatWhole(g.MinFlow)));
    // Exactly one unit byte is set in a record the page wrote; otherwise the first set one
    // counts, and with none the flows are in W.
    if (g.UnitWatt == 0 && g.UnitLitrePerHour != 0)
        LiterButton->setChecked(true);
    else if (g.UnitWatt == 0 && g.UnitLitrePerHour == 0 && g.UnitLitrePerSecond != 0)
        LiterSekButton->setChecked(true);
    else
        WattButton->setChecked(true);
    // This has to follow setStoredWaterTexts and the temperatures. A flip of the box runs
    // CheckBox4Click, which reads the snapshot texts for own data or computes from the
    // temperatures otherwise.
    CheckBox4->setChecked(g.OwnWaterData != 0);
    // The print settings travel in the general record but live on the file page.
    filePage_.TextStorlekStored.load(g.PrintTextSize);
    filePage_.RadAvstStored.load(g.PrintRowPitch);
    // The print settings shown are the stored ones.
    state_.PrintSettingsChanged = false;
    // Last, so the change handlers run above cannot leave it cleared.
    state_.CalcValidFlag = g.ResultsValid != 0;
}

// Only fields with a control on the page are overwritten; the version is always set to the current
// one. The print settings are narrowed to 16 bits.
GeneralRecord GeneralDataPage::pageToRecord(GeneralRecord g) {
    const bool dp = state_.DecimalPointFlag;
    g.FileVersion = GeneralRecord::CurrentFileVersion;
    g.PlantName1 = toStd(Anl->text());
    g.PlantName2 = toStd(Anl1->text());
    g.Signature = toStd(Sign->text());
    g.CreatedDate = toStd(Datum->text());
    g.RevisedDate = toStd(RevDatum->text());
    g.SupplyTemp = readFloat(TilloppsTemp, dp);
    g.ReturnTemp = readFloat(ReturTemp, dp);
    g.EndPressure = readFloat(Sluttryck, dp);
    g.BasicThrottling = readWhole(Grundstryp, dp);
    g.TerminalValveDefault = toStd(KopplLednVentil->currentText());
    g.Density = readFloat(Densiteten, dp);
    g.Viscosity = readFloat(Viskositeten, dp);
    g.HeatCapacity = readFloat(Varmekapaciteten, dp);
    g.MinFlow = readWhole(MinFlow, dp);
    g.UnitWatt = WattButton->isChecked() ? 1 : 0;
    g.UnitLitrePerHour = LiterButton->isChecked() ? 1 : 0;
    g.UnitLitrePerSecond = LiterSekButton->isChecked() ? 1 : 0;
    g.OwnWaterData = CheckBox4->isChecked() ? 1 : 0;
    g.PrintTextSize = static_cast<std::int16_t>(filePage_.TextStorlekStored.value());
    g.PrintRowPitch = static_cast<std::int16_t>(filePage_.RadAvstStored.value());
    g.ResultsValid = state_.CalcValidFlag ? 1 : 0;
    return g;
}

// The record on file is read first, so fields the page does not set keep their stored values; when
// that read fails, a default record is the base.
bool GeneralDataPage::SparaAllmIndata() {
    const auto file = state_.project().general();
    GeneralRecord g;
    try {
        g = readGeneralLenient(file);
    } catch (const IoError&) {
        g = GeneralRecord{};
    }
    g = pageToRecord(g);
    try {
        writeRecordAt(file, 0, g);
    } catch (const IoError&) {
        services_.prompter.beep();
        services_.prompter.message(
            QStringLiteral("Ett skrivfel uppstod för allmänna indata.\rKan ej spara sista ändringen"),
            platform::MessageKind::Error);
        // The edit stays pending, so the next save tries again.
        return false;
    }
    // Only a record that reached the file is worth a revision date.
    state_.RevisionStampPending = true;
    // The record holds the file page's print settings as well.
    state_.GeneralInputChanged = false;
    state_.PrintSettingsChanged = false;
    return true;
}

// update() only schedules a repaint; the change flag is cleared without any save.
void GeneralDataPage::UppfriskaIndata() {
    update();
    state_.GeneralInputChanged = false;
}

// Computes pure-water density and viscosity from the two temperatures, read with empty as 0, while
// the heat capacity is fixed at 4182.
void GeneralDataPage::VattenDataBer() {
    const bool dp = state_.DecimalPointFlag;
    const auto supply = static_cast<float>(readNumber(TilloppsTemp, dp));
    const auto ret = static_cast<float>(readNumber(ReturTemp, dp));
    const calc::PureWater water = calc::pureWaterProperties(supply, ret);
    Varmekapaciteten->setText(QStringLiteral("4182"));
    Viskositeten->setText(toQt(calc::viscosityText(water, dp)));
    Densiteten->setText(toQt(calc::densityText(water, dp)));
}

// With own data the fields get back the last snapshot; without it they get computed values. The
// fields can be edited only with own data.
void GeneralDataPage::CheckBox4Click() {
    const bool own = CheckBox4->isChecked();
    if (own) {
        Densiteten->setText(toQt(state_.decimal(state_.StoredDensityText)));
        Viskositeten->setText(toQt(state_.decimal(state_.StoredViscosityText)));
        Varmekapaciteten->setText(toQt(state_.decimal(state_.StoredHeatCapacityText)));
    } else {
        VattenDataBer();
    }
    for (auto* edit : {Densiteten, Viskositeten, Varmekapaciteten})
        edit->setEnabled(own);
}

// Taken on entry to the water group, this snapshot is the "before" that VattendataExit compares
// with and restores on Cancel.
void GeneralDataPage::VattendataEnter() {
    const bool dp = state_.DecimalPointFlag;
    state_.StoredSupplyTemp = static_cast<float>(readNumber(TilloppsTemp, dp));
    state_.StoredReturnTemp = static_cast<float>(readNumber(ReturTemp, dp));
    setStoredWaterTexts(state_.decimal(toStd(Densiteten->text())),
                        state_.decimal(toStd(Viskositeten->text())),
                        state_.decimal(toStd(Varmekapaciteten->text())));
}

// The deferred focus runs after the current focus change ends. If the edit cannot take the focus,
// no entry will come to clear the flag, so it is cleared here.
void GeneralDataPage::giveFocusBack(QLineEdit* edit) {
    // Not while the focus change is under way; the return into the group is no new entry.
    refocusing_ = true;
    QTimer::singleShot(0, edit, [this, edit] {
        if (edit->isVisible() && edit->isEnabled())
            platform::focusField(edit);
        else
            refocusing_ = false;
    });
}

// With no project open, no flows exist to rescale, so the values are only recomputed and any
// failure is ignored.
void GeneralDataPage::VattendataExit() {
    auto& prompter = services_.prompter;
    if (!state_.FileOpenFlag) {
        try {
            VattenDataBer();
        } catch (const std::exception&) {
            // Without a project the shown values are only a preview.
        }
        return;
    }
    const auto sectionFile = state_.project().sections();
    // One less than the record count; e.g. a file of 3 records gives 2.
    const int sections =
        static_cast<int>(
            RecordFile::open(sectionFile, SectionRecord::Size, RecordFile::Mode::ReadOnly).count()) -
        1;
    const bool dp = state_.DecimalPointFlag;
    const double supply = readNumber(TilloppsTemp, dp);
    const double ret = readNumber(ReturTemp, dp);
    // Equal temperatures give a zero temperature difference; the focus goes back to the supply
    // field.
    if (supply == ret) {
        prompter.beep();
        prompter.message(QStringLiteral("Tillopps- och Returtemperatur får ej vara lika"),
                         platform::MessageKind::Warning);
        giveFocusBack(TilloppsTemp);
        return;
    }
    // Only the exact text "0" matches. When several fields match, the focus goes to the last in
    // the order density, viscosity, heat capacity.
    QLineEdit* zero = nullptr;
    for (auto* edit : {Densiteten, Viskositeten, Varmekapaciteten})
        if (edit->text() == QStringLiteral("0"))
            zero = edit;
    if (zero) {
        prompter.beep();
        prompter.message(QStringLiteral("Densitet, viskositet eller värmekapacitet får ej vara 0"),
                         platform::MessageKind::Warning);
        giveFocusBack(zero);
        return;
    }
    // Nothing to do when the temperatures and heat capacity equal the snapshot.
    if (calc::waterDataUnchanged(state_.StoredSupplyTemp, state_.StoredReturnTemp, supply, ret,
                                 state_.StoredHeatCapacityText, toStd(Varmekapaciteten->text()), dp))
        return;
    const QString flow = sectionFlow_ ? sectionFlow_->text() : QString();
    const bool own = CheckBox4->isChecked();
    // No question is asked when the section page's flow reads "0", or when it is empty and the
    // file holds at most two records. The change is then only marked, and the pure-water values
    // are recomputed unless own data is chosen.
    if (flow == QStringLiteral("0") || (sections <= 1 && flow.isEmpty())) {
        state_.GeneralInputChanged = true;
        if (!own)
            VattenDataBer();
        return;
    }
    if (prompter.askYesCancel(
            QStringLiteral("Vattendata är ändrade.\rSkall flöde räknas om för att effekten skall behållas ?"),
            platform::MessageKind::Warning)) {
        state_.GeneralInputChanged = true;
        if (!own)
            VattenDataBer();
        // Old and new values go in as heat capacity and absolute temperature difference; e.g.
        // 60/40 changed to 70/40 passes differences 20 and 30.
        const double heatCapacityOld =
            parseShown(toQt(state_.decimal(cut(state_.StoredHeatCapacityText, 7))), dp);
        const double heatCapacityNew = parseShown(Varmekapaciteten->text(), dp);
        calc::rescaleSectionFlows(
            sectionFile, heatCapacityOld,
            std::fabs(static_cast<double>(state_.StoredSupplyTemp) - state_.StoredReturnTemp),
            heatCapacityNew, std::fabs(supply - ret));
        // The new values become the snapshot, so the next exit compares against them and not the
        // old ones.
        VattendataEnter();
    } else {
        // Cancel puts the temperatures and heat capacity back from the snapshot.
        TilloppsTemp->setText(toQt(formatGeneral(state_.StoredSupplyTemp, dp)));
        ReturTemp->setText(toQt(formatGeneral(state_.StoredReturnTemp, dp)));
        Varmekapaciteten->setText(toQt(state_.decimal(state_.StoredHeatCapacityText)));
    }
}

void GeneralDataPage::onFocusChanged(QWidget* old, QWidget* now) {
    // Only moves inside the main window count: a message box or another window taking the
    // focus, and the focus coming back from one, neither leave nor enter the group.
    if (inWaterCheck_ || !old || !now || old->window() != window() || now->window() != window())
        return;
    // The focus on its way back to the minimum flow leaves nothing: sending it back into the
    // group as well would pass it to and fro for ever.
    if (minFlowFocus_->returning())
        return;
    // Both ends are tested against the group, so a move between two of its own fields is neither
    // an entry nor an exit.
    const bool wasInside = Vattendata->isAncestorOf(old);
    const bool isInside = Vattendata->isAncestorOf(now);
    if (!wasInside && isInside) {
        // Swallows just the one entry that giveFocusBack causes, so the rejected values do not
        // become the snapshot.
        if (refocusing_) {
            refocusing_ = false;
            return;
        }
        platform::runGuarded(services_.prompter, [this] { VattendataEnter(); });
    } else if (wasInside && !isInside) {
        // While the exit check runs, further focus changes are ignored, so its messages and focus
        // moves cannot start it again.
        inWaterCheck_ = true;
        platform::runGuarded(services_.prompter, [this] { VattendataExit(); });
        inWaterCheck_ = false;
    }
}

} // namespace vesklar::ui

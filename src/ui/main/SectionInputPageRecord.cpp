// The section record between the section file and the page: loading, reading the page back with
// its checks, saving, blank and empty pages, and another section's input copied in.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <string>

#include "model/Errors.h"
#include "model/NumberText.h"
#include "model/RecordFile.h"
#include "platform/AppServices.h"
#include "ui/main/Controls.h"
#include "ui/main/GeneralDataPage.h"
#include "ui/main/ProgramState.h"
#include "ui/main/ProjectRecords.h"
#include "ui/main/SectionInputPage.h"

namespace vesklar::ui {
namespace {

// Returns at most length characters, and a shorter text is returned whole. This makes
// cut("Koppar", 10) equal "Koppar".
std::string cut(const std::string& text, std::size_t length) {
    return text.substr(0, length);
}

} // namespace

void SectionInputPage::LaesFraanStrackFil() {
    // Filling the page runs the change handlers; a load is no change of the input.
    const bool calcValid = state_.CalcValidFlag;
    // A name typed into the section shown before is no name of this one.
    typedBox_ = nullptr;
    checkedBox_ = nullptr;
    // The flow is shown in the general page's unit, converted with the water values the general
    // page shows.
    const WaterInputs water = generalPage_.shownWaterInputs();
    // A default record stays in place when the index lies beyond the file, which gives the empty
    // page.
    SectionRecord s;
    {
        // The file is closed at the end of this block, before any widget is filled and its
        // handlers run.
        auto file =
            RecordFile::open(state_.project().sections(), SectionRecord::Size, RecordFile::Mode::ReadOnly);
        // A section beyond the end shows as an empty page.
        if (static_cast<std::size_t>(state_.CurrentSection) < file.count()) {
            // CurrentSection is used directly as the record index, so section n is record n.
            file.seek(static_cast<std::size_t>(state_.CurrentSection));
            s = file.readRecord<SectionRecord>();
        }
    }
    const bool dp = state_.DecimalPointFlag;
    Startnr->setText(toQt(s.StartNode));
    Slutnr->setText(toQt(s.EndNode));
    setBoxText(VentilValBox, toQt(s.ThrottleValve));
    setBoxText(AventilValBox, toQt(s.ShutOffValve));
    offsetStored_.load(s.ValveSizeOffset);
    // The material shown before is captured first, so the dimension list is read again only when
    // the first 10 characters differ. Browsing between sections of the same material keeps the
    // list as it is.
    const std::string previousMaterial = toStd(RorMaterialBox->currentText());
    setBoxText(RorMaterialBox, toQt(s.PipeMaterial));
    // A section without pipe material yet has the dimension "0" only; it is no missing register.
    if (s.PipeMaterial.empty())
        setItems(RorDimValBox, {"0"}, false);
    else if (cut(previousMaterial, 10) != cut(s.PipeMaterial, 10))
        LaesInDim();
    // The dimension is set after the list is replaced, so the stored value is not lost when the
    // list changes.
    setBoxText(RorDimValBox, toQt(formatWhole(s.FixedDimension)));
    OvergKod->setText(toQt(formatWhole(s.TransitionCode)));
    Langd->setText(toQt(formatFixedCut7(s.Length, 1, dp)));
    Flode->setText(
        toQt(flowText(s.Flow, generalPage_.flowUnit(), static_cast<float>(water.supplyTemp),
                      static_cast<float>(water.returnTemp), static_cast<float>(water.heatCapacity), dp)));
    RedFakt->setText(toQt(formatFixedCut7(s.FlowFactor, 2, dp)));
    SpecMotst->setText(toQt(formatFixedCut7(s.ExtraPressureDrop, 0, dp)));
    KSI->setText(toQt(formatFixedCut7(s.ZetaSum, 1, dp)));
    Bojar->setText(toQt(formatFixedCut7(s.Bends, 1, dp)));
    VattenVolym->setText(toQt(formatWhole(s.ExtraVolume)));
    GrundStrypCheck->setChecked(s.BasicThrottlingFlag != 0);
    const std::string previousValve = toStd(StyrValBox->currentText());
    setBoxText(StyrValBox, toQt(s.ControlValve));
    // The Kvs list is read again only when the control valve's name differs from the one shown
    // before.
    if (previousValve != s.ControlValve)
        LaesInStyr();
    authorityStored_.load(s.Authority);
    // A zero Kvs is written as a plain "0" because showPanelsOfSection and KvsValChange compare
    // the text with "0" exactly to show the authority panel.
    setBoxText(KvsVal, s.ControlValveKvsWanted == 0.0f
                           ? QStringLiteral("0")
                           : toQt(formatFixedCut7(s.ControlValveKvsWanted, 2, dp)));
    StrakInfo->setText(toQt(s.InfoText));
    showPanelsOfSection();
    // The flag is restored last, after every handler that filling the page may have triggered.
    state_.CalcValidFlag = calcValid;
}

// The record arrives by value, holding what the file stores, so any field the page does not show
// keeps its stored value. Any bad field throws before the record is returned, so the caller never
// writes a partly read page.
SectionRecord SectionInputPage::pageToRecord(SectionRecord r) {
    const bool dp = state_.DecimalPointFlag;
    const WaterInputs water = generalPage_.readWaterInputs();
    auto notNegative = [](double value, const char* message) {
        if (value < 0)
            throw InputError(message);
    };
    r.StartNode = toStd(Startnr->text());
    r.EndNode = toStd(Slutnr->text());
    r.TransitionCode = convertField(OvergKod, [this] { return parseInt16(toStd(OvergKod->text())); });
    // However the page is left, a code the calculation does not know is never stored.
    if (r.TransitionCode < 0 || r.TransitionCode > 4)
        throw InputError("Felaktig övergångskod");
    r.PipeMaterial = toStd(RorMaterialBox->currentText());
    r.FixedDimension = convertField(RorDimValBox->lineEdit(),
                                    [this] { return parseInt16(toStd(RorDimValBox->currentText())); });
    // The pipe dimension is stored as the fixed dimension taken from the page.
    r.PipeDimension = r.FixedDimension;
    r.Length = readFloat(Langd, dp);
    notNegative(r.Length, "Längden får inte vara negativ");
    const double flow = readNumber(Flode, dp);
    const FlowUnit unit = generalPage_.flowUnit();
    notNegative(flow, unit == FlowUnit::Watt ? "Effekten får inte vara negativ" : "Flödet får inte vara negativt");
    // The watt conversion needs the water values, which are checked before the flow is converted
    // with them.
    if (unit == FlowUnit::Watt)
        requireWattConversion(water.supplyTemp, water.returnTemp, water.heatCapacity);
    // The stored value counts: 1e38 l/s is no float once in m³/h.
    r.Flow = convertField(Flode, [&] {
        return toStoredFloat(
            flowToCubicMetresPerHour(flow, unit, water.supplyTemp, water.returnTemp, water.heatCapacity), Flode->text());
    });
    r.FlowFactor = readFloat(RedFakt, dp);
    r.ThrottleValve = toStd(VentilValBox->currentText());
    r.ValveSizeOffset = static_cast<std::int16_t>(offsetStored_.value());
    r.BasicThrottlingFlag = GrundStrypCheck->isChecked() ? 1 : 0;
    r.ControlValve = toStd(StyrValBox->currentText());
    r.ControlValveKvsWanted = readFloat(KvsVal->lineEdit(), dp);
    r.Authority = static_cast<std::int16_t>(authorityStored_.value());
    r.ShutOffValve = toStd(AventilValBox->currentText());
    r.Bends = readFloat(Bojar, dp);
    r.ExtraPressureDrop = readFloat(SpecMotst, dp);
    notNegative(r.ExtraPressureDrop, "Specifikt motstånd får inte vara negativt");
    r.ZetaSum = readFloat(KSI, dp);
    r.InfoText = toStd(StrakInfo->text());
    // An empty volume box is set to "0" on the page itself, so it stores 0 and the page shows what
    // was saved.
    if (VattenVolym->text().isEmpty())
        VattenVolym->setText(QStringLiteral("0"));
    QString volume = VattenVolym->text();
    while (volume.endsWith(QLatin1Char(' ')))
        volume.chop(1);
    // Trailing spaces are dropped, then the first 10 characters are trimmed and parsed as a 16-bit
    // integer.
    r.ExtraVolume = convertField(VattenVolym, [&volume] { return parseInt16(toStd(volume.left(10).trimmed())); });
    notNegative(r.ExtraVolume, "Vattenvolymen får inte vara negativ");
    return r;
}

// The stored record is read first so that pageToRecord keeps the fields the page does not show. An
// index equal to the record count writes a new record at the end, while a larger index throws
// IoError. Input errors from pageToRecord pass through to the caller, and only write failures
// return false.
bool SectionInputPage::SparaTillStrackFil() {
    const auto sectionFile = state_.project().sections();
    SectionRecord stored;
    {
        auto file = RecordFile::open(sectionFile, SectionRecord::Size, RecordFile::Mode::ReadOnly);
        const auto current = static_cast<std::size_t>(state_.CurrentSection);
        // The section just past the end (a section file of record 0 only) is saved by appending it.
        if (current < file.count()) {
            file.seek(current);
            stored = file.readRecord<SectionRecord>();
        } else if (current > file.count()) {
            throw IoError(sectionFile.string(), "read beyond end of file");
        }
    }
    const SectionRecord record = pageToRecord(stored);
    auto writeFailed = [this] {
        services_.prompter.beep();
        services_.prompter.message(
            QStringLiteral("Ett skrivfel uppstod för sträckdata.\rKan ej spara sista ändringen"),
            platform::MessageKind::Error);
        return false; // the edit stays pending, so the next save tries again
    };
    try {
        writeRecordAt(sectionFile, static_cast<std::size_t>(state_.CurrentSection), record);
    } catch (const IoError&) {
        return writeFailed();
    }
    // Only a record that reached the file is worth a revision date.
    state_.RevisionStampPending = true;
    try {
        // The record is already in the file when this fails, but SectionInputChanged stays set, so
        // the next save writes the record again.
        storeResultsValid(state_.project().general(), state_.CalcValidFlag);
    } catch (const IoError&) {
        return writeFailed();
    }
    state_.SectionInputChanged = false;
    return true;
}

// Unlike emptyPage, this page is ready for input. Numeric fields show 0, the flow factor shows
// 1.00 in the page's decimal sign, and basic throttling is checked.
void SectionInputPage::clearAsBlank() {
    typedBox_ = nullptr;
    checkedBox_ = nullptr;
    Startnr->clear();
    Slutnr->clear();
    setBoxText(VentilValBox, {});
    setBoxText(StyrValBox, {});
    setBoxText(AventilValBox, {});
    RelativVentStorlek->setValue(0);
    setBoxText(RorDimValBox, QStringLiteral("0"));
    // Only the pipe material and the authority are taken over from the section shown before.
    setBoxText(KvsVal, QStringLiteral("0"));
    for (auto* edit : {OvergKod, Langd, Flode, SpecMotst, KSI, Bojar, VattenVolym})
        edit->setText(QStringLiteral("0"));
    RedFakt->setText(toQt(state_.decimal("1.00")));
    StrakInfo->clear();
    GrundStrypCheck->setChecked(true);
    showPanelsOfSection();
}

// Every field is cleared with no defaults, and the pipe material box and the typed-name state are
// left as they are.
void SectionInputPage::emptyPage() {
    for (auto* edit : {Startnr, Slutnr, OvergKod, Langd, Flode, RedFakt, SpecMotst, KSI, Bojar, VattenVolym, StrakInfo})
        edit->clear();
    for (auto* box : {VentilValBox, StyrValBox, AventilValBox, RorDimValBox, KvsVal})
        setBoxText(box, {});
    RelativVentStorlek->setValue(0);
    GrundStrypCheck->setChecked(true);
    showPanelsOfSection();
}

// The blank record takes the pipe material and the authority shown on the page, matching what
// clearAsBlank leaves.
SectionRecord SectionInputPage::newSectionRecord() const {
    return SectionRecord::blank(toStd(RorMaterialBox->currentText()),
                                static_cast<std::int16_t>(authorityStored_.value()));
}

// The page is cleared before the blank record is written at CurrentSection. NyStrackaClick raises
// the count first, so the record lands past the old last section. A write IoError is not caught
// here.
void SectionInputPage::NollstaelBlanket() {
    clearAsBlank();
    writeRecordAt(state_.project().sections(), static_cast<std::size_t>(state_.CurrentSection), newSectionRecord());
}

// The change and pending flags are reset, so the page now counts as matching the file.
void SectionInputPage::Uppfriska() {
    StrackNr->setText(QString::number(state_.CurrentSection));
    update();
    state_.SectionInputChanged = false;
    state_.NumberCheckPending = false;
}

// The start and end numbers are not copied, and the water values are read from the general page's
// input. The change handlers mark the page changed wherever a register box gets a new text.
void SectionInputPage::copyInputOf(const SectionRecord& s) {
    const bool dp = state_.DecimalPointFlag;
    const WaterInputs water = generalPage_.readWaterInputs();
    // A register box runs its change handler when its text changes, as typing would.
    auto setRegisterBox = [this](QComboBox* box, const std::string& text,
                                 void (SectionInputPage::*change)()) {
        // A text that is already shown runs no handler, so it marks no change and reads no
        // register.
        if (box->currentText() == toQt(text))
            return;
        setBoxText(box, toQt(text));
        (this->*change)();
    };
    auto general = [dp](double value) { return toQt(formatGeneral(value, dp)); };
    setRegisterBox(VentilValBox, s.ThrottleValve, &SectionInputPage::VentilValBoxChange);
    setRegisterBox(StyrValBox, s.ControlValve, &SectionInputPage::StyrValBoxChange);
    authorityStored_.load(s.Authority);
    // Kvs is set after the control valve, so the Kvs list it is matched against belongs to the new
    // valve.
    setRegisterBox(KvsVal, formatGeneral(s.ControlValveKvsWanted, dp), &SectionInputPage::KvsValChange);
    setRegisterBox(AventilValBox, s.ShutOffValve, &SectionInputPage::AventilValBoxChange);
    offsetStored_.load(s.ValveSizeOffset);
    GrundStrypCheck->setChecked(s.BasicThrottlingFlag == 1);
    // The material is set before the dimension because its change handler replaces the dimension
    // list.
    setRegisterBox(RorMaterialBox, s.PipeMaterial, &SectionInputPage::RorMaterialBoxChange);
    if (RorDimValBox->currentText() != toQt(formatWhole(s.FixedDimension))) {
        setBoxText(RorDimValBox, toQt(formatWhole(s.FixedDimension)));
        markChanged(true);
    }
    // Unlike a load, the numbers here are written with the general format rather than fixed
    // decimals.
    OvergKod->setText(general(s.TransitionCode));
    Langd->setText(general(s.Length));
    Flode->setText(
        toQt(flowText(s.Flow, generalPage_.flowUnit(), static_cast<float>(water.supplyTemp),
                      static_cast<float>(water.returnTemp), static_cast<float>(water.heatCapacity), dp)));
    RedFakt->setText(general(s.FlowFactor));
    SpecMotst->setText(general(s.ExtraPressureDrop));
    KSI->setText(general(s.ZetaSum));
    Bojar->setText(general(s.Bends));
    VattenVolym->setText(toQt(formatWhole(s.ExtraVolume)));
    StrakInfo->setText(toQt(s.InfoText));
}

} // namespace vesklar::ui

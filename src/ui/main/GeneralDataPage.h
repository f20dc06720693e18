#pragma once

#include <QWidget>

#include "model/NumberText.h"
#include "model/Records.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vesklar::platform {
struct AppServices;
}

namespace vesklar::ui {

struct ProgramState;
class FileHandlingPage;
class FocusWatcher;

// Supply and return temperatures and heat capacity as a page shows them.
struct WaterInputs {
    double supplyTemp;
    double returnTemp;
    double heatCapacity;
};

// The general page: the one general record of the project, and the water data.
class GeneralDataPage : public QWidget {
    Q_OBJECT
public:
    GeneralDataPage(ProgramState& state, platform::AppServices& services, FileHandlingPage& filePage,
                    QWidget* parent);
    // The section page's flow edit and its unit label, which this page reads and labels.
    void attachSectionFlow(QLineEdit* flow, QLabel* flowLabel);

    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* Anl = nullptr;
    QLineEdit* Anl1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLineEdit* Sign = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLineEdit* Datum = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLineEdit* RevDatum = nullptr;
    QGroupBox* EnhetsVal = nullptr;
    QRadioButton* WattButton = nullptr;
    QRadioButton* LiterButton = nullptr;
    QRadioButton* LiterSekButton = nullptr;
    QGroupBox* Vattendata = nullptr;
    QLineEdit* TilloppsTemp = nullptr;
    QLineEdit* ReturTemp = nullptr;
    QLineEdit* Densiteten = nullptr;
    QLineEdit* Viskositeten = nullptr;
    QLineEdit* Varmekapaciteten = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QGroupBox* MinstaFlow = nullptr;
    QLineEdit* MinFlow = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QLineEdit* Sluttryck = nullptr;
    QGroupBox* Grundstrypning = nullptr;
    QLineEdit* Grundstryp = nullptr;
    QGroupBox* KopplingsVentil = nullptr;
    QComboBox* KopplLednVentil = nullptr;

    FlowUnit flowUnit() const;
    // The temperatures and heat capacity as a saver reads them (an empty edit becomes "0").
    WaterInputs readWaterInputs();
    // The same as they stand, as a loader reads them (an empty text is no number).
    WaterInputs shownWaterInputs() const;

    void HamtaAllmIndata();
    // The record as the page shows it, over `stored`: what the page has no control for stays.
    GeneralRecord pageToRecord(GeneralRecord stored);
    // False when the record could not be written (the user has been told).
    bool SparaAllmIndata();
    void UppfriskaIndata();

    void VattenDataBer();
    void CheckBox4Click();
    void VattendataEnter();
    void VattendataExit();
    // The minimum flow is a whole number of l/h.
    void MinFlowExit();

private:
    void unitChosen(FlowUnit unit);
    void onFocusChanged(QWidget* old, QWidget* now);
    void giveFocusBack(QLineEdit* edit);
    void setStoredWaterTexts(const std::string& density, const std::string& viscosity,
                             const std::string& heatCapacity);

    FocusWatcher* minFlowFocus_ = nullptr;
    ProgramState& state_;
    platform::AppServices& services_;
    FileHandlingPage& filePage_;
    QLineEdit* sectionFlow_ = nullptr;
    QLabel* flowLabel_ = nullptr;
    bool inWaterCheck_ = false;
    bool refocusing_ = false;
};

} // namespace vesklar::ui

#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "model/Records.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace vesklar::platform {
struct AppServices;
}

namespace vesklar::ui {

struct ProgramState;
class AllmIndataPage;

// The section page: one section record of the project, `CurrentSection`.
class StrackInMatningPage : public QWidget {
    Q_OBJECT
public:
    StrackInMatningPage(ProgramState& state, platform::AppServices& services, AllmIndataPage& generalPage,
                        QWidget* parent);

    // Left panel.
    QWidget* Panel3 = nullptr;
    QGroupBox* GroupBox8 = nullptr;
    QLabel* StrackNr = nullptr;
    QLabel* MaxAntal = nullptr;
    QGroupBox* GroupBox9 = nullptr;
    QWidget* Blaeddra = nullptr;
    QToolButton* BlaeddraUp = nullptr;
    QToolButton* BlaeddraDown = nullptr;
    QGroupBox* GroupBox10 = nullptr;
    QPushButton* StrackSoek = nullptr;
    QPushButton* KopiaStracka = nullptr;
    QPushButton* SubRutinButton = nullptr;
    QGroupBox* GroupBox11 = nullptr;
    QPushButton* RaderaButton = nullptr;
    QCheckBox* VisaRadiatorCheckBox = nullptr;
    QWidget* Panel5 = nullptr;
    QPushButton* NyStracka = nullptr;

    // Right panel: the section's input.
    QWidget* Panel2 = nullptr;
    QLineEdit* Startnr = nullptr;
    QLineEdit* Slutnr = nullptr;
    QLineEdit* OvergKod = nullptr;
    QGroupBox* KodBox = nullptr;
    QToolButton* Kod0Btn = nullptr;
    QToolButton* Kod1Btn = nullptr;
    QToolButton* Kod2Btn = nullptr;
    QToolButton* Kod3Btn = nullptr;
    QToolButton* Kod4Btn = nullptr;
    QComboBox* RorMaterialBox = nullptr;
    QComboBox* RorDimValBox = nullptr;
    QLineEdit* Langd = nullptr;
    QLineEdit* Flode = nullptr;
    QLabel* LabelFlode = nullptr;
    QLineEdit* RedFakt = nullptr;
    QLineEdit* RadiatorVal = nullptr;
    QComboBox* VentilValBox = nullptr;
    QWidget* VentilPanel = nullptr;
    QSpinBox* RelativVentStorlek = nullptr;
    QCheckBox* GrundStrypCheck = nullptr;
    QComboBox* StyrValBox = nullptr;
    QWidget* StyrPanel = nullptr;
    QComboBox* KvsVal = nullptr;
    QWidget* AuktoritetsPanel = nullptr;
    QSpinBox* Auktoritet = nullptr;
    QComboBox* AventilValBox = nullptr;
    QLineEdit* Bojar = nullptr;
    QGroupBox* GroupBox7 = nullptr;
    QLineEdit* SpecMotst = nullptr;
    QLineEdit* KSI = nullptr;
    QLineEdit* VattenVolym = nullptr;
    QLabel* InfoStracka = nullptr;
    QLineEdit* StrakInfo = nullptr;
    QPlainTextEdit* Memo2 = nullptr;

    // Moves the section record between the file and the page.
    void LaesFraanStrackFil();
    // False when a record could not be written (the user has been told; the edit stays pending).
    bool SparaTillStrackFil();
    void NollstaelBlanket();
    // Clears the page as for a blank section without writing anything.
    void clearAsBlank();
    void Uppfriska();

    // Register lists of the pipe-material and control-valve boxes.
    void LaesInDim();
    void LaesInStyr();

    void BlaeddraUpClick();
    void BlaeddraDownClick();
    void StrackNrKontroll();

    // The section's input as the page shows it, over the stored record (results are kept).
    SectionRecord pageToRecord(SectionRecord record);

private:
    void browse(int step);
    void fillRegisterList(QComboBox* box, const std::optional<std::vector<std::string>>& items);
    void markChanged(bool calcInput);

    ProgramState& state_;
    platform::AppServices& services_;
    AllmIndataPage& generalPage_;
};

} // namespace vesklar::ui

#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Records.h"
#include "model/Registers.h"
#include "ui/main/Controls.h"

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
class GeneralDataPage;
class FocusWatcher;

// A transition code is one of "0" to "4", blanks around it aside.
bool transitionCodeAccepted(const QString& text);

// The section page: one section record of the project, `CurrentSection`.
class SectionInputPage : public QWidget {
    Q_OBJECT
public:
    SectionInputPage(ProgramState& state, platform::AppServices& services, GeneralDataPage& generalPage,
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
    // A new section: blank, with the pipe material and the authority the page shows.
    SectionRecord newSectionRecord() const;
    void NollstaelBlanket();
    // Clears the page as for a blank section without writing anything.
    void clearAsBlank();
    // Empties the page's edits and valve boxes as at start-up; material and authority stay.
    void emptyPage();
    void Uppfriska();

    // Register lists of the pipe-material and control-valve boxes; false when the register named
    // is missing (the user has been told).
    bool LaesInDim();
    bool LaesInStyr();

    void BlaeddraUpClick();
    void BlaeddraDownClick();
    void NyStrackaClick();
    void RaderaButtonClick();
    // The numbering check of the start and end numbers against the other sections.
    void StrackNrKontroll();
    // Every command of the page first hides the code box; without an open project it says so
    // and returns false.
    bool commandAllowed();
    // Commands that leave the shown section run here: the check first when a number was edited,
    // the work only when the last check passed; a failed check so holds the page for one try.
    void withNumberingGuard(const std::function<void()>& work);

    // Transition code and its buttons.
    void OvergkodClick();
    void OvergkodExit();
    void KodBtnClick(int code);

    // Register boxes, the Kvs box and the info memo.
    void RorMaterialBoxChange();
    void RorMaterialBoxEnter();
    void VentilValBoxChange();
    void VentilValBoxEnter();
    void AventilValBoxChange();
    void AventilValBoxEnter();
    void StyrValBoxChange();
    void StyrValBoxEnter();
    void RegisterBoxExit();
    // A name typed into a register box is checked (its change handler runs) when the box is
    // left or Enter is pressed, not on every keystroke.
    void showPanelsForTypedName(QComboBox* box);
    void checkTypedRegister(QComboBox* box);
    void KvsValChange();

    // Checks when an edit is left.
    void StartnrExit();
    void SlutnrExit();
    void RorDimValBoxExit();
    void StyrpanelExit();
    void VattenVolymExit();

    void VisaRadiatorCheckBoxClick();
    // Shows (true) or closes the radiator list window; set by the main window.
    std::function<void(bool)> showRadiatorList;
    // Puts a radiator's flow (in the page's unit) and water volume into the page as typed input.
    void takeOverRadiator(const QString& flow, const QString& volume);

    // Writes the input fields of another section into the page as typed input, so the next
    // save stores them; the start and end numbers stay.
    void copyInputOf(const SectionRecord& source);

    // The section's input as the page shows it, over the stored record (results are kept).
    SectionRecord pageToRecord(SectionRecord record);

    // Info texts of the registers read last.
    std::string PipeRegisterInfo1;
    std::string PipeRegisterInfo2;
    std::string ValveRegisterInfo1;
    std::string ValveRegisterInfo2;
    std::string ValveRegisterKvText;

private:
    void browse(int step);
    // Puts the focus in the start number with the panels of the section just loaded showing.
    void focusStartOfLoadedSection();
    void valveBoxEntered(QComboBox* box, bool showsValvePanel);
    // Fills a register's list; false (the box holding "0" only) when the register is missing.
    bool fillRegisterList(QComboBox* box, const std::optional<std::vector<std::string>>& items);
    void markChanged(bool calcInput);
    void hideCodeAndValvePanels();
    void hideValvePanels();
    // Reads a register's info texts; a missing register keeps the texts read before.
    bool readInfo(QComboBox* box, RegisterType type, bool pipe, bool kvText);
    void missingRegister(const std::string& name, RegisterType type);
    void showPipeInfo();
    void showValveInfo();
    void setMemo(const QString& line1, const QString& line2, const QString& line3);
    void showPanelsOfSection();
    void wireFocusHandlers();

    FocusWatcher* focus_ = nullptr;
    // The register boxes with their change handlers; the box typed into and not yet checked; the
    // box and text checked last on Enter, whose own match with a list item is no second choice.
    struct RegisterBox {
        QComboBox* box;
        void (SectionInputPage::*change)();
    };
    std::vector<RegisterBox> registerBoxes_;
    QComboBox* typedBox_ = nullptr;
    QComboBox* checkedBox_ = nullptr;
    QString checkedText_;
    // The stored offset and authority, kept when the boxes cannot show them.
    KeptSpinValue offsetStored_;
    KeptSpinValue authorityStored_;

    ProgramState& state_;
    platform::AppServices& services_;
    GeneralDataPage& generalPage_;
};

} // namespace vesklar::ui

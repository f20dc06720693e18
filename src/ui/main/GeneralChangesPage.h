#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "calc/GeneralChanges.h"
#include "platform/ErrorGuard.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QToolButton;

namespace vesklar::platform {
struct AppServices;
}

namespace vesklar::ui {

struct ProgramState;

// The page of general changes of material and dimension, with the backup of the section file.
class GeneralChangesPage : public QWidget {
    Q_OBJECT
public:
    GeneralChangesPage(ProgramState& state, platform::AppServices& services, QWidget* parent);

    QGroupBox* ValMtrlGroupBox = nullptr;
    QComboBox* ValMtrlComboBox = nullptr;
    QGroupBox* BefGroupBox = nullptr;
    QComboBox* BefMtrlComboBox = nullptr;
    QPlainTextEdit* Memo3 = nullptr;
    QTableWidget* BefRoer = nullptr;
    QGroupBox* NyGroupBox = nullptr;
    QComboBox* MtrlComboBox = nullptr;
    QPlainTextEdit* Memo4 = nullptr;
    QTableWidget* NyRoer = nullptr;
    QCheckBox* KopplLednCheckBox = nullptr;
    QCheckBox* FordLednCheckBox = nullptr;
    QGroupBox* VillkorRadioGroup = nullptr;
    QButtonGroup* VillkorButtons = nullptr;
    QGroupBox* DimGroupBox = nullptr;
    QComboBox* BefRorComboBox = nullptr;
    QCheckBox* LockCalcDimCheckBox = nullptr;
    QCheckBox* RorDim0CheckBox = nullptr;
    QCheckBox* KopplDimLednCheckBox = nullptr;
    QCheckBox* FordDimCheckBox = nullptr;
    QLineEdit* InfoAtgard = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* BytMtrlSpeedButton = nullptr;
    QToolButton* GetBackUppSpeedButton = nullptr;

    // The chosen item of the dimension rule: 0 "Dimension = 0", 1 "Dim. närmast bef.".
    int villkorIndex() const;
    void setVillkorIndex(int index);

    // Handlers. `kindJustChosen` stands for the kind box holding the focus: the user chose a kind.
    void ValMtrlComboBoxChange(bool kindJustChosen = false);
    void ValMtrlComboBoxDropDown();
    void BefMtrlComboBoxChange();
    void MtrlComboBoxChange();
    void InfoAtgardDo(bool kindJustChosen = false);
    void BytMtrlSpeedButtonClick();
    void GetBackUppSpeedButtonClick();
    // Column widths of the two dimension grids.
    void KolumnBredd();

    // Adds each pipe material not yet in the list; the list stays sorted.
    void addPipeMaterials(const std::vector<std::string>& materials);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The grids' columns follow the grids' own sizes, which the page's layout sets after the page.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RegisterSide {
        QComboBox* box;
        QPlainTextEdit* memo;
        QTableWidget* grid;
        std::vector<calc::DimensionRow> rows; // as the grid shows them
    };
    calc::ChangeKind kind() const;
    void typeChanged(RegisterSide& side, bool existingSide);
    void clearView(RegisterSide& side);
    void fillView(RegisterSide& side, const std::vector<RegisterRecord>& rows);
    void setStatus(const QString& text);
    // When `box` was checked, unchecks its partner; then rebuilds the pending change.
    void exclusive(QCheckBox* box, QCheckBox* partner);

    ProgramState& state_;
    platform::AppServices& services_;
    platform::HandlerGuard guarded;
    RegisterSide existing_;
    RegisterSide new_;
};

} // namespace vesklar::ui

#pragma once

#include <QWidget>
#include <functional>

#include "ui/main/Controls.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vesklar::ui {

struct ProgramState;

// The file page: project commands, companion programs, users and the print settings.
class FileHandlingPage : public QWidget {
    Q_OBJECT
public:
    FileHandlingPage(ProgramState& state, QWidget* parent);

    QGroupBox* GroupBox6 = nullptr;
    QPushButton* NyFilButton = nullptr;
    QPushButton* SaveAsButton = nullptr;
    QPushButton* KopieraInFil = nullptr;
    QGroupBox* GroupBox12 = nullptr;
    QPushButton* RaderBiblButton = nullptr;
    QPushButton* RaderaFilButton = nullptr;
    QGroupBox* MaterialData = nullptr;
    QPushButton* MaterialButton = nullptr;
    QPushButton* UppdateraMaterial = nullptr;
    QPushButton* KonverteringsButton = nullptr;
    QGroupBox* AnvGroupBox = nullptr;
    QComboBox* UserComboBox = nullptr;
    QPushButton* NyAnvButton = nullptr;
    QPushButton* RedigeraUserButton = nullptr;
    QGroupBox* TextStorlekGroupBox = nullptr;
    QSpinBox* TextStorlek = nullptr;
    QSpinBox* RadAvst = nullptr;
    // The stored print settings, kept when the boxes cannot show them.
    KeptSpinValue TextStorlekStored;
    KeptSpinValue RadAvstStored;
    QGroupBox* RadioGroupSprak = nullptr;
    QRadioButton* SvenskaButton = nullptr;
    QRadioButton* EngelskaButton = nullptr;
    QLabel* Pixels = nullptr;

    // 0 = Swedish, 1 = English, as the radio group's item index.
    int reportLanguage() const;

    // Runs when the user double-clicks the users box.
    std::function<void()> onUserDoubleClick;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    ProgramState& state_;
};

} // namespace vesklar::ui

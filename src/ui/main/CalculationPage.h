#pragma once

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace vesklar::ui {

// The calculation page: the calculation button, its status label and the reports to print.
class CalculationPage : public QWidget {
    Q_OBJECT
public:
    explicit CalculationPage(QWidget* parent);

    // Shows a status text of the run at once: the window handles no events while the run goes on.
    void setStatus(const QString& text);
    // One line per ticked report: printed, where, or not available.
    void setReportOutcomes(const QStringList& lines);

    QPushButton* Beraekna = nullptr;
    QLabel* Aktion = nullptr;
    QGroupBox* PrintGroup = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* MtrlCheckBox = nullptr;
    QCheckBox* VentilFortCheckBox = nullptr;
    QLabel* Utskrifter = nullptr;
};

} // namespace vesklar::ui

#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace vesklar::ui {

// The review page: input list, result list, valve list and material view.
class GranskaPage : public QWidget {
    Q_OBJECT
public:
    explicit GranskaPage(QWidget* parent);

    QRadioButton* IndatListButton = nullptr;
    QRadioButton* ResultListButton = nullptr;
    QRadioButton* VentilFortButton = nullptr;
    QCheckBox* DimWayCheckBox = nullptr;
    QCheckBox* MtrlCheckBoxVal = nullptr;
    QPushButton* UtskriftButton = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Info = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QTableWidget* StringGrid2 = nullptr;

    // True when one of the three view buttons is checked.
    bool viewChosen() const;
};

} // namespace vesklar::ui

#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vesklar::ui {

// The multi-section copy dialog.
class TSubBox : public QDialog {
    Q_OBJECT
public:
    explicit TSubBox(QWidget* mainWindow);

    QLineEdit* Bokstav = nullptr;
    QLineEdit* StartNr = nullptr;
    QLineEdit* SlutNr = nullptr;
    QLineEdit* AnslPunkt = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // Forgets what was typed for an earlier project.
    void clearEntries();
};

} // namespace vesklar::ui

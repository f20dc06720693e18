#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

namespace vesklar::ui {

// The section search and copy dialog. Its boxes keep their lists and texts between uses until
// a caller empties them.
class SectionSearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit SectionSearchDialog(QWidget* mainWindow);

    QGroupBox* GroupBox1 = nullptr;
    QComboBox* StrackNr = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QComboBox* StartNr = nullptr;
    QComboBox* SlutNr = nullptr;
    QCheckBox* TestaString = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    // The user's typing or picking in one box empties the other kind of box.
    void StrackNrChange();
    void StartNrChange();
    void SlutNrChange();

    // Empties the texts and lists of the three boxes.
    void emptyBoxes();
    // A box in simple style is an edit only; in drop-down style it offers its list.
    static void setDropDown(QComboBox* box, bool dropDown);
    static bool isDropDown(const QComboBox* box);

protected:
    // Every showing starts in "Sträck nr", whichever box the last one ended in.
    void showEvent(QShowEvent* event) override;
};

} // namespace vesklar::ui

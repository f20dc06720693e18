/*
 * Declares a dialog with three combo boxes and three buttons as public members, so callers reach
 * them directly.
 */
#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace vesklar::ui {

// The section search and copy dialog.
class TStrakDlg : public QDialog {
    Q_OBJECT
public:
    explicit TStrakDlg(QWidget* mainWindow);

    QComboBox* StrackNr = nullptr;
    QComboBox* StartNr = nullptr;
    QComboBox* SlutNr = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
};

} // namespace vesklar::ui

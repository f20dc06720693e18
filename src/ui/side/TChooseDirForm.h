#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vesklar::ui {

// The folder dialog.
class TChooseDirForm : public QDialog {
    Q_OBJECT
public:
    explicit TChooseDirForm(QWidget* mainWindow);

    QLabel* Label1 = nullptr;
    QListWidget* DirectoryListBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* RaderaButton = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // Shows the folders of the given folder.
    void setDirectory(const QString& folder);
    QString directory() const { return directory_; }

private:
    QString directory_;
};

} // namespace vesklar::ui

#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vesklar::platform {
class Prompter;
}

namespace vesklar::ui {

class FolderTree;

// The file-list dialog: a project file is chosen, or the files of one project deleted. The main
// window keeps it pointed at the open project's folder.
class FileListDialog : public QDialog {
    Q_OBJECT
public:
    FileListDialog(QWidget* mainWindow, platform::Prompter& prompter);

    QLineEdit* Edit1 = nullptr;
    QListWidget* FileListBox1 = nullptr;
    FolderTree* DirectoryListBox1 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* FilterComboBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;

    QString FileName;       // the file chosen with OK
    bool NuFilNamn = false; // "Radera" deleted the files of the open project

    // Called before the files of a project are deleted, with its base path: the main window closes
    // the project first when it is the open one, and says whether it was.
    std::function<bool(const std::filesystem::path& base)> closeIfOpenProject;

    // Lists the file's folder and selects the file.
    void setFileName(const QString& path);

    void FormActivate();
    void Edit1Change();
    void BitBtn1Click();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void folderChanged(const QString& folder);
    void listFiles();
    QString mask() const;

    platform::Prompter& prompter_;
    QString mask_ = QStringLiteral("*.rd1");
    std::filesystem::path deleteBase_;
};

} // namespace vesklar::ui

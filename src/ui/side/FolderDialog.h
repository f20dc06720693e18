#pragma once

#include <QDialog>
#include <filesystem>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vesklar::platform {
class Prompter;
}

namespace vesklar::ui {

class FolderTree;

// The folder dialog: a folder is chosen in the tree and, from "Radera Bibl", removed when empty.
class FolderDialog : public QDialog {
    Q_OBJECT
public:
    FolderDialog(QWidget* mainWindow, platform::Prompter& prompter);

    QLabel* Label1 = nullptr;
    FolderTree* DirectoryListBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* RaderaButton = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // Shows the tree down to the folder and chooses it.
    void setDirectory(const QString& folder);
    QString directory() const;

    // Folders "&Radera" refuses besides "/" and the home folder, each with the words that name it
    // in the refusal ("programmets katalog").
    void setKeptFolders(std::vector<std::pair<std::filesystem::path, QString>> folders);

    void RaderaButtonClick();
    void DirectoryListBox1Change(const QString& folder);

protected:
    void showEvent(QShowEvent* event) override;

private:
    platform::Prompter& prompter_;
    std::vector<std::pair<std::filesystem::path, QString>> kept_;
};

} // namespace vesklar::ui

/*
 * Builds a folder chooser around a FolderTree, echoing the chosen folder's full path in Label1 and
 * its last name in Edit1. The Radera button deletes the current folder only when
 * checkFolderRemoval allows it and the user confirms; a missing or non-empty folder, the root, the
 * home folder and the folders given through setKeptFolders are refused, each with its own reason.
 * After a removal the tree moves to the parent folder.
 */
#include "ui/side/FolderDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/FileDeletion.h"
#include "platform/ErrorGuard.h"
#include "platform/Prompter.h"
#include "ui/common/FolderTree.h"
#include "ui/common/TextFit.h"

namespace vesklar::ui {
namespace fs = std::filesystem;
namespace {

fs::path toPath(const QString& folder) {
    return fs::path(folder.toStdString());
}

// The last name of a folder path ("/" for the root).
QString lastName(const QString& folder) {
    const QString name = QFileInfo(folder).fileName();
    // Example: "/home/a/docs" gives "docs"; "/" has no file name and is returned whole.
    return name.isEmpty() ? folder : name;
}

} // namespace

FolderDialog::FolderDialog(QWidget* mainWindow, platform::Prompter& prompter)
    : QDialog(mainWindow), prompter_(prompter) {
    setObjectName("ChooseDirForm");
    setWindowTitle(QStringLiteral("Välj katalog"));
    resize(359, 213);
    keepCaptionWhole(this);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    // The full path sits in a sunken panel.
    Label1->setFrameShape(QFrame::Panel);
    Label1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Label1);

    auto* folderLabel = new QLabel(QStringLiteral("&Katalog"), this);
    DirectoryListBox1 = new FolderTree(this, "DirectoryListBox1");
    folderLabel->setBuddy(DirectoryListBox1);
    layout->addWidget(folderLabel);
    layout->addWidget(DirectoryListBox1, 1);

    auto* row = new QHBoxLayout;
    auto* editLabel = new QLabel(QStringLiteral("Katalog&val"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    // Typing is limited to 8 characters; a longer folder name is still shown whole.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,8}")), Edit1));
    editLabel->setBuddy(Edit1);
    RaderaButton = new QToolButton(this);
    RaderaButton->setObjectName("RaderaButton");
    RaderaButton->setText(QStringLiteral("&Radera"));
    // With no focus policy the button never takes focus from the tree or the edit.
    RaderaButton->setFocusPolicy(Qt::NoFocus);
    RaderaButton->hide();
    BitBtn2 = new QPushButton(QStringLiteral("Avbryt"), this);
    BitBtn2->setObjectName("BitBtn2");
    row->addWidget(editLabel);
    row->addWidget(Edit1, 1);
    row->addWidget(RaderaButton);
    row->addWidget(BitBtn2);
    layout->addLayout(row);

    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(RaderaButton, &QToolButton::clicked, this,
            [this] { platform::runGuarded(prompter_, [this] { RaderaButtonClick(); }); });
    connect(DirectoryListBox1, &FolderTree::folderChanged, this,
            [this](const QString& folder) { DirectoryListBox1Change(folder); });
    // Starts at the program's current folder.
    setDirectory(QDir::currentPath());
}

void FolderDialog::setDirectory(const QString& folder) {
    DirectoryListBox1->setFolder(folder);
}

QString FolderDialog::directory() const {
    return DirectoryListBox1->folder();
}

void FolderDialog::setKeptFolders(std::vector<std::pair<fs::path, QString>> folders) {
    // Stored as given; the home folder is added on each click, not here.
    kept_ = std::move(folders);
}

void FolderDialog::DirectoryListBox1Change(const QString& folder) {
    Label1->setText(folder);
    // The edit follows every folder change in the tree.
    Edit1->setText(lastName(folder));
}

void FolderDialog::showEvent(QShowEvent* event) {
    // The tree is refreshed on every showing, before the base showEvent runs.
    DirectoryListBox1->refresh();
    QDialog::showEvent(event);
}

void FolderDialog::RaderaButtonClick() {
    const QString folder = directory();
    Edit1->setText(lastName(folder));

    std::vector<std::pair<fs::path, QString>> kept = kept_;
    // The home folder goes last, and keptPaths keeps kept's order, so check.protectedIndex also
    // indexes kept for the words of the refusal.
    kept.emplace_back(toPath(QDir::homePath()), QStringLiteral("hemkatalogen"));
    std::vector<fs::path> keptPaths;
    for (const auto& [path, words] : kept)
        keptPaths.push_back(path);

    // Every refusal beeps and names the folder and the reason.
    const auto refuse = [&](const QString& why) {
        prompter_.beep();
        prompter_.message(QStringLiteral("Kan ej radera katalogen\r") + folder + QStringLiteral("\r") + why);
    };
    const QString notEmpty = QStringLiteral("Katalogen är inte tom.");

    // Only an empty folder that nothing uses goes; what it would take is never removed with it.
    const FolderRemoval check = checkFolderRemoval(toPath(folder), keptPaths);
    // An empty why means the check allowed the removal.
    QString why;
    switch (check.verdict) {
    case FolderRemoval::Allowed:
        break;
    case FolderRemoval::NoFolder:
        why = QStringLiteral("Katalogen finns inte.");
        break;
    case FolderRemoval::FileSystemRoot:
        why = QStringLiteral("Det är filsystemets rot.");
        break;
    case FolderRemoval::Protected:
        why = QStringLiteral("Det är ") + kept[check.protectedIndex].second + QStringLiteral(".");
        break;
    case FolderRemoval::NotEmpty:
        why = notEmpty;
        break;
    }
    if (!why.isEmpty()) {
        refuse(why);
        return;
    }
    // Nothing is removed without a yes.
    if (!prompter_.askYesNo(QStringLiteral("Radera ") + folder + QStringLiteral(" ?")))
        return;
    // Another copy creating or deleting a project there holds its lock file: the folder stays.
    if (!removeEmptyFolder(toPath(folder))) {
        // A failed removal is reported as a folder that is not empty.
        refuse(notEmpty);
        return;
    }
    // The tree moves to the removed folder's parent, e.g. from /home/a/docs to /home/a.
    DirectoryListBox1->setFolder(QFileInfo(folder).path());
}

} // namespace vesklar::ui

/*
 * Builds a file dialog from a line edit, a file list, a folder tree and a type filter, and either
 * returns a chosen file in FileName or deletes the files of one project. The edit text drives
 * both: a name with * or ? becomes the list mask, a plain name is accepted with OK or turned into
 * the base path deleteBase_ that Radera deletes. A folder change relists the files through
 * listFiles and recomputes deleteBase_; each showing resets NuFilNamn and refreshes the tree.
 * Before deleting, closeIfOpenProject lets the owner close the project whose files go.
 */
#include "ui/side/FileListDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "model/FileDeletion.h"
#include "platform/ErrorGuard.h"
#include "platform/Prompter.h"
#include "ui/common/FolderTree.h"

namespace vesklar::ui {
namespace fs = std::filesystem;
namespace {

bool hasWildcard(const QString& name) {
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// A name that would lead out of the listed folder.
bool leavesFolder(const QString& name) {
    // Example: "../x.rd1" and ".." are refused, "a..b.rd1" is not.
    return name.contains(QLatin1Char('/')) || name == QStringLiteral(".") || name == QStringLiteral("..") ||
           name.contains(QChar(0));
}

// The name without the extension of its last dot.
QString withoutExtension(const QString& name) {
    const auto dot = name.lastIndexOf(QLatin1Char('.'));
    // Example: "proj.v2.rd1" gives "proj.v2", "proj" stays "proj" and ".rd1" gives an empty
    // string.
    return dot < 0 ? name : name.left(dot);
}

} // namespace

FileListDialog::FileListDialog(QWidget* mainWindow, platform::Prompter& prompter)
    : QDialog(mainWindow), prompter_(prompter) {
    setObjectName("MyFilDlg");
    setWindowTitle(QStringLiteral("Filhantering"));
    resize(433, 273);
    // The bold 8-point font is set on the dialog itself, so its child widgets inherit it.
    QFont bold = font();
    bold.setPointSize(8);
    bold.setBold(true);
    setFont(bold);

    auto* grid = new QGridLayout(this);
    auto* nameLabel = new QLabel(QStringLiteral("&Filnamn"), this);
    // Starts with the same mask as mask_, so the first listing and the edit agree.
    Edit1 = new QLineEdit(QStringLiteral("*.rd1"), this);
    Edit1->setObjectName("Edit1");
    nameLabel->setBuddy(Edit1);
    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName("FileListBox1");
    auto* folderLabel = new QLabel(QStringLiteral("&Kataloger"), this);
    Label3 = new QLabel(this);
    Label3->setObjectName("Label3");
    DirectoryListBox1 = new FolderTree(this, "DirectoryListBox1");
    folderLabel->setBuddy(DirectoryListBox1);
    auto* filterLabel = new QLabel(QStringLiteral("Visa filer av &typ"), this);
    FilterComboBox1 = new QComboBox(this);
    FilterComboBox1->setObjectName("FilterComboBox1");
    // "*" rather than "*.*": on Linux a file name need not hold a dot.
    FilterComboBox1->addItem(QStringLiteral("Datafiler (*.rd1)"), QStringLiteral("*.rd1"));
    FilterComboBox1->addItem(QStringLiteral("Alla filer (*)"), QStringLiteral("*"));
    filterLabel->setBuddy(FilterComboBox1);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Avbryt"), this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn3 = new QPushButton(QStringLiteral("&Radera"), this);
    BitBtn3->setObjectName("BitBtn3");

    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(folderLabel, 0, 1);
    grid->addWidget(Edit1, 1, 0);
    grid->addWidget(Label3, 1, 1);
    grid->addWidget(FileListBox1, 2, 0);
    grid->addWidget(DirectoryListBox1, 2, 1);
    grid->addWidget(filterLabel, 3, 0);
    grid->addWidget(FilterComboBox1, 4, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 5, 1);

    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    // Picking a file copies its name into the edit, which through textChanged also updates
    // deleteBase_; an empty current text is ignored.
    connect(FileListBox1, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        if (!name.isEmpty())
            Edit1->setText(name);
    });
    // Double-clicking a file acts as OK.
    connect(FileListBox1, &QListWidget::itemDoubleClicked, this, [this] { BitBtn1Click(); });
    connect(DirectoryListBox1, &FolderTree::folderChanged, this, [this](const QString& f) { folderChanged(f); });
    connect(FilterComboBox1, &QComboBox::activated, this, [this] {
        // The filter's item data holds the mask, not its visible caption.
        mask_ = FilterComboBox1->currentData().toString();
        listFiles();
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this,
            [this] { platform::runGuarded(prompter_, [this] { BitBtn3Click(); }); });

    // The folder the program runs in, as it is now; the dialog never changes it.
    DirectoryListBox1->setFolder(QDir::currentPath());
}

void FileListDialog::setFileName(const QString& path) {
    const QFileInfo info(path);
    // Selects the file only when the listing has an exact, case-sensitive match; otherwise the
    // selection is left as it is.
    DirectoryListBox1->setFolder(info.absolutePath());
    const auto found = FileListBox1->findItems(info.fileName(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
        FileListBox1->setCurrentItem(found.front());
}

void FileListDialog::folderChanged(const QString& folder) {
    Label3->setText(folder);
    // Relist first, then recompute deleteBase_ for the new folder with the current edit text.
    listFiles();
    Edit1Change();
}

void FileListDialog::listFiles() {
    // The current name is saved so the selection survives a relist when that file is still listed.
    const QString keep = FileListBox1->currentItem() ? FileListBox1->currentItem()->text() : QString();
    // Blocking signals keeps clearing and refilling the list from pushing names into Edit1 through
    // currentTextChanged.
    FileListBox1->blockSignals(true);
    FileListBox1->clear();
    // Name filters ignore case, as the masks of files copied from Windows should.
    FileListBox1->addItems(QDir(DirectoryListBox1->folder()).entryList(QStringList{mask_}, QDir::Files, QDir::Name));
    const auto found = FileListBox1->findItems(keep, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!keep.isEmpty() && !found.isEmpty())
        FileListBox1->setCurrentItem(found.front());
    FileListBox1->blockSignals(false);
    keepItemsWhole(FileListBox1);
}

void FileListDialog::showEvent(QShowEvent* event) {
    // Runs before the base showEvent, so the dialog appears with NuFilNamn reset and the tree
    // refreshed.
    FormActivate();
    QDialog::showEvent(event);
}

void FileListDialog::FormActivate() {
    NuFilNamn = false;
    DirectoryListBox1->refresh();
    // Radera is enabled only for a plain name, as in Edit1Change.
    BitBtn3->setEnabled(!hasWildcard(Edit1->text()));
}

void FileListDialog::Edit1Change() {
    const QString name = Edit1->text();
    BitBtn3->setEnabled(!hasWildcard(name));
    // With a wildcard deleteBase_ keeps its last value while Radera is disabled.
    if (hasWildcard(name))
        return;
    // Example: folder /data and name "proj.rd1" give /data/proj, the base whose project files
    // Radera looks for.
    deleteBase_ = fs::path(DirectoryListBox1->folder().toStdString()) / withoutExtension(name).toStdString();
}

void FileListDialog::BitBtn1Click() {
    const QString name = Edit1->text();
    if (hasWildcard(name)) {
        // A name such as "*.txt" becomes the list mask and the dialog stays open.
        mask_ = name;
        listFiles();
        return;
    }
    // Empty names and names leaving the folder are ignored without a message.
    if (name.isEmpty() || leavesFolder(name))
        return;
    // FileName is the folder joined with the typed name, which need not be in the list.
    FileName = QDir(DirectoryListBox1->folder()).filePath(name);
    accept();
}

void FileListDialog::BitBtn3Click() {
    const QString name = Edit1->text();
    if (hasWildcard(name))
        return;
    // Both the name and its stem are checked, since deleteBase_ is built from the stem.
    if (name.isEmpty() || leavesFolder(withoutExtension(name)) || leavesFolder(name)) {
        prompter_.beep();
        prompter_.message(QStringLiteral("Ogiltigt filnamn: ") + name);
        return;
    }
    // Rebuilds deleteBase_ from the current folder and text, so the deletion never uses a base
    // left from an earlier state.
    Edit1Change();
    const fs::path base = deleteBase_;
    const std::vector<fs::path> doomed = projectFilesOf(base);
    const QString baseText = QString::fromStdString(base.string());
    if (doomed.empty()) {
        prompter_.beep();
        prompter_.message(QStringLiteral("Det finns inga projektfiler med namnet\r") + baseText);
        return;
    }
    QString list;
    for (const fs::path& file : doomed)
        list += QStringLiteral("\r") + QString::fromStdString(file.filename().string());
    // The question names the base and lists each file name on its own line.
    if (!prompter_.askYesNo(QStringLiteral("Radera ") + baseText + QStringLiteral("?") + list))
        return;
    // The open project goes first, so nothing is saved into files that are being deleted.
    if (closeIfOpenProject && closeIfOpenProject(base))
        NuFilNamn = true;
    // Stops at the first file that cannot be removed, leaving the rest; fs::remove returning
    // false, as for a file already gone, also counts as a failure here. The list is refreshed
    // either way.
    for (const fs::path& file : doomed) {
        std::error_code ec;
        if (!fs::remove(file, ec) || ec) {
            prompter_.beep();
            prompter_.message(QStringLiteral("Gick ej att radera filen\r") + QString::fromStdString(file.string()) +
                              QStringLiteral("\rradera manuellt"));
            break;
        }
    }
    listFiles();
}

} // namespace vesklar::ui

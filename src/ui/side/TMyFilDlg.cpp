/*
 * Builds a dialog with a label over a file list. setFileName stores a path, lists the files of
 * that path's folder, and selects the path's own file when it is there.
 */
#include "ui/side/TMyFilDlg.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace vesklar::ui {

TMyFilDlg::TMyFilDlg(QWidget* mainWindow) : QDialog(mainWindow) {
    setObjectName("MyFilDlg");
    setWindowTitle(QStringLiteral("Filhantering"));
    resize(433, 273);
    auto* layout = new QVBoxLayout(this);
    NuFilNamn = new QLabel(this);
    NuFilNamn->setObjectName("NuFilNamn");
    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName("FileListBox1");
    layout->addWidget(NuFilNamn);
    layout->addWidget(FileListBox1);
}

void TMyFilDlg::setFileName(const QString& path) {
    fileName_ = path;
    const QFileInfo info(path);
    FileListBox1->clear();
    FileListBox1->addItems(info.dir().entryList(QDir::Files, QDir::Name));
    // The match is exact and case-sensitive. A name that differs only in case leaves nothing
    // selected, because clear() has already removed the earlier selection.
    const auto found = FileListBox1->findItems(info.fileName(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
        FileListBox1->setCurrentItem(found.front());
}

} // namespace vesklar::ui

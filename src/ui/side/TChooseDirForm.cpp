/*
 * Builds a modal folder dialog: a label, a folder list, an edit field, a hidden delete button and
 * a close button, stacked in one column. setDirectory fills the label and the list, and remembers
 * the folder for directory(). The close button rejects the dialog.
 */
#include "ui/side/TChooseDirForm.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/main/Controls.h"

namespace vesklar::ui {

TChooseDirForm::TChooseDirForm(QWidget* mainWindow) : QDialog(mainWindow) {
    setObjectName("ChooseDirForm");
    setWindowTitle(QStringLiteral("Välj katalog"));
    resize(359, 213);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    DirectoryListBox1 = new QListWidget(this);
    DirectoryListBox1->setObjectName("DirectoryListBox1");
    Edit1 = newEdit(this, "Edit1");
    RaderaButton = new QPushButton(QStringLiteral("&Radera"), this);
    RaderaButton->setObjectName("RaderaButton");
    // The delete button starts hidden, and nothing in this file shows it again.
    RaderaButton->hide();
    BitBtn2 = new QPushButton(QStringLiteral("Stäng"), this);
    BitBtn2->setObjectName("BitBtn2");
    layout->addWidget(Label1);
    layout->addWidget(DirectoryListBox1);
    layout->addWidget(Edit1);
    layout->addWidget(RaderaButton);
    layout->addWidget(BitBtn2);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TChooseDirForm::setDirectory(const QString& folder) {
    directory_ = folder;
    Label1->setText(folder);
    DirectoryListBox1->clear();
    // Only subfolders are listed, without "." and "..", sorted by name. A missing or unreadable
    // folder gives an empty list, yet directory() still returns the folder passed in.
    DirectoryListBox1->addItems(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
}

} // namespace vesklar::ui

/*
 * Sets up a tool window with a file-name label above a seven-column table, and Nollstaell empties
 * both.
 */
#include "ui/side/TForm3.h"

#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vesklar::ui {

TForm3::TForm3(QWidget* mainWindow) : QWidget(mainWindow, Qt::Tool) {
    setObjectName("Form3");
    setWindowTitle(QStringLiteral("Velbo DATA  Radiatorlista från TELMARIN"));
    setMinimumSize(475, 200);
    resize(475, 224);
    auto* layout = new QVBoxLayout(this);
    FilNamn = new QLabel(this);
    FilNamn->setObjectName("FilNamn");
    StringGrid1 = new QTableWidget(0, 7, this);
    StringGrid1->setObjectName("StringGrid1");
    layout->addWidget(FilNamn);
    layout->addWidget(StringGrid1);
}

void TForm3::Nollstaell() {
    StringGrid1->setRowCount(0);
    // setRowCount(0) drops only the rows, so the seven columns stay for the next load.
    FilNamn->clear();
}

} // namespace vesklar::ui

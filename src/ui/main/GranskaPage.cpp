/*
 * Lays out the review page. Row 0 holds three exclusive view buttons, two display boxes and a
 * print button. Below them a read-only note, an info label and two grids span every column, with
 * the first grid taking the spare height. viewChosen reports whether any view has been picked.
 */
#include "ui/main/GranskaPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace vesklar::ui {

GranskaPage::GranskaPage(QWidget* parent) : QWidget(parent) {
    setObjectName("Granska");
    auto* grid = new QGridLayout(this);
    auto* views = new QButtonGroup(this);
    IndatListButton = new QRadioButton(QStringLiteral("&Indata"), this);
    ResultListButton = new QRadioButton(QStringLiteral("&Resultat"), this);
    VentilFortButton = new QRadioButton(QStringLiteral("Ventil&fört."), this);
    IndatListButton->setObjectName("IndatListButton");
    ResultListButton->setObjectName("ResultListButton");
    VentilFortButton->setObjectName("VentilFortButton");
    // After row 0 this counts all six controls placed, so the note, label and grids below span
    // exactly six columns.
    int column = 0;
    for (auto* button : {IndatListButton, ResultListButton, VentilFortButton}) {
        views->addButton(button);
        grid->addWidget(button, 0, column++);
    }
    DimWayCheckBox = new QCheckBox(QStringLiteral("Visa dim. väg"), this);
    DimWayCheckBox->setObjectName("DimWayCheckBox");
    MtrlCheckBoxVal = new QCheckBox(QStringLiteral("Visa Material"), this);
    MtrlCheckBoxVal->setObjectName("MtrlCheckBoxVal");
    UtskriftButton = new QPushButton(QStringLiteral("&Print"), this);
    UtskriftButton->setObjectName("UtskriftButton");
    grid->addWidget(DimWayCheckBox, 0, column++);
    grid->addWidget(MtrlCheckBoxVal, 0, column++);
    grid->addWidget(UtskriftButton, 0, column++);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    // Capping the note's height leaves the height to StringGrid1, whose row 3 is the one that
    // stretches.
    Memo1->setMaximumHeight(60);
    grid->addWidget(Memo1, 1, 0, 1, column);
    Info = new QLabel(this);
    Info->setObjectName("Info");
    grid->addWidget(Info, 2, 0, 1, column);
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName("StringGrid1");
    grid->addWidget(StringGrid1, 3, 0, 1, column);
    StringGrid2 = new QTableWidget(this);
    StringGrid2->setObjectName("StringGrid2");
    // The second grid starts hidden, and its row has no stretch.
    StringGrid2->hide();
    grid->addWidget(StringGrid2, 4, 0, 1, column);
    grid->setRowStretch(3, 1);
}

// No view button is checked at construction, so this stays false until one is picked; the button
// group lets at most one be on.
bool GranskaPage::viewChosen() const {
    return IndatListButton->isChecked() || ResultListButton->isChecked() || VentilFortButton->isChecked();
}

} // namespace vesklar::ui

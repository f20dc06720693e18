/*
 * Builds the multi-copy dialog as a form: a letter field, then start, end and connection-point
 * fields, a check box, and OK and Cancel buttons. Cancel rejects the dialog. clearEntries resets
 * every field and unchecks the box, so values from an earlier project are not shown again.
 */
#include "ui/side/TSubBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "ui/main/Controls.h"

namespace vesklar::ui {

TSubBox::TSubBox(QWidget* mainWindow) : QDialog(mainWindow) {
    setObjectName("SubBox");
    setWindowTitle(QStringLiteral("MULTIKOPIERING - kopiera en serie sträckor"));
    resize(383, 160);
    auto* form = new QFormLayout(this);
    Bokstav = newEdit(this, "Bokstav");
    StartNr = newEdit(this, "StartNr", 10);
    SlutNr = newEdit(this, "SlutNr", 10);
    AnslPunkt = newEdit(this, "AnslPunkt", 10);
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName("CheckBox1");
    form->addRow(QStringLiteral("Bokstav"), Bokstav);
    form->addRow(QStringLiteral("Startnr"), StartNr);
    form->addRow(QStringLiteral("Slutnr"), SlutNr);
    form->addRow(QStringLiteral("Anslutningspunkt"), AnslPunkt);
    form->addRow(CheckBox1);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton(QStringLiteral("Avbryt"), this);
    BitBtn2->setObjectName("BitBtn2");
    // OK and Cancel share one row, OK in the label column and Cancel in the field column.
    form->addRow(BitBtn1, BitBtn2);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TSubBox::clearEntries() {
    // The loop names each of the four edit fields. A field added to the dialog must be added here
    // too, or its text will survive the reset.
    for (auto* edit : {Bokstav, StartNr, SlutNr, AnslPunkt})
        edit->clear();
    CheckBox1->setChecked(false);
}

} // namespace vesklar::ui

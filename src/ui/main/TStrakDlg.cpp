/*
 * Builds a form-layout dialog with a section box and two node boxes, the node boxes created with a
 * limit of 10. It adds OK, Cancel and Help buttons. Only OK and Cancel are connected, to accept
 * and reject.
 */
#include "ui/main/TStrakDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include "ui/main/Controls.h"

namespace vesklar::ui {

TStrakDlg::TStrakDlg(QWidget* mainWindow) : QDialog(mainWindow) {
    setObjectName("StrakDlg");
    setWindowTitle(QStringLiteral("Kopiera / Sök Sträcka"));
    resize(315, 180);
    auto* form = new QFormLayout(this);
    // The section box uses newChoiceBox's default for the third argument.
    StrackNr = newChoiceBox(this, "StrackNr");
    StartNr = newChoiceBox(this, "StartNr", 10);
    SlutNr = newChoiceBox(this, "SlutNr", 10);
    form->addRow(QStringLiteral("Sträcknummer"), StrackNr);
    form->addRow(QStringLiteral("Startnummer"), StartNr);
    form->addRow(QStringLiteral("Slutnummer"), SlutNr);
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName("OKBtn");
    CancelBtn = new QPushButton(QStringLiteral("Avbryt"), this);
    CancelBtn->setObjectName("CancelBtn");
    HelpBtn = new QPushButton(QStringLiteral("Hjälp"), this);
    HelpBtn->setObjectName("HelpBtn");
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    // The button row becomes a full-width last row of the form.
    form->addRow(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace vesklar::ui

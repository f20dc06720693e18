/*
 * Builds a modal dialog with three editable boxes, one for a section number and two for start and
 * end node numbers, plus a partial-match check box and OK and Cancel buttons. A user edit in the
 * section box empties both node boxes, and a user edit in either node box empties the section box,
 * so the search is by one kind of number at a time. Each box is a local subclass whose list opens
 * only when a dynamic property marks it as drop-down style. setDropDown writes that property and
 * hides or restores the arrow, and isDropDown reads it.
 */
#include "ui/main/SectionSearchDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/main/Controls.h"

namespace vesklar::ui {
namespace {

// The dynamic property that holds each box's drop-down flag. setDropDown and isDropDown must both
// use this same name.
const char* const DropDownProperty = "dropDown";

// An editable box whose list opens only in drop-down style.
class NodeBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Keyboard shortcuts and arrow clicks both reach showPopup. In simple style the list therefore
    // never opens, even though the box still holds items.
    void showPopup() override {
        if (SectionSearchDialog::isDropDown(this))
            QComboBox::showPopup();
    }
};

// Passing the NodeBox into makeChoiceBox keeps the overridden showPopup in use. Every box starts
// in simple style, so a caller must call setDropDown(box, true) before its list can open.
QComboBox* newNodeBox(QWidget* parent, const char* name, int maxLength) {
    auto* box = makeChoiceBox(new NodeBox(parent), name, maxLength);
    SectionSearchDialog::setDropDown(box, false);
    return box;
}

// Resets the selection to none and then empties the text, keeping the item list. The blocker
// silences the box's own signals meanwhile, so its index and text changes reach no listener.
void clearText(QComboBox* box) {
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(-1);
    box->setEditText({});
}

} // namespace

SectionSearchDialog::SectionSearchDialog(QWidget* mainWindow) : QDialog(mainWindow) {
    setObjectName("StrakDlg");
    setWindowTitle(QStringLiteral("Kopiera / Sök Sträcka"));
    // Children inherit this bold 8-point font unless they set their own.
    QFont bold = font();
    bold.setPointSize(8);
    bold.setBold(true);
    setFont(bold);
    resize(315, 180);
    keepCaptionWhole(this);
    auto* layout = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(QStringLiteral("Sträck nr"), this);
    GroupBox1->setObjectName("GroupBox1");
    StrackNr = newNodeBox(GroupBox1, "StrackNr", 0);
    StrackNr->setToolTip(QStringLiteral("Sträckans ordningsnummer"));
    (new QVBoxLayout(GroupBox1))->addWidget(StrackNr);
    layout->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(QStringLiteral("Sök på Start / slut nr"), this);
    GroupBox2->setObjectName("GroupBox2");
    GroupBox2->setToolTip(QStringLiteral("Om startnr fält lämnas tomt visas alla sträckor som slutar på "
                                         "angivet slutnummer och vice verca"));
    auto* nodes = new QFormLayout(GroupBox2);
    StartNr = newNodeBox(GroupBox2, "StartNr", 10);
    SlutNr = newNodeBox(GroupBox2, "SlutNr", 10);
    // A node number of 10 characters shows whole.
    for (QComboBox* box : {StartNr, SlutNr})
        box->setMinimumWidth(comboWidthFor(box, widestNodeNumber(box->font())));
    nodes->addRow(QStringLiteral("Start nr"), StartNr);
    nodes->addRow(QStringLiteral("Slut nr"), SlutNr);
    layout->addWidget(GroupBox2);

    TestaString = new QCheckBox(QStringLiteral("&Sök del av start/ slutnr"), this);
    TestaString->setObjectName("TestaString");
    TestaString->setToolTip(QStringLiteral("Sök del av Start- eller Slutnummer"));
    layout->addWidget(TestaString);

    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName("OKBtn");
    // As the default button, OK is pressed by Enter typed in any of the boxes.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Avbryt"), this);
    CancelBtn->setObjectName("CancelBtn");
    HelpBtn = new QPushButton(QStringLiteral("&Sök"), this);
    HelpBtn->setObjectName("HelpBtn");
    // The button exists and is laid out but stays hidden until a caller shows it.
    HelpBtn->setVisible(false);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Only the user's typing or picking empties the other boxes, never a text set by the search.
    auto onUserChange = [this](QComboBox* box, void (SectionSearchDialog::*handler)()) {
        // textEdited fires only for keystrokes and textActivated only for a pick from the list.
        // Neither fires for setEditText or setCurrentIndex.
        connect(box->lineEdit(), &QLineEdit::textEdited, this, handler);
        connect(box, &QComboBox::textActivated, this, handler);
    };
    onUserChange(StrackNr, &SectionSearchDialog::StrackNrChange);
    onUserChange(StartNr, &SectionSearchDialog::StartNrChange);
    onUserChange(SlutNr, &SectionSearchDialog::SlutNrChange);
}

void SectionSearchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus is set after the base show so it lands in the dialog once it is visible.
    StrackNr->setFocus(Qt::OtherFocusReason);
}

// For example, typing 12 in StrackNr empties StartNr and SlutNr but leaves their lists.
void SectionSearchDialog::StrackNrChange() {
    clearText(StartNr);
    clearText(SlutNr);
}

// Only the section box is emptied, so a start number and an end number can be entered together.
void SectionSearchDialog::StartNrChange() {
    clearText(StrackNr);
}

void SectionSearchDialog::SlutNrChange() {
    clearText(StrackNr);
}

// Unlike clearText, this also removes the items. The blocker keeps the change silent.
void SectionSearchDialog::emptyBoxes() {
    for (QComboBox* box : {StrackNr, StartNr, SlutNr}) {
        const QSignalBlocker blocker(box);
        box->clear();
        box->setEditText({});
    }
}

void SectionSearchDialog::setDropDown(QComboBox* box, bool dropDown) {
    box->setProperty(DropDownProperty, dropDown);
    // The simple style shows no arrow.
    box->setStyleSheet(dropDown ? QString()
                                : QStringLiteral("QComboBox::drop-down { width: 0px; border: none; }"));
}

bool SectionSearchDialog::isDropDown(const QComboBox* box) {
    // A box whose flag was never set gives an invalid value, which reads as false, that is, simple
    // style.
    return box->property(DropDownProperty).toBool();
}

} // namespace vesklar::ui

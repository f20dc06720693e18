/*
 * Builds the file page as a grid of group boxes: a user choice with its buttons, file commands,
 * delete commands, companion-program buttons, two print-setting spin boxes and two print-language
 * radio buttons. Other code reaches the widgets through public pointers and wires their signals.
 * The page wires only two things itself. Any spin-box change sets state_.PrintSettingsChanged, and
 * a double-click on the user box's text field goes through eventFilter to onUserDoubleClick.
 * reportLanguage reads the radio buttons.
 */
#include "ui/main/FileHandlingPage.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/main/Controls.h"
#include "ui/main/ProgramState.h"

namespace vesklar::ui {
namespace {

// Creates a named button and appends it to the parent's layout. The parent must already have a
// layout, because layout() is dereferenced. An empty hint leaves the tool tip unset.
QPushButton* newButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {}) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    parent->layout()->addWidget(button);
    return button;
}

} // namespace

FileHandlingPage::FileHandlingPage(ProgramState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName("Filhantering");
    auto* grid = new QGridLayout(this);

    AnvGroupBox = new QGroupBox(QStringLiteral("Användare eller arbetsnummer"), this);
    AnvGroupBox->setObjectName("AnvGroupBox");
    auto* users = new QHBoxLayout(AnvGroupBox);
    UserComboBox = newChoiceBox(AnvGroupBox, "UserComboBox", 20);
    UserComboBox->setToolTip(QStringLiteral("Dubbelklicka på namn för att visa senast använda bibliotek"));
    // A double-click on an editable combo box lands on its line edit, not on the box, so the
    // filter watches the line edit. lineEdit() is dereferenced, which means newChoiceBox must
    // return an editable box.
    UserComboBox->lineEdit()->installEventFilter(this);
    // Stretch factor 2 gives the combo box the spare width, while the two buttons keep their
    // natural size.
    users->addWidget(UserComboBox, 2);
    NyAnvButton = new QPushButton(QStringLiteral("Ny"), AnvGroupBox);
    NyAnvButton->setObjectName("NyAnvButton");
    NyAnvButton->setToolTip(QStringLiteral("Registrera ny användare"));
    users->addWidget(NyAnvButton);
    RedigeraUserButton = new QPushButton(QStringLiteral("Redigera"), AnvGroupBox);
    RedigeraUserButton->setObjectName("RedigeraUserButton");
    RedigeraUserButton->setToolTip(QStringLiteral("Redigera användar fil"));
    users->addWidget(RedigeraUserButton);
    // Sits in row 0 and spans columns 1 and 2, leaving column 0 of the top row empty.
    grid->addWidget(AnvGroupBox, 0, 1, 1, 2);

    GroupBox6 = newGroup(this, "GroupBox6", QStringLiteral("Filhantering"));
    NyFilButton = newButton(GroupBox6, "NyFilButton", QStringLiteral("Ny / Öppna Fil"));
    SaveAsButton = newButton(GroupBox6, "SaveAsButton", QStringLiteral("Spara som"));
    KopieraInFil = newButton(GroupBox6, "KopieraInFil", QStringLiteral("Kopiera In Fil"));
    grid->addWidget(GroupBox6, 1, 0);

    GroupBox12 = newGroup(this, "GroupBox12", QStringLiteral("Radera"));
    RaderBiblButton = newButton(GroupBox12, "RaderBiblButton", QStringLiteral("Radera Bibl"));
    RaderaFilButton = newButton(GroupBox12, "RaderaFilButton", QStringLiteral("Radera Fil"));
    grid->addWidget(GroupBox12, 1, 1);

    MaterialData = newGroup(this, "MaterialData", QStringLiteral("Tilläggsprogram"));
    MaterialButton = newButton(MaterialData, "MaterialButton", QStringLiteral("Materialdata"),
                               QStringLiteral("Hämta materialdataprogram"));
    UppdateraMaterial = newButton(MaterialData, "UppdateraMaterial", QStringLiteral("Uppdatera material"));
    KonverteringsButton = newButton(MaterialData, "KonverteringsButton", QStringLiteral("Konvertering"),
                                    QStringLiteral("Från tidigare programversioner till denna version"));
    grid->addWidget(MaterialData, 1, 2);

    TextStorlekGroupBox = new QGroupBox(QStringLiteral("Textstorlek utskrift"), this);
    TextStorlekGroupBox->setObjectName("TextStorlekGroupBox");
    auto* print = new QGridLayout(TextStorlekGroupBox);
    TextStorlek = newSpin(TextStorlekGroupBox, "TextStorlek", 8, 12, 10);
    RadAvst = newSpin(TextStorlekGroupBox, "RadAvst", 10, 20, 15);
    TextStorlekStored.attach(TextStorlek);
    RadAvstStored.attach(RadAvst);
    // setBuddy ties each caption to its spin box, so a shortcut in the caption would move the
    // focus to the box.
    const auto caption = [this](const QString& text, QSpinBox* spin) {
        auto* label = new QLabel(text, TextStorlekGroupBox);
        label->setBuddy(spin);
        return label;
    };
    print->addWidget(caption(QStringLiteral("Texthöjd"), TextStorlek), 0, 0);
    print->addWidget(TextStorlek, 0, 1);
    print->addWidget(caption(QStringLiteral("Radavstånd"), RadAvst), 1, 0);
    print->addWidget(RadAvst, 1, 1);
    grid->addWidget(TextStorlekGroupBox, 2, 0);

    RadioGroupSprak = newGroup(this, "RadioGroupSprak", QStringLiteral("Utskriftsspråk"));
    SvenskaButton = new QRadioButton(QStringLiteral("Svenska"), RadioGroupSprak);
    SvenskaButton->setObjectName("SvenskaButton");
    // Both radio buttons share RadioGroupSprak as parent, so they are auto-exclusive. Swedish
    // starts checked, so reportLanguage returns 0 until English is picked.
    SvenskaButton->setChecked(true);
    EngelskaButton = new QRadioButton(QStringLiteral("Engelska"), RadioGroupSprak);
    EngelskaButton->setObjectName("EngelskaButton");
    RadioGroupSprak->layout()->addWidget(SvenskaButton);
    RadioGroupSprak->layout()->addWidget(EngelskaButton);
    grid->addWidget(RadioGroupSprak, 2, 1);

    Pixels = new QLabel(this);
    Pixels->setObjectName("Pixels");
    // Spans all three columns of row 3. The label starts with no text.
    grid->addWidget(Pixels, 3, 0, 1, 3);
    // The empty row 4 takes all spare height, so the groups stay packed at the top instead of
    // spreading out.
    grid->setRowStretch(4, 1);

    // Print settings are saved with the general record.
    for (auto* spin : {TextStorlek, RadAvst})
        connect(spin, &QSpinBox::valueChanged, this, [this] { state_.PrintSettingsChanged = true; });
}

// Returns 1 only while EngelskaButton is checked; in every other case it returns 0.
int FileHandlingPage::reportLanguage() const {
    return EngelskaButton->isChecked() ? 1 : 0;
}

// Only a double-click on the combo box's line edit triggers the callback, and an unset
// onUserDoubleClick is skipped. The event is never consumed, so the line edit still handles the
// double-click itself.
bool FileHandlingPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == UserComboBox->lineEdit() && event->type() == QEvent::MouseButtonDblClick &&
        onUserDoubleClick)
        onUserDoubleClick();
    return QWidget::eventFilter(watched, event);
}

} // namespace vesklar::ui

// Entering sections by keyboard: register names typed letter by letter, a new project's and a new
// section's defaults, and texts that are no number, each refused naming its field.

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "ui/SectionInputPageFixture.h"

namespace vesklar::test {
namespace {

using ui::MainWindow;

class SectionPageTyping : public SectionInputPageFixture {
protected:
    // Types a text key by key into a box, as the user does; no message may come up meanwhile,
    // and the box keeps the focus, so no key lands in another field.
    void typeLetterByLetter(QComboBox* box, const QString& text) {
        box->lineEdit()->selectAll();
        QString typed;
        for (QChar ch : text) {
            QTest::keyClick(box, ch.toLatin1());
            typed += ch;
            ASSERT_TRUE(prompter.log.empty()) << "after \"" << typed.toStdString() << "\"";
            ASSERT_TRUE(box->hasFocus()) << "after \"" << typed.toStdString() << "\"";
            // Inline completion may show the rest of a listed name, selected.
            ASSERT_TRUE(box->currentText().startsWith(typed, Qt::CaseInsensitive)) << box->currentText().toStdString();
        }
    }
    QString missing(const char* file) {
        return QStringLiteral("Detta material finns ej i register\rHittar inte filen ") +
               path(programDir.path() / file);
    }
};

struct TypingCase {
    const char* name;
    const char* box;
    const char* typed;
    Qt::Key leaveBy;           // Tab leaves the box, Return checks it in place
    const char* missingFile;   // "" when the register exists
    const char* panel;         // a panel the check shows, "" for none
    int listed;                // items of the list the check fills (pipe dimensions, Kvs), -1 for none
};

class RegisterTyping : public SectionPageTyping, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(RegisterTyping, NameIsCheckedWhenTheBoxIsLeftOrEnterPressed) {
    const TypingCase& c = GetParam();
    openOnSectionPage(chain(1));
    showActive();
    auto* box = control<QComboBox>(c.box);
    focusOn(box);
    prompter.clear();
    state().CalcValidFlag = true;
    typeLetterByLetter(box, QString::fromLatin1(c.typed));
    EXPECT_FALSE(state().CalcValidFlag) << "typing is a change of the input";

    QTest::keyClick(box, c.leaveBy);
    QApplication::processEvents();
    const bool found = *c.missingFile == '\0';
    EXPECT_EQ(prompter.messages(), found ? std::vector<QString>{} : std::vector<QString>{missing(c.missingFile)});
    EXPECT_EQ(prompter.beeps(), found ? 0 : 1);
    EXPECT_EQ(box->hasFocus(), c.leaveBy == Qt::Key_Return);
    EXPECT_EQ(box->currentText().compare(QString::fromLatin1(c.typed), Qt::CaseInsensitive), 0)
        << "the name stays as typed";
    if (*c.panel) {
        EXPECT_TRUE(control<QWidget>(c.panel)->isVisible());
    }
    if (c.listed >= 0) {
        const char* list = std::string_view(c.box) == "StyrValBox" ? "KvsVal" : "RorDimValBox";
        EXPECT_EQ(control<QComboBox>(list)->count(), c.listed);
    }
    // Checked once: leaving the box afterwards asks nothing more.
    focusOn(edit("StrakInfo"));
    EXPECT_EQ(prompter.messages().size(), found ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    SectionPage, RegisterTyping,
    ::testing::Values(
        // Missing registers: one message, naming the file looked for; the dimensions offer "0" only.
        TypingCase{"MissingPipeLeft", "RorMaterialBox", "Xyz", Qt::Key_Tab, "Xyz.rrm", "", 1},
        TypingCase{"MissingPipeEnter", "RorMaterialBox", "Stall", Qt::Key_Return, "Stall.rrm", "", 1},
        TypingCase{"MissingThrottleValve", "VentilValBox", "Nope", Qt::Key_Return, "Nope.rvm", "", -1},
        TypingCase{"MissingControlValve", "StyrValBox", "Nope", Qt::Key_Tab, "Nope.rvm", "", 1},
        // Registers that exist: their lists and panels follow the completed name.
        TypingCase{"PipeLeft", "RorMaterialBox", "Cu", Qt::Key_Tab, "", "", 4},
        TypingCase{"ThrottleValveEnter", "VentilValBox", "Strypa", Qt::Key_Return, "", "VentilPanel", -1},
        TypingCase{"ControlValveEnter", "StyrValBox", "Regla", Qt::Key_Return, "", "StyrPanel", 3},
        TypingCase{"ShutOffValveLeft", "AventilValBox", "Kula", Qt::Key_Tab, "", "", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SectionPageTyping, NameTypedIntoTheSectionBeforeIsNotCheckedOnTheNextOne) {
    const auto net = openOnSectionPage(chain(2));
    showActive();
    auto* material = control<QComboBox>("RorMaterialBox");
    focusOn(material);
    prompter.clear();
    typeLetterByLetter(material, QStringLiteral("Xy"));
    // Page Down saves the typed name with its section and shows the one before.
    QTest::keyClick(material, Qt::Key_PageDown);
    ASSERT_EQ(state().CurrentSection, 1);
    EXPECT_EQ(stored(net)[2].PipeMaterial, "Xy");
    state().CalcValidFlag = true;
    focusOn(material);
    focusOn(edit("Langd"));
    EXPECT_TRUE(prompter.messages().empty());
    EXPECT_FALSE(state().SectionInputChanged) << "the section shown now was not changed";
    EXPECT_TRUE(state().CalcValidFlag);
}

TEST_F(SectionPageTyping, NewProjectRaisesNoMessageAboutItsOwnDefaults) {
    start();
    showActive();
    openProject(projects / "New.rd1");
    showPage(MainWindow::SectionPage);
    ASSERT_EQ(QApplication::focusWidget(), edit("Startnr"));
    prompter.clear();
    // Tab through every field of the page once, the dimension "0" of the empty pipe material too.
    bool passedDimension = false;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        passedDimension = passedDimension || control<QComboBox>("RorDimValBox")->hasFocus();
    }
    EXPECT_TRUE(passedDimension);
    EXPECT_TRUE(prompter.log.empty()) << prompter.messages().front().toStdString();
}

TEST_F(SectionPageTyping, NewSectionTakesOverOnlyTheMaterialAndTheAuthority) {
    // The last section has every valve, a fixed dimension and its own Kvs.
    auto valves = makeSection("2", "3", "Cu");
    valves.FixedDimension = 18;
    valves.ThrottleValve = "Strypa";
    valves.ValveSizeOffset = -2;
    valves.BasicThrottlingFlag = 0;
    valves.ControlValve = "Regla";
    valves.ControlValveKvsWanted = 1.6f;
    valves.ShutOffValve = "Kula";
    valves.Authority = 70;
    openOnSectionPage({makeSection("1", "2", "Cu"), valves});
    prompter.clear();
    control<QPushButton>("NyStracka")->click();
    ASSERT_EQ(state().CurrentSection, 3);
    EXPECT_FALSE(control<QWidget>("AuktoritetsPanel")->isHidden()) << "Kvs 0: the authority decides";
    // What the page would save is the blank section of that material and authority.
    const SectionRecord blank = SectionRecord::blank("Cu", 70);
    EXPECT_EQ(encodeRecord(page()->pageToRecord(blank)), encodeRecord(blank));
    EXPECT_TRUE(prompter.log.empty());
}

struct RefusalCase {
    const char* field;
    bool inBox; // the field is a choice box's edit
    const char* message;
};

TEST_F(SectionPageTyping, TextThatIsNoNumberNamesItsFieldAndGetsTheFocus) {
    const RefusalCase cases[] = {
        {"Langd", false, "Längd: 'tre' är inget giltigt tal"},
        {"Flode", false, "Flöde: 'tre' är inget giltigt tal"},
        {"KSI", false, "Summa engångsmotstånd: 'tre' är inget giltigt tal"},
        {"RorDimValBox", true, "Rördimension: 'tre' är inget giltigt tal"},
    };
    const auto net = openOnSectionPage(chain(2));
    showActive();
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.field);
        show(2);
        QWidget* field = c.inBox ? static_cast<QWidget*>(control<QComboBox>(c.field)) : edit(c.field);
        QLineEdit* text = c.inBox ? control<QComboBox>(c.field)->lineEdit() : edit(c.field);
        focusOn(field);
        text->selectAll();
        QTest::keyClicks(field, "tre");
        focusOn(edit("StrakInfo"));
        prompter.clear();
        // Browsing saves the page first; the save refuses the text.
        control<QToolButton>("BlaeddraDown")->click();
        QApplication::processEvents();
        EXPECT_EQ(prompter.messages(), std::vector<QString>{QString::fromUtf8(c.message)});
        EXPECT_EQ(state().CurrentSection, 2) << "the page stays to be mended";
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(text->text(), QStringLiteral("tre"));
        EXPECT_FLOAT_EQ(stored(net)[2].Length, 20.0f) << "nothing of the page is stored";
        // Mended, the next move goes through.
        show(2);
    }
}

} // namespace
} // namespace vesklar::test

namespace vesklar::test {
namespace {

// A message that sends the user to a field leaves its text selected, so the next key replaces it.
TEST_F(SectionPageTyping, FieldAMessageSendsTheFocusToHasItsTextSelected) {
    const auto net = openOnSectionPage(chain(2));
    showActive();
    const auto typeSeven = [] {
        QWidget* field = QApplication::focusWidget();
        EXPECT_NE(field, nullptr);
        if (field)
            QTest::keyClick(field, Qt::Key_7);
    };

    // Leaving a missing pipe material by Tab: the dimension box entered is refilled with "0".
    {
        SCOPED_TRACE("missing register");
        show(2);
        auto* material = control<QComboBox>("RorMaterialBox");
        focusOn(material);
        prompter.clear();
        typeLetterByLetter(material, QStringLiteral("Xyz"));
        QTest::keyClick(material, Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_EQ(prompter.messages(), std::vector<QString>{missing("Xyz.rrm")});
        auto* dimension = control<QComboBox>("RorDimValBox");
        ASSERT_TRUE(dimension->hasFocus());
        EXPECT_EQ(dimension->currentText(), QStringLiteral("0"));
        typeSeven();
        EXPECT_EQ(dimension->currentText(), QStringLiteral("7")) << "not 07";
    }
    // A text that is no number, refused by the save before browsing.
    {
        SCOPED_TRACE("no number");
        show(2);
        focusOn(edit("Langd"));
        edit("Langd")->setText(QStringLiteral("tre"));
        focusOn(edit("StrakInfo"));
        prompter.clear();
        control<QToolButton>("BlaeddraDown")->click();
        QApplication::processEvents();
        ASSERT_EQ(prompter.messages().size(), 1u);
        ASSERT_TRUE(edit("Langd")->hasFocus());
        typeSeven();
        EXPECT_EQ(edit("Langd")->text(), QStringLiteral("7"));
    }
    // A minimum flow with decimals on the general page: the focus goes back to it.
    {
        SCOPED_TRACE("whole numbers only");
        showPage(MainWindow::GeneralPage);
        focusOn(edit("MinFlow"));
        edit("MinFlow")->setText(QStringLiteral("2,5"));
        prompter.clear();
        QTest::keyClick(edit("MinFlow"), Qt::Key_Tab);
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_EQ(prompter.messages(), std::vector<QString>{QStringLiteral("Endast heltal tillåtet")});
        ASSERT_TRUE(edit("MinFlow")->hasFocus());
        typeSeven();
        EXPECT_EQ(edit("MinFlow")->text(), QStringLiteral("7"));
    }
}

// A valve name typed into its box shows the valve's panel at once, so Tab from the box goes into
// the panel; the register is read only when the box is left. Emptied, the box hides it again.
TEST_F(SectionPageTyping, TypedValveShowsItsPanelSoTabReachesIt) {
    struct Case {
        const char* box;
        const char* typed;
        const char* panel;
        const char* firstInPanel;
    } cases[] = {{"VentilValBox", "Strypa", "VentilPanel", "RelativVentStorlek"},
                 {"StyrValBox", "Regla", "StyrPanel", "KvsVal"}};
    openOnSectionPage(chain(1));
    showActive();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        show(1);
        auto* box = control<QComboBox>(c.box);
        auto* panel = control<QWidget>(c.panel);
        focusOn(box);
        ASSERT_FALSE(panel->isVisible()) << "no valve chosen in the section";
        prompter.clear();
        typeLetterByLetter(box, QString::fromLatin1(c.typed).left(1));
        EXPECT_TRUE(panel->isVisible()) << "shown at the first letter";
        box->lineEdit()->selectAll(); // the rest of a listed name may be completed inline
        QTest::keyClick(box, Qt::Key_Backspace);
        ASSERT_TRUE(box->currentText().isEmpty());
        EXPECT_FALSE(panel->isVisible()) << "an emptied box hides it";
        typeLetterByLetter(box, QString::fromLatin1(c.typed));
        EXPECT_TRUE(panel->isVisible());
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_TRUE(prompter.messages().empty());
        EXPECT_TRUE(panel->isVisible());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.firstInPanel));
        // Leaving the panel for another field hides it, as entering that field says.
        focusOn(edit("Langd"));
        EXPECT_FALSE(panel->isVisible());
    }
}

} // namespace
} // namespace vesklar::test

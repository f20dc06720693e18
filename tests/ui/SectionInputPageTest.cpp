// The section page: numbering check, browsing, new and deleted sections, the transition code,
// the register boxes with their panels and info memo, and the checks when an edit is left.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "ui/SectionInputPageFixture.h"
#include "ui/main/ProjectRecords.h"

namespace vesklar::test {
namespace {

using ui::MainWindow;

// Adds nothing to the fixture; it names the test suite.
class SectionPage : public SectionInputPageFixture {};

// nodes lists each section's start and end texts in order, and shown is the 1-based section
// displayed before typing. messages are expected in order, each with one beep; ok and stillPending
// are the expected flags after the check.
struct NumberingCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> nodes;
    int shown;
    const char* start;
    const char* end;
    std::vector<const char*> messages;
    bool ok;
    bool stillPending;
};

class NumberingCheck : public SectionInputPageFixture, public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(NumberingCheck, Messages) {
    const NumberingCase& c = GetParam();
    std::vector<SectionRecord> sections;
    for (const auto& [start, end] : c.nodes)
        sections.push_back(makeSection(start, end));
    openOnSectionPage(sections);
    show(c.shown);
    prompter.clear();
    // Clearing first makes the edit register a change even when the new text equals the old.
    // Example: OwnNumbersKept shows section 2, "2"-"3", and types "2", which setText alone would
    // not report as an edit, so NumberCheckPending would stay unset.
    edit("Startnr")->clear();
    edit("Startnr")->setText(QString::fromUtf8(c.start));
    edit("Slutnr")->setText(QString::fromUtf8(c.end));
    ASSERT_TRUE(state().NumberCheckPending);
    // The check is called directly rather than through leaving the edit.
    page()->StrackNrKontroll();
    std::vector<QString> expected;
    for (const char* m : c.messages)
        expected.push_back(QString::fromUtf8(m));
    EXPECT_EQ(prompter.messages(), expected);
    // Each message comes with one beep.
    EXPECT_EQ(prompter.beeps(), static_cast<int>(expected.size()));
    EXPECT_EQ(state().NumberCheckOk, c.ok);
    EXPECT_EQ(state().NumberCheckPending, c.stillPending);
}

// Only start numbers are compared with other sections. In "Unique" section 2 becomes 7-3 and the
// end 3, already a start of section 3, passes. In "DoubledStart" section 3 gets start 1, held by
// section 1, so one message is told and the check fails.
INSTANTIATE_TEST_SUITE_P(
    SectionPage, NumberingCheck,
    ::testing::Values(
        NumberingCase{"Unique", {{"1", "2"}, {"2", "3"}, {"3", "4"}}, 2, "7", "3", {}, true, false},
        NumberingCase{"OwnNumbersKept", {{"1", "2"}, {"2", "3"}}, 2, "2", "3", {}, true, false},
        NumberingCase{"DoubledStart",
                      {{"1", "2"}, {"2", "3"}, {"3", "4"}},
                      3,
                      "1",
                      "4",
                      {"StartNr upptaget"},
                      false,
                      false},
        // One message for each section that holds the number.
        NumberingCase{"StartHeldTwice",
                      {{"1", "2"}, {"1", "3"}, {"3", "4"}},
                      3,
                      "1",
                      "4",
                      {"StartNr upptaget", "StartNr upptaget"},
                      false,
                      false},
        NumberingCase{"StartEqualsEnd",
                      {{"1", "2"}, {"2", "3"}},
                      1,
                      "5",
                      "5",
                      {"Start- och slutnr måste vara olika"},
                      false,
                      false},
        // Case matters: node numbers are texts.
        NumberingCase{"CaseMatters", {{"a", "b"}, {"B", "c"}}, 2, "A", "b", {}, true, false},
        // A project of one section is not checked at all.
        NumberingCase{"OneSection", {{"1", "2"}}, 1, "5", "5", {}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Start 5 of section 2 is held by section 5. The first click is stopped with a message, but
// NumberCheckOk is left set, so the second click moves on and saves the duplicate. stored()
// includes record 0, so index 2 is section 2.
TEST_F(SectionPage, FailedCheckHoldsOneMoveThenTheDuplicateIsSaved) {
    const auto net = openOnSectionPage(chain(5));
    show(2);
    prompter.clear();
    edit("Startnr")->setText(QStringLiteral("5"));
    control<QToolButton>("BlaeddraUp")->click();
    EXPECT_EQ(prompter.messages(), strings({"StartNr upptaget"}));
    EXPECT_EQ(state().CurrentSection, 2);
    EXPECT_TRUE(state().NumberCheckOk) << "the next try goes through";
    control<QToolButton>("BlaeddraUp")->click();
    EXPECT_EQ(state().CurrentSection, 3);
    EXPECT_EQ(stored(net)[2].StartNode, "5");
    EXPECT_EQ(prompter.messages().size(), 1u);
}

// Section 3 is 3-4, so start 4 equals its end and leaving the edit reports it once.
TEST_F(SectionPage, LeavingTheStartNumberChecksIt) {
    openOnSectionPage(chain(3));
    showActive();
    focusOn(edit("Startnr"));
    prompter.clear();
    edit("Startnr")->setText(QStringLiteral("4"));
    focusOn(edit("Langd"));
    EXPECT_EQ(prompter.messages(), strings({"Start- och slutnr måste vara olika"}));
    EXPECT_FALSE(state().NumberCheckPending);
    // Leaving again without an edit checks nothing.
    focusOn(edit("Slutnr"));
    focusOn(edit("Langd"));
    EXPECT_EQ(prompter.messages().size(), 1u);
}

// The last section is shown at first, so Up cannot move. It beeps, yet the edit is saved and the
// changed flag cleared. stored()[3] is section 3 because record 0 comes first.
TEST_F(SectionPage, BrowsingStopsAtBothEnds) {
    const auto net = openOnSectionPage(chain(3));
    ASSERT_EQ(state().CurrentSection, 3);
    prompter.clear();
    QTest::keyClicks(edit("StrakInfo"), "slut");
    control<QToolButton>("BlaeddraUp")->click();
    EXPECT_EQ(state().CurrentSection, 3);
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_EQ(stored(net)[3].InfoText, "slut") << "a change is saved even at the end";
    EXPECT_FALSE(state().SectionInputChanged);

    QTest::keyClicks(edit("StrakInfo"), "!");
    control<QToolButton>("BlaeddraDown")->click();
    EXPECT_EQ(state().CurrentSection, 2);
    EXPECT_EQ(stored(net)[3].InfoText, "slut!");
    EXPECT_EQ(control<QLabel>("StrackNr")->text(), QStringLiteral("2"));
    EXPECT_EQ(edit("Startnr")->text(), QStringLiteral("2"));

    // Two Down clicks from section 2 reach section 1, and the one after beeps without a message.
    control<QToolButton>("BlaeddraDown")->click();
    prompter.clear();
    control<QToolButton>("BlaeddraDown")->click();
    EXPECT_EQ(state().CurrentSection, 1);
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_TRUE(prompter.messages().empty());
    EXPECT_TRUE(state().CalcValidFlag) << "browsing changes no input";
}

TEST_F(SectionPage, PageKeysBrowse) {
    openOnSectionPage(chain(3));
    showActive();
    focusOn(edit("Langd"));
    // PageDown moves to the lower section number and PageUp to the higher.
    QTest::keyClick(edit("Langd"), Qt::Key_PageDown);
    EXPECT_EQ(state().CurrentSection, 2);
    QTest::keyClick(edit("Startnr"), Qt::Key_PageUp);
    EXPECT_EQ(state().CurrentSection, 3);
    EXPECT_TRUE(edit("Startnr")->hasFocus());
}

TEST_F(SectionPage, BrowsingWithoutAProjectSaysSo) {
    start();
    showPage(MainWindow::SectionPage);
    prompter.clear();
    for (const char* button : {"BlaeddraUp", "BlaeddraDown"})
        control<QToolButton>(button)->click();
    // Two browse buttons and four page buttons: six clicks, each telling the project message with
    // a beep, and none opens a dialog.
    for (const char* button : {"NyStracka", "RaderaButton", "StrackSoek", "KopiaStracka"})
        control<QPushButton>(button)->click();
    EXPECT_EQ(prompter.messages(),
              std::vector<QString>(6, QStringLiteral("Fil måste väljas före hantering av data")));
    EXPECT_EQ(prompter.beeps(), 6);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(SectionPage, NewSectionIsAppendedBlankWithTheShownMaterialAndAuthority) {
    auto last = makeSection("2", "3", "Koppar");
    last.Authority = 70;
    const auto net = openOnSectionPage({makeSection("1", "2"), last});
    prompter.clear();
    // The shown section is the last, 2-3 in "Koppar" with authority 70; the new one copies those
    // two fields, gets flow factor 1 and basic throttling 1, and leaves the rest blank.
    control<QPushButton>("NyStracka")->click();
    EXPECT_EQ(state().SectionCount, 3);
    EXPECT_EQ(state().CurrentSection, 3);
    EXPECT_EQ(control<QLabel>("StrackNr")->text(), QStringLiteral("3"));
    const auto records = stored(net);
    // Record 0 plus three sections.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[3].StartNode, "");
    EXPECT_EQ(records[3].PipeMaterial, "Koppar");
    EXPECT_EQ(records[3].Authority, 70);
    EXPECT_EQ(records[3].FlowFactor, 1.0f);
    EXPECT_EQ(records[3].BasicThrottlingFlag, 1);
    EXPECT_EQ(edit("Startnr")->text(), QString());
    EXPECT_EQ(edit("Langd")->text(), QStringLiteral("0"));
    EXPECT_FALSE(state().SectionInputChanged);
    EXPECT_FALSE(state().NumberCheckPending);

    // The blank last section is shown again rather than a second one made.
    show(1);
    // The last section has an empty start, so the button shows it again instead of adding a
    // fourth.
    control<QPushButton>("NyStracka")->click();
    EXPECT_EQ(state().CurrentSection, 3);
    EXPECT_EQ(state().SectionCount, 3);
    EXPECT_EQ(stored(net).size(), 4u);
    EXPECT_TRUE(prompter.messages().empty());
}

TEST_F(SectionPage, NewSectionSavesTheShownOneFirst) {
    const auto net = openOnSectionPage(chain(2));
    QTest::keyClicks(edit("StrakInfo"), "x");
    control<QPushButton>("NyStracka")->click();
    // The typed info text is in section 2's record, so the shown section was saved before the new
    // one was added.
    EXPECT_EQ(stored(net)[2].InfoText, "x");
    EXPECT_EQ(state().SectionCount, 3);
}

TEST_F(SectionPage, NewSectionStopsAtTheLargestNumber) {
    openOnSectionPage(chain(999));
    control<QPushButton>("NyStracka")->click();
    // 999 + 1 = 1000 sections; the button is then disabled, so no further section can be added.
    EXPECT_EQ(state().SectionCount, 1000);
    EXPECT_FALSE(control<QPushButton>("NyStracka")->isEnabled());
}

TEST_F(SectionPage, DeletingAMiddleSectionMovesTheLaterOnesDown) {
    const auto net = openOnSectionPage(chain(4));
    const auto before = stored(net);
    show(2);
    prompter.clear();
    // The question must come with this exact text; answering yes deletes section 2 of 4.
    prompter.answer(QStringLiteral("Skall sträcka raderas ?"), true);
    control<QPushButton>("RaderaButton")->click();
    const auto after = stored(net);
    ASSERT_EQ(after.size(), 4u) << "record 0 and three sections";
    // Section 1 is unchanged and sections 3 and 4 move down one record each. The page stays on
    // number 2, which now shows the old section 3 with start "3".
    EXPECT_EQ(encodeRecord(after[1]), encodeRecord(before[1]));
    EXPECT_EQ(encodeRecord(after[2]), encodeRecord(before[3]));
    EXPECT_EQ(encodeRecord(after[3]), encodeRecord(before[4]));
    EXPECT_EQ(state().SectionCount, 3);
    EXPECT_EQ(state().CurrentSection, 2);
    EXPECT_EQ(edit("Startnr")->text(), QStringLiteral("3"));
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_FALSE(state().SectionInputChanged) << "the section moved in is shown as stored";
    EXPECT_FALSE(state().CalcValidFlag);
    // The results are marked no longer valid in the general record at once.
    EXPECT_EQ(ui::readGeneralLenient(net.general()).ResultsValid, 0);
    showPage(MainWindow::FilePage);
    EXPECT_TRUE(std::filesystem::is_regular_file(net.sections()));
    // Only the project's files, and its lock while it is open.
    for (const auto& entry : std::filesystem::directory_iterator(projects.path()))
        EXPECT_TRUE(entry.path().stem() == "Net" || entry.path() == projectLockPath(projects / "Net"))
            << "no temporary file left: " << entry.path();
}

TEST_F(SectionPage, DeletingTheLastSectionShowsTheOneBefore) {
    const auto net = openOnSectionPage(chain(4));
    prompter.answer(QStringLiteral("Skall sträcka raderas ?"), true);
    control<QPushButton>("RaderaButton")->click();
    EXPECT_EQ(stored(net).size(), 4u);
    // With the last section gone the page shows the new last one, 3.
    EXPECT_EQ(state().CurrentSection, 3);
    EXPECT_EQ(state().SectionCount, 3);
    EXPECT_EQ(edit("Startnr")->text(), QStringLiteral("3"));
}

TEST_F(SectionPage, DeletingIsRefusedForTheOnlySectionAndUndoneByCancel) {
    const auto single = openOnSectionPage(chain(1));
    prompter.clear();
    // The only section is refused with a message and no question; the file keeps record 0 and one
    // section.
    control<QPushButton>("RaderaButton")->click();
    EXPECT_EQ(prompter.messages(), strings({"Endast denna sträcka kvar. Går ej att radera"}));
    EXPECT_EQ(stored(single).size(), 2u);

    // The window is destroyed so a second project opens in a fresh one.
    form.reset();
    const auto net = openOnSectionPage(chain(3));
    const auto before = std::filesystem::file_size(net.sections());
    // Answering no leaves the file size, the count and the results' validity as they were.
    prompter.answer(QStringLiteral("Skall sträcka raderas ?"), false);
    control<QPushButton>("RaderaButton")->click();
    EXPECT_EQ(std::filesystem::file_size(net.sections()), before);
    EXPECT_EQ(state().SectionCount, 3);
    EXPECT_TRUE(state().CalcValidFlag);
}

TEST_F(SectionPage, DeletingFromAFullProjectEnablesNewSectionAgain) {
    // 1000 sections is full, so the new-section button starts disabled.
    openOnSectionPage(chain(1000));
    ASSERT_FALSE(control<QPushButton>("NyStracka")->isEnabled());
    prompter.answer(QStringLiteral("Skall sträcka raderas ?"), true);
    control<QPushButton>("RaderaButton")->click();
    EXPECT_EQ(state().SectionCount, 999);
    EXPECT_TRUE(control<QPushButton>("NyStracka")->isEnabled());
}

TEST(TransitionCode, AcceptedTexts) {
    // Accepted: a single digit 0 to 4 with surrounding spaces. Rejected: empty, blank, out of
    // range, a sign, a leading zero, more than one token, a letter.
    for (const char* text : {"0", "1", "4", " 3", "2 "})
        EXPECT_TRUE(ui::transitionCodeAccepted(QString::fromUtf8(text))) << text;
    for (const char* text : {"", " ", "5", "-1", "01", "1 2", "a", "0 1 2 3 4"})
        EXPECT_FALSE(ui::transitionCodeAccepted(QString::fromUtf8(text))) << text;
}

TEST_F(SectionPage, TransitionCodeBoxAndButtons) {
    auto s = makeSection("1", "2");
    s.TransitionCode = 2;
    s.ThrottleValve = "Strypa";
    openOnSectionPage({s});
    showActive();
    auto* box = control<QGroupBox>("KodBox");
    EXPECT_TRUE(control<QWidget>("VentilPanel")->isVisible());
    // The code box shows only while the code edit has the focus, and it replaces the valve panel
    // meanwhile.
    EXPECT_FALSE(box->isVisible());
    focusOn(edit("OvergKod"));
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(control<QWidget>("VentilPanel")->isVisible());
    EXPECT_TRUE(control<QToolButton>("Kod2Btn")->isChecked());
    EXPECT_FALSE(control<QToolButton>("Kod0Btn")->isChecked());

    state().CalcValidFlag = true;
    // A code button writes its digit into the edit, moves the check to itself, marks the input
    // changed and the results invalid, and leaves the focus in the edit.
    control<QToolButton>("Kod4Btn")->click();
    EXPECT_EQ(edit("OvergKod")->text(), QStringLiteral("4"));
    EXPECT_TRUE(control<QToolButton>("Kod4Btn")->isChecked());
    EXPECT_FALSE(control<QToolButton>("Kod2Btn")->isChecked());
    EXPECT_TRUE(state().SectionInputChanged);
    EXPECT_FALSE(state().CalcValidFlag);
    EXPECT_TRUE(edit("OvergKod")->hasFocus()) << "the buttons take no focus";

    focusOn(edit("Langd"));
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(prompter.messages().empty());
}

TEST_F(SectionPage, WrongTransitionCodeHoldsTheFocus) {
    openOnSectionPage(chain(1));
    showActive();
    focusOn(edit("OvergKod"));
    edit("OvergKod")->setText(QStringLiteral("5"));
    prompter.clear();
    // A wrong code keeps the focus in the edit without any message or beep.
    focusOn(edit("Langd"));
    EXPECT_TRUE(edit("OvergKod")->hasFocus());
    EXPECT_TRUE(prompter.log.empty()) << "leaving shows no message";

    // A click on the edit says what is wrong, once.
    QTest::mouseClick(edit("OvergKod"), Qt::LeftButton);
    EXPECT_EQ(prompter.messages(), strings({"Felaktig övergångskod"}));

    // An empty code is no code either; entering the edit puts "0" into it.
    edit("OvergKod")->clear();
    focusOn(edit("Langd"));
    EXPECT_TRUE(edit("OvergKod")->hasFocus());
    edit("OvergKod")->setText(QStringLiteral("3"));
    focusOn(edit("Langd"));
    EXPECT_TRUE(edit("Langd")->hasFocus());
    edit("OvergKod")->clear();
    // Entering an empty edit fills in "0" and checks the 0 button.
    focusOn(edit("OvergKod"));
    EXPECT_EQ(edit("OvergKod")->text(), QStringLiteral("0"));
    EXPECT_TRUE(control<QToolButton>("Kod0Btn")->isChecked());
}

TEST_F(SectionPage, EnteringTheCodeByMouseRunsTheCheckOnce) {
    openOnSectionPage(chain(1));
    showActive();
    edit("OvergKod")->setText(QStringLiteral("7"));
    focusOn(edit("Langd"));
    prompter.clear();
    // Code 7 was set without the edit having the focus. A click brings both a focus and a click
    // event, yet the message comes once.
    QTest::mouseClick(edit("OvergKod"), Qt::LeftButton);
    EXPECT_EQ(prompter.messages(), strings({"Felaktig övergångskod"}));
}

TEST_F(SectionPage, ThrottleValveShowsItsPanelAndInfo) {
    openOnSectionPage(chain(1));
    showActive();
    auto* valves = control<QComboBox>("VentilValBox");
    focusOn(valves);
    state().CalcValidFlag = true;
    // Picking the throttle valve shows its panel. The memo shows the register's Kv drop 1.25 and
    // its two info lines, and the results are marked invalid.
    pick(valves, QStringLiteral("Strypa"));
    EXPECT_TRUE(control<QWidget>("VentilPanel")->isVisible());
    EXPECT_EQ(control<QPlainTextEdit>("Memo2")->toPlainText(),
              QStringLiteral("Kv för tryck = 1.25\nInjusteringsventil DN15-20\nTillverkare AB"));
    EXPECT_FALSE(state().CalcValidFlag);
    focusOn(edit("Langd"));
    EXPECT_EQ(control<QPlainTextEdit>("Memo2")->toPlainText(), QString())
        << "leaving the box empties the memo";
    EXPECT_FALSE(control<QWidget>("VentilPanel")->isVisible());

    // Entering shows the same without marking a change.
    state().CalcValidFlag = true;
    state().SectionInputChanged = false;
    focusOn(control<QComboBox>("AventilValBox"));
    // Focus comes back via another box, so entering shows the panel and memo again without marking
    // a change.
    focusOn(valves);
    EXPECT_TRUE(control<QWidget>("VentilPanel")->isVisible());
    EXPECT_TRUE(
        control<QPlainTextEdit>("Memo2")->toPlainText().startsWith(QStringLiteral("Kv för tryck = 1.25")));
    EXPECT_TRUE(state().CalcValidFlag);
    EXPECT_FALSE(state().SectionInputChanged);
    EXPECT_TRUE(prompter.messages().empty());
}

TEST_F(SectionPage, PipeMaterialRefillsTheDimensionsAndShowsItsInfo) {
    // false gives decimal commas, as in "0,63" below.
    openOnSectionPage(chain(1), false);
    showActive();
    auto* material = control<QComboBox>("RorMaterialBox");
    focusOn(material);
    pick(material, QStringLiteral("Cu"));
    auto* dims = control<QComboBox>("RorDimValBox");
    // The Cu register has three dimensions 15, 18 and 22. The box holds one more entry before
    // them, so "18" sits at index 2.
    ASSERT_EQ(dims->count(), 4);
    EXPECT_EQ(dims->itemText(2), QStringLiteral("18"));
    EXPECT_EQ(control<QPlainTextEdit>("Memo2")->toPlainText(), QStringLiteral("Koppar hårt\nEN 1057\n"));

    // A name typed by hand that names no register: told once, when the box is left.
    prompter.clear();
    material->lineEdit()->setText(QStringLiteral("Xyz"));
    // Setting the text alone is not a user edit, so textEdited is emitted by hand as typing would.
    Q_EMIT material->lineEdit()->textEdited(QStringLiteral("Xyz"));
    EXPECT_TRUE(prompter.messages().empty());
    focusOn(edit("Langd"));
    // The message names the register file looked for, program folder plus name plus ".rrm".
    EXPECT_EQ(prompter.messages(), std::vector<QString>{QStringLiteral("Detta material finns ej i register\rHittar inte filen ") +
                                                        path(programDir.path() / "Xyz.rrm")});
    EXPECT_EQ(dims->count(), 1);
    // Only one entry is left in the dimension box, while the info text read from Cu stays.
    EXPECT_EQ(page()->PipeRegisterInfo1, "Koppar hårt") << "a missing register keeps the texts read before";
}

TEST_F(SectionPage, ControlValveShowsKvsAndAuthority) {
    openOnSectionPage(chain(1), false);
    showActive();
    auto* valve = control<QComboBox>("StyrValBox");
    auto* kvs = control<QComboBox>("KvsVal");
    auto* authority = control<QWidget>("AuktoritetsPanel");
    focusOn(valve);
    pick(valve, QStringLiteral("Regla"));
    EXPECT_TRUE(control<QWidget>("StyrPanel")->isVisible());
    // Regla has Kvs 0.63 and 1.6, shown with commas after one leading "0" entry; "0" is current.
    ASSERT_EQ(kvs->count(), 3);
    EXPECT_EQ(kvs->itemText(1), QStringLiteral("0,63"));
    EXPECT_EQ(kvs->currentText(), QStringLiteral("0"));
    EXPECT_TRUE(authority->isVisible());
    EXPECT_EQ(control<QPlainTextEdit>("Memo2")->toPlainText(), QStringLiteral("Styrventil tvåvägs\nPN16\n"));

    // A chosen Kvs hides the authority panel and "0" shows it again.
    pick(kvs, QStringLiteral("0,63"));
    EXPECT_FALSE(authority->isVisible());
    pick(kvs, QStringLiteral("0"));
    EXPECT_TRUE(authority->isVisible());

    // Leaving the panel with a Kvs the valve does not have.
    focusOn(kvs);
    kvs->setEditText(QStringLiteral("0,7"));
    prompter.clear();
    focusOn(edit("Langd"));
    // A Kvs not in the register is told on leaving, and the typed text is kept.
    EXPECT_EQ(prompter.messages(), strings({"Angivet Kvs finns ej för ventilen"}));
    EXPECT_EQ(kvs->currentText(), QStringLiteral("0,7")) << "the text stays";

    // Emptying the valve shows the authority and hides the panel once the box is left.
    focusOn(valve);
    valve->setEditText({});
    Q_EMIT valve->lineEdit()->textEdited({});
    focusOn(edit("Langd"));
    EXPECT_FALSE(control<QWidget>("StyrPanel")->isVisible());
    EXPECT_TRUE(authority->isHidden() == false);
}

TEST_F(SectionPage, EnteringTheControlValveBoxMarksTheInputChanged) {
    auto s = makeSection("1", "2");
    s.ControlValve = "Regla";
    s.ControlValveKvsWanted = 1.6f;
    openOnSectionPage({s});
    showActive();
    EXPECT_TRUE(state().CalcValidFlag);
    focusOn(control<QComboBox>("StyrValBox"));
    EXPECT_TRUE(control<QWidget>("StyrPanel")->isVisible());
    EXPECT_FALSE(control<QWidget>("AuktoritetsPanel")->isVisible());
    // With a stored control valve and Kvs, entering the box alone marks the input changed and the
    // results invalid, unlike the throttle valve box.
    EXPECT_FALSE(state().CalcValidFlag);
    EXPECT_TRUE(state().SectionInputChanged);
}

TEST_F(SectionPage, UnknownDimensionIsReportedOnLeaving) {
    auto s = makeSection("1", "2", "Cu");
    s.FixedDimension = 18;
    openOnSectionPage({s});
    showActive();
    auto* dims = control<QComboBox>("RorDimValBox");
    focusOn(dims);
    focusOn(edit("Langd"));
    EXPECT_TRUE(prompter.messages().empty());
    focusOn(dims);
    // 18 is in the Cu register, so leaving at first tells nothing; 17 is not, so it is told.
    dims->setEditText(QStringLiteral("17"));
    focusOn(edit("Langd"));
    EXPECT_EQ(prompter.messages(), strings({"Angiven rördimension finns ej"}));
    EXPECT_EQ(dims->currentText(), QStringLiteral("17"));
    // Unlike a wrong transition code, the focus is not held here.
    EXPECT_TRUE(edit("Langd")->hasFocus());
}

TEST_F(SectionPage, WaterVolumeMustBeAWholeNumber) {
    openOnSectionPage(chain(1));
    showActive();
    auto* volume = edit("VattenVolym");
    // Each of a decimal, a letter and an empty text holds the focus in the edit without a message.
    for (const char* bad : {"1.5", "x", ""}) {
        focusOn(volume);
        volume->setText(QString::fromUtf8(bad));
        focusOn(edit("Langd"));
        EXPECT_TRUE(volume->hasFocus()) << bad;
    }
    // A trailing space is accepted.
    volume->setText(QStringLiteral("12 "));
    focusOn(edit("Langd"));
    EXPECT_TRUE(edit("Langd")->hasFocus());
    EXPECT_TRUE(prompter.messages().empty());
}

TEST_F(SectionPage, MinimumFlowMustBeAWholeNumber) {
    openOnSectionPage(chain(1));
    showPage(MainWindow::GeneralPage);
    showActive();
    auto* minFlow = edit("MinFlow");
    focusOn(minFlow);
    // A decimal comma is refused with a message and the focus is held.
    minFlow->setText(QStringLiteral("2,5"));
    prompter.clear();
    focusOn(edit("Sluttryck"));
    EXPECT_TRUE(minFlow->hasFocus());
    EXPECT_EQ(prompter.messages(), strings({"Endast heltal tillåtet"}));
    minFlow->setText(QStringLiteral("25"));
    focusOn(edit("Sluttryck"));
    EXPECT_TRUE(edit("Sluttryck")->hasFocus());
    EXPECT_EQ(prompter.messages().size(), 1u);
}

TEST_F(SectionPage, MinimumFlowAndWaterDataChecksDoNotSendTheFocusToAndFro) {
    // Equal supply and return temperatures make the water data wrong too, so two checks could send
    // the focus back and forth.
    GeneralRecord g = defaultGeneral();
    g.SupplyTemp = 60;
    g.ReturnTemp = 60;
    openOnSectionPage(chain(2), true, g);
    showPage(MainWindow::GeneralPage);
    showActive();
    auto* minFlow = edit("MinFlow");
    focusOn(minFlow);
    minFlow->setText(QStringLiteral("2.5"));
    prompter.clear();
    focusOn(edit("TilloppsTemp"));
    // Several rounds of events let any queued focus returns run before the result is read.
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
    EXPECT_EQ(prompter.messages(), strings({"Endast heltal tillåtet"}));
    EXPECT_TRUE(minFlow->hasFocus()) << "the minimum flow is mended first";
}

TEST_F(SectionPage, ClickingAnEditHidesThePanels) {
    auto s = makeSection("1", "2");
    s.ThrottleValve = "Strypa";
    s.ControlValve = "Regla";
    openOnSectionPage({s});
    showActive();
    EXPECT_TRUE(control<QWidget>("VentilPanel")->isVisible());
    EXPECT_TRUE(control<QWidget>("StyrPanel")->isVisible());
    // A click on an edit hides both the valve and the control panels.
    QTest::mouseClick(edit("StrakInfo"), Qt::LeftButton);
    EXPECT_FALSE(control<QWidget>("VentilPanel")->isVisible());
    EXPECT_FALSE(control<QWidget>("StyrPanel")->isVisible());
}

TEST_F(SectionPage, RadiatorListBoxFollowsTheStartNumber) {
    openOnSectionPage(chain(1));
    auto* box = control<QCheckBox>("VisaRadiatorCheckBox");
    EXPECT_TRUE(box->isEnabled());
    std::vector<bool> shown;
    // Records each time the page asks to show or hide the radiator list.
    page()->showRadiatorList = [&](bool on) { shown.push_back(on); };
    box->setChecked(true);
    // An empty start number unchecks and disables the box, and the list is hidden again: true then
    // false.
    edit("Startnr")->clear();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
    // A number enables the box again but leaves it unchecked.
    edit("Startnr")->setText(QStringLiteral("9"));
    EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
}

} // namespace
} // namespace vesklar::test

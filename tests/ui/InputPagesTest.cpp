// The general and section pages: loaders, savers, flows in the three units, the change flags,
// the save test with its revision stamp, and closing the program.

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>

#include "model/Durability.h"
#include "platform/Clock.h"
#include "ui/MainWindowFixture.h"
#include "ui/main/ProjectRecords.h"

namespace vesklar::test {
namespace {

using ui::MainWindow;
namespace fs = std::filesystem;

// Main-window fixture for the general and section pages; each test writes a net, starts the window
// and reads the files back after a page change has saved them.
class InputPages : public MainWindowFixture {
protected:
    // Net of two sections with valid results, opened at start-up.
    ProjectFiles openValidNet(GeneralRecord g = defaultGeneral()) {
        // Forced to 1 so that a test can see whether an edit clears it in the saved general file.
        g.ResultsValid = 1;
        auto second = makeSection("2", "3", "Koppar", 20.0f, 0.1f);
        auto net = writeNet({makeSection("1", "2", "Stal", 10.0f, 0.2f), second}, g);
        // Passing the general file at start-up opens the project without the file page, and the
        // section page then shows section 2, the last one.
        start({path(net.general())});
        return net;
    }
    SectionRecord section(const ProjectFiles& net, int n) {
        return readRecordAt<SectionRecord>(net.sections(), n);
    }
    // The general file is read with readGeneralLenient.
    GeneralRecord general(const ProjectFiles& net) { return ui::readGeneralLenient(net.general()); }
};

TEST_F(InputPages, InfoTextOnlyKeepsTheResultsValid) {
    const auto net = openValidNet();
    showPage(MainWindow::SectionPage);
    EXPECT_TRUE(state().CalcValidFlag) << "loading a section is no change";
    EXPECT_FALSE(state().SectionInputChanged);
    // An info-text edit marks the section input changed but keeps CalcValidFlag, since it does not
    // touch the calculation.
    QTest::keyClicks(edit("StrakInfo"), "pump");
    EXPECT_TRUE(state().SectionInputChanged);
    EXPECT_TRUE(state().CalcValidFlag);
    // Leaving the page saves the section, stores ResultsValid unchanged and clears the pending
    // flag.
    showPage(MainWindow::FilePage);
    EXPECT_EQ(section(net, 2).InfoText, "pump");
    EXPECT_EQ(general(net).ResultsValid, 1);
    EXPECT_FALSE(state().SectionInputChanged);
}

TEST_F(InputPages, LengthEditMarksTheResultsInvalid) {
    const auto net = openValidNet();
    showPage(MainWindow::SectionPage);
    edit("Langd")->clear();
    QTest::keyClicks(edit("Langd"), "12.5");
    // A length edit clears CalcValidFlag at once, and the save then writes ResultsValid 0.
    EXPECT_FALSE(state().CalcValidFlag);
    showPage(MainWindow::FilePage);
    EXPECT_EQ(section(net, 2).Length, 12.5f);
    EXPECT_EQ(general(net).ResultsValid, 0);
}

TEST_F(InputPages, SavedPagesAreOnTheDiskBeforeThePageChanges) {
    const auto net = openValidNet();
    std::vector<fs::path> synced;
    // observeSyncs installs the callback and returns the previous one, which is put back before
    // the assertions.
    const SyncObserver previous = observeSyncs([&](const fs::path& p, bool isFolder) {
        if (!isFolder)
            synced.push_back(p);
    });
    showPage(MainWindow::SectionPage);
    edit("Langd")->clear();
    QTest::keyClicks(edit("Langd"), "12.5");
    showPage(MainWindow::GeneralPage);
    // Snapshot taken right after leaving the section page, so it proves the section file was
    // synced before the page changed.
    const auto afterSection = synced;
    QTest::keyClicks(edit("Sign"), "EK");
    showPage(MainWindow::FilePage);
    observeSyncs(previous);
    auto has = [](const std::vector<fs::path>& files, const fs::path& file) {
        return std::any_of(files.begin(), files.end(), [&](const fs::path& p) {
            // fs::equivalent with an error_code treats differently spelled paths to one file as
            // equal and gives false instead of throwing.
            std::error_code ec;
            return fs::equivalent(p, file, ec);
        });
    };
    EXPECT_TRUE(has(afterSection, net.sections())) << "section page";
    EXPECT_TRUE(has(synced, net.general())) << "general page";
    EXPECT_EQ(general(net).Signature, "EK");
}

TEST_F(InputPages, BrowsingThenSavingKeepsTheResultsValid) {
    const auto net = openValidNet();
    showPage(MainWindow::SectionPage);
    // Browsing down from section 2 loads section 1 without invalidating the results.
    control<QToolButton>("BlaeddraDown")->click();
    EXPECT_EQ(state().CurrentSection, 1);
    EXPECT_EQ(edit("Startnr")->text(), QStringLiteral("1"));
    EXPECT_EQ(control<QComboBox>("RorMaterialBox")->currentText(), QStringLiteral("Stal"));
    EXPECT_TRUE(state().CalcValidFlag);
    QTest::keyClicks(edit("StrakInfo"), "x");
    showPage(MainWindow::FilePage);
    EXPECT_EQ(section(net, 1).InfoText, "x");
    EXPECT_EQ(general(net).ResultsValid, 1);
    // Only the info text changed; the results of the section stay too.
    EXPECT_EQ(section(net, 1).Length, 10.0f);
}

TEST_F(InputPages, SavedEditInAnOpenedProjectStampsTheRevisionDate) {
    const auto net = openValidNet();
    showPage(MainWindow::SectionPage);
    QTest::keyClicks(edit("StrakInfo"), "x");
    showPage(MainWindow::FilePage);
    // The expected date comes from the fixture clock, formatted by platform::shortDateText like
    // the page does.
    const QString today = platform::shortDateText(clock.date);
    EXPECT_EQ(edit("RevDatum")->text(), today);
    EXPECT_EQ(general(net).RevisedDate, today.toStdString());
}

TEST_F(InputPages, NewProjectIsNeverStamped) {
    start();
    // A project name that does not exist yet opens a new project with New.rd1 and New.rd2.
    openProject(projects / "New.rd1");
    showPage(MainWindow::SectionPage);
    QTest::keyClicks(edit("StrakInfo"), "x");
    showPage(MainWindow::FilePage);
    EXPECT_EQ(readRecordAt<SectionRecord>(projects / "New.rd2", 1).InfoText, "x");
    // A new project's first save leaves both the stored and the shown revision date empty.
    EXPECT_EQ(ui::readGeneralLenient(projects / "New.rd1").RevisedDate, "");
    EXPECT_EQ(edit("RevDatum")->text(), QString());
}

// One flow case: the unit picked in the general record, the decimal separator flag passed to
// start, the stored flow, its shown text, the text typed in and the flow expected after saving.
struct FlowCase {
    const char* unit; // "W", "l/h", "l/s"
    bool decimalPointFlag;
    float stored; // m³/h
    const char* shown;
    const char* typed;
    double expected; // m³/h
};

class Flows : public InputPages, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(Flows, ShownInTheChosenUnitAndSavedInCubicMetresPerHour) {
    const FlowCase& c = GetParam();
    GeneralRecord g = defaultGeneral();
    g.UnitWatt = std::string(c.unit) == "W";
    g.UnitLitrePerHour = std::string(c.unit) == "l/h";
    g.UnitLitrePerSecond = std::string(c.unit) == "l/s";
    const auto net = writeNet({makeSection("1", "2", "Stal", 10.0f, c.stored)}, g);
    // With decimalPointFlag false, numbers are shown with a comma; typed text is read here with
    // either separator.
    start({path(net.general())}, c.decimalPointFlag);
    showPage(MainWindow::SectionPage);
    EXPECT_EQ(edit("Flode")->text(), QString::fromUtf8(c.shown));
    edit("Flode")->setText(QString::fromUtf8(c.typed));
    showPage(MainWindow::FilePage);
    EXPECT_FLOAT_EQ(readRecordAt<SectionRecord>(net.sections(), 1).Flow, static_cast<float>(c.expected));
    // No message may appear, so each typed text must have been accepted.
    EXPECT_TRUE(prompter.log.empty());
}

// W at 60/40 °C and 4182 J/(kg·°C): q = P / (20 · 4182) · 3.6, so 1000 W is 0.0430416 m³/h.
// l/h: q = v / 1000. l/s: q = v / 1000 · 3600, shown with 4 decimals after 3 significant digits.
INSTANTIATE_TEST_SUITE_P(InputPages, Flows,
                         ::testing::Values(FlowCase{"W", true, 1000.0f / (20 * 4182) * 3.6f, "1000", "500",
                                                    500.0 / (20 * 4182) * 3.6},
                                           FlowCase{"W", false, 1000.0f / (20 * 4182) * 3.6f, "1000", "500",
                                                    500.0 / (20 * 4182) * 3.6},
                                           FlowCase{"l/h", true, 0.1f, "100", "250", 0.25},
                                           FlowCase{"l/h", false, 0.1f, "100", "250.5", 0.2505},
                                           FlowCase{"l/s", true, 0.1f, "0.0278", "2,5", 9.0},
                                           FlowCase{"l/s", false, 0.1f, "0,0278", "2.5", 9.0}));

TEST_F(InputPages, NumbersShowWithTheSeparatorInUse) {
    auto s = makeSection("1", "2", "Stal", 1234.56f);
    s.FlowFactor = 0.9f;
    const auto net = writeNet({s});
    start({path(net.general())}, false);
    showPage(MainWindow::SectionPage);
    // 1234.56 is shown with one decimal and the comma separator, so 1234,6; the flow factor 0.9 is
    // shown with two decimals as 0,90.
    EXPECT_EQ(edit("Langd")->text(), QStringLiteral("1234,6"));
    EXPECT_EQ(edit("RedFakt")->text(), QStringLiteral("0,90"));
    // Any other edit saves the length as shown.
    QTest::keyClicks(edit("StrakInfo"), "x");
    showPage(MainWindow::GeneralPage);
    // The save reads the rounded text back, so the stored length becomes 1234.6, not 1234.56.
    EXPECT_FLOAT_EQ(section(net, 1).Length, 1234.6f);
    EXPECT_EQ(edit("TilloppsTemp")->text(), QStringLiteral("60"));
    // Typing is held to the field's five characters.
    showPage(MainWindow::SectionPage);
    edit("Langd")->clear();
    QTest::keyClicks(edit("Langd"), "123456");
    EXPECT_EQ(edit("Langd")->text(), QStringLiteral("12345"));
}

TEST_F(InputPages, TextThatIsNoNumberStopsTheSaveAndStaysPending) {
    const auto net = openValidNet();
    showPage(MainWindow::SectionPage);
    const auto before = readBytes(net.sections());
    edit("Langd")->setText(QStringLiteral("12a"));
    showPage(MainWindow::FilePage);
    // The bad length yields exactly one message naming the field and the text, and the file is
    // left untouched.
    EXPECT_EQ(prompter.messages(), std::vector<QString>{QStringLiteral("Längd: '12a' är inget giltigt tal")});
    EXPECT_EQ(readBytes(net.sections()), before);
    EXPECT_TRUE(state().SectionInputChanged);
    // The page stays, so entering another page cannot drop the pending edit; mended, it is saved.
    EXPECT_EQ(form->PageControl1->currentIndex(), MainWindow::SectionPage);
    edit("Langd")->setText(QStringLiteral("12"));
    showPage(MainWindow::FilePage);
    EXPECT_EQ(form->PageControl1->currentIndex(), MainWindow::FilePage);
    EXPECT_EQ(section(net, 2).Length, 12.0f);
}

TEST_F(InputPages, GeneralPageWithNoNumberStaysUntilMended) {
    const auto net = openValidNet();
    showPage(MainWindow::GeneralPage);
    edit("Anl")->setText(QStringLiteral("Nytt namn"));
    edit("MinFlow")->setText(QStringLiteral("2.5"));
    showPage(MainWindow::SectionPage);
    // MinFlow refuses 2.5 while it accepts 20 below, and the whole page is held back until it is
    // mended.
    EXPECT_EQ(prompter.messages(),
              std::vector<QString>{QStringLiteral("Min. Flöde: '2.5' är inget giltigt tal")});
    EXPECT_EQ(form->PageControl1->currentIndex(), MainWindow::GeneralPage);
    EXPECT_TRUE(state().GeneralInputChanged);
    edit("MinFlow")->setText(QStringLiteral("20"));
    showPage(MainWindow::SectionPage);
    EXPECT_EQ(form->PageControl1->currentIndex(), MainWindow::SectionPage);
    // The plant name edited beside the bad number is saved together with the mended value.
    EXPECT_EQ(general(net).PlantName1, "Nytt namn"); // the edit beside the bad number is not lost
    EXPECT_EQ(general(net).MinFlow, 20);
}

TEST_F(InputPages, UnitBytesThatAreNotExactlyOneSetReadAsTheFirstSetOne) {
    struct Case {
        std::uint8_t watt, perHour, perSecond;
        const char* checked;
    };
    // With no byte set, Watt is checked; with several set, the first in Watt, litre-per-hour,
    // litre-per-second order wins.
    for (const Case& c : {Case{0, 0, 0, "WattButton"}, Case{0, 1, 1, "LiterButton"},
                          Case{0, 0, 1, "LiterSekButton"}, Case{1, 1, 0, "WattButton"}}) {
        GeneralRecord g = defaultGeneral();
        g.UnitWatt = c.watt;
        g.UnitLitrePerHour = c.perHour;
        g.UnitLitrePerSecond = c.perSecond;
        const auto net = writeNet({makeSection("1", "2")}, g);
        start({path(net.general())});
        EXPECT_TRUE(control<QRadioButton>(c.checked)->isChecked()) << c.checked;
    }
}

TEST_F(InputPages, SectionJustPastTheEndIsSavedByAppending) {
    const auto net = writeNet({});
    start({path(net.general())});
    // An empty net still counts one section, shown empty, just past the file's single record 0.
    EXPECT_EQ(state().SectionCount, 1);
    showPage(MainWindow::SectionPage);
    EXPECT_EQ(edit("Startnr")->text(), QString());
    edit("Startnr")->setText(QStringLiteral("1"));
    edit("Slutnr")->setText(QStringLiteral("2"));
    showPage(MainWindow::FilePage);
    // Saving that section appends it, so the file grows to record 0 plus one section.
    ASSERT_EQ(fs::file_size(net.sections()), 2 * SectionRecord::Size);
    EXPECT_EQ(section(net, 1).StartNode, "1");
    EXPECT_EQ(section(net, 1).EndNode, "2");
}

TEST_F(InputPages, SaveThatFailsKeepsTheEditPending) {
    const auto net = openValidNet();
    showPage(MainWindow::SectionPage);
    edit("Langd")->setText(QStringLiteral("33"));
    // The general file can no longer be written.
    fs::remove(net.general());
    fs::create_directory(net.general());
    showPage(MainWindow::FilePage);
    const auto shown = prompter.messages();
    EXPECT_NE(std::find(shown.begin(), shown.end(),
                        QStringLiteral("Ett skrivfel uppstod för sträckdata.\rKan ej spara sista ändringen")),
              shown.end());
    // After the write error the edit stays pending, so a later save can still write it.
    EXPECT_TRUE(state().SectionInputChanged);
}

TEST_F(InputPages, NewSectionOfferedBelowOneThousandSections) {
    for (int count : {999, 1000}) {
        std::vector<SectionRecord> sections;
        for (int i = 1; i <= count; ++i)
            sections.push_back(makeSection(std::to_string(i), std::to_string(i + 1)));
        const auto net = writeNet(sections);
        start({path(net.general())});
        showPage(MainWindow::SectionPage);
        // The new-section button is enabled at 999 sections and disabled at 1000.
        EXPECT_EQ(control<QPushButton>("NyStracka")->isEnabled(), count < 1000) << count;
    }
}

TEST_F(InputPages, ClosingAnsweredNoKeepsUnsavedEdits) {
    const auto net = openValidNet();
    showPage(MainWindow::SectionPage);
    const auto before = readBytes(net.sections());
    edit("Langd")->setText(QStringLiteral("44"));
    prompter.answer(QStringLiteral("Avsluta programmet ?"), false);
    // Answering no makes close() return false, keeps the typed length in the field and writes
    // nothing.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(edit("Langd")->text(), QStringLiteral("44"));
    EXPECT_TRUE(state().SectionInputChanged);
    EXPECT_EQ(readBytes(net.sections()), before);

    prompter.answer(QStringLiteral("Avsluta programmet ?"), true);
    EXPECT_TRUE(form->close());
    // Answering yes saves the pending length before the window closes.
    EXPECT_EQ(section(net, 2).Length, 44.0f);
}

TEST_F(InputPages, ChangesPageReadsSectionsOnlyWithAProject) {
    start();
    showPage(MainWindow::ChangesPage);
    // Without a project the changes page shows no message, unlike the pages in
    // PagesThatNeedAProjectSaySo.
    EXPECT_TRUE(prompter.log.empty());
    const auto net = writeNet({makeSection("1", "2", "Stal"), makeSection("2", "3", "Koppar")});
    openProject(net.general());
    showPage(MainWindow::ChangesPage);
    auto* existing = control<QComboBox>("BefRorComboBox");
    // The box is sorted.
    ASSERT_EQ(existing->count(), 2);
    // Koppar comes before Stal although the sections list Stal first.
    EXPECT_EQ(existing->itemText(0), QStringLiteral("Koppar"));
    EXPECT_EQ(existing->itemText(1), QStringLiteral("Stal"));
}

TEST_F(InputPages, PagesThatNeedAProjectSaySo) {
    start();
    for (int page :
         {MainWindow::GeneralPage, MainWindow::SectionPage, MainWindow::CalcPage, MainWindow::ReviewPage}) {
        // The log is cleared for each page, so every page must give exactly one message and one
        // beep of its own.
        prompter.clear();
        showPage(page);
        EXPECT_EQ(prompter.messages(),
                  std::vector<QString>{QStringLiteral("Fil måste väljas före hantering av data")})
            << page;
        EXPECT_EQ(prompter.beeps(), 1);
    }
}

} // namespace
} // namespace vesklar::test

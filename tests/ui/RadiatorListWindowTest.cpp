/*
 * Tests for the radiator list side window. Opening a heat-loss file through the scripted file
 * dialog fills the grid with rooms and radiators and records the file in the project's link file.
 * A double-click on a row copies that radiator's flow and volume onto the section page, and writes
 * the section's start node and the file's number into the heat-loss record. The fixture builds a
 * one-section project on the section page and writes heat-loss files into a temporary folder.
 * Tests that loop reset the form at the end of each pass, so the next openProject starts with a
 * fresh window.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>

#include "model/RadiatorFiles.h"
#include "support/DenyWrites.h"
#include "support/HeatLossFiles.h"
#include "support/RecordingPrinter.h"
#include "ui/CutTexts.h"
#include "ui/SectionInputPageFixture.h"
#include "ui/main/FileHandlingPage.h"
#include "ui/main/GeneralDataPage.h"
#include "ui/side/RadiatorListWindow.h"

namespace vesklar::test {
namespace {

using ui::MainWindow;

// Expected refusal texts. Their two lines are joined by a carriage return, and the tests compare
// them exactly, so the separator is part of the text.
const QString NoData = QStringLiteral("Data saknas\rIngen kopiering sker");
const QString FileChanged = QStringLiteral("Filen har ändrats sedan listan lästes in.\rIngen kopiering sker");

// Offsets of slot i's written fields in record k.
std::size_t startOffset(int k, int i) {
    // Slot i counts from 1 here, while SectionStartOffset counts from 0, and record k starts k
    // whole records in. So record 1, slot 1 is HeatLossRecordSize + SectionStartOffset(0).
    return static_cast<std::size_t>(k) * HeatLossRecordSize + SectionStartOffset(i - 1);
}
std::size_t numberOffset(int k, int i) {
    return static_cast<std::size_t>(k) * HeatLossRecordSize + LinkFileNumberOffset(i - 1);
}

// Drives the radiator list against a project made by openProject and heat-loss files written into
// heatDir.
class RadiatorList : public SectionInputPageFixture {
protected:
    TempDir heatDir;
    // This is initialised from heatDir, so heatDir must stay declared above it: members are built
    // in declaration order.
    std::filesystem::path heatFile = heatDir / "Plan1.tdi";

    // A project of one section "S7" - "R" at the given flow unit, on the section page.
    ProjectFiles openProject(FlowUnit unit = FlowUnit::Watt) {
        // Exactly one of the three unit flags is set, matching the requested flow unit.
        GeneralRecord g = defaultGeneral();
        g.UnitWatt = unit == FlowUnit::Watt;
        g.UnitLitrePerHour = unit == FlowUnit::LitrePerHour;
        g.UnitLitrePerSecond = unit == FlowUnit::LitrePerSecond;
        auto net = openOnSectionPage({makeSection("S7", "R", "Stal", 10.0f, 0.5f)}, true, g);
        // Both flags are reset so that a test can see a transfer set SectionInputChanged and clear
        // CalcValidFlag.
        state().SectionInputChanged = false;
        state().CalcValidFlag = true;
        return net;
    }
    ui::RadiatorListWindow& list() { return *form->Form3; }
    QTableWidget* grid() { return list().StringGrid1; }
    QString cell(int row, int column) { return grid()->item(row, column)->text(); }

    // "Öppna" on the given file, as the open dialog would return it.
    void openHeatLoss(const std::filesystem::path& file) {
        // The dialog's answer is queued before the click, because the button asks for the file at
        // once.
        files.nextOpen(path(file));
        list().SpeedButton1->click();
    }
    // A double-click on a row of the grid.
    void transfer(int row) {
        // Sets the current cell as a click would, then emits the signal directly. No mouse events
        // or window activation take part.
        grid()->setCurrentCell(row, 1);
        Q_EMIT grid()->cellDoubleClicked(row, 1);
    }
    // Reads every record of the open project's radiator link file.
    std::vector<RadiatorLinkRecord> links(const ProjectFiles& net) {
        return readAllRecords<RadiatorLinkRecord>(net.radiatorLinks());
    }
    // The page and both files stay as they were, and the user was told.
    struct Unchanged {
        // Declared first, because the initialisers below read the page and the file through t.
        // "Unchanged u{*this}" therefore takes its snapshot at construction, and it must be built
        // after any arranging and before the transfer.
        RadiatorList& t;
        QString flow = t.page()->Flode->text();
        QString volume = t.page()->VattenVolym->text();
        std::vector<std::uint8_t> heat = readBytes(t.heatFile);
        void check(const ProjectFiles& net, std::size_t linkRecords, const char* what) {
            EXPECT_EQ(t.page()->Flode->text(), flow) << what;
            EXPECT_EQ(t.page()->VattenVolym->text(), volume) << what;
            EXPECT_FALSE(t.state().SectionInputChanged) << what;
            EXPECT_EQ(readBytes(t.heatFile), heat) << what;
            // An absent link file counts as zero records, so the same check works when opening
            // could not create the file.
            EXPECT_EQ(fileExists(net.radiatorLinks()) ? t.links(net).size() : 0u, linkRecords) << what;
            // A refusal must always have reached the user as at least one message.
            EXPECT_FALSE(t.prompter.messages().empty()) << what;
        }
    };
};

TEST_F(RadiatorList, OpenShowsRoomsAndRadiatorsAndNumbersTheFile) {
    const auto net = openProject();
    writeHeatLossFile(heatFile, sampleRooms());
    openHeatLoss(heatFile);

    // files.asked records every dialog request in order, so back() is the one the button just
    // made.
    const auto& asked = files.asked.back();
    EXPECT_EQ(asked.filter, QStringLiteral("Transmissonsfiler (*.tdi);;Alla filer (*)"));
    EXPECT_TRUE(asked.mustExist);
    // With no heat-loss file used yet, the dialog starts in the project dialog's folder.
    EXPECT_EQ(asked.folder, path(projects.path())) << "the project dialog's folder while none was used";
    ASSERT_EQ(grid()->rowCount(), 7);
    const QStringList header = {"RumsNr Namn", "Radiatortyp", "Effekt W",      "Volym L",
                                "StartNr",     "LöpNr rum",   "LöpNr radiator"};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(grid()->horizontalHeaderItem(c)->text(), header[c]);
    EXPECT_EQ(cell(0, 0), QStringLiteral("101 Hall"));
    // A room with several radiators fills several rows. Only its first row carries the number and
    // name.
    EXPECT_EQ(cell(1, 0), QString()) << "the name stands in the room's first row only";
    EXPECT_EQ(cell(1, 2), QStringLiteral("450"));
    // Volumes are shown with a decimal comma.
    EXPECT_EQ(cell(1, 3), QStringLiteral("0,3"));
    EXPECT_EQ(cell(1, 5), QStringLiteral("1"));
    EXPECT_EQ(cell(1, 6), QStringLiteral("2"));
    // The running numbers of room and radiator are kept in the grid but hidden from view.
    EXPECT_TRUE(grid()->isColumnHidden(5) && grid()->isColumnHidden(6));
    EXPECT_EQ(cell(3, 0), QStringLiteral("102 Förråd"));
    EXPECT_EQ(cell(6, 1), QString());
    EXPECT_EQ(list().FilNamn->text(), path(heatFile));

    // Opening added exactly one link record, holding the heat-loss path and the project's base
    // path. The file's number is that record's index, 0.
    ASSERT_EQ(links(net).size(), 1u);
    EXPECT_EQ(links(net)[0].HeatLossPath, heatFile.string());
    EXPECT_EQ(links(net)[0].ProjectBase, state().ProjectPath.string());
    EXPECT_EQ(list().RadiatorFileNumber, 0);

    // The next "Öppna" proposes the first linked file; choosing it again adds no record.
    openHeatLoss(heatFile);
    // The second dialog proposes the linked file and its folder, and choosing it again finds the
    // existing record.
    EXPECT_EQ(files.asked.back().fileName, path(heatFile));
    EXPECT_EQ(files.asked.back().folder, path(heatDir.path()));
    EXPECT_EQ(links(net).size(), 1u);
}

TEST_F(RadiatorList, LongRoomNamesAndRadiatorTypesAreShownWhole) {
    openProject();
    // Types as long as the heat-loss program writes them, and a long room name.
    writeHeatLossFile(heatFile, {{"1014 Vardagsrum med matplats",
                                  {{"Kompakt C22 600x1800 höger", "12500", "10,5", "", "1234567890", 0},
                                   {"C22 600x1000", "", "2,5", "450", "", 0}}}});
    // The window is shown and exposed before loading, so that column widths are computed from a
    // real layout.
    list().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list()));
    openHeatLoss(heatFile);
    QApplication::processEvents();
    // The window opens wide enough for its columns; a window made narrower scrolls sideways.
    const std::vector<CutText> opened = cutTexts(grid());
    EXPECT_TRUE(opened.empty()) << describe(opened);
    EXPECT_FALSE(grid()->horizontalScrollBar()->isVisible());
    // Even at its minimum size every text is still shown whole. The grid scrolls sideways instead
    // of cutting texts.
    list().resize(list().minimumSize());
    QApplication::processEvents();
    const std::vector<CutText> narrow = cutTexts(grid());
    EXPECT_TRUE(narrow.empty()) << describe(narrow);
    // The type column is at least its share of the grid: Trunc(0.24 × W) less the grid lines.
    list().resize(1600, 400);
    QApplication::processEvents();
    // For example, a grid 1580 pixels wide gives 1580 * 24 / 100 = 379, and 379 - 7 = 372 pixels
    // at least.
    EXPECT_GE(grid()->columnWidth(1), grid()->width() * 24 / 100 - 7);
}

TEST_F(RadiatorList, TransferPutsFlowAndVolumeOnThePageAndLinksTheSlot) {
    // 1000 W at 60/40 °C and 4182 J/(kg·°C): 1000 / (20 · 4182) = 0.011956 kg/s, so
    // l/h: 0.011956 · 3600 = 43.04 -> 43; l/s: three significant digits, four decimals -> 0.0120.
    struct Case {
        FlowUnit unit;
        const char* flow;
    };
    // Each flow unit gets its own fresh project and list. The expected texts are derived in the
    // comment above.
    for (const Case& c : {Case{FlowUnit::Watt, "1000"}, Case{FlowUnit::LitrePerHour, "43"},
                          Case{FlowUnit::LitrePerSecond, "0.0120"}}) {
        const auto net = openProject(c.unit);
        writeHeatLossFile(heatFile, sampleRooms());
        openHeatLoss(heatFile);
        // Snapshot of the whole file, used to prove that the transfer touches only the slot it
        // links.
        const auto before = readBytes(heatFile);
        prompter.clear();

        transfer(0);

        // A transfer that is accepted prompts nothing.
        EXPECT_TRUE(prompter.log.empty()) << c.flow;
        EXPECT_EQ(page()->Flode->text(), QString::fromLatin1(c.flow));
        EXPECT_EQ(page()->VattenVolym->text(), QStringLiteral("2")) << "2,5 rounds to the even 2";
        EXPECT_TRUE(state().SectionInputChanged);
        EXPECT_FALSE(state().CalcValidFlag);
        const auto after = readBytes(heatFile);
        // The grid's first row lives in record 1, slot 1. Only its 16 start-node bytes and 4
        // number bytes may differ, and the file keeps its size.
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t j = 0; j < after.size(); ++j) {
            const bool start = j >= startOffset(1, 1) && j < startOffset(1, 1) + 16;
            const bool number = j >= numberOffset(1, 1) && j < numberOffset(1, 1) + 4;
            if (!start && !number && after[j] != before[j])
                ADD_FAILURE() << "byte " << j << " changed";
        }
        // The start node is stored as a length byte, 2, followed by its characters "S7".
        EXPECT_EQ(after[startOffset(1, 1)], 2);
        EXPECT_EQ(std::string(after.begin() + startOffset(1, 1) + 1, after.begin() + startOffset(1, 1) + 3),
                  "S7");
        // Reading the file back through the loader gives the same start node, so the written
        // layout matches what the loader expects.
        EXPECT_EQ(loadHeatLossFile(heatFile, "60", "40").rows[0].sectionStart, "S7");

        // The page saves what it was given: 1000 W is 0.011956 kg/s = 0.04304 m³/h.
        form->SkallSparaTest();
        const SectionRecord saved = stored(net)[1];
        // The tolerance is looser for the rounded units. 43 l/h is 0.043 m³/h, off by 4e-5. 0.0120
        // l/s is 0.0432 m³/h, off by 1.6e-4. Both stay within 3e-4.
        EXPECT_NEAR(saved.Flow, 0.04304, c.unit == FlowUnit::Watt ? 1e-5 : 3e-4) << c.flow;
        EXPECT_EQ(saved.ExtraVolume, 2);
        // The list is closed and the form dropped so that the next case starts with a new window.
        form->Form3->close();
        form.reset();
    }
}

TEST_F(RadiatorList, VolumesRoundHalvesToEvenAndAtLeastOneLitre) {
    openProject();
    writeHeatLossFile(heatFile, sampleRooms());
    openHeatLoss(heatFile);
    // 0,3 litres would round to 0, so the minimum of one litre applies.
    transfer(1); // 0,3 litres
    EXPECT_EQ(page()->VattenVolym->text(), QStringLiteral("1"));
    EXPECT_EQ(page()->Flode->text(), QStringLiteral("450")) << "the second heat output text";
    // 3.5 lies exactly halfway, and ties go to the even neighbour, 4.
    transfer(5); // 3.5 litres
    EXPECT_EQ(page()->VattenVolym->text(), QStringLiteral("4"));
}

TEST_F(RadiatorList, RefusedTransfersChangeNothing) {
    struct Case {
        const char* what;
        int row;
        std::function<void()> arrange;
        QString message;
    };
    // Each case names the row to transfer, an edit made after loading, and the last message
    // expected.
    const Case cases[] = {
        {"blank row", 2, [] {}, NoData},
        {"room without radiator", 3, [] {}, NoData},
        {"equal temperatures", 0, [this] { form->AllmIndata->ReturTemp->setText(QStringLiteral("60")); },
         QStringLiteral("Tillopps- och returtemperatur är lika\rIngen kopiering sker")},
        {"heat capacity 0", 0, [this] { form->AllmIndata->Varmekapaciteten->setText(QStringLiteral("0")); },
         QStringLiteral("Värmekapaciteten måste vara större än 0\rIngen kopiering sker")},
        {"heat capacity no number", 0,
         [this] { form->AllmIndata->Varmekapaciteten->setText(QStringLiteral("4182,5")); },
         QStringLiteral("'4182,5' är inget giltigt tal")},
        {"volume no number", 0, [this] { grid()->item(0, 3)->setText(QStringLiteral("ca 2")); },
         QStringLiteral("'ca 2' är inget giltigt tal")},
        {"heat output no number", 0, [this] { grid()->item(0, 2)->setText(QStringLiteral("1,5")); },
         QStringLiteral("'1,5' är inget giltigt tal")},
    };
    for (const Case& c : cases) {
        const auto net = openProject(FlowUnit::LitrePerHour);
        writeHeatLossFile(heatFile, sampleRooms());
        openHeatLoss(heatFile);
        // The edit is made after loading, so it changes the loaded grid or the general page rather
        // than the file.
        c.arrange();
        // The flag reset and the snapshot follow the edit, so the edit itself does not count as a
        // change.
        state().SectionInputChanged = false;
        prompter.clear();
        Unchanged unchanged{*this};
        transfer(c.row);
        // One link record is expected because opening the file already wrote it. Refusing a
        // transfer must not remove it.
        unchanged.check(net, 1, c.what);
        ASSERT_FALSE(prompter.messages().empty());
        EXPECT_EQ(prompter.messages().back(), c.message) << c.what;
        form->Form3->close();
        form.reset();
    }
}

TEST_F(RadiatorList, FileChangedSinceTheLoadIsRefusedAndShownAgain) {
    const auto net = openProject();
    writeHeatLossFile(heatFile, sampleRooms());
    openHeatLoss(heatFile);
    // The heat-loss program renames the room meanwhile.
    auto rooms = sampleRooms();
    // Only the room name changes, but that is enough for the file to differ from the loaded list.
    rooms[0].name = "101 Entré";
    writeHeatLossFile(heatFile, rooms);
    state().SectionInputChanged = false;
    prompter.clear();
    Unchanged unchanged{*this};

    transfer(0);

    unchanged.check(net, 1, "changed file");
    // The refusal is exactly one message with one beep, and the list then reloads to show the file
    // as it is now.
    EXPECT_EQ(prompter.messages(), std::vector<QString>{FileChanged});
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("101 Entré")) << "the list is loaded again";
}

TEST_F(RadiatorList, HeatLossFileThatCannotBeWrittenIsNamedAndNothingChanges) {
    const auto net = openProject();
    writeHeatLossFile(heatFile, sampleRooms());
    openHeatLoss(heatFile);
    state().SectionInputChanged = false;
    prompter.clear();
    Unchanged unchanged{*this};
    {
        // Writes are denied only inside this block. The permissions come back before the checks
        // read the file.
        DenyWrites deny(heatDir.path());
        transfer(0);
    }
    unchanged.check(net, 1, "read-only heat-loss file");
    // The input/output error message names the heat-loss file.
    EXPECT_TRUE(prompter.messages().back().startsWith(QStringLiteral("In/ut-fel: ") + path(heatFile)));
}

TEST_F(RadiatorList, LinkFileThatCannotBeWrittenLeavesTheSlotUnlinked) {
    const auto net = openProject();
    writeHeatLossFile(heatFile, sampleRooms());
    {
        // The project folder is denied writes while the file is opened, so the link file cannot be
        // created.
        DenyWrites deny(projects.path(), DenyWrites::Files::Writable);
        openHeatLoss(heatFile);
        EXPECT_EQ(cell(0, 0), QStringLiteral("101 Hall")) << "the list loads all the same";
        // Loading still succeeds, and the error names the link file by its extension.
        EXPECT_TRUE(prompter.messages().back().contains(QStringLiteral(".rtl")));
        state().SectionInputChanged = false;
        prompter.clear();
        Unchanged unchanged{*this};
        transfer(0);
        // No link record exists, so the transfer is refused and nothing changes.
        unchanged.check(net, 0, "read-only project folder");
    }
    EXPECT_FALSE(fileExists(net.radiatorLinks()));
}

TEST_F(RadiatorList, NumbersBelongToTheOpenProject) {
    // A second project is written first, so that its link file can be compared later.
    const auto other = writeProject(projects / "Hus", defaultGeneral(), {makeSection("H1", "R")});
    const auto net = openProject();
    const auto plan2 = heatDir / "Plan2.tdi";
    writeHeatLossFile(heatFile, sampleRooms());
    writeHeatLossFile(plan2, sampleRooms());
    openHeatLoss(heatFile);
    openHeatLoss(plan2);
    // The second file becomes record 1 of the link file, so its number is 1.
    EXPECT_EQ(list().RadiatorFileNumber, 1);
    transfer(0);
    EXPECT_EQ(loadHeatLossFile(plan2, "60", "40").rows[0].sectionStart, "S7");
    auto numberIn = [](const std::filesystem::path& file) {
        const auto bytes = readBytes(file);
        // The file number is two bytes with the low byte first.
        return bytes[numberOffset(1, 1)] | bytes[numberOffset(1, 1) + 1] << 8;
    };
    EXPECT_EQ(numberIn(plan2), 1);

    // Another project: the list is emptied but keeps its file, and a transfer takes the file's
    // number in that project's link file.
    SectionInputPageFixture::openProject(other.general());
    EXPECT_EQ(grid()->rowCount(), 1);
    // The list reloads from the kept path without a dialog.
    ASSERT_TRUE(list().HamtaRadiatorer());
    transfer(0);
    // In the new project this file is the first link, so its number is rewritten as 0.
    EXPECT_EQ(numberIn(plan2), 0);
    EXPECT_EQ(loadHeatLossFile(plan2, "60", "40").rows[0].sectionStart, "H1");
    ASSERT_EQ(links(other).size(), 1u);
    EXPECT_EQ(links(other)[0].HeatLossPath, plan2.string());
    EXPECT_EQ(links(net).size(), 2u) << "the first project's links stay";

    // "Spara som": the copy has no link file of its own until the next transfer.
    files.nextSave(path(projects / "Kopia.rd1"));
    form->Filhantering->SaveAsButton->click();
    ASSERT_EQ(state().ProjectPath, projects / "Kopia");
    transfer(5);
    EXPECT_EQ(links(ProjectFiles{projects / "Kopia"}).size(), 1u);
    // Row 5's radiator lies in record 3, slot 1, and gets number 0 as the copy's first link.
    EXPECT_EQ(readBytes(plan2)[numberOffset(3, 1)], 0);
}

TEST_F(RadiatorList, WithoutAProjectNothingIsOpenedOrWritten) {
    // The program starts with no project open.
    start();
    writeHeatLossFile(heatFile, sampleRooms());
    list().SpeedButton1->click();
    EXPECT_EQ(prompter.messages(),
              std::vector<QString>{QStringLiteral("Fil måste väljas före hantering av data")});
    EXPECT_EQ(prompter.beeps(), 1);
    // Without a project the dialog is never shown and nothing is written to the projects folder.
    EXPECT_TRUE(files.asked.empty());
    EXPECT_TRUE(std::filesystem::is_empty(projects.path()));
}

TEST_F(RadiatorList, PathsTheLinkFileCannotHoldAreRefused) {
    const auto net = openProject();
    // A 250-character file name makes a path longer than a link record can hold.
    const auto longName = heatDir / (std::string(250, 'p') + ".tdi");
    files.nextOpen(path(longName));
    list().SpeedButton1->click();
    EXPECT_TRUE(prompter.messages().back().startsWith(QStringLiteral("Sökvägen är för lång")));
    // The refused path is not kept, and no link file is created.
    EXPECT_TRUE(list().RadiatorFilePath.isEmpty());
    EXPECT_FALSE(fileExists(net.radiatorLinks()));
}

TEST_F(RadiatorList, WrongVersionOrTemperaturesLeaveTheListEmptyAndTheFileUnnumbered) {
    struct Case {
        TestHeader header;
        QString message;
        int beeps;
    };
    // A version-2 file is refused without a beep. Differing system temperatures are refused with
    // one beep.
    const Case cases[] = {
        {{"2", "60", "40"}, QStringLiteral("Fil från programversion 2\r konvertering behövs"), 0},
        {{"1", "55", "40"},
         QStringLiteral("Valt temperatursystem i TELMARIN och VESKLAR är olika.\rTemp i rörberäkning 60-40\r"
                        "Temp i transmissionsberäkning 55-40\r"
                        "Korrigera systemtemperaturer till rätt värde i något av programmen"),
         1},
    };
    for (const Case& c : cases) {
        const auto net = openProject();
        writeHeatLossFile(heatFile, sampleRooms(), c.header);
        prompter.clear();
        openHeatLoss(heatFile);
        EXPECT_EQ(prompter.messages(), std::vector<QString>{c.message});
        EXPECT_EQ(prompter.beeps(), c.beeps);
        // A list that did not load keeps a single empty row.
        EXPECT_EQ(grid()->rowCount(), 1);
        EXPECT_FALSE(fileExists(net.radiatorLinks()));
        form.reset();
    }
}

TEST_F(RadiatorList, ActivationReloadsOnlyAfterTheFileOrTheTemperaturesChanged) {
    openProject();
    writeHeatLossFile(heatFile, sampleRooms());
    openHeatLoss(heatFile);
    // Another list with the old modification time is not loaded.
    const auto modified = std::filesystem::last_write_time(heatFile);
    auto rooms = sampleRooms();
    rooms[2].name = "103 Kök och matrum";
    writeHeatLossFile(heatFile, rooms);
    std::filesystem::last_write_time(heatFile, modified);
    list().FormActivate();
    EXPECT_EQ(cell(5, 0), QStringLiteral("103 Kök"));
    // A transfer writes the file: the next activation shows the new start node.
    transfer(0);
    list().FormActivate();
    EXPECT_EQ(cell(5, 0), QStringLiteral("103 Kök och matrum"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("S7"));

    // Other temperatures load again; the refusal is said once, not at every activation.
    prompter.clear();
    // A new supply temperature makes activation reload. That reload is refused, and a second
    // activation repeats no message.
    form->AllmIndata->TilloppsTemp->setText(QStringLiteral("70"));
    list().FormActivate();
    list().FormActivate();
    EXPECT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(grid()->rowCount(), 1);
}

// The window system's events for a double-click on a row of the list while the program was not
// active (the engineer was in the heat-loss program): the activation comes before the first press,
// or only after the first click, as some window managers send it. The activation loads the changed
// file again; the transfer is still made on the first try, unless the radiator under the mouse
// itself changed between the two clicks.
TEST_F(RadiatorList, DoubleClickWhileTheWindowActivatesTransfersOnTheFirstTry) {
    // Each case sets whether activation comes before the first press, and whether the reload
    // changes the radiator under the mouse.
    struct Case {
        const char* what;
        bool activationFirst;
        bool pressedRadiatorChanges;
    } cases[] = {
        {"activation first", true, false},
        {"activation after the first click", false, false},
        {"the pressed radiator changed by the reload", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto net = openProject();
        writeHeatLossFile(heatFile, sampleRooms());
        showActive();
        // Checking the box shows the list window.
        control<QCheckBox>("VisaRadiatorCheckBox")->setChecked(true);
        openHeatLoss(heatFile);
        // Another window takes activation, so the list is inactive when the clicks come.
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        // Meanwhile the heat-loss program changes the file, so the activation loads the list again.
        auto rooms = sampleRooms();
        rooms[0].name = "101 Hall och entré";
        if (c.pressedRadiatorChanges)
            rooms[2].radiators[0].heatOutput = "1400";
        writeHeatLossFile(heatFile, rooms);
        // The page fields are cleared, so a transfer is seen by its written values.
        page()->Flode->clear();
        page()->VattenVolym->clear();
        prompter.clear();

        QWidget* viewport = grid()->viewport();
        // The centre of row 5, column 1, in viewport coordinates.
        const QPoint at = grid()->visualRect(grid()->model()->index(5, 1)).center(); // "C33 600x1200"
        if (c.activationFirst) {
            list().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&list()));
        }
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        if (!c.activationFirst) {
            list().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&list()));
        }
        // The second press arrives as a double-click event, and its release completes the gesture.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);

        if (c.pressedRadiatorChanges) {
            // 1250 W was under the mouse at the press; 1400 W is not what the engineer chose.
            EXPECT_EQ(page()->Flode->text(), QString());
            EXPECT_EQ(loadHeatLossFile(heatFile, "60", "40").rows[5].sectionStart, "");
            EXPECT_EQ(prompter.messages(), std::vector<QString>{QStringLiteral(
                                               "Radiatorn har ändrats i filen.\rIngen kopiering sker")});
            EXPECT_EQ(cell(5, 2), QStringLiteral("1400")) << "the list shows the file as it is now";
        } else {
            EXPECT_EQ(page()->Flode->text(), QStringLiteral("1250"));
            EXPECT_EQ(page()->VattenVolym->text(), QStringLiteral("4")) << "3.5 rounds to the even 4";
            EXPECT_EQ(loadHeatLossFile(heatFile, "60", "40").rows[5].sectionStart, "S7");
            EXPECT_TRUE(prompter.messages().empty());
        }
        list().close();
        form.reset();
    }
}

TEST_F(RadiatorList, SearchShowsTheRoomAtTheTop) {
    openProject();
    std::vector<TestRoom> rooms;
    // Forty rooms with one radiator each. Only room 33 contains "Kök".
    for (int i = 1; i <= 40; ++i)
        rooms.push_back(
            {"Rum " + std::to_string(i) + (i == 33 ? " Kök" : ""), {{"T", "100", "1", "", "", 0}}});
    writeHeatLossFile(heatFile, rooms);
    openHeatLoss(heatFile);
    list().show();
    QApplication::processEvents();

    // Search ignores case: "kök" finds "Rum 33 Kök".
    list().ComboBox1->setEditText(QStringLiteral("kök"));
    QTest::keyClick(list().ComboBox1->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(list().ComboBox1->currentText(), QStringLiteral("Rum 33 Kök"));
    // Room 33 stands in row 2 · 32 = 64 below the header.
    EXPECT_EQ(grid()->rowAt(0), 64);

    list().ComboBox1->setEditText(QStringLiteral("rum 1"));
    // The search button fills the combo box with every room whose name matches.
    list().SpeedButton2->click();
    EXPECT_EQ(list().ComboBox1->count(), 11) << "Rum 1 and Rum 10 to 19";
    // The popup opened by the search is closed before the window hides.
    list().ComboBox1->hidePopup();
    list().hide();
}

TEST_F(RadiatorList, CheckBoxAndWindowShowAndCloseEachOther) {
    openProject();
    auto* box = control<QCheckBox>("VisaRadiatorCheckBox");
    box->setChecked(true);
    EXPECT_TRUE(list().isVisible());
    // Closing the window unchecks the box, and unchecking the box hides the window.
    list().close();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(list().isVisible());
    box->setChecked(true);
    box->setChecked(false);
    EXPECT_FALSE(list().isVisible());
}

TEST_F(RadiatorList, PrintButtonPrintsTheGrid) {
    openProject();
    // The raw pointer stays usable for the checks after ownership moves into the printer factory.
    auto owned = std::make_unique<RecordingPrinter>();
    RecordingPrinter* printer = owned.get();
    // The shared holder keeps the lambda copyable. Its first call moves the printer out, so any
    // later call gets an empty pointer.
    auto shared = std::make_shared<std::unique_ptr<RecordingPrinter>>(std::move(owned));
    services->makeReportPrinter = [shared](QWidget*) -> std::unique_ptr<reports::ReportPrinter> {
        return std::move(*shared);
    };
    writeHeatLossFile(heatFile, sampleRooms());
    openHeatLoss(heatFile);
    list().SpeedButton3->click();
    EXPECT_EQ(printer->jobsEnded, 1);
    EXPECT_EQ(printer->lastJob.reportName, "radiatorer");
    EXPECT_EQ(printer->find(heatFile.string()).size(), 1u);
    EXPECT_EQ(printer->find("C11 300x500").size(), 1u);
    // The grid shows volumes, but the report leaves them out.
    EXPECT_EQ(printer->find("0,3").size(), 0u) << "volumes are not printed";
}

} // namespace
} // namespace vesklar::test

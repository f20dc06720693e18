// Pending edits of the main window's pages: each page saves only its own edit, a save that fails
// stops the step that asked for it, deleting a section moves the stored records untouched, and
// values the records cannot hold are refused with the page kep

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <functional>

#include "support/DenyWrites.h"
#include "ui/MainWindowFixture.h"
#include "ui/main/ErrorListWindow.h"
#include "ui/main/GeneralDataPage.h"
#include "ui/main/GranskaPage.h"
#include "ui/main/ProjectRecords.h"
#include "ui/main/SectionInputPage.h"
#include "ui/main/SectionSearchDialog.h"

namespace vesklar::test {
namespace {

using ui::MainWindow;
namespace fs = std::filesystem;

// The exact text the prompter records when the section record cannot be written; `shown()` matches
// whole strings, so the embedded "\r" and both sentences must agree.
const QString SectionWriteError = QStringLiteral("Ett skrivfel uppstod för sträckdata.\rKan ej spara sista ändringen");
const QString GeneralWriteError =
    QStringLiteral("Ett skrivfel uppstod för allmänna indata.\rKan ej spara sista ändringen");

// Adds helpers to `MainWindowFixture`, whose prompter, dialogs, files, form and `state()` every
// test here drives; each helper reads current state rather than caching it.
class PendingEdits : public MainWindowFixture {
protected:
    // Root section first, so the order check moves 3 -> 2 before i Lengths and flows with
    // more digits than the section page shows: a save from the page's texts changes them.
    ProjectFiles writeReversedNet() {
        // `ResultsValid` starts at 1 in the general record, so a write that clears it shows up in
        // the bytes compared later.
        GeneralRecord g = defaultGeneral();
        g.ResultsValid = 1;
        return writeNet({makeSection("2", "1", "Stal", 12.34f, 0.1234567f),
                         makeSection("3", "2", "Stal", 12.34f, 0.0123457f)},
                        g);
    }
    // Copies the prompter's recorded messages and looks for an exact match; order and repeats are
    // ignored, so a message shown twice counts the same as once.
    bool shown(const QString& message) const {
        const auto all = prompter.messages();
        return std::find(all.begin(), all.end(), message) != all.end();
    }
    // Re-reads the general file on every call, so each check sees what is on disk now, not what
    // the window holds.
    GeneralRecord general(const ProjectFiles& net) { return ui::readGeneralLenient(net.general()); }
    // Index of the page the tab control shows, compared with the `MainWindow` page constants.
    int page() const { return form->PageControl1->currentIndex(); }
};

// Opens the section search from the review page in four situations and expects the sections file
// byte for byte as before; only the file page's text-size edit, a general value, is written on the
// way there.
TEST_F(PendingEdits, SectionSearchSavesOnlyTheSectionPagesOwnEdit) {
    // One situation: which earlier steps run before the search, and how the search dialog ends.
    struct Case {
        const char* name;
        bool otherProjectFirst; // the section page last showed another project's section
        bool checkFirst;        // "Sök Fel" reordered the sections after the page was filled
        bool confirm;           // the search dialog is confirmed rather than cancelled
    };
    const Case cases[] = {
        {"cancelled search", false, false, false},
        {"confirmed search", false, false, true},
        {"after the error search reordered", false, true, false},
        {"after another project was opened", true, false, true},
    };
    // Each case writes fresh projects, builds its own window and destroys it at the end, so no
    // page contents or flags carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A one-section project, 7 -> 8, used only to fill the section page with another project's
        // data first.
        const auto other = writeProject(projects / "Other", defaultGeneral(), {makeSection("7", "8", "Stal", 5.55f)});
        const auto net = writeReversedNet();
        start();
        // Opening Other and visiting the section page fills the page with node 7, so opening Net
        // afterwards has to clear it rather than carry "7" into Net.
        if (c.otherProjectFirst) {
            files.nextOpen(path(other.general()));
            form->Filhantering->NyFilButton->click();
            showPage(MainWindow::SectionPage);
            ASSERT_EQ(edit("Startnr")->text(), QStringLiteral("7"));
            showPage(MainWindow::FilePage);
        }
        openProject(net.general());
        if (c.otherProjectFirst)
            EXPECT_EQ(edit("Startnr")->text(), QString()) << "the page is emptied when a project is opened";
        else {
            // Visiting and leaving the section page fills it from Net without any edit, which the
            // search must not then save.
            showPage(MainWindow::SectionPage);
            showPage(MainWindow::FilePage);
        }
        if (c.checkFirst) {
            // The error search rewrites the order on disk: stored record 1, which started at node
            // 2, now starts at node 3.
            form->SearchFelSpeedButton->click();
            ASSERT_EQ(readRecordAt<SectionRecord>(net.sections(), 1).StartNode, "3") << "the check reordered";
        }
        // Taken after any reordering, so the comparison covers only what the search step itself
        // writes.
        const auto sectionsBefore = readBytes(net.sections());

        // A change on the file page that belongs to the general record, not the section page.
        form->Filhantering->TextStorlek->setValue(12);
        showPage(MainWindow::ReviewPage);
        EXPECT_EQ(general(net).PrintTextSize, 12) << "saved with the general record on leaving the page";
        // Scripts the next modal dialog: section number 1 is typed in, and the return value
        // decides whether the dialog is accepted or cancelled.
        dialogs.next([&](QDialog& d) {
            static_cast<ui::SectionSearchDialog&>(d).StrackNr->setEditText(QStringLiteral("1"));
            return c.confirm;
        });
        form->Granska->SoekSpeedButton1->click();
        // Confirmed or cancelled, nothing from the section page's shorter texts reaches the
        // sections file.
        EXPECT_EQ(readBytes(net.sections()), sectionsBefore);
        EXPECT_FALSE(shown(SectionWriteError));
        // Empties the message log so the next case's `shown()` checks start clean, then drops the
        // window.
        prompter.clear();
        form.reset();
    }
}

// Edits one page, makes the project folder unwritable, runs a step that must first save that edit,
// and expects the step not to happen; once writes are allowed again, a page change saves the same
// edit.
TEST_F(PendingEdits, SaveThatFailsStopsTheStepThatAskedForIt) {
    struct Case {
        const char* name;
        int editedPage;
        std::function<void()> step;
    };
    // Each case names the page that holds the edit and the step that needs it saved.
    const Case cases[] = {
        {"leaving the section page", MainWindow::SectionPage, [this] { showPage(MainWindow::FilePage); }},
        {"leaving the general page", MainWindow::GeneralPage, [this] { showPage(MainWindow::SectionPage); }},
        {"opening another project", MainWindow::SectionPage,
         [this] { form->Filhantering->NyFilButton->click(); }},
        {"closing, kept open", MainWindow::SectionPage,
         [this] {
             // Quit is confirmed, then "close anyway" after the failed save is declined, so
             // `close()` must return false.
             prompter.answer(QStringLiteral("Avsluta programmet ?"), true);
             prompter.answer(QStringLiteral("Ändringen kunde inte sparas.\rAvsluta ändå ?"), false);
             EXPECT_FALSE(form->close());
         }},
        {"opening a section from the error list", MainWindow::SectionPage,
         [this] {
             // The error list's current entry is set as a user's choice would leave it (start node
             // 2, end node 1, section 1) before `FelAendra` acts on it.
             form->Form2->StartNr = "2";
             form->Form2->SlutNr = "1";
             form->Form2->StrackNr = 1;
             form->FelAendra();
         }},
        {"error search", MainWindow::SectionPage, [this] { form->SearchFelSpeedButton->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto net = writeReversedNet();
        start({path(net.general())});
        showPage(c.editedPage);
        // Length on the section page, the plant name on the general page; both are set to "33" so
        // later checks can find that value.
        QLineEdit* edited = c.editedPage == MainWindow::SectionPage ? edit("Langd") : edit("Anl");
        edited->setText(QStringLiteral("33"));
        const auto generalBefore = readBytes(net.general());
        const auto sectionsBefore = readBytes(net.sections());
        prompter.clear();
        {
            // The denial lasts only for the step; leaving the block lifts it before the retry
            // below.
            DenyWrites deny(projects.path());
            c.step();
        }
        EXPECT_TRUE(shown(c.editedPage == MainWindow::SectionPage ? SectionWriteError : GeneralWriteError));
        EXPECT_EQ(page(), c.editedPage) << "the page stays";
        EXPECT_EQ(edited->text(), QStringLiteral("33"));
        // The changed flag of the edited page stays set, which is what lets the later page change
        // try the save again.
        EXPECT_TRUE(c.editedPage == MainWindow::SectionPage ? state().SectionInputChanged
                                                            : state().GeneralInputChanged);
        EXPECT_FALSE(state().RevisionStampPending) << "nothing reached the file";
        // In the opening case this shows the open never went ahead: the window still holds Net.
        EXPECT_EQ(state().ProjectPath, projects / "Net");
        EXPECT_EQ(readBytes(net.general()), generalBefore);
        EXPECT_EQ(readBytes(net.sections()), sectionsBefore);

        // Once the folder can be written again the same step saves the edi
        showPage(MainWindow::ReviewPage);
        // With writes allowed, the page change goes through, and the kept edit lands in stored
        // record 2 or in the general record's plant name.
        EXPECT_EQ(page(), MainWindow::ReviewPage);
        if (c.editedPage == MainWindow::SectionPage)
            EXPECT_FLOAT_EQ(readRecordAt<SectionRecord>(net.sections(), 2).Length, 33.0f);
        else
            EXPECT_EQ(general(net).PlantName1, "33");
        form.reset();
    }
}

// With writes denied and both questions answered yes, the window closes; the write error is still
// reported, and the unwritten length edit is dropped, leaving the sections file as it was.
TEST_F(PendingEdits, ClosingGivesUpAnUnwritableEditOnlyWhenTheUserSaysSo) {
    const auto net = writeReversedNet();
    start({path(net.general())});
    showPage(MainWindow::SectionPage);
    edit("Langd")->setText(QStringLiteral("33"));
    const auto sectionsBefore = readBytes(net.sections());
    DenyWrites deny(projects.path());
    prompter.answer(QStringLiteral("Avsluta programmet ?"), true);
    prompter.answer(QStringLiteral("Ändringen kunde inte sparas.\rAvsluta ändå ?"), true);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(shown(SectionWriteError));
    EXPECT_EQ(readBytes(net.sections()), sectionsBefore);
}

// Saving a section edit by leaving the page also writes the fixture clock's date into the general
// record and leaves nothing pending.
TEST_F(PendingEdits, RevisionIsStampedOnlyAfterASavedEdit) {
    const auto net = writeReversedNet();
    start({path(net.general())});
    showPage(MainWindow::SectionPage);
    edit("Langd")->setText(QStringLiteral("33"));
    showPage(MainWindow::FilePage);
    // 14 March 2026 in the short date form of the C locale the tests run in.
    EXPECT_EQ(general(net).RevisedDate, platform::shortDateText(clock.date).toStdString());
    EXPECT_FALSE(state().RevisionStampPending);
}

// Deletes the first of three sections and expects the later records to slide down byte for byte,
// including a byte that decoding and encoding would not give back.
TEST_F(PendingEdits, DeletingMovesTheLaterSectionsAsStored) {
    GeneralRecord g = defaultGeneral();
    g.ResultsValid = 1;
    const auto net = writeNet({makeSection("1", "2", "Stal", 12.34f, 0.1234567f),
                               makeSection("2", "3", "Stal", 12.34f, 0.1234567f),
                               makeSection("3", "4", "Stal", 12.34f, 0.1234567f)},
                              g);
    // The third section's info text holds a byte Windows-1252 leaves undefined, as a file from
    // elsewhere may: a decode and encode would not give it back.
    auto bytes = readBytes(net.sections());
    // The info text's length byte is found by encoding one section with and without text "x" and
    // taking the first offset where the two encodings differ.
    SectionRecord marked = makeSection("3", "4", "Stal", 12.34f, 0.1234567f);
    marked.InfoText = "x";
    const auto withInfo = encodeRecord(marked);
    const auto plain = encodeRecord(makeSection("3", "4", "Stal", 12.34f, 0.1234567f));
    std::size_t at = 0;
    while (at < SectionRecord::Size && withInfo[at] == plain[at])
        ++at;
    ASSERT_LT(at, SectionRecord::Size) << "the info text's length byte";
    // Record 0 occupies the first `Size` bytes, so offset 3 * Size + at is the third section's
    // length byte; it is given length 1 followed by one raw byte.
    bytes[3 * SectionRecord::Size + at] = 1;
    bytes[3 * SectionRecord::Size + at + 1] = 0x81;
    writeBytes(net.sections(), bytes);

    start({path(net.general())});
    showPage(MainWindow::SectionPage);
    // Two steps down with the browse button; the assertion pins the shown section to stored record
    // 1 before deleting.
    form->StrackInMatning->BlaeddraDown->click();
    form->StrackInMatning->BlaeddraDown->click();
    ASSERT_EQ(state().CurrentSection, 1);
    prompter.answer(QStringLiteral("Skall sträcka raderas ?"), true);
    form->StrackInMatning->RaderaButton->click();

    // Expected file: record 0, then everything from record 2 on, with record 1 removed; record 2's
    // section, starting at node 2, moves into its place and onto the page.
    std::vector<std::uint8_t> expected(bytes.begin(), bytes.begin() + SectionRecord::Size);
    expected.insert(expected.end(), bytes.begin() + 2 * SectionRecord::Size, bytes.end());
    EXPECT_EQ(readBytes(net.sections()), expected) << "the later records moved byte for byte";
    EXPECT_EQ(general(net).ResultsValid, 0) << "marked in the general record at once";
    EXPECT_FALSE(state().CalcValidFlag);
    EXPECT_FALSE(state().SectionInputChanged) << "the section moved in is no edit";
    EXPECT_EQ(edit("Startnr")->text(), QStringLiteral("2"));

    // The moved-in section carries no edit flag, so leaving the page writes nothing further.
    showPage(MainWindow::FilePage);
    EXPECT_EQ(readBytes(net.sections()), expected) << "leaving the page rewrites nothing";
    EXPECT_EQ(general(net).ResultsValid, 0);
}

// With the folder unwritable, a confirmed delete must leave both files, the section count of 2 and
// the shown section as they were.
TEST_F(PendingEdits, DeletingThatCannotBeWrittenChangesNothing) {
    GeneralRecord g = defaultGeneral();
    g.ResultsValid = 1;
    const auto net = writeNet({makeSection("1", "2"), makeSection("2", "3")}, g);
    start({path(net.general())});
    showPage(MainWindow::SectionPage);
    const auto generalBefore = readBytes(net.general());
    const auto sectionsBefore = readBytes(net.sections());
    prompter.clear();
    {
        DenyWrites deny(projects.path());
        prompter.answer(QStringLiteral("Skall sträcka raderas ?"), true);
        form->StrackInMatning->RaderaButton->click();
    }
    ASSERT_FALSE(prompter.messages().empty());
    // Only the prefix is checked, because the rest of the message varies with the file's path; the
    // full text is printed if the check fails.
    EXPECT_TRUE(prompter.messages().back().startsWith(QStringLiteral("In/ut-fel: "))) << prompter.messages().back().toStdString();
    EXPECT_EQ(readBytes(net.general()), generalBefore);
    EXPECT_EQ(readBytes(net.sections()), sectionsBefore);
    EXPECT_EQ(state().SectionCount, 2);
    EXPECT_EQ(edit("Startnr")->text(), QStringLiteral("2"));
}

// Values too large for a float, negative amounts and invalid transition codes are refused when the
// page is left: one exact message, the page kept, the text untouched and neither file written.
TEST_F(PendingEdits, ValuesTheRecordCannotHoldAreRefusedWithThePageKept) {
    struct Case {
        int page;
        const char* unitButton; // flow unit chosen on the general page, or none
        const char* edit;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        // 1e39 is a double but no float; 1e38 l/s is 3.6e38 m³/h, beyond the float range.
        {MainWindow::SectionPage, nullptr, "Langd", "1e39", "Längd: '1e39' är inget giltigt tal"},
        {MainWindow::SectionPage, "LiterSekButton", "Flode", "1e38", "Flöde: '1e38' är inget giltigt tal"},
        {MainWindow::SectionPage, nullptr, "KSI", "9e99",
         "Summa engångsmotstånd: '9e99' är inget giltigt tal"},
        {MainWindow::SectionPage, nullptr, "Langd", "-1", "Längden får inte vara negativ"},
        {MainWindow::SectionPage, nullptr, "Flode", "-500", "Effekten får inte vara negativ"},
        {MainWindow::SectionPage, "LiterButton", "Flode", "-5", "Flödet får inte vara negativt"},
        {MainWindow::SectionPage, nullptr, "SpecMotst", "-10", "Specifikt motstånd får inte vara negativt"},
        {MainWindow::SectionPage, nullptr, "VattenVolym", "-3", "Vattenvolymen får inte vara negativ"},
        {MainWindow::SectionPage, nullptr, "OvergKod", "7", "Felaktig övergångskod"},
        {MainWindow::SectionPage, nullptr, "OvergKod", "-1", "Felaktig övergångskod"},
        {MainWindow::GeneralPage, nullptr, "Sluttryck", "9e99", "Sluttryck: '9e99' är inget giltigt tal"},
        {MainWindow::GeneralPage, nullptr, "Densiteten", "1e39", "Densitet: '1e39' är inget giltigt tal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.text);
        const auto net = writeReversedNet();
        start({path(net.general())});
        // Chooses a flow unit on the general page first; with no button chosen the project's
        // stored unit stands, and under it a negative flow draws the power message.
        if (c.unitButton) {
            showPage(MainWindow::GeneralPage);
            control<QRadioButton>(c.unitButton)->setChecked(true);
        }
        showPage(c.page);
        if (c.page == MainWindow::GeneralPage)
            control<QCheckBox>("CheckBox4")->setChecked(true); // the water data may be typed
        const auto generalBefore = readBytes(net.general());
        const auto sectionsBefore = readBytes(net.sections());
        edit(c.edit)->setText(QString::fromUtf8(c.text));
        prompter.clear();
        showPage(MainWindow::FilePage);
        // Exactly one message, equal to the case's text; any second message, such as a write
        // error, fails the check.
        EXPECT_EQ(prompter.messages(), std::vector<QString>{QString::fromUtf8(c.message)});
        EXPECT_EQ(page(), c.page) << "the page stays to be mended";
        EXPECT_EQ(edit(c.edit)->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(readBytes(net.general()), generalBefore);
        EXPECT_EQ(readBytes(net.sections()), sectionsBefore);
        form.reset();
    }
}

// The stored offset -5 and authority 150 are kept on save unless that particular spin box is
// edited; editing authority to 60, for example, stores 60 while the offset stays -5.
TEST_F(PendingEdits, StoredValuesOutsideASpinBoxAreKeptUnlessThatBoxIsEdited) {
    struct Case {
        const char* name;
        std::function<void()> edit; // on the section page
        std::int16_t offset, authority;           // stored afterwards
    };
    const Case cases[] = {
        {"another field edited", [this] { edit("Langd")->setText(QStringLiteral("20")); }, -5, 150},
        {"authority edited", [this] { control<QSpinBox>("Auktoritet")->setValue(60); }, -5, 60},
        {"offset edited", [this] { control<QSpinBox>("RelativVentStorlek")->setValue(0); }, 0, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = makeSection("1", "2");
        s.ThrottleValve = "Injust";
        s.ValveSizeOffset = -5;
        s.Authority = 150;
        GeneralRecord g = defaultGeneral();
        // Print settings that the general page does not show; a save from that page must keep them
        // in the record.
        g.PrintTextSize = 30;
        g.PrintRowPitch = 2;
        const auto net = writeNet({s}, g);
        start({path(net.general())});
        showPage(MainWindow::SectionPage);
        c.edit();
        showPage(MainWindow::GeneralPage);
        // Record 1 is the only section, saved when the section page is left for the general page.
        const auto stored = readRecordAt<SectionRecord>(net.sections(), 1);
        EXPECT_EQ(stored.ValveSizeOffset, c.offset);
        EXPECT_EQ(stored.Authority, c.authority);
        // The general record keeps its print settings when the general page alone is edited.
        edit("Anl")->setText(QStringLiteral("Ny anläggning"));
        showPage(MainWindow::FilePage);
        EXPECT_EQ(general(net).PlantName1, "Ny anläggning");
        EXPECT_EQ(general(net).PrintTextSize, 30);
        EXPECT_EQ(general(net).PrintRowPitch, 2);
        form.reset();
    }
}

// 1000 sections are searched; 1001 are refused with a message before any check runs.
TEST_F(PendingEdits, ErrorSearchRefusesMoreSectionsThanACalculation) {
    for (int count : {1000, 1001}) {
        SCOPED_TRACE(count);
        std::vector<SectionRecord> sections;
        // Section k runs from node k + 1 to node k, e.g. "2" -> "1", making one chain.
        for (int k = 1; k <= count; ++k)
            sections.push_back(makeSection(std::to_string(k + 1), std::to_string(k)));
        const auto net = writeNet(sections);
        // The error file is removed first, so its existence afterwards shows whether the search
        // actually ran.
        eraseFile(net.errors());
        start({path(net.general())});
        prompter.clear();
        form->SearchFelSpeedButton->click();
        const bool refused = count > 1000;
        EXPECT_EQ(shown(QStringLiteral("Går ej att beräkna denna fil. Den innehåller för många sträckor")), refused);
        EXPECT_EQ(fileExists(net.errors()), !refused) << "a refused search checks nothing";
        // Closes the error list window before the main window is destroyed.
        form->Form2->close();
        form.reset();
    }
}

} // namespace
} // namespace vesklar::test

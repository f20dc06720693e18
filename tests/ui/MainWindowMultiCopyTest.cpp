// The multi-section copy from the section page, again from the modeless dialog after a double
// numbering, and the copy-in of another project from the file page.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "calc/MultiCopy.h"
#include "support/DenyWrites.h"
#include "ui/CutTexts.h"
#include "ui/SectionInputPageFixture.h"
#include "ui/main/ErrorListWindow.h"
#include "ui/side/MultiCopyDialog.h"

namespace vesklar::test {
namespace {

using ui::MultiCopyDialog;

const QString DoubleNumbering = QStringLiteral("Märkning skapade dubbel numrering\rvälj annan märkning");

class MultiCopyWindow : public SectionInputPageFixture {
protected:
    // The chain 12-11, 11-10, 10-1 with the branch 20-11 and its feeder 21-20.
    static std::vector<SectionRecord> net() {
        return {makeSection("12", "11"), makeSection("11", "10"), makeSection("10", "1"),
                makeSection("20", "11"), makeSection("21", "20")};
    }
    static void fill(MultiCopyDialog& box, const char* marking, const char* start, const char* end,
                     const char* connection) {
        box.Bokstav->setText(QString::fromUtf8(marking));
        box.StartNr->setText(QString::fromUtf8(start));
        box.SlutNr->setText(QString::fromUtf8(end));
        box.AnslPunkt->setText(QString::fromUtf8(connection));
    }
    // Queues the modal showing of the dialog: the fields filled, then OK.
    void okWith(const char* marking, const char* start, const char* end, const char* connection) {
        dialogs.next([=](QDialog& d) {
            auto& box = static_cast<MultiCopyDialog&>(d);
            fill(box, marking, start, end, connection);
            box.BitBtn1->click();
            return box.result() == QDialog::Accepted;
        });
    }
    void multiCopy() { control<QPushButton>("SubRutinButton")->click(); }
    MultiCopyDialog& box() { return *form->SubBox; }
};

// Shows the dialog without a project and checks, at its opening size and at a grid of larger
// sizes, that no text is cut and that no two visible widgets overlap.
TEST_F(MultiCopyWindow, NodeNumbersOfTenCharactersShowWholeAndNothingOverlaps) {
    // Only the window is started; laying out the dialog needs no open project.
    start();
    // Node numbers fill their 10 characters, with a two-letter marking in front.
    fill(box(), "XY", "XY12345678", "1234567890", "8888888888");
    box().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box()));
    const QSize opened = box().size();
    // The size it opens at, then from its smallest size up in steps.
    std::vector<QSize> sizes{opened};
    // Six width steps (0 to 300 by 60) times four height steps (0 to 120 by 40) give 24 sizes
    // above the minimum, 25 with the opening size.
    for (int dw = 0; dw <= 300; dw += 60)
        for (int dh = 0; dh <= 120; dh += 40)
            sizes.push_back(box().minimumSize() + QSize(dw, dh));
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        box().resize(size);
        // Lets the layout apply the new size before any geometry or text is measured.
        QApplication::processEvents();
        const std::vector<CutText> cuts = cutTexts(&box());
        EXPECT_TRUE(cuts.empty()) << describe(cuts);
        QList<QWidget*> shown;
        // Only direct, visible children are compared, so a widget is never counted as overlapping
        // its own inner parts.
        for (QWidget* w : box().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                shown << w;
        // Each pair is compared once, since j starts after i.
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << shown[i]->objectName().toStdString() << " and "
                    << shown[j]->objectName().toStdString();
    }
    box().hide();
}

TEST_F(MultiCopyWindow, AppendsTheSeriesAndShowsItsLastSection) {
    // In each MultiCopyWindow test, files is the project opened here, not the fixture's
    // file-dialog stub.
    const auto files = openOnSectionPage(net());
    // The edit is still pending on section 5, the current section, and it must reach the file
    // before the copies are appended. Worked: stored() is indexed by section number, so
    // sections[5] is section 5 and sections[6] is the first copy.
    edit("StrakInfo")->setText(QStringLiteral("ändrad")); // pending input of section 5
    okWith("X", "12", "1", "5");
    multiCopy();
    // Five copies: X12-X11, X21-X20, X20-X11, X11-X10 and X10-5.
    EXPECT_EQ(state().SectionCount, 10);
    // The window moves to the last copy, section 10 (X10 to 5), whose end is the connection point
    // typed in the dialog.
    EXPECT_EQ(state().CurrentSection, 10);
    EXPECT_EQ(edit("Startnr")->text(), QStringLiteral("X10"));
    EXPECT_EQ(edit("Slutnr")->text(), QStringLiteral("5"));
    EXPECT_EQ(page()->StrackNr->text(), QStringLiteral("10"));
    // The copy clears the results' validity both in memory and in record 0 of the general file.
    EXPECT_FALSE(state().CalcValidFlag);
    EXPECT_FALSE(state().SectionInputChanged);
    EXPECT_EQ(readRecordAt<GeneralRecord>(files.general(), 0).ResultsValid, 0);
    const auto sections = stored(files);
    EXPECT_EQ(sections[5].InfoText, "ändrad");
    EXPECT_EQ(sections[6].StartNode, "X12");
    EXPECT_TRUE(page()->NyStracka->isEnabled());
    EXPECT_TRUE(prompter.messages().empty());
}

TEST_F(MultiCopyWindow, ADoubleNumberingKeepsTheDialogOpenForAnotherMarking) {
    auto sections = net();
    // X11 is already a start node, so the copy of 11-10 under marking X would repeat it. The
    // project now holds 6 sections.
    sections.push_back(makeSection("X11", "Y")); // the copy of 11-10 would start here
    const auto files = openOnSectionPage(sections);
    const auto before = readBytes(files.sections());
    okWith("X", "12", "1", "5");
    multiCopy();
    EXPECT_EQ(prompter.messages(), std::vector<QString>{DoubleNumbering});
    // The section file is byte for byte unchanged, because the clash is found before anything is
    // written.
    EXPECT_EQ(readBytes(files.sections()), before);
    EXPECT_TRUE(box().SubFel);
    EXPECT_TRUE(box().isVisible());
    // The section page button stays disabled while the dialog remains open and modeless.
    EXPECT_FALSE(page()->SubRutinButton->isEnabled());
    ASSERT_TRUE(form->Form2->isVisible());
    // The error list window shows one row, for the single clashing number.
    EXPECT_EQ(form->Form2->StringGrid1->model()->rowCount(), 1);
    EXPECT_EQ(state().SectionCount, 6);

    // OK in the modeless dialog copies as the button does, and the window follows the file.
    prompter.clear();
    // Marking Z clashes with nothing, so the same series is copied: 6 plus 5 gives 11, and the
    // last copy starts at Z10.
    box().Bokstav->setText(QStringLiteral("Z"));
    box().BitBtn1->click();
    EXPECT_TRUE(prompter.messages().empty());
    EXPECT_FALSE(box().SubFel);
    EXPECT_FALSE(box().isVisible());
    EXPECT_TRUE(page()->SubRutinButton->isEnabled());
    EXPECT_EQ(state().SectionCount, 11);
    EXPECT_EQ(state().CurrentSection, 11);
    EXPECT_EQ(edit("Startnr")->text(), QStringLiteral("Z10"));
    EXPECT_FALSE(state().CalcValidFlag);
}

TEST_F(MultiCopyWindow, ALoopIsReportedAsABrokenChain) {
    // Section 10-12 leads back to the start, so the walk from 12 never reaches end node 1.
    const auto files =
        openOnSectionPage({makeSection("12", "11"), makeSection("11", "10"), makeSection("10", "12")});
    const auto before = readBytes(files.sections());
    okWith("X", "12", "1", "5");
    multiCopy();
    EXPECT_EQ(
        prompter.messages(),
        std::vector<QString>{QStringLiteral(
            "Systemet hänger ej ihop mellan kopieringens startnr 12 och slutnr 1 Avbrott i sträckföljden "
            "efter sträcka 12 gör att multikopieringen avbryts")});
    // Nothing is written, the results stay valid, and the dialog stays open for new input.
    EXPECT_EQ(readBytes(files.sections()), before);
    EXPECT_TRUE(box().isVisible());
    EXPECT_TRUE(state().CalcValidFlag);
}

TEST_F(MultiCopyWindow, AMissingFieldStopsBeforeAnythingIsWritten) {
    const auto files = openOnSectionPage(net());
    // Moves to section 2 first, so that ending on section 5 below shows the window has moved.
    show(2);
    // The end number is left empty.
    okWith("X", "12", "", "5");
    multiCopy();
    EXPECT_EQ(prompter.messages(), strings({"Alla fält måste vara ifyllda"}));
    // The staging file is never created, which shows that the empty field is caught before any
    // writing begins.
    EXPECT_FALSE(fileExists(files.staging()));
    // The dialog closed with OK: the window shows the last section.
    EXPECT_EQ(state().CurrentSection, 5);
}

TEST_F(MultiCopyWindow, AFolderThatCannotBeWrittenLeavesTheProjectAndSaysSo) {
    const auto files = openOnSectionPage(net());
    const auto before = readBytes(files.sections());
    {
        // The braces limit DenyWrites to the copy; the checks after the block run once it has gone
        // out of scope.
        DenyWrites deny(projects.path());
        okWith("X", "12", "1", "5");
        multiCopy();
    }
    ASSERT_EQ(prompter.messages().size(), 1u);
    // Only the message prefix is compared; the rest of the text is not pinned.
    EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("In/ut-fel")))
        << prompter.messages()[0].toStdString();
    EXPECT_EQ(readBytes(files.sections()), before);
    // A failed write leaves the results marked valid.
    EXPECT_TRUE(state().CalcValidFlag);
}

// Copies another project in through the file page's menu action; the marking comes from the
// multi-copy dialog's field.
class CopyInWindow : public MultiCopyWindow {
protected:
    // Writes a second project into the folder Other, next to the opened one, with the default
    // general record unless another is given.
    ProjectFiles other(const std::vector<SectionRecord>& sections, GeneralRecord g = defaultGeneral()) {
        return writeProject(projects / "Other", g, sections);
    }
    void copyIn(const ProjectFiles& from) {
        // Queues the path that the stubbed open dialog returns next, then triggers the action that
        // asks for it.
        files.nextOpen(path(from.general()));
        form->KopieraInFil1->trigger();
    }
};

TEST_F(CopyInWindow, KeepsThePendingEditAndAppendsTheOtherProject) {
    const auto mine = openOnSectionPage(net());
    edit("StrakInfo")->setText(QStringLiteral("ändrad"));
    // The marking K prefixes the copied node numbers, so the last copied section starts at K2.
    // Five sections plus two give 7.
    box().Bokstav->setText(QStringLiteral("K"));
    copyIn(other({makeSection("1", "2"), makeSection("2", "3")}));
    EXPECT_EQ(files.asked.back().title, QStringLiteral("Öppna"));
    // The pending edit on section 5 is saved before the copy-in appends.
    EXPECT_EQ(stored(mine)[5].InfoText, "ändrad");
    EXPECT_EQ(state().SectionCount, 7);
    EXPECT_EQ(edit("Startnr")->text(), QStringLiteral("K2"));
    EXPECT_FALSE(state().CalcValidFlag);
    EXPECT_TRUE(prompter.messages().empty());
}

TEST_F(CopyInWindow, RefusesAProjectOfAnotherFileVersionAsOpeningDoes) {
    const auto mine = openOnSectionPage(net());
    const auto before = readBytes(mine.sections());
    GeneralRecord old = defaultGeneral();
    // File version 1 makes the copy-in refuse the file with the same message and single beep as
    // opening it.
    old.FileVersion = 1;
    copyIn(other({makeSection("1", "2")}, old));
    EXPECT_EQ(prompter.messages(),
              strings({"Filen är skapad av programversion 1.x. Konvertering till denna programversion 2.22 "
                       "behövs. Använd medföljande konverteringsprogram. Se manual"}));
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_EQ(readBytes(mine.sections()), before);
    EXPECT_TRUE(state().CalcValidFlag);
}

TEST_F(CopyInWindow, ADoubleNumberingCopiesNothingAndEmptiesTheErrorFile) {
    const auto mine = openOnSectionPage(net());
    const auto before = readBytes(mine.sections());
    // The other project's 12-7 repeats a start node that 12-11 already uses.
    copyIn(other({makeSection("12", "7")}));
    EXPECT_EQ(prompter.messages(),
              (std::vector<QString>{DoubleNumbering,
                                    QStringLiteral("Ingen kopiering sker.\rFelmeddelande raderas")}));
    EXPECT_EQ(form->Form2->windowTitle(), QStringLiteral("FELMEDDELANDE - Dubbel numrering i båda filerna"));
    EXPECT_TRUE(form->Form2->isVisible());
    // The errors file is left empty, 0 bytes, while the error window still shows its title.
    EXPECT_EQ(readBytes(mine.errors()).size(), 0u);
    EXPECT_EQ(readBytes(mine.sections()), before);
}

TEST_F(CopyInWindow, ACancelledDialogShowsTheLastSection) {
    const auto mine = openOnSectionPage(net());
    show(2);
    const auto before = readBytes(mine.sections());
    // A nullopt stands for a cancelled open dialog. The window still moves from section 2 to the
    // last section, 5, and the file is unchanged.
    files.nextOpen(std::nullopt);
    form->KopieraInFil1->trigger();
    EXPECT_EQ(state().CurrentSection, 5);
    EXPECT_EQ(readBytes(mine.sections()), before);
}

} // namespace
} // namespace vesklar::test

/*
 * Tests the changes page of the main window against register files on disk. SetUp writes pipe and
 * valve registers into the program folder, and openOnPage writes a three-section net, opens it and
 * shows the page. chooseKind and type each set a box and then emit the signal that a user action
 * would, so that the page's own handlers run. The tests check which registers each kind offers,
 * the sentence in InfoAtgard, and that a register is read only by name in the program folder. They
 * also check the refusals of the change button, the nearest-dimension change with its backup and
 * restore, and that failed writes leave the section file as it was.
 */
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>

#include "model/RecordFile.h"
#include "support/DenyWrites.h"
#include "support/RegisterRows.h"
#include "ui/CutTexts.h"
#include "ui/MainWindowFixture.h"
#include "ui/main/GeneralChangesPage.h"

namespace vesklar::test {
namespace {

using ui::MainWindow;

// Collects the item texts in box order, so a comparison checks the order too; an empty box gives
// an empty list.
QStringList itemsOf(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Registers of every kind, and steel and plastic pipes with inner diameters:
//   Stal  15: 16.1 mm, 20: 21.6 mm, 25: 27.3 mm
//   Plast 16: 16.0 mm, 20: 20.4 mm, 26: 26.2 mm
class GeneralChangesPage : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        const auto dir = programDir.path();
        // The first steel row carries the two info lines that the register view shows in Memo3
        // once Stal is chosen.
        std::vector<RegisterRecord> stal{registerRow(15, 0.0161f, 0), registerRow(20, 0.0216f, 0),
                                         registerRow(25, 0.0273f, 0)};
        stal[0].InfoLine1 = "Stålrör";
        stal[0].InfoLine2 = "Svetsade";
        writeRegisterFile(dir, "Stal.rrm", stal);
        writeRegisterFile(
            dir, "Plast.rrm",
            {registerRow(16, 0.0160f, 0), registerRow(20, 0.0204f, 0), registerRow(26, 0.0262f, 0)});
        // The fourth argument is the tag that decides under which kind a register is offered; in
        // KindOffersItsRegistersAndTheSectionsTypes, DiffReg and Radvent appear under kind 2,
        // Styrvent under 3 and Kulvent under 4.
        writeRegisterFile(dir, "DiffReg.rvm", {registerRow(15, 0.016f, 1)}, "Diff");
        writeRegisterFile(dir, "Radvent.rvm", {registerRow(10, 0.01f, 1)}, "FastKv");
        // Fel.rvm differs from Radvent.rvm only in the case of its tag, and no kind offers it, so
        // the tag must match with its case.
        writeRegisterFile(dir, "Fel.rvm", {registerRow(10, 0.01f, 1)}, "FastKV");
        writeRegisterFile(dir, "Styrvent.rvm", {registerRow(15, 0.016f, 1)}, "Styr");
        writeRegisterFile(dir, "Kulvent.rvm", {registerRow(15, 0.016f, 1)}, "Avst");
        // A register in a subfolder that a typed path must never reach.
        std::filesystem::create_directory(dir / "sub");
        // Same name as the Plast.rrm in the program folder, so RegisterViewOnlyThroughTheResolver
        // can show that typing "sub/Plast" still finds no register.
        writeRegisterFile(dir / "sub", "Plast.rrm", {registerRow(16, 0.0160f, 0)});
    }

    // Steel connection pipe (dimension 20), steel distribution pipe (25), copper connection pipe.
    ProjectFiles openOnPage() {
        // TerminalFlag marks a and c as connection pipes; b, without it, is the distribution pipe
        // that FordLedn-style choices act on.
        SectionRecord a = makeSection("1", "2", "Stal");
        a.TerminalFlag = 1;
        a.FixedDimension = 20;
        a.ThrottleValve = "Injust";
        SectionRecord b = makeSection("2", "3", "Stal");
        b.FixedDimension = 25;
        b.ThrottleValve = "DiffReg";
        SectionRecord c = makeSection("4", "2", "Koppar");
        c.TerminalFlag = 1;
        GeneralRecord g = defaultGeneral();
        // Set to 1 so the tests can see a change clear it and a failed change keep it.
        g.ResultsValid = 1;
        const auto net = writeNet({a, b, c}, g);
        start();
        openProject(net.general());
        showPage(MainWindow::ChangesPage);
        page = form->Generellt;
        return net;
    }

    void chooseKind(int index) {
        page->ValMtrlComboBox->setCurrentIndex(index);
        // setCurrentIndex alone never emits activated, which comes only from user interaction, so
        // it is emitted here to reach the page's handler.
        emit page->ValMtrlComboBox->activated(index);
    }
    // One edit of the box's text, as typing or erasing it does.
    void type(QComboBox* box, const QString& text) {
        box->lineEdit()->setText(text);
        // setText does not emit textEdited, so the page would not react without the explicit emit.
        emit box->lineEdit()->textEdited(text);
    }
    SectionRecord section(const ProjectFiles& net, int k) {
        // Record 0 of the section file is not a section, so the net's sections a, b and c are k =
        // 1, 2 and 3.
        return readRecordAt<SectionRecord>(net.sections(), k);
    }

    ui::GeneralChangesPage* page = nullptr;
};

TEST_F(GeneralChangesPage, KindOffersItsRegistersAndTheSectionsTypes) {
    openOnPage();
    // A freshly shown page marks the kind box red until its list has been opened.
    EXPECT_EQ(page->ValMtrlComboBox->palette().color(QPalette::Button), QColor(Qt::red));
    // Opening the list takes the warning colour away.
    page->ValMtrlComboBox->showPopup();
    page->ValMtrlComboBox->hidePopup();
    EXPECT_NE(page->ValMtrlComboBox->palette().color(QPalette::Button), QColor(Qt::red));
    // Choosing kind 0 after the popup brings the red back, as the kind 0 case below expects.
    chooseKind(0);
    const struct {
        int kind;
        QStringList offered;
        QStringList existing;
    } cases[] = {
        {0, {}, {}},
        {1, {"Koppar", "Plast", "Stal"}, {"Koppar", "Stal"}},
        {2, {"DiffReg", "Injust", "Radvent"}, {"DiffReg", "Injust"}},
        {3, {"Styrvent"}, {}},
        {4, {"Kulvent"}, {}},
    };
    for (const auto& c : cases) {
        chooseKind(c.kind);
        EXPECT_EQ(itemsOf(page->MtrlComboBox), c.offered) << c.kind;
        EXPECT_EQ(itemsOf(page->BefMtrlComboBox), c.existing) << c.kind;
        // The dimension condition group is only enabled for pipes, kind 1.
        EXPECT_EQ(page->VillkorRadioGroup->isEnabled(), c.kind == 1) << c.kind;
        EXPECT_EQ(page->ValMtrlComboBox->palette().color(QPalette::Button) == QColor(Qt::red), c.kind == 0);
    }
}

TEST_F(GeneralChangesPage, DimensionGridsShowTheirHeadersWholeBeforeATypeIsChosen) {
    // The page shown for the first time in the window as it opens, at the smallest window and
    // at a full screen; no kind or type chosen yet, then a type with its dimension rows.
    openOnPage();
    // Leaving and re-entering the page after the smallest resize makes its first layout happen at
    // 740x514 rather than at the default size.
    showPage(MainWindow::FilePage);
    showActive();
    const QSize sizes[] = {{740, 514}, {1000, 700}, {1920, 1080}};
    form->resize(sizes[0]);
    QApplication::processEvents();
    showPage(MainWindow::ChangesPage);
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        form->resize(size);
        QApplication::processEvents();
        // cutTexts finds cells whose text does not fit; both grids are checked before any type has
        // filled them.
        for (QTableWidget* grid : {page->BefRoer, page->NyRoer}) {
            const std::vector<CutText> cuts = cutTexts(grid);
            EXPECT_TRUE(cuts.empty()) << describe(cuts);
        }
    }
    chooseKind(1);
    page->MtrlComboBox->setCurrentText(QStringLiteral("Stal"));
    // Emitting textActivated, not only setting the text, is what fills NyRoer with the steel
    // dimension rows.
    emit page->MtrlComboBox->textActivated(QStringLiteral("Stal"));
    ASSERT_GT(page->NyRoer->rowCount(), 1);
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + " with rows");
        form->resize(size);
        QApplication::processEvents();
        const std::vector<CutText> cuts = cutTexts(page->NyRoer);
        EXPECT_TRUE(cuts.empty()) << describe(cuts);
    }
}

TEST_F(GeneralChangesPage, BoxesExcludeEachOtherAndTheSentenceFollows) {
    openOnPage();
    chooseKind(1);
    type(page->BefMtrlComboBox, QStringLiteral("Stal"));
    type(page->MtrlComboBox, QStringLiteral("Plast"));
    // Neither of the two pipe-class boxes is checked, so the sentence ends with the all-pipes
    // wording.
    EXPECT_EQ(page->InfoAtgard->text(), QStringLiteral("Byt från Stal TILL>> Plast på alla ledningar"));
    page->KopplLednCheckBox->click();
    page->FordLednCheckBox->click();
    // Connection and distribution boxes exclude each other: checking the second unchecks the
    // first.
    EXPECT_FALSE(page->KopplLednCheckBox->isChecked());
    EXPECT_EQ(page->InfoAtgard->text(),
              QStringLiteral("Byt från Stal TILL>> Plast endast på fördelningsledning"));
    // An emptied type box shows at once in the sentence.
    type(page->BefMtrlComboBox, QString());
    // An empty source type leaves its slot in the sentence blank, hence the double spaces.
    EXPECT_EQ(page->InfoAtgard->text(), QStringLiteral(" byt  TILL>> Plast endast på fördelningsledning"));

    page->RorDim0CheckBox->click();
    page->KopplDimLednCheckBox->click();
    page->LockCalcDimCheckBox->click();
    // LockCalcDim and RorDim0 exclude each other, so the later click wins.
    EXPECT_FALSE(page->RorDim0CheckBox->isChecked());
    // Checking a dimension box resets the kind to 0 and clears the target type, so the sentence
    // turns to the dimension wording.
    EXPECT_EQ(page->ValMtrlComboBox->currentIndex(), 0);
    EXPECT_TRUE(page->MtrlComboBox->currentText().isEmpty());
    EXPECT_EQ(page->InfoAtgard->text(), QStringLiteral("Lås beräknade rördimensioner på kopplingsledning"));
    page->FordDimCheckBox->click();
    // KopplDimLedn and FordDim exclude each other the same way as the pipe-class boxes.
    EXPECT_FALSE(page->KopplDimLednCheckBox->isChecked());

    // Choosing a kind unchecks all four dimension boxes.
    chooseKind(2);
    for (QCheckBox* box : {page->LockCalcDimCheckBox, page->RorDim0CheckBox, page->KopplDimLednCheckBox,
                           page->FordDimCheckBox})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(page->InfoAtgard->text(), QStringLiteral(" byt  TILL>>  på alla ledningar"));
}

TEST_F(GeneralChangesPage, RegisterViewOnlyThroughTheResolver) {
    openOnPage();
    chooseKind(1);
    // Set before typing so that the test can see that a found register keeps it at 1 while a
    // missing one resets it to 0.
    page->setVillkorIndex(1);
    type(page->BefMtrlComboBox, QStringLiteral("stal")); // found ignoring case
    EXPECT_EQ(page->Memo3->toPlainText(), QStringLiteral("Stålrör\nSvetsade\n"));
    // Three steel rows plus one empty trailing row; row 3 has no item at all.
    ASSERT_EQ(page->BefRoer->rowCount(), 4) << "three rows and an empty one";
    EXPECT_EQ(page->BefRoer->item(1, 0)->text(), QStringLiteral("20"));
    // The inner diameter 0.0216 m is shown in millimetres with one decimal and a leading space.
    EXPECT_EQ(page->BefRoer->item(1, 1)->text(), QStringLiteral(" 21.6"));
    EXPECT_EQ(page->BefRoer->item(3, 0), nullptr);
    EXPECT_EQ(page->villkorIndex(), 1);

    // An unknown name, a path into the subfolder and a parent reference are all refused alike.
    for (const QString& text : {QStringLiteral("Nix"), QStringLiteral("sub/Plast"), QStringLiteral("..")}) {
        page->setVillkorIndex(1);
        type(page->BefMtrlComboBox, text);
        EXPECT_EQ(page->Memo3->toPlainText(), QStringLiteral("Material finns ej\n\n")) << text.toStdString();
        EXPECT_EQ(page->BefRoer->rowCount(), 1);
        EXPECT_EQ(page->villkorIndex(), 0) << "no existing register: dimension 0";
    }
    // The target-type box uses the same lookup, reported in Memo4.
    type(page->MtrlComboBox, QStringLiteral("sub/Plast"));
    EXPECT_EQ(page->Memo4->toPlainText(), QStringLiteral("Material finns ej\n\n"));
}

TEST_F(GeneralChangesPage, ChangeButtonRefusesIncompleteChoices) {
    const QString incomplete =
        QStringLiteral("Inga fullständiga val är gjorda.\rKontrollera material\rKryssruta lås till beräknad "
                       "dimension alternativt\rKryssruta ändra dimension till 0\rInga ändringar utförs");
    start();
    showPage(MainWindow::ChangesPage);
    page = form->Generellt;
    // Without an open project, both buttons only show a message; reset and clear then give the
    // second half a fresh window and log.
    page->BytMtrlSpeedButton->click();
    EXPECT_EQ(prompter.messages().back(),
              QStringLiteral("Ingen fil är vald\ringet utbyte av material kan göras"));
    page->GetBackUppSpeedButton->click();
    EXPECT_EQ(prompter.messages().back(), QStringLiteral("Ingen fil är vald\ringa data hämtas"));
    form.reset();
    prompter.clear();

    const auto net = openOnPage();
    const auto before = readBytes(net.sections());
    page->BytMtrlSpeedButton->click();
    EXPECT_EQ(prompter.messages().back(),
              QStringLiteral("Inget är markerat för utbyte av material eller rördimension"));
    // A dimension box without a chosen pipe material is reported as an incomplete choice.
    page->LockCalcDimCheckBox->click(); // no pipe material chosen
    page->BytMtrlSpeedButton->click();
    EXPECT_EQ(prompter.messages().back(), incomplete);
    page->BefRorComboBox->hidePopup();
    chooseKind(2);
    type(page->BefMtrlComboBox, QStringLiteral("Injust"));
    page->BytMtrlSpeedButton->click();
    // Kind 2 with a source valve but no target valve draws its own message rather than the
    // incomplete one.
    EXPECT_EQ(prompter.messages().back(), QStringLiteral("Inget material att byta till är valt"));
    // None of the refusals beeps, writes the section file or creates a backup.
    EXPECT_EQ(prompter.beeps(), 0);
    EXPECT_EQ(readBytes(net.sections()), before);
    EXPECT_FALSE(fileExists(net.backup()));
}

TEST_F(GeneralChangesPage, ChangeWithNearestDimensionAndRestore) {
    const auto net = openOnPage();
    const auto before = readBytes(net.sections());
    chooseKind(1);
    page->setVillkorIndex(1);
    type(page->BefMtrlComboBox, QStringLiteral("Stal"));
    type(page->MtrlComboBox, QStringLiteral("Plast"));
    // Source Stal, target Plast, dimension condition 1, so each steel section takes the plastic
    // dimension with the nearest inner diameter.
    page->BytMtrlSpeedButton->click();
    EXPECT_TRUE(prompter.messages().empty());
    EXPECT_EQ(page->Edit1->text(), QStringLiteral("Klar"));
    // 20 -> 21.6 mm, nearest 20.4 (|1.2| < |4.6|): 20; 25 -> 27.3 mm, nearest 26.2 (1.1): 26.
    EXPECT_EQ(section(net, 1).PipeMaterial, "Plast");
    EXPECT_EQ(section(net, 1).FixedDimension, 20);
    EXPECT_EQ(section(net, 2).FixedDimension, 26);
    // Section c stays Koppar because only sections whose material is Stal are changed.
    EXPECT_EQ(section(net, 3).PipeMaterial, "Koppar");
    EXPECT_FALSE(state().CalcValidFlag);
    EXPECT_EQ(readRecordAt<GeneralRecord>(net.general(), 0).ResultsValid, 0);
    // The backup holds the section file exactly as it was before the change.
    EXPECT_EQ(readBytes(net.backup()), before);

    // Declining the question leaves the changed file in place; only a yes restores it.
    prompter.answer(QStringLiteral("Hämta tillbaka backupp?"), false);
    page->GetBackUppSpeedButton->click();
    EXPECT_EQ(section(net, 1).PipeMaterial, "Plast");
    prompter.answer(QStringLiteral("Hämta tillbaka backupp?"), true);
    page->GetBackUppSpeedButton->click();
    EXPECT_EQ(readBytes(net.sections()), before);
    EXPECT_EQ(page->Edit1->text(), QStringLiteral("Klar"));
}

TEST_F(GeneralChangesPage, RestoreTakesTheSectionCountFromTheBackup) {
    const auto net = openOnPage();
    // The current section points past what the shorter backup will hold.
    state().CurrentSection = 3;
    // Record 0 and one section.
    const auto sections = readBytes(net.sections());
    writeBytes(net.backup(),
               std::vector<std::uint8_t>(sections.begin(), sections.begin() + 2 * SectionRecord::Size));
    prompter.answer(QStringLiteral("Hämta tillbaka backupp?"), true);
    page->GetBackUppSpeedButton->click();
    // After the restore the count is taken from the backup's two records, and the current section
    // is pulled back from 3 to 1.
    EXPECT_EQ(state().SectionCount, 1);
    EXPECT_EQ(state().CurrentSection, 1);
    EXPECT_EQ(readBytes(net.sections()).size(), 2 * SectionRecord::Size);
}

TEST_F(GeneralChangesPage, RestoreRefusesAnEmptyBackupAndAsksAboutARaggedOne) {
    const auto net = openOnPage();
    const auto before = readBytes(net.sections());
    // A 100-byte backup is refused outright and the section file is left alone.
    writeBytes(net.backup(), std::vector<std::uint8_t>(100, 0));
    prompter.answer(QStringLiteral("Hämta tillbaka backupp?"), true);
    page->GetBackUppSpeedButton->click();
    EXPECT_EQ(prompter.messages().back(),
              QStringLiteral("Backuppen innehåller ingen hel post.\rIngenting återställs"));
    EXPECT_EQ(readBytes(net.sections()), before);

    // Two whole records and 10 extra bytes; declining the second question restores nothing and
    // keeps the results valid.
    writeBytes(net.backup(), std::vector<std::uint8_t>(2 * SectionRecord::Size + 10, 0));
    prompter.answer(QStringLiteral("Hämta tillbaka backupp?"), true);
    prompter.answer(QStringLiteral("Backuppen slutar med en ofullständig post.\rÅterställ de hela posterna?"),
                    false);
    page->GetBackUppSpeedButton->click();
    EXPECT_EQ(readBytes(net.sections()), before);
    EXPECT_TRUE(state().CalcValidFlag);
}

TEST_F(GeneralChangesPage, FailingBackupTellsTheUserAndChangesNothing) {
    const auto net = openOnPage();
    const auto before = readBytes(net.sections());
    chooseKind(2);
    type(page->BefMtrlComboBox, QStringLiteral("Injust"));
    type(page->MtrlComboBox, QStringLiteral("Radvent"));
    {
        // DenyWrites makes the project files unwritable only within this block, so the checks
        // below can read them again.
        DenyWrites deny(projects.path(), DenyWrites::Files::Writable);
        page->BytMtrlSpeedButton->click();
    }
    ASSERT_FALSE(prompter.messages().empty());
    // The I/O error is shown with its prefix and the file's own error text after it.
    EXPECT_TRUE(prompter.messages().back().startsWith(QStringLiteral("In/ut-fel: ")))
        << prompter.messages().back().toStdString();
    EXPECT_EQ(readBytes(net.sections()), before);
    // Neither the stored results flag nor the in-memory one is cleared when the backup fails.
    EXPECT_EQ(readRecordAt<GeneralRecord>(net.general(), 0).ResultsValid, 1);
    EXPECT_TRUE(state().CalcValidFlag);
    EXPECT_NE(page->Edit1->text(), QStringLiteral("Klar"));
}

TEST_F(GeneralChangesPage, FailingRestoreTellsTheUserAndKeepsTheSectionFile) {
    const auto net = openOnPage();
    const auto before = readBytes(net.sections());
    writeBytes(net.backup(),
               std::vector<std::uint8_t>(before.begin(), before.begin() + 2 * SectionRecord::Size));
    prompter.answer(QStringLiteral("Hämta tillbaka backupp?"), true);
    {
        // Denied writes make the restore fail after the user has agreed to it.
        DenyWrites deny(projects.path(), DenyWrites::Files::Writable);
        page->GetBackUppSpeedButton->click();
    }
    ASSERT_FALSE(prompter.messages().empty());
    EXPECT_TRUE(prompter.messages().back().startsWith(QStringLiteral("In/ut-fel: ")));
    EXPECT_EQ(readBytes(net.sections()), before);
    // The section count stays at the three sections of the unchanged file, not the one section in
    // the backup.
    EXPECT_EQ(state().SectionCount, 3);
    EXPECT_NE(page->Edit1->text(), QStringLiteral("Klar"));
}

} // namespace
} // namespace vesklar::test

/*
 * Checks the main window as it starts: the six tab pages in order, controls findable by object
 * name and class, the labels beside the print settings, and choice boxes and a user list filled
 * but with nothing selected. It also checks that keys go to the window, the About box, a message
 * when a companion program fails to start, and the screen resolution label. Each test starts the
 * window through the fixture, then reads controls by name and the calls recorded by the prompter,
 * dialog and shell stubs. The resolution test runs this same binary again in child processes under
 * other Qt scale factors, and each child checks only the value it is given.
 */
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "model/UsersFile.h"
#include "ui/MainWindowFixture.h"
#include "ui/main/SectionInputPage.h"

namespace vesklar::test {
namespace {

// Adds nothing to the fixture; it exists so the tests are grouped under the name MainWindow, which
// the resolution test's filter relies on.
class MainWindow : public MainWindowFixture {};

TEST_F(MainWindow, CaptionAndSixPagesInOrder) {
    start();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("VESKLAR - RÖRBERÄKNINGSPROGRAM Version 2.22"));
    // Tab captions and page object names are checked separately, since the captions carry spaces
    // and Swedish letters that the object names leave out.
    auto* pages = control<QTabWidget>("PageControl1");
    const QStringList captions = {"Filhantering", "Allmänna indata",   "Sträckinmatning",
                                  "Beräkning",    "Indata o Resultat", "Generella ändringar"};
    const QStringList names = {"Filhantering", "AllmIndata", "StrackInMatning",
                               "Kalkyl",       "Granska",    "Generellt"};
    ASSERT_EQ(pages->count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pages->tabText(i), captions[i]);
        EXPECT_EQ(pages->widget(i)->objectName(), names[i]);
    }
    // At start the file page is shown, because no project is open yet.
    EXPECT_EQ(pages->currentIndex(), ui::MainWindow::FilePage);
}

TEST_F(MainWindow, PrintSettingsAreLabelledBesideTheirSpinEdits) {
    start();
    // Each caption names the spin edit it stands before.
    const std::pair<const char*, QString> labels[] = {{"TextStorlek", QStringLiteral("Texthöjd")},
                                                      {"RadAvst", QStringLiteral("Radavstånd")}};
    for (const auto& [spin, caption] : labels) {
        auto* box = control<QSpinBox>(spin);
        QLabel* label = nullptr;
        // Finds the label by its buddy rather than by its name; if several labels point at the
        // same box, the last one found wins.
        for (QLabel* l : form->findChildren<QLabel*>())
            if (l->buddy() == box)
                label = l;
        ASSERT_NE(label, nullptr) << spin;
        // The ampersand marks the label's shortcut letter, so it is removed before the text is
        // compared.
        EXPECT_EQ(label->text().remove(QLatin1Char('&')), caption) << spin;
        // Both labels must sit in the same group box.
        EXPECT_EQ(label->parentWidget()->objectName(), QStringLiteral("TextStorlekGroupBox")) << spin;
    }
}

TEST_F(MainWindow, EveryNamedControlExists) {
    start();
    for (const char* name : {"Anl",          "Anl1",      "Sign",       "Datum",        "RevDatum",
                             "TilloppsTemp", "ReturTemp", "Densiteten", "Viskositeten", "Varmekapaciteten",
                             "MinFlow",      "Sluttryck", "Grundstryp", "Startnr",      "Slutnr",
                             "OvergKod",     "Langd",     "Flode",      "RedFakt",      "Bojar",
                             "SpecMotst",    "KSI",       "StrakInfo",  "VattenVolym",  "RadiatorVal"})
        EXPECT_NE(form->findChild<QLineEdit*>(name), nullptr) << name;
    for (const char* name :
         {"KopplLednVentil", "RorMaterialBox", "RorDimValBox", "VentilValBox", "StyrValBox", "KvsVal",
          "AventilValBox", "UserComboBox", "ValMtrlComboBox", "BefRorComboBox"})
        EXPECT_NE(form->findChild<QComboBox*>(name), nullptr) << name;
    for (const char* name : {"TextStorlek", "RadAvst", "RelativVentStorlek", "Auktoritet"})
        EXPECT_NE(form->findChild<QSpinBox*>(name), nullptr) << name;
    for (const char* name :
         {"NyFilButton", "SaveAsButton", "KopieraInFil", "RaderBiblButton", "RaderaFilButton",
          "MaterialButton", "UppdateraMaterial", "KonverteringsButton", "NyAnvButton", "RedigeraUserButton",
          "NyStracka", "RaderaButton", "VisaFelButton", "Beraekna"})
        EXPECT_NE(form->findChild<QPushButton*>(name), nullptr) << name;
    for (const char* name :
         {"CheckBox4", "GrundStrypCheck", "VisaRadiatorCheckBox", "DimWayCheckBox", "MtrlCheckBoxVal",
          "CheckBox1", "CheckBox2", "MtrlCheckBox", "VentilFortCheckBox"})
        EXPECT_NE(form->findChild<QCheckBox*>(name), nullptr) << name;
    for (const char* name : {"VisaFilNamn", "StrackNr", "MaxAntal", "Pixels", "LabelFlode", "Aktion"})
        EXPECT_NE(form->findChild<QLabel*>(name), nullptr) << name;
    for (const char* name : {"SaveAs1", "KopieraInFil1", "Sk1", "Visa1", "Manual1", "Om1"})
        EXPECT_NE(form->findChild<QAction*>(name), nullptr) << name;
    // The dialogs and side forms are found as children of the main form, so they are created with
    // it as their parent.
    for (const char* name : {"Form2", "MyFilDlg", "ChooseDirForm", "Form3", "StrakDlg", "SubBox"})
        EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name;
}

TEST_F(MainWindow, StartUpWithoutProject) {
    start();
    // With no project open, the file name shows "..." and saving is disabled both as a button and
    // as a menu action.
    EXPECT_EQ(control<QLabel>("VisaFilNamn")->text(), QStringLiteral("..."));
    EXPECT_FALSE(state().FileOpenFlag);
    EXPECT_FALSE(control<QPushButton>("SaveAsButton")->isEnabled());
    EXPECT_FALSE(control<QAction>("Sk1")->isEnabled());
    EXPECT_EQ(control<QLabel>("MaxAntal")->text(), QStringLiteral("1000"));
    EXPECT_TRUE(control<QLabel>("Pixels")->text().startsWith(QStringLiteral("Din skärmupplösning är ")));
    EXPECT_EQ(control<QGroupBox>("GroupBox1")->title(),
              QStringLiteral("Anläggning - Max antal tecken 60 per rad"));
    EXPECT_EQ(control<QGroupBox>("GroupBox2")->title(), QStringLiteral("Signatur - Max antal tecken 30"));
    EXPECT_EQ(control<QLabel>("InfoStracka")->text(), QStringLiteral("Info - Max 50 tkn"));
    // A new installation gets a users file of one empty record.
    EXPECT_EQ(std::filesystem::file_size(programDir / "Custom.rui"), UserRecord::Size);
    // The single entry is the users file's one empty record.
    EXPECT_EQ(control<QComboBox>("UserComboBox")->count(), 1);
    // The log is empty, so nothing was asked or shown during start-up.
    EXPECT_TRUE(prompter.log.empty());
}

TEST_F(MainWindow, ChoiceBoxesFilledAtStartUpSelectNothing) {
    start();
    auto* material = control<QComboBox>("RorMaterialBox");
    // The fixture's material folder holds two materials, which the list shows in sorted order.
    ASSERT_EQ(material->count(), 2);
    // Sorted, whatever the folder order.
    EXPECT_EQ(material->itemText(0), QStringLiteral("Koppar"));
    EXPECT_EQ(material->itemText(1), QStringLiteral("Stal"));
    EXPECT_EQ(material->currentText(), QString());
    EXPECT_EQ(control<QComboBox>("VentilValBox")->count(), 1);
    EXPECT_EQ(control<QComboBox>("VentilValBox")->currentText(), QString());
    EXPECT_EQ(control<QComboBox>("KopplLednVentil")->currentText(), QString());
    // Because no box selects anything, start-up marks neither section nor general input as
    // changed.
    EXPECT_FALSE(state().SectionInputChanged || state().GeneralInputChanged);
}

TEST_F(MainWindow, UsersAreListedSortedTheSwedishWay) {
    openOrCreateUsersFile(usersFilePath(programDir.path()));
    for (const char* name : {"Örjan", "Anna", "Åsa", "Bertil"})
        addUser(usersFilePath(programDir.path()), name, "");
    start();
    auto* users = control<QComboBox>("UserComboBox");
    QStringList items;
    for (int i = 0; i < users->count(); ++i)
        items << users->itemText(i);
    // The leading empty item is the users file's first, empty record.
    EXPECT_EQ(items, (QStringList{"", "Anna", "Bertil", "Åsa", "Örjan"}));
    EXPECT_EQ(users->currentText(), QString());
}

TEST_F(MainWindow, AboutBoxShowsTheVersion) {
    start();
    QDialog about(form.get());
    about.setObjectName("AboutBox");
    auto* version = new QLabel(&about);
    version->setObjectName("Version");
    // Puts in a test dialog with a label named Version, which the window fills before it shows the
    // box.
    form->setAboutBox(&about);
    dialogs.next([](QDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QLabel*>("Version")->text(), QStringLiteral("Version 2.22"));
        return true;
    });
    form->Om1Click();
    // The dialog stub records the object name of each dialog shown modally.
    EXPECT_EQ(dialogs.shown, std::vector<QString>{QStringLiteral("AboutBox")});
}

TEST_F(MainWindow, KeysAreConsumedByTheWindow) {
    start();
    showActive();
    auto* offset = control<QSpinBox>("RelativVentStorlek");
    // Without a project, going to the section page makes the window answer with its no-file
    // message.
    showPage(ui::MainWindow::SectionPage); // without a project: the page says so
    offset->setFocus();
    prompter.clear();
    // Page Down is taken by the window, which answers with the no-file message, so the spin box
    // keeps its value of 0.
    QTest::keyClick(offset, Qt::Key_PageDown);
    EXPECT_EQ(offset->value(), 0) << "the spin box must not see Page Down";
    EXPECT_EQ(prompter.messages(),
              std::vector<QString>{QStringLiteral("Fil måste väljas före hantering av data")});
    prompter.clear();
    // F1 looks for the PDF manual under the program's Manualer folder. In this test the file is
    // not found, so a message is shown and the shell opens nothing.
    QTest::keyClick(offset, Qt::Key_F1);
    EXPECT_EQ(prompter.messages(), std::vector<QString>{QStringLiteral("Hittar ej manual")});
    EXPECT_TRUE(form->ManualFil.endsWith(QStringLiteral("/Manualer/Vesklar2.pdf")));
    EXPECT_TRUE(shell.opened.empty());
}

TEST_F(MainWindow, CompanionProgramThatFailsToStartIsReported) {
    start();
    // Makes the stubbed shell report that the program failed to start.
    shell.succeeds = false;
    form->MaterialButtonClick();
    ASSERT_EQ(shell.started.size(), 1u);
    // The companion program is looked for next to the main program; exactly one start is tried.
    EXPECT_TRUE(shell.started[0].endsWith(QStringLiteral("/Korpade.exe")));
    EXPECT_EQ(
        prompter.messages(),
        std::vector<QString>{QStringLiteral(
            "Misslyckades med att starta KORPADE.exe.\rFinns programmet i samma bibliotek som VESKLAR?")});
}

// The file page tells the screen's own resolution. Qt scales the window by the screen's factor,
// so a screen of 144 or 192 pixels per inch shows the window at 1.5 or 2 times its size; the
// label is checked in a run of this test under each factor.
TEST_F(MainWindow, ResolutionLabelShowsTheScreensOwnPixelsPerInch) {
    // Empty in the parent run. In a child run it holds the expected pixels per inch, and only that
    // value is checked.
    const QByteArray expected = qgetenv("VESKLAR_EXPECTED_PPI");
    start();
    const QString label = control<QLabel>("Pixels")->text();
    if (!expected.isEmpty()) {
        EXPECT_EQ(label, QStringLiteral("Din skärmupplösning är ") + QString::fromLatin1(expected) +
                             QStringLiteral(" pixels / tum"));
        // A child run stops here, so it never starts children of its own.
        return;
    }
    // The offscreen screen has 96 dots per inch and no scaling.
    EXPECT_EQ(label, QStringLiteral("Din skärmupplösning är 96 pixels / tum"));
    struct Case {
        const char* factor;
        const char* pixelsPerInch; // 96 · factor
    } cases[] = {{"1.5", "144"}, {"2", "192"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.factor));
        env.insert(QStringLiteral("VESKLAR_EXPECTED_PPI"), QString::fromLatin1(c.pixelsPerInch));
        // Each child runs on the offscreen platform, with 96 dots per inch before scaling.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=MainWindow.ResolutionLabelShowsTheScreensOwnPixelsPerInch")});
        // Waits at most 120000 ms, that is two minutes.
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The summary line shows that the filter matched and the test really ran, not merely that
        // the process exited with 0.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }
}

} // namespace
} // namespace vesklar::test

// The users group of the file page, the register choice boxes and the folder dialog command.

#include <QPushButton>

#include "model/UsersFile.h"
#include "ui/MainWindowFixture.h"
#include <QToolButton>

#include "ui/side/FolderDialog.h"

namespace vesklar::test {
namespace {

using ui::MainWindow;

// Fixture for the users group and register boxes. Controls are found by object name, and the users
// file path comes from usersFilePath on the fixture's program folder, so the tests read the same
// file the window writes.
class UsersAndRegisters : public MainWindowFixture {
protected:
    QComboBox* users() { return control<QComboBox>("UserComboBox"); }
    // setEditText only changes the text of the editable combo box and activates no item, so
    // nothing happens until a button is clicked or a signal is emitted.
    void typeUser(const QString& name) { users()->setEditText(name); }
    std::filesystem::path usersFile() const { return usersFilePath(programDir.path()); }
};

// Anna is stored with an empty LastFolder. Then "anna" is refused as a duplicate even though only
// the case differs, and an empty name is refused too. Each refusal shows one message and beeps
// once.
TEST_F(UsersAndRegisters, NewUserIsAddedOnceWithoutRegardToCase) {
    start();
    typeUser(QStringLiteral("Anna"));
    control<QPushButton>("NyAnvButton")->click();
    const auto anna = findUser(usersFile(), "Anna");
    ASSERT_TRUE(anna.has_value());
    EXPECT_EQ(anna->LastFolder, "") << "no project open";
    EXPECT_NE(users()->findText(QStringLiteral("Anna")), -1);

    typeUser(QStringLiteral("anna"));
    control<QPushButton>("NyAnvButton")->click();
    typeUser(QString());
    control<QPushButton>("NyAnvButton")->click();
    EXPECT_EQ(prompter.messages(),
              (std::vector<QString>{QStringLiteral("Användare med detta namn finns redan"),
                                    QStringLiteral("Skriv in användarnamn först")}));
    EXPECT_EQ(prompter.beeps(), 2);
    // The file size is two records after both refusals, so neither refused name was written to the
    // file.
    EXPECT_EQ(std::filesystem::file_size(usersFile()), 2 * UserRecord::Size);
}

// Opening a project stores its folder as the chosen user's LastFolder. Picking that user later
// starts the open dialog in that folder, and a double-click on the box shows the folder in a
// message.
TEST_F(UsersAndRegisters, OpeningAProjectStoresTheChosenUsersFolder) {
    start();
    typeUser(QStringLiteral("Anna"));
    control<QPushButton>("NyAnvButton")->click();
    const auto net = writeNet({makeSection("1", "2")});
    openProject(net.general());
    EXPECT_EQ(findUser(usersFile(), "Anna")->LastFolder, projects.path().string());

    // Picking the user opens the dialog in that folder.
    files.nextOpen(std::nullopt);
    // The signal is emitted directly, as if the user picked the item. The dialog was queued to
    // return nothing, so no project opens and only the folder and title it was asked with are
    // checked.
    Q_EMIT users()->textActivated(QStringLiteral("Anna"));
    EXPECT_EQ(files.asked.back().folder, path(projects.path()));
    EXPECT_EQ(files.asked.back().title, QStringLiteral("Öppna"));

    users()->lineEdit()->setText(QStringLiteral("Anna"));
    // The handler reads the name from the line edit, so the text is set first.
    form->UserComboBoxDblClick();
    EXPECT_EQ(prompter.messages().back(),
              QStringLiteral("Senast använda bibliotek\r") + path(projects.path()));
}

// A user who has never opened a project has an empty LastFolder, and the dialog falls back to the
// program folder.
TEST_F(UsersAndRegisters, UserWithoutFolderStartsInTheProgramFolder) {
    start();
    typeUser(QStringLiteral("Bo"));
    control<QPushButton>("NyAnvButton")->click();
    files.nextOpen(std::nullopt);
    Q_EMIT users()->textActivated(QStringLiteral("Bo"));
    EXPECT_EQ(files.asked.back().folder, path(programDir.path()));
}

// For an existing project (Net) and a new one (New), a users file that fails still lets the
// project open. NewProjectFlag follows whether the file existed, and exactly one message explains
// the failure.
TEST_F(UsersAndRegisters, AUsersFileThatFailsNeverStopsAProject) {
    // The users file turns into something that cannot be read or written once Anna is chosen.
    const std::vector<std::pair<const char*, bool>> cases = {{"Net.rd1", true}, {"New.rd1", false}};
    for (const auto& [name, exists] : cases) {
        SCOPED_TRACE(name);
        if (exists)
            writeNet({makeSection("1", "2")});
        start();
        typeUser(QStringLiteral("Anna"));
        control<QPushButton>("NyAnvButton")->click();
        // A directory with the users file's name makes every read and write of that file fail.
        std::filesystem::remove(usersFile());
        std::filesystem::create_directory(usersFile());
        openProject(projects / name);
        EXPECT_TRUE(state().FileOpenFlag);
        EXPECT_EQ(state().NewProjectFlag, !exists);
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral(
            "Användarfilen kunde inte läsas eller skrivas; senast använda bibliotek sparas inte.\r")))
            << prompter.messages()[0].toStdString();
        EXPECT_TRUE(std::filesystem::exists(projects / name));
        // The directory is removed so that the next pass can create a real users file again.
        std::filesystem::remove(usersFile());
        prompter.clear();
    }
}

// The stored folder does not exist, so the dialog starts in the program folder instead.
TEST_F(UsersAndRegisters, ARememberedFolderThatIsGoneIsNotUsed) {
    start();
    typeUser(QStringLiteral("Anna"));
    control<QPushButton>("NyAnvButton")->click();
    storeLastFolder(usersFile(), "Anna", (projects / "Borta").string());
    files.nextOpen(std::nullopt);
    Q_EMIT users()->textActivated(QStringLiteral("Anna"));
    EXPECT_EQ(files.asked.back().folder, path(programDir.path()));
}

// The register boxes are filled at start, so files written afterwards only appear once
// UppdateraMaterial is clicked. Only the .rrm file adds to the pipe box, so its count goes from 2
// to 3.
TEST_F(UsersAndRegisters, NewRegistersShowAfterUpdate) {
    start();
    auto* pipes = control<QComboBox>("RorMaterialBox");
    ASSERT_EQ(pipes->count(), 2);
    writeRegisterFile(programDir.path(), "Alu.rrm", std::vector<RegisterRecord>(1));
    writeRegisterFile(programDir.path(), "Diffen.rvm", std::vector<RegisterRecord>(1), "Diff");
    EXPECT_EQ(pipes->count(), 2);
    control<QPushButton>("UppdateraMaterial")->click();
    EXPECT_EQ(pipes->itemText(0), QStringLiteral("Alu"));
    EXPECT_EQ(pipes->count(), 3);
    // A "Diff" valve is a throttle valve but no default valve of connection pipes.
    EXPECT_NE(control<QComboBox>("VentilValBox")->findText(QStringLiteral("Diffen")), -1);
    EXPECT_EQ(control<QComboBox>("KopplLednVentil")->findText(QStringLiteral("Diffen")), -1);
}

// The section names material "Gjut", which has no Gjut.rrm. Showing the section page gives one
// message with the missing path, and the dimension box offers only "0".
TEST_F(UsersAndRegisters, SectionOfAMissingMaterialWarnsAndOffersDimensionZero) {
    const auto net = writeNet({makeSection("1", "2", "Gjut")});
    start({path(net.general())});
    showPage(MainWindow::SectionPage);
    EXPECT_EQ(prompter.messages(),
              std::vector<QString>{QStringLiteral("Detta material finns ej i register\rHittar inte filen ") +
                                   path(programDir.path() / "Gjut.rrm")});
    auto* dimensions = control<QComboBox>("RorDimValBox");
    ASSERT_EQ(dimensions->count(), 1);
    EXPECT_EQ(dimensions->itemText(0), QStringLiteral("0"));
}

// The Stal register gives 15, 20 and 25 after the leading "0". FixedDimension 20 selects "20", and
// nothing at all is logged.
TEST_F(UsersAndRegisters, SectionOfAKnownMaterialListsItsDimensions) {
    auto s = makeSection("1", "2", "Stal");
    s.FixedDimension = 20;
    const auto net = writeNet({s});
    start({path(net.general())});
    showPage(MainWindow::SectionPage);
    auto* dimensions = control<QComboBox>("RorDimValBox");
    QStringList items;
    for (int i = 0; i < dimensions->count(); ++i)
        items << dimensions->itemText(i);
    EXPECT_EQ(items, (QStringList{"0", "15", "20", "25"}));
    EXPECT_EQ(dimensions->currentText(), QStringLiteral("20"));
    EXPECT_TRUE(prompter.log.empty());
}

// In delete mode the handler sees the title, a read-only Edit1 and a visible RaderaButton. After
// the dialog closes, the form's ChooseDirForm has Edit1 editable again, so delete mode does not
// stay on the dialog the form keeps.
TEST_F(UsersAndRegisters, DeleteFolderOpensTheFolderDialogForDeleting) {
    start();
    dialogs.next([](QDialog& dialog) {
        auto& folders = static_cast<ui::FolderDialog&>(dialog);
        EXPECT_EQ(folders.windowTitle(), QStringLiteral("Bibliotekshantering - Radera bibliotek"));
        EXPECT_TRUE(folders.Edit1->isReadOnly());
        EXPECT_FALSE(folders.RaderaButton->isHidden());
        return false;
    });
    control<QPushButton>("RaderBiblButton")->click();
    EXPECT_EQ(dialogs.shown, std::vector<QString>{QStringLiteral("ChooseDirForm")});
    EXPECT_FALSE(form->ChooseDirForm->Edit1->isReadOnly());
}

} // namespace
} // namespace vesklar::test

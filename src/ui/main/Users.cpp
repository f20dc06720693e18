// The users group of the file page: each user's last project folder.

#include <QComboBox>

#include "model/Errors.h"
#include "model/UsersFile.h"
#include "platform/AppServices.h"
#include "platform/ErrorGuard.h"
#include "ui/main/Controls.h"
#include "ui/main/FileHandlingPage.h"
#include "ui/main/MainWindow.h"

namespace vesklar::ui {

void MainWindow::NyAnvButtonClick() {
    QComboBox* box = Filhantering->UserComboBox;
    // A new user remembers the open project's folder; with no project open the folder is empty.
    const std::string folder =
        state_.FileOpenFlag ? state_.ProjectPath.parent_path().string() : std::string();
    std::string stored;
    // addUser hands back the name as it stored it in stored, and the combo box gets that form
    // rather than the typed text.
    switch (addUser(state_.UsersFilePath, toStd(box->currentText()), folder, &stored)) {
    case AddUserResult::EmptyName:
        services_.prompter.beep();
        services_.prompter.message(QStringLiteral("Skriv in användarnamn först"));
        return;
    case AddUserResult::Duplicate:
        services_.prompter.beep();
        services_.prompter.message(QStringLiteral("Användare med detta namn finns redan"));
        return;
    case AddUserResult::Added:
        break;
    }
    std::vector<std::string> names;
    for (int i = 0; i < box->count(); ++i)
        names.push_back(toStd(box->itemText(i)));
    names.push_back(stored);
    setItems(box, names, true);
}

void MainWindow::UserInfoUpDate() {
    const QString name = Filhantering->UserComboBox->currentText();
    // With no user chosen nothing is written.
    if (name.isEmpty())
        return;
    // The users file only remembers a folder: the project is open whether or not it can be written.
    try {
        // An IoError is reported through usersFileMessage and not rethrown.
        storeLastFolder(state_.UsersFilePath, toStd(name), state_.ProjectPath.parent_path().string());
    } catch (const IoError& e) {
        usersFileMessage(e);
    }
}

void MainWindow::usersFileMessage(const IoError& error) {
    services_.prompter.beep();
    services_.prompter.message(QStringLiteral("Användarfilen kunde inte läsas eller skrivas; senast använda "
                                              "bibliotek sparas inte.\r") +
                                   platform::errorMessage(error),
                               platform::MessageKind::Warning);
}

void MainWindow::UserComboBoxClick() {
    // Set first, so a user without a folder, a failed read or a folder that no longer exists
    // leaves the dialog in the program's folder.
    openDialogFolder_ = toQt(state_.ProgramDir.string());
    const QString name = Filhantering->UserComboBox->currentText();
    if (name.isEmpty())
        return;
    std::optional<std::string> folder;
    try {
        // On an IoError the message is shown, folder stays empty and the dialog still opens.
        folder = lastFolderOf(state_.UsersFilePath, toStd(name));
    } catch (const IoError& e) {
        usersFileMessage(e);
    }
    // A folder removed since it was remembered would leave the dialog nowhere.
    std::error_code ec;
    // The error_code overload keeps is_directory from throwing; any error counts as no folder.
    if (folder && std::filesystem::is_directory(*folder, ec)) {
        openDialogFolder_ = toQt(*folder);
        // The remembered file name is dropped only when the remembered folder is used.
        openDialogFileName_.clear();
    }
    NyFilButtonClick();
}

void MainWindow::UserComboBoxDblClick() {
    const QString name = Filhantering->UserComboBox->currentText();
    if (name.isEmpty())
        return;
    // Shows the folder only when the user is found; an unknown name shows nothing.
    if (const auto user = findUser(state_.UsersFilePath, toStd(name)))
        services_.prompter.message(QStringLiteral("Senast använda bibliotek\r") + toQt(user->LastFolder));
}

} // namespace vesklar::ui

// The users group of the file page: each user's last project folder.

#include <QComboBox>

#include "model/UsersFile.h"
#include "platform/AppServices.h"
#include "ui/main/Controls.h"
#include "ui/main/FilhanteringPage.h"
#include "ui/main/TForm1.h"

namespace vesklar::ui {

void TForm1::NyAnvButtonClick() {
    QComboBox* box = Filhantering->UserComboBox;
    const std::string folder =
        state_.FileOpenFlag ? state_.ProjectPath.parent_path().string() : std::string();
    std::string stored;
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

void TForm1::UserInfoUpDate() {
    const QString name = Filhantering->UserComboBox->currentText();
    if (name.isEmpty())
        return;
    storeLastFolder(state_.UsersFilePath, toStd(name), state_.ProjectPath.parent_path().string());
}

void TForm1::UserComboBoxClick() {
    openDialogFolder_ = toQt(state_.ProgramDir.string());
    const QString name = Filhantering->UserComboBox->currentText();
    if (name.isEmpty())
        return;
    if (const auto folder = lastFolderOf(state_.UsersFilePath, toStd(name))) {
        openDialogFolder_ = toQt(*folder);
        openDialogFileName_.clear();
    }
    NyFilButtonClick();
}

void TForm1::UserComboBoxDblClick() {
    const QString name = Filhantering->UserComboBox->currentText();
    if (name.isEmpty())
        return;
    if (const auto user = findUser(state_.UsersFilePath, toStd(name)))
        services_.prompter.message(QStringLiteral("Senast använda bibliotek\r") + toQt(user->LastFolder));
}

} // namespace vesklar::ui

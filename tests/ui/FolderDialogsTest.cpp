// The folder dialog from "Radera Bibl" and the file-list dialog: nothing outside the chosen empty
// folder or the chosen project's files is ever removed.

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

#include "support/DenyWrites.h"
#include "support/ProjectFixture.h"
#include "support/ProjectLocks.h"
#include "ui/CutTexts.h"
#include "ui/MainWindowFixture.h"
#include "ui/common/FolderTree.h"
#include "ui/side/FileListDialog.h"
#include "ui/side/FolderDialog.h"

namespace vesklar::test {
namespace {
namespace fs = std::filesystem;

// Fixture for the folder and file-list dialogs on top of the main-window fixture; each test calls
// start(), with or without a project to open, before it touches form, and answers any question it
// expects through prompter before the click that asks it.
class FolderDialogs : public MainWindowFixture {
protected:
    // Turns a filesystem path into the QString form the dialogs and prompter texts use, so
    // expected texts can be built from the same fs::path the test created.
    QString q(const fs::path& p) const { return QString::fromStdString(p.string()); }

    // "Radera Bibl" with the folder chosen in the dialog and "&Radera" clicked once.
    void deleteFolderFromDialog(const fs::path& folder) {
        // The handler is queued before the click below, because that click opens the folder dialog
        // and the handler is what acts inside it.
        dialogs.next([&](QDialog& dialog) {
            auto& form = static_cast<ui::FolderDialog&>(dialog);
            form.setDirectory(q(folder));
            // Label1 must already show the full path set just above, so Radera acts on the folder
            // the test means and not on one left from an earlier case.
            EXPECT_EQ(form.Label1->text(), q(folder));
            form.RaderaButton->click();
            return false;
        });
        control<QPushButton>("RaderBiblButton")->click();
    }
};

// A fresh empty folder answered yes: it is removed, the tree moves up to its parent (the projects
// folder), and no message is shown.
TEST_F(FolderDialogs, AnEmptyFolderIsRemovedAfterTheQuestionAndTheTreeMovesUp) {
    start();
    const fs::path folder = projects / "Gamla";
    fs::create_directory(folder);
    // Recorded before the deletion so the check below can tell whether removing the folder changed
    // the process's current directory.
    const QString workingFolder = QDir::currentPath();
    // The answer is tied to the exact question text, with a space before the question mark, so a
    // differently worded question would not match it.
    prompter.answer(QStringLiteral("Radera ") + q(folder) + QStringLiteral(" ?"), true);
    deleteFolderFromDialog(folder);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(form->ChooseDirForm->directory(), q(projects.path()));
    EXPECT_EQ(QDir::currentPath(), workingFolder) << "the program's working folder stays";
    EXPECT_TRUE(prompter.messages().empty());
}

// Same question as above but answered no; the folder must still exist as a directory afterwards.
TEST_F(FolderDialogs, NoKeepsTheFolder) {
    start();
    const fs::path folder = projects / "Gamla";
    fs::create_directory(folder);
    prompter.answer(QStringLiteral("Radera ") + q(folder) + QStringLiteral(" ?"), false);
    deleteFolderFromDialog(folder);
    EXPECT_TRUE(fs::is_directory(folder));
}

// Each folder here is refused with a reason and no question: one not empty, the root, home, the
// program's folder and the open project's folder.
TEST_F(FolderDialogs, FoldersThatMayNotGoAreRefusedWithoutAQuestion) {
    const ProjectFiles net = writeNet({makeSection("1", "2", "Stal")});
    fs::create_directories(projects / "Full");
    writeBytes(projects / "Full" / "Annat.rd1", {7});
    // The project is opened so that projects becomes the open project's folder, which is the last
    // case.
    start({path(net.general())});
    struct Case {
        fs::path folder;
        QString why;
    };
    const std::vector<Case> cases = {
        {projects / "Full", QStringLiteral("Katalogen är inte tom.")},
        {"/", QStringLiteral("Det är filsystemets rot.")},
        {fs::path(QDir::homePath().toStdString()), QStringLiteral("Det är hemkatalogen.")},
        {programDir.path(), QStringLiteral("Det är programmets katalog.")},
        {projects.path(), QStringLiteral("Det är det öppna projektets katalog.")},
    };
    for (const Case& c : cases) {
        // Cleared for each case so the counts of messages and beeps below belong to that case
        // alone.
        prompter.clear();
        deleteFolderFromDialog(c.folder);
        ASSERT_EQ(prompter.messages().size(), 1u) << c.folder;
        // The message names the folder as the dialog holds it, not c.folder, and joins the parts
        // with \r: heading, folder, reason.
        EXPECT_EQ(prompter.messages()[0], QStringLiteral("Kan ej radera katalogen\r") +
                                              form->ChooseDirForm->directory() + QStringLiteral("\r") + c.why);
        EXPECT_EQ(prompter.beeps(), 1);
        EXPECT_TRUE(fs::is_directory(c.folder));
    }
    // Nothing inside a refused folder is touched: the other file keeps its one byte and the open
    // project's file is still there.
    EXPECT_EQ(readBytes(projects / "Full" / "Annat.rd1"), std::vector<std::uint8_t>{7});
    EXPECT_TRUE(fs::exists(net.general()));
}

// Write access is taken from the parent, and removing an entry from a directory needs write
// permission on that directory, so removing Gamla fails after the yes answer.
TEST_F(FolderDialogs, AFolderThatCannotBeRemovedIsNamedInTheMessage) {
    start();
    const fs::path parent = projects / "Låst";
    fs::create_directories(parent / "Gamla");
    prompter.answer(QStringLiteral("Radera ") + q(parent / "Gamla") + QStringLiteral(" ?"), true);
    {
        // Scoped so the permission is given back before the checks and before the temporary
        // folders are cleaned up.
        DenyWrites deny(parent);
        deleteFolderFromDialog(parent / "Gamla");
    }
    EXPECT_TRUE(fs::is_directory(parent / "Gamla"));
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_TRUE(prompter.messages()[0].contains(q(parent / "Gamla"))) << prompter.messages()[0].toStdString();
}

// Names come in directory-iteration order, which is unspecified, so callers compare only lists of
// one name.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    return names;
}

// Only a lock file left by a killed window counts as empty and goes with the folder; a live lock,
// a user's file that merely ends in .lock, and a link with a lock's name all keep the folder.
TEST_F(FolderDialogs, LockFilesThatNoWindowHoldsGoWithTheFolderAndOthersKeepIt) {
    start();
    // Declared outside the cases so the live-window case's lambda can keep that window running
    // through the deletion; it is reset at the end of each case.
    std::unique_ptr<HeldProcess> window;
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder)> make;
        bool asked;   // the folder looks empty: "Radera ... ?" comes, and is answered yes
        bool removed; // else refused as not empty, with its lock file as it was
        const char* lockFile;
        std::vector<std::uint8_t> bytes; // its content, when it is a file
    };
    const std::vector<Case> cases = {
        {"a killed window's lock", [](const fs::path& f) { windowHolding(f / "Gamla")->kill(); }, true, true,
         ".gamla.lock", {}},
        {"a live window's lock", [&](const fs::path& f) { window = windowHolding(f / "Gamla"); }, true, false,
         ".gamla.lock", {}},
        {"a user's .notes.lock", [](const fs::path& f) { writeBytes(f / ".notes.lock", {'h', 'e', 'j'}); }, false,
         false, ".notes.lock", {'h', 'e', 'j'}},
        {"a link named like a lock file",
         [&](const fs::path& f) { fs::create_symlink(projects / "tom", f / ".gamla.lock"); }, false, false,
         ".gamla.lock", {}},
    };
    // Target of the link case; checked at the end so a deletion that followed the link would be
    // caught.
    writeBytes(projects / "tom", {});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, Gamla1 to Gamla4, so nothing left by one case affects the
        // next.
        const fs::path folder = projects / ("Gamla" + std::to_string(++n));
        fs::create_directory(folder);
        c.make(folder);
        // Taken before the deletion so the check can confirm the lock entry keeps its kind, link
        // or file.
        const bool link = fs::is_symlink(folder / c.lockFile);
        prompter.clear();
        if (c.asked) {
            prompter.answer(QStringLiteral("Radera ") + q(folder) + QStringLiteral(" ?"), true);
        }
        deleteFolderFromDialog(folder);
        if (c.removed) {
            // symlink_status is used so that even a dangling link left at the folder's path would
            // count as still there.
            EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
            EXPECT_EQ(form->ChooseDirForm->directory(), q(projects.path()));
            EXPECT_TRUE(prompter.messages().empty());
        } else {
            EXPECT_EQ(prompter.messages(),
                      std::vector<QString>{QStringLiteral("Kan ej radera katalogen\r") + q(folder) +
                                           QStringLiteral("\rKatalogen är inte tom.")});
            EXPECT_EQ(prompter.beeps(), 1);
            EXPECT_EQ(namesIn(folder), std::vector<std::string>{c.lockFile});
            EXPECT_EQ(fs::is_symlink(folder / c.lockFile), link);
            if (!link) {
                EXPECT_EQ(readBytes(folder / c.lockFile), c.bytes);
            }
        }
        if (window) {
            EXPECT_EQ(window->letGo(), 0) << "the other window kept its lock to the end";
        }
        window.reset();
    }
    EXPECT_TRUE(fs::exists(projects / "tom"));
}

// The field shows the whole last name, here 18 characters, yet typing is capped: 11 keys,
// abcdefghijk, leave the first 8, abcdefgh.
TEST_F(FolderDialogs, TheLastNameShowsWholeThoughTypingIsLimited) {
    start();
    const fs::path folder = projects / "EttMycketLångtNamn";
    fs::create_directory(folder);
    form->ChooseDirForm->setDirectory(q(folder));
    EXPECT_EQ(form->ChooseDirForm->Edit1->text(), QStringLiteral("EttMycketLångtNamn"));
    form->ChooseDirForm->Edit1->clear();
    QTest::keyClicks(form->ChooseDirForm->Edit1, QStringLiteral("abcdefghijk"));
    EXPECT_EQ(form->ChooseDirForm->Edit1->text(), QStringLiteral("abcdefgh"));
}

// The file-list dialog on the projects folder, shown as the main window keeps it.
TEST_F(FolderDialogs, LongFolderNamesShowWholeInTheTree) {
    start();
    // Siblings with names as long as users give folders, on the way down to the chosen one.
    const fs::path folder = projects / "Kunder 2026 Brf Ekbackens Trädgårdsstad etapp 2 hus 14-22" / "Värme";
    fs::create_directories(folder);
    // A sibling longer than the path the dialog shows above the tree.
    fs::create_directory(projects / "Arkiv äldre projekt 2019-2024 med radiatorsystem, undercentraler och "
                                    "fjärrvärmeväxlare för Brf Ekbackens Trädgårdsstad hus 1-22");
    ui::FolderDialog* dialog = form->ChooseDirForm;
    dialog->setDirectory(q(folder));
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // Checked both at the size the dialog opens with and at its minimum size, the narrowest a user
    // can drag it to.
    for (const QSize& size : {dialog->size(), dialog->minimumSize()}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        dialog->resize(size);
        QApplication::processEvents();
        const std::vector<CutText> cuts = cutTexts(dialog->DirectoryListBox1);
        EXPECT_TRUE(cuts.empty()) << describe(cuts);
    }
    dialog->hide();
}

// Same fixture, with dialog() giving the main form's file-list dialog.
class FileListDialog : public FolderDialogs {
protected:
    ui::FileListDialog& dialog() { return *form->MyFilDlg; }
};

// Only the project's files go: the question lists six names in this order, rd1 rd2 rf rmd rs RTL,
// while Net.pdf, Net.Bak and Other.rd1 stay.
TEST_F(FileListDialog, RaderaDeletesExactlyTheListedProjectFilesAndClosesTheOpenProject) {
    const ProjectFiles net = writeNet({makeSection("1", "2", "Stal")});
    for (const char* name : {"Net.rf", "Net.rmd", "Net.rs", "Net.RTL", "Net.pdf", "Net.Bak", "Other.rd1"})
        writeBytes(projects / name, {1});
    start({path(net.general())});
    ASSERT_TRUE(state().FileOpenFlag);
    dialog().show();
    EXPECT_EQ(dialog().Label3->text(), q(projects.path()));
    dialog().Edit1->setText(QStringLiteral("Net.rd1"));
    EXPECT_TRUE(dialog().BitBtn3->isEnabled());
    prompter.answer(QStringLiteral("Radera ") + q(projects / "Net") +
                        QStringLiteral("?\rNet.rd1\rNet.rd2\rNet.rf\rNet.rmd\rNet.rs\rNet.RTL"),
                    true);
    dialog().BitBtn3->click();
    for (const char* gone : {"Net.rd1", "Net.rd2", "Net.rf", "Net.rmd", "Net.rs", "Net.RTL"})
        EXPECT_FALSE(fs::exists(projects / gone)) << gone;
    for (const char* kept : {"Net.pdf", "Net.Bak", "Other.rd1"})
        EXPECT_TRUE(fs::exists(projects / kept)) << kept;
    // The open project must be closed before its files are erased, so FileOpenFlag is false
    // afterwards.
    EXPECT_FALSE(state().FileOpenFlag) << "the deleted project is closed first";
    EXPECT_TRUE(dialog().NuFilNamn);
    QStringList listed;
    for (int i = 0; i < dialog().FileListBox1->count(); ++i)
        listed << dialog().FileListBox1->item(i)->text();
    EXPECT_EQ(listed, QStringList{QStringLiteral("Other.rd1")});
    dialog().hide();
}

// Three names that must delete nothing: one that climbs out of the folder, the parent folder
// itself, and a project that does not exist; each gives exactly one message.
TEST_F(FileListDialog, NamesThatLeaveTheFolderOrNameNoProjectDeleteNothing) {
    const ProjectFiles net = writeNet({makeSection("1", "2", "Stal")});
    fs::create_directories(projects / "Under");
    writeBytes(projects / "Under" / "Net.rd1", {1});
    start({path(net.general())});
    // With the list in Under, ../Net.rd1 would reach the open project's own file in projects,
    // which must survive.
    dialog().DirectoryListBox1->setFolder(q(projects / "Under"));
    for (const QString& name : {QStringLiteral("../Net.rd1"), QStringLiteral(".."), QStringLiteral("Saknas.rd1")}) {
        prompter.clear();
        dialog().Edit1->setText(name);
        dialog().BitBtn3->click();
        EXPECT_EQ(prompter.messages().size(), 1u) << name.toStdString();
    }
    EXPECT_TRUE(fs::exists(net.general()));
    EXPECT_TRUE(fs::exists(projects / "Under" / "Net.rd1"));
    EXPECT_TRUE(state().FileOpenFlag);
    EXPECT_FALSE(dialog().NuFilNamn);
}

TEST_F(FileListDialog, AWildcardDisablesRaderaAndBecomesTheMaskOnOk) {
    writeNet({makeSection("1", "2", "Stal")});
    writeBytes(projects / "Net.txt", {1});
    start();
    dialog().setFileName(q(projects / "Net.rd1"));
    dialog().Edit1->setText(QStringLiteral("*.txt"));
    EXPECT_FALSE(dialog().BitBtn3->isEnabled());
    dialog().BitBtn1->click();
    ASSERT_EQ(dialog().FileListBox1->count(), 1);
    EXPECT_EQ(dialog().FileListBox1->item(0)->text(), QStringLiteral("Net.txt"));
    dialog().Edit1->setText(QStringLiteral("Net.rd1"));
    EXPECT_TRUE(dialog().BitBtn3->isEnabled());
    dialog().BitBtn1->click();
    EXPECT_EQ(dialog().FileName, q(projects / "Net.rd1"));
}

// With writes to projects denied, the first erase fails; its file is named with radera manuellt,
// and both the general and section files remain.
TEST_F(FileListDialog, AFailedEraseIsNamedAndTheRestStay) {
    const ProjectFiles net = writeNet({makeSection("1", "2", "Stal")});
    start();
    dialog().setFileName(q(net.general()));
    // A name without extension still names the project, so the question lists both of its files.
    dialog().Edit1->setText(QStringLiteral("Net"));
    prompter.answer(QStringLiteral("Radera ") + q(projects / "Net") + QStringLiteral("?\rNet.rd1\rNet.rd2"), true);
    {
        DenyWrites deny(projects.path());
        dialog().BitBtn3->click();
    }
    EXPECT_TRUE(fs::exists(net.general()));
    EXPECT_TRUE(fs::exists(net.sections()));
    EXPECT_EQ(prompter.messages(), std::vector<QString>{QStringLiteral("Gick ej att radera filen\r") +
                                                        q(net.general()) + QStringLiteral("\rradera manuellt")});
}

} // namespace
} // namespace vesklar::test

namespace vesklar::test {
namespace {

// Every shown item of a list or tree holds its text whole: the text, its indentation and icon fit
// the item's cell, and the cell the view's width.
void expectItemsWhole(QAbstractItemView* view, const char* what) {
    const QAbstractItemModel* model = view->model();
    // Room for the focus frame on both sides plus one pixel each; a margin metric of 2 gives 2 *
    // (2 + 1) = 6.
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex index = model->index(r, 0, parent);
            const QRect cell = view->visualRect(index);
            // Items with no laid-out rectangle, such as children of a collapsed branch, are
            // skipped but still walked below.
            if (cell.isValid()) {
                const QString text = index.data().toString();
                // Room for an icon is added only when the item has a decoration, its width plus 4
                // pixels of spacing.
                const int icon = index.data(Qt::DecorationRole).isNull() ? 0 : view->iconSize().width() + 4;
                EXPECT_LE(view->fontMetrics().horizontalAdvance(text) + margin + icon, cell.width())
                    << what << ": \"" << text.toStdString() << "\"";
                // Beyond half the screen the view scrolls sideways to the name instead.
                const bool capped = view->minimumWidth() >= view->screen()->availableGeometry().width() / 2;
                EXPECT_LE(cell.right() - (capped ? view->horizontalScrollBar()->maximum() : 0),
                          view->viewport()->width())
                    << what << ": \"" << text.toStdString() << "\"";
            }
            // Recurses into every child so nested folder levels of a tree are checked too; a flat
            // list has no children and stops here.
            walk(index);
        }
    };
    walk(view->rootIndex());
}

// A short project folder among long sibling names and a long file name: every folder and file item
// must show whole once the dialog is on screen.
TEST_F(FileListDialog, FolderAndFileNamesShowWhole) {
    // The project's folder has a short name, its neighbours and its project long ones, as
    // engineers give them.
    const fs::path folder = projects / "Kv Ek";
    fs::create_directory(folder);
    fs::create_directory(projects / "Värmesystem Kv. Björkängen etapp 2 projekteringsunderlag");
    fs::create_directory(projects / "Äldre versioner från beställaren och konsulten");
    writeBytes(folder / "Villa Björkängen etapp 2 reviderad efter samråd.rd1", {1});
    start();
    dialog().setFileName(q(folder / "Villa Björkängen etapp 2 reviderad efter samråd.rd1"));
    dialog().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog()));
    QApplication::processEvents();
    expectItemsWhole(dialog().DirectoryListBox1, "folder list");
    expectItemsWhole(dialog().FileListBox1, "file list");
    dialog().hide();
}

} // namespace
} // namespace vesklar::test

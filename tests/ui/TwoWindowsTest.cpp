// Two copies of the program on one project: the other copy is a child process held at an exact file
// call of what it does, while this window tries to open, replace or delete the same project.

#include <QPushButton>

#include <sys/stat.h>

#include <functional>
#include <set>

#include "model/Durability.h"
#include "model/ProjectLock.h"
#include "model/SaveJournal.h"
#include "support/DenyWrites.h"
#include "support/HeldProcess.h"
#include "support/SampleData.h"
#include "ui/MainWindowFixture.h"
#include "ui/ScriptedWindow.h"
#include "ui/main/CalculationPage.h"

namespace vesklar::test {
namespace {

using ui::MainWindow;
namespace fs = std::filesystem;

// The second copy of the program: a window of its own on the same program folder. Only the child
// process that stands for it uses it.
struct OtherWindow : ScriptedWindow {
    using ScriptedWindow::ScriptedWindow;
    // What the child tells by its exit code: 0 when the window said nothing.
    int silent() const { return prompter.messages().empty() ? 0 : 1; }
};

ino_t inodeOf(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

fs::path withSuffix(const fs::path& base, const char* extension) {
    return base.string() + extension;
}

// The other copy's work: opens the project and stands there (ends with 1 when it could not open it).
auto opensAndHolds(const fs::path& file) {
    return [file](OtherWindow& w, const std::function<void()>& hold) {
        w.open(file);
        if (!w.form.state().FileOpenFlag)
            return 1;
        hold();
        return w.silent();
    };
}

class TwoWindows : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        net = writeNet({makeSection("1", "2"), makeSection("2", "3")});
        p = writeProject(projects / "P", defaultGeneral(), {makeSection("9", "8")});
        c = writeProject(projects / "C", defaultGeneral(), {makeSection("5", "6"), makeSection("6", "7")});
        other = std::make_unique<OtherWindow>(programDir.path());
        start();
    }
    void TearDown() override {
        held.reset();
        other.reset();
        MainWindowFixture::TearDown();
    }

    // Runs `work` in the other copy, held after its n-th sync that `matches` accepts (none: held
    // where the work itself holds).
    void otherCopy(const std::function<int(OtherWindow&, const std::function<void()>& hold)>& work) {
        held = std::make_unique<HeldProcess>(
            [this, work](const std::function<void()>& hold) { return work(*other, hold); });
        ASSERT_TRUE(held->held()) << "the other copy never got to its point";
    }

    // This window's opening of the project is refused, and C, which it had open, stays open.
    void expectOpeningRefused(const fs::path& base) {
        openProject(withSuffix(base, ".rd1"));
        EXPECT_EQ(prompter.messages(), std::vector<QString>{refusal(base, "öppnas")});
        EXPECT_EQ(state().ProjectPath, projects / "C");
    }

    QString refusal(const fs::path& base, const char* what) {
        return QStringLiteral("Projektet ") + path(base) +
               QStringLiteral(" är öppet i ett annat fönster och kan inte ") + QString::fromUtf8(what) +
               QStringLiteral(" här.");
    }

    ProjectFiles net, p, c;
    std::unique_ptr<OtherWindow> other;
    std::unique_ptr<HeldProcess> held;
};

// The other copy's first sync of a file or of a folder, and what it does up to there.
auto firstFileSync(const std::string& name) {
    return [name](const fs::path& synced, bool isFolder) { return !isFolder && synced.filename() == name; };
}
auto firstFolderSync() {
    return [](const fs::path&, bool isFolder) { return isFolder; };
}

} // namespace

TEST_F(TwoWindows, AProjectAnotherWindowWorksOnIsRefusedAndLeftToIt) {
    struct Case {
        const char* what;
        std::function<int(OtherWindow&, const std::function<void()>& hold)> other;
        std::function<void()> mine;
        fs::path refusedBase;
        const char* refused;
        // The project P once the other copy is done: Net's copy, P as it was, or a new blank one.
        std::function<void()> check;
    };
    const auto pIsNetsCopy = [&] {
        EXPECT_EQ(readBytes(p.sections()), readBytes(net.sections()));
        EXPECT_EQ(readBytes(p.general()), readBytes(net.general()));
    };
    const auto pBefore = readBytes(p.sections());
    const auto pIsAsItWas = [&] { EXPECT_EQ(readBytes(p.sections()), pBefore); };
    const auto saveNetOntoP = [&](auto matches) {
        return [&, matches](OtherWindow& w, const std::function<void()>& hold) {
            w.open(net.general());
            holdAtSync(matches, 1, hold);
            w.saveAs(p.general(), true);
            return w.silent();
        };
    };
    const std::vector<Case> cases = {
        {"opening while a \"Spara som\" onto it stands with its journal written",
         saveNetOntoP(firstFolderSync()), [&] { openProject(p.general()); }, projects / "P", "öppnas",
         pIsNetsCopy},
        {"opening while a \"Spara som\" onto it stands with a copy staged",
         saveNetOntoP(firstFileSync("P.rd2")), [&] { openProject(p.general()); }, projects / "P", "öppnas",
         pIsNetsCopy},
        {"\"Spara som\" onto it while another one stands", saveNetOntoP(firstFolderSync()),
         [&] {
             openProject(c.general());
             files.nextSave(path(p.general()));
             control<QPushButton>("SaveAsButton")->click();
         },
         projects / "P", "ersättas", pIsNetsCopy},
        {"\"Spara som\" onto a project while it is created",
         [&](OtherWindow& w, const std::function<void()>& hold) {
             holdAtSync(firstFileSync("New.rd1"), 1, hold);
             w.open(projects / "New.rd1");
             return w.silent();
         },
         [&] {
             openProject(c.general());
             files.nextSave(path(projects / "New.rd1"));
             control<QPushButton>("SaveAsButton")->click();
         },
         projects / "New", "ersättas",
         [&] {
             // The other window's new project, one blank section, not C's copy.
             EXPECT_EQ(fs::file_size(projects / "New.rd2"), 2 * SectionRecord::Size);
         }},
        {"\"Spara som\" onto a project while it is calculated",
         [&](OtherWindow& w, const std::function<void()>& hold) {
             w.open(p.general());
             holdAtSync([](const fs::path&, bool) { return true; }, 1, hold);
             w.form.Kalkyl->Beraekna->click();
             return 0; // what the calculation found is not this test's
         },
         [&] {
             openProject(c.general());
             files.nextSave(path(p.general()));
             control<QPushButton>("SaveAsButton")->click();
         },
         projects / "P", "ersättas", [&] { EXPECT_NE(readBytes(p.sections()), readBytes(c.sections())); }},
        {"deleting a project open in another window",
         [&](OtherWindow& w, const std::function<void()>& hold) {
             w.open(p.general());
             hold();
             return w.silent();
         },
         [&] {
             files.nextOpen(path(p.general()));
             prompter.answer(QStringLiteral("Radera ") + path(p.general()) + QStringLiteral("?"), true);
             control<QPushButton>("RaderaFilButton")->click();
         },
         projects / "P", "raderas", pIsAsItWas},
    };
    for (const auto& race : cases) {
        SCOPED_TRACE(race.what);
        openProject(c.general());
        prompter.clear();
        otherCopy(race.other);
        race.mine();
        EXPECT_EQ(prompter.messages(), std::vector<QString>{refusal(race.refusedBase, race.refused)});
        // This window keeps the project it had open.
        EXPECT_EQ(state().ProjectPath, projects / "C");
        EXPECT_TRUE(state().FileOpenFlag);
        EXPECT_EQ(held->letGo(), 0) << "the other copy did not finish as it would alone";
        held.reset();
        race.check();
        // Once the other copy has let go, the project opens here, with nothing left to finish.
        prompter.clear();
        openProject(race.refusedBase.string() + ".rd1");
        EXPECT_EQ(prompter.messages(), std::vector<QString>{});
        EXPECT_EQ(state().ProjectPath, race.refusedBase);
        // Back to the first state for the next case.
        openProject(c.general());
        writeProject(projects / "P", defaultGeneral(), {makeSection("9", "8")});
        fs::remove(projects / "New.rd1");
        fs::remove(projects / "New.rd2");
    }
}

TEST_F(TwoWindows, AProjectWhoseOtherWindowWasKilledOpensAndLeavesNoLockBehind) {
    otherCopy([&](OtherWindow& w, const std::function<void()>& hold) {
        w.open(p.general());
        hold();
        return w.silent();
    });
    openProject(p.general());
    EXPECT_EQ(prompter.messages(), std::vector<QString>{refusal(projects / "P", "öppnas")});
    held->kill();
    prompter.clear();
    openProject(p.general());
    EXPECT_EQ(prompter.messages(), std::vector<QString>{});
    EXPECT_EQ(state().ProjectPath, projects / "P");
    EXPECT_TRUE(fs::exists(projectLockPath(projects / "P")));
    // Another project, then the program's end: each lock goes with its project.
    openProject(c.general());
    EXPECT_FALSE(fs::exists(projectLockPath(projects / "P")));
    form->hide();
    form.reset();
    EXPECT_FALSE(fs::exists(projectLockPath(projects / "C")));
}

// The lock goes by the project's files, not by the name they are reached by: a link of any kind,
// or another folder's name for them, is the same project.
TEST_F(TwoWindows, AProjectHeldInAnotherWindowIsRefusedUnderEveryNameOfItsFiles) {
    fs::create_directory(projects / "andra");
    struct Name {
        const char* what;
        fs::path base;
        std::function<void(const fs::path& file, const fs::path& name)> link;
    };
    const std::vector<Name> names = {
        {"symbolic links from another folder", projects / "andra" / "Lank",
         [](const fs::path& file, const fs::path& name) { fs::create_symlink(file, name); }},
        {"symbolic links in its own folder", projects / "Lank",
         [](const fs::path& file, const fs::path& name) { fs::create_symlink(file.filename(), name); }},
        {"hard links from another folder", projects / "andra" / "Hard",
         [](const fs::path& file, const fs::path& name) { fs::create_hard_link(file, name); }},
    };
    struct Refused {
        const char* what;
        std::function<void(const fs::path& general)> mine;
        const char* refused;
    };
    const std::vector<Refused> attempts = {
        {"opening", [&](const fs::path& general) { openProject(general); }, "öppnas"},
        {"\"Spara som\" onto it",
         [&](const fs::path& general) {
             // Refused before the replace question.
             files.nextSave(path(general));
             control<QPushButton>("SaveAsButton")->click();
         },
         "ersättas"},
        {"\"Radera Fil\"",
         [&](const fs::path& general) {
             files.nextOpen(path(general));
             prompter.answer(QStringLiteral("Radera ") + path(general) + QStringLiteral("?"), true);
             control<QPushButton>("RaderaFilButton")->click();
         },
         "raderas"},
    };
    const auto generalBefore = readBytes(p.general());
    const auto sectionsBefore = readBytes(p.sections());
    for (const auto& name : names) {
        SCOPED_TRACE(name.what);
        const fs::path general = withSuffix(name.base, ".rd1");
        name.link(p.general(), general);
        name.link(p.sections(), withSuffix(name.base, ".rd2"));
        // This window lets go of the last case's link, which is P, before the other copy opens P.
        openProject(c.general());
        otherCopy(opensAndHolds(p.general()));
        for (const auto& attempt : attempts) {
            SCOPED_TRACE(attempt.what);
            openProject(c.general());
            prompter.clear();
            attempt.mine(general);
            EXPECT_EQ(prompter.messages(), std::vector<QString>{refusal(name.base, attempt.refused)});
            EXPECT_EQ(state().ProjectPath, projects / "C");
            EXPECT_TRUE(state().FileOpenFlag);
        }
        EXPECT_EQ(readBytes(p.general()), generalBefore);
        EXPECT_EQ(readBytes(p.sections()), sectionsBefore);
        std::error_code ec;
        EXPECT_TRUE(fs::equivalent(general, p.general(), ec)) << "the name no longer reaches P";
        EXPECT_EQ(held->letGo(), 0);
        held.reset();
        prompter.clear();
        openProject(general);
        EXPECT_EQ(prompter.messages(), std::vector<QString>{});
        EXPECT_EQ(state().ProjectPath, name.base);
    }
}

// Where no lock file can be made, the general file alone keeps the other window out.
TEST_F(TwoWindows, AProjectHeldInAFolderThatCannotBeWrittenIsRefused) {
    fs::create_directory(projects / "skyddad");
    const fs::path base = projects / "skyddad" / "V";
    const fs::path general = withSuffix(base, ".rd1");
    writeProject(base, defaultGeneral(), {makeSection("9", "8")});
    openProject(c.general());
    prompter.clear();
    {
        // The other copy is forked under the guard, and so inherits its user.
        DenyWrites deny(base.parent_path(), DenyWrites::Files::Writable);
        otherCopy(opensAndHolds(general));
        EXPECT_FALSE(fs::exists(projectLockPath(base)));
        expectOpeningRefused(base);
        EXPECT_EQ(held->letGo(), 0);
        held.reset();
    }
    prompter.clear();
    openProject(general);
    EXPECT_EQ(prompter.messages(), std::vector<QString>{});
    EXPECT_EQ(state().ProjectPath, base);
}

// Opened without a lock file, the project stays held through the general file that a calculation
// renames into place once the folder can be written again.
TEST_F(TwoWindows, AProjectOpenedWhereNoLockFileCouldBeMadeStaysHeldThroughItsCalculation) {
    writeSampleRegisters(programDir.path());
    const auto villa = sampleVilla();
    fs::create_directory(projects / "skyddad");
    const fs::path base = projects / "skyddad" / "Villa";
    const fs::path general = withSuffix(base, ".rd1");
    struct Case {
        const char* what;
        bool atRename;
    };
    for (const Case& when : {Case{"held just after its new general file took the name", true},
                             Case{"held once the calculation is done", false}}) {
        SCOPED_TRACE(when.what);
        writeProject(base, villa.general, villa.sections);
        const ino_t before = inodeOf(general);
        openProject(c.general());
        prompter.clear();
        otherCopy([&](OtherWindow& w, const std::function<void()>& hold) {
            {
                DenyWrites deny(base.parent_path(), DenyWrites::Files::Writable);
                w.open(general);
            }
            if (!w.form.state().FileOpenFlag)
                return 1;
            if (when.atRename)
                holdAtSync([&](const fs::path&, bool isFolder) { return isFolder && inodeOf(general) != before; },
                           1, hold);
            w.form.Kalkyl->Beraekna->click();
            if (!when.atRename)
                hold();
            return 0;
        });
        ASSERT_NE(inodeOf(general), before) << "the calculation put no new general file in place";
        EXPECT_FALSE(fs::exists(projectLockPath(base)));
        expectOpeningRefused(base);
        EXPECT_EQ(held->letGo(), 0);
        held.reset();
    }
}

// "Net" and "NET" share a lock file but are two projects: an interrupted save onto NET is found
// under NET's name, also by a window that holds Net.
TEST_F(TwoWindows, AnInterruptedSaveOntoANameSharingTheLockFileOfTheOpenProjectIsFinished) {
    GeneralRecord upperGeneral = defaultGeneral();
    upperGeneral.SupplyTemp = 80;
    const ProjectFiles upper = writeProject(projects / "NET", upperGeneral, {makeSection("4", "3")});
    ASSERT_EQ(projectLockPath(upper.base), projectLockPath(net.base));
    const auto netBefore = readBytes(net.sections());
    otherCopy([&](OtherWindow& w, const std::function<void()>& hold) {
        w.open(c.general());
        holdAtSync(firstFolderSync(), 2, hold); // the journal's, then the first rename's
        w.saveAs(upper.general(), true);
        return w.silent();
    });
    held->kill();
    held.reset();
    // Killed with NET half C's copy.
    ASSERT_EQ(readBytes(upper.sections()), readBytes(c.sections()));
    ASSERT_NE(readBytes(upper.general()), readBytes(c.general()));
    ASSERT_TRUE(fs::exists(saveJournalPath(upper.base)));

    openProject(net.general());
    EXPECT_EQ(prompter.messages(), std::vector<QString>{});
    openProject(upper.general());
    EXPECT_EQ(prompter.messages(), std::vector<QString>{QStringLiteral("Ett avbrutet \"Spara som\" till ") +
                                                        path(upper.base) + QStringLiteral(" har slutförts.")});
    EXPECT_EQ(state().ProjectPath, upper.base);
    EXPECT_EQ(readBytes(upper.general()), readBytes(c.general()));
    EXPECT_EQ(readBytes(upper.sections()), readBytes(c.sections()));
    EXPECT_FALSE(fs::exists(saveJournalPath(upper.base)));
    EXPECT_EQ(readBytes(net.sections()), netBefore);
}

// A save onto NET from a window that holds Net keeps NET's journal, the one NET's opening reads.
TEST_F(TwoWindows, ASaveOntoANameSharingTheLockFileOfTheOpenProjectWritesItsOwnJournal) {
    GeneralRecord upperGeneral = defaultGeneral();
    upperGeneral.SupplyTemp = 80;
    const ProjectFiles upper = writeProject(projects / "NET", upperGeneral, {makeSection("4", "3")});
    openProject(net.general());
    prompter.clear();
    // Every journal name in the folder at each of the save's syncs.
    std::set<std::string> journals;
    struct Observed {
        explicit Observed(SyncObserver observer) : previous(observeSyncs(std::move(observer))) {}
        ~Observed() { observeSyncs(previous); }
        SyncObserver previous;
    } observed([&](const fs::path&, bool) {
        for (const auto& e : fs::directory_iterator(projects.path()))
            if (e.path().extension() == ".journal")
                journals.insert(e.path().filename().string());
    });
    prompter.answer(path(upper.general()) + QStringLiteral(" finns redan.\rVill du ersätta den?"), true);
    files.nextSave(path(upper.general()));
    control<QPushButton>("SaveAsButton")->click();
    EXPECT_EQ(journals, std::set<std::string>{".NET.journal"});
    EXPECT_EQ(prompter.messages(), std::vector<QString>{});
    EXPECT_EQ(state().ProjectPath, upper.base);
    EXPECT_EQ(readBytes(upper.general()), readBytes(net.general()));
    EXPECT_EQ(readBytes(upper.sections()), readBytes(net.sections()));
    EXPECT_FALSE(fs::exists(saveJournalPath(upper.base)));
}

// The lock file follows its folder: under the folder's new name the project is still this
// window's own, and its lock file goes from where it now lies.
TEST_F(TwoWindows, AProjectWhoseFolderWasRenamedWhileOpenOpensAgainAndLeavesNoLockFile) {
    struct Case {
        const char* what;
        std::function<void()> leave;
    };
    const std::vector<Case> cases = {
        {"opening another project", [&] { openProject(c.general()); }},
        {"closing the window",
         [&] {
             form->hide();
             form.reset();
         }},
    };
    int n = 0;
    for (const auto& leaving : cases) {
        SCOPED_TRACE(leaving.what);
        const fs::path before = projects / ("fore" + std::to_string(n));
        const fs::path after = projects / ("efter" + std::to_string(n++));
        fs::create_directory(before);
        writeProject(before / "R", defaultGeneral(), {makeSection("1", "2")});
        if (!form)
            start();
        prompter.clear();
        openProject(before / "R.rd1");
        ASSERT_TRUE(fs::exists(projectLockPath(before / "R")));
        fs::rename(before, after);
        openProject(after / "R.rd1");
        EXPECT_EQ(prompter.messages(), std::vector<QString>{});
        EXPECT_EQ(state().ProjectPath, after / "R");
        EXPECT_TRUE(state().FileOpenFlag);
        leaving.leave();
        EXPECT_FALSE(fs::exists(projectLockPath(after / "R")));
    }
}

// A forked copy that kept its parent's lock descriptors would keep the project held after the
// parent let go of it.
TEST_F(TwoWindows, TheOtherCopyHoldsNoneOfThisWindowsLocks) {
    openProject(c.general());
    struct stat lockFile {};
    struct stat general {};
    ASSERT_EQ(::stat(projectLockPath(c.base).c_str(), &lockFile), 0);
    ASSERT_EQ(::stat(c.general().c_str(), &general), 0);
    otherCopy([&](OtherWindow&, const std::function<void()>& hold) {
        const auto is = [](const struct stat& a, const struct stat& b) {
            return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        };
        int found = 0; // 1: the lock file, 2: the general file
        for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
            struct stat st {};
            if (::stat(e.path().c_str(), &st) != 0)
                continue;
            found |= (is(st, lockFile) ? 1 : 0) | (is(st, general) ? 2 : 0);
        }
        hold();
        return found;
    });
    // Let go here, C opens here again while the other copy stands.
    openProject(p.general());
    prompter.clear();
    openProject(c.general());
    EXPECT_EQ(prompter.messages(), std::vector<QString>{});
    EXPECT_EQ(state().ProjectPath, projects / "C");
    EXPECT_EQ(held->letGo(), 0) << "1: the other copy had the lock file open, 2: the general file, 3: both";
}

} // namespace vesklar::test

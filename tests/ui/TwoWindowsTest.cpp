// Two copies of the program on one project: the other copy is a child process held at an exact file
// call of what it does, while this window tries to open, replace or delete the same project.

#include <QPushButton>

#include <functional>

#include "model/ProjectLock.h"
#include "model/SaveJournal.h"
#include "support/HeldProcess.h"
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

} // namespace vesklar::test

// Opening, creating, saving under a new name and deleting projects, and the start-up with a
// project named on the command line.

#include <QLabel>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "model/Durability.h"
#include "model/SaveJournal.h"
#include "platform/Clock.h"
#include "support/DenyWrites.h"
#include "support/KilledProcess.h"
#include "support/LimitFileSize.h"
#include "support/NoExclusiveNames.h"
#include "support/ProjectLocks.h"
#include "ui/MainWindowFixture.h"
#include "ui/main/ErrorListWindow.h"

namespace vesklar::test {
namespace {

using ui::MainWindow;
namespace fs = std::filesystem;

// The fixture adds helpers to MainWindowFixture: listing a folder, building expected file sets,
// staging an interrupted "Spara som", and running work in a child that dies at a chosen sync. Each
// test starts the window with start() and checks results through state(), the prompter's log, the
// window's controls and the bytes on disk.
class Project : public MainWindowFixture {
protected:
    // Only bare names one level deep are returned. Hidden names starting with a dot are included,
    // which lets tests catch staged or journal files a save leaves behind.
    std::set<std::string> filesIn(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    // The lock file that stands beside a project while a window has it open.
    static std::string lockFileOf(const char* stem) {
        // Only the file name is kept, so the result can be compared directly with the names
        // filesIn returns.
        return projectLockPath(fs::path(stem)).filename().string();
    }
    // The set is taken by value, so the caller's set stays as it was and an expected set can be
    // extended inline.
    static std::set<std::string> with(std::set<std::string> names, const std::string& more) {
        names.insert(more);
        return names;
    }
    // "Ny / Öppna Fil" while the projects' folder cannot be written.
    void openInReadOnlyFolder(const fs::path& file) {
        // The denial lasts only while openProject runs, because readOnly is destroyed when this
        // function returns.
        DenyWrites readOnly(projects.path(), DenyWrites::Files::Writable);
        openProject(file);
    }
    // A closed project must show both in the state and in the window: no open flag, no path, the
    // file label set to label, and the "Spara som" and error-list buttons disabled.
    void expectNoProject(const QString& label) {
        EXPECT_FALSE(state().FileOpenFlag);
        EXPECT_TRUE(state().ProjectPath.empty());
        EXPECT_EQ(control<QLabel>("VisaFilNamn")->text(), label);
        EXPECT_FALSE(control<QPushButton>("SaveAsButton")->isEnabled());
        EXPECT_FALSE(control<QPushButton>("VisaFelButton")->isEnabled());
    }
    static GeneralRecord versionOne() {
        // Version 1 is the one the refusal message names, so a project written with this record is
        // refused on opening.
        GeneralRecord g = defaultGeneral();
        g.FileVersion = 1;
        return g;
    }
    // A "Spara som" of Net onto B that stopped at a step, by default after its journal was
    // written, before its first rename; returns B's files as the copy makes them.
    std::map<std::string, std::vector<std::uint8_t>>
    interruptedSaveOfNetOntoB(SaveStep stoppedAt = SaveStep::JournalWritten) {
        // Net has two sections and B has one section plus three error records. A finished copy is
        // therefore told apart from B by its section count and by B.rf being gone.
        const auto a = writeNet({makeSection("1", "2"), makeSection("2", "3")});
        const auto b = writeProject(projects / "B", defaultGeneral(), {makeSection("9", "8")});
        writeAllRecords(b.errors(), std::vector<ErrorRecord>(3));
        const auto general = readBytes(a.general());
        const auto sections = readBytes(a.sections());
        // The hook throws only at the chosen step. replaceProjectFiles then reports
        // SaveLeftPending rather than undoing, which leaves a journal for a later opening to
        // complete.
        const SaveHooks stop{[stoppedAt](SaveStep step, std::size_t) {
            if (step == stoppedAt)
                throw IoError("B", "avbruten");
        }};
        // The section file first, as "Spara som" stages it.
        EXPECT_THROW(replaceProjectFiles(test::lockOf(projects / "B"),
                                         {{projects / "B.rd2", sections}, {projects / "B.rd1", general}},
                                         {projects / "B.rf"}, stop),
                     SaveLeftPending);
        // B.rf is not in the map, so comparing it with projectFilesNamed("B") also checks that the
        // completed save removed the file it was told to drop.
        return {{"B.rd1", general}, {"B.rd2", sections}};
    }
    std::map<std::string, std::vector<std::uint8_t>> projectFilesNamed(const std::string& stem) {
        // A name is taken when it starts with "stem." or ".stem.", so hidden files of a save are
        // counted while "Net2.rd1" is not. The match is case-sensitive: "NET.rd1" is not Net's.
        std::map<std::string, std::vector<std::uint8_t>> out;
        for (const auto& name : filesIn(projects.path()))
            if (name.starts_with(stem + ".") || name.starts_with("." + stem + "."))
                out[name] = readBytes(projects / name);
        return out;
    }
    QString finished(const char* stem) {
        // This is the message an opening gives when it completes a pending "Spara som" onto the
        // project.
        return QStringLiteral("Ett avbrutet \"Spara som\" till ") + path(projects / stem) +
               QStringLiteral(" har slutförts.");
    }
    QString creationFinished(const char* stem) {
        // This is the message an opening gives when it completes a creation that was killed after
        // its journal was whole.
        return QStringLiteral("Ett avbrutet skapande av projektet ") + path(projects / stem) +
               QStringLiteral(" har slutförts.");
    }
    // Runs the work in a child process that dies at the given sync (from 1), as a killed program
    // does; false when the work ran through before it.
    static bool diesAtSync(int stop, const std::function<void()>& work) {
        // diesWhereItSays runs the lambda in the child. Every sync of a file or folder bumps the
        // counter; with stop = 3, two syncs pass and the third calls die(). When work finishes
        // with fewer syncs, the result is false, and the callers' loops end on that.
        return test::diesWhereItSays([&](const std::function<void()>& die) {
            int syncs = 0;
            observeSyncs([&](const fs::path&, bool) {
                if (++syncs == stop)
                    die();
            });
            work();
        });
    }
    // The refusal shown for a project of another version, shared by the tests that expect it.
    const QString refusal =
        QStringLiteral("Filen är skapad av programversion 1.x. Konvertering till denna "
                       "programversion 2.22 behövs. Använd medföljande konverteringsprogram. "
                       "Se manual");
};

TEST_F(Project, NewProjectTakesTheGeneralPageAndOneBlankSection) {
    start();
    // Opening a name that does not exist creates the project there.
    openProject(projects / "New.rd1");

    // The expected general record is built field by field, so the test pins every default a new
    // project gets, including the date taken from the fixture's clock.
    GeneralRecord g;
    g.FileVersion = 2;
    g.CreatedDate = platform::shortDateText(clock.date).toStdString();
    g.BasicThrottling = 1500;
    g.MinFlow = 10;
    g.PrintTextSize = 10;
    g.PrintRowPitch = 15;
    g.SupplyTemp = 60;
    g.ReturnTemp = 40;
    g.Density = 988;       // pure water at 50 °C
    g.Viscosity = 0.5615f; // mm²/s
    g.HeatCapacity = 4182;
    g.UnitWatt = 1;
    const auto general = encodeRecord(g);
    // The general file must hold exactly one encoded record and nothing more.
    EXPECT_EQ(readBytes(projects / "New.rd1"), std::vector<std::uint8_t>(general.begin(), general.end()));

    // The section file is a zeroed record 0 followed by one blank section, which makes its size 2
    // * SectionRecord::Size, the size other tests check.
    std::vector<std::uint8_t> sections(SectionRecord::Size, 0);
    const auto blank = encodeRecord(SectionRecord::blank("", 50));
    sections.insert(sections.end(), blank.begin(), blank.end());
    EXPECT_EQ(readBytes(projects / "New.rd2"), sections);

    EXPECT_TRUE(state().FileOpenFlag);
    EXPECT_TRUE(state().NewProjectFlag);
    EXPECT_EQ(state().ProjectPath, projects / "New");
    EXPECT_EQ(state().SectionCount, 1);
    EXPECT_EQ(state().CurrentSection, 1);
    EXPECT_EQ(control<QLabel>("VisaFilNamn")->text(), path(projects / "New"));
    EXPECT_TRUE(control<QPushButton>("SaveAsButton")->isEnabled());
    // Creation asks nothing and shows no message.
    EXPECT_TRUE(prompter.log.empty());
}

TEST_F(Project, OpenedProjectShowsItsLastSection) {
    GeneralRecord g = defaultGeneral();
    // The stored valid-results flag must carry over into CalcValidFlag after opening.
    g.ResultsValid = 1;
    writeNet({makeSection("1", "2"), makeSection("2", "3"), makeSection("3", "4")}, g);
    start();
    openProject(projects / "Net.rd2"); // any extension names the project
    EXPECT_EQ(state().ProjectPath, projects / "Net");
    EXPECT_EQ(state().SectionCount, 3);
    showPage(MainWindow::SectionPage);
    // With three sections the last one, number 3, is shown both in the edit and in the section
    // label.
    EXPECT_EQ(edit("Startnr")->text(), QStringLiteral("3"));
    EXPECT_EQ(control<QLabel>("StrackNr")->text(), QStringLiteral("3"));
    EXPECT_TRUE(state().CalcValidFlag);
    // Loading a section into the page must not count as an edit.
    EXPECT_FALSE(state().SectionInputChanged);
    EXPECT_FALSE(state().NewProjectFlag);
}

TEST_F(Project, ProjectOfAnotherVersionIsRefusedAndLeftUntouched) {
    const auto net = writeNet({makeSection("1", "2")}, versionOne());
    const auto general = readBytes(net.general());
    const auto sections = readBytes(net.sections());
    start();
    openProject(net.general());
    // Exactly one message, the version refusal, and the bytes of both files are unchanged
    // afterwards.
    EXPECT_EQ(prompter.messages(), std::vector<QString>{refusal});
    expectNoProject(QString());
    EXPECT_EQ(readBytes(net.general()), general);
    EXPECT_EQ(readBytes(net.sections()), sections);
    // The pages then say there is no project, and write nothing.
    prompter.clear();
    showPage(MainWindow::SectionPage);
    edit("Langd")->setText(QStringLiteral("12"));
    showPage(MainWindow::FilePage);
    EXPECT_EQ(readBytes(net.sections()), sections);
}

TEST_F(Project, StartUpOpensTheProjectNamedOnTheCommandLine) {
    writeNet({makeSection("1", "2"), makeSection("2", "3")});
    // The command-line argument names the project the same way a chosen file does: by its rd2
    // here.
    start({path(projects / "Net.rd2")});
    EXPECT_TRUE(state().FileOpenFlag);
    EXPECT_EQ(state().ProjectPath, projects / "Net");
    // The last of the two sections becomes the current one, as with a project opened from the
    // window.
    EXPECT_EQ(state().CurrentSection, 2);
    EXPECT_TRUE(prompter.log.empty());
}

TEST_F(Project, StartUpCreatesAProjectThatDoesNotExist) {
    // The ".txt" extension is dropped and the project is made as Ny.rd1 and Ny.rd2.
    start({path(projects / "Ny.txt")});
    EXPECT_TRUE(fs::exists(projects / "Ny.rd1"));
    // One zeroed record 0 plus one blank section gives the size of two records.
    EXPECT_EQ(fs::file_size(projects / "Ny.rd2"), 2 * SectionRecord::Size);
    EXPECT_TRUE(state().NewProjectFlag);
}

TEST_F(Project, StartUpWithAVersionOneProjectStartsWithNoProject) {
    writeNet({makeSection("1", "2")}, versionOne());
    start({path(projects / "Net.rd1")});
    EXPECT_EQ(prompter.messages(), std::vector<QString>{refusal});
    expectNoProject(QString());
}

TEST_F(Project, ArgumentNamingAFolderOrNoFileIsRefused) {
    // Two arguments are tried: the folder itself, and a name that is only an extension with an
    // empty stem. Each gets one message, and nothing is created.
    for (const fs::path& argument : {projects.path(), projects / ".rd1"}) {
        start({path(argument)});
        EXPECT_EQ(prompter.messages().size(), 1u) << argument;
        expectNoProject(QStringLiteral("..."));
        EXPECT_TRUE(filesIn(projects.path()).empty()) << "nothing may be created";
        prompter.clear();
    }
}

TEST_F(Project, ProjectCopiedFromWindowsIsOpenedNotShadowed) {
    // Upper-case extensions are made by renaming. Asking for "NET.rd1" must find "NET.RD1" and
    // open it rather than create a lower-case project beside it.
    writeProject(projects / "NET", defaultGeneral(), {makeSection("1", "2"), makeSection("2", "3")});
    fs::rename(projects / "NET.rd1", projects / "NET.RD1");
    fs::rename(projects / "NET.rd2", projects / "NET.RD2");
    start({path(projects / "NET.rd1")});
    EXPECT_TRUE(state().FileOpenFlag);
    EXPECT_FALSE(state().NewProjectFlag);
    EXPECT_EQ(state().SectionCount, 2);
    // Only the lock and the two upper-case files are there: no lower-case file was made.
    EXPECT_EQ(filesIn(projects.path()), (std::set<std::string>{lockFileOf("NET"), "NET.RD1", "NET.RD2"}));
}

TEST_F(Project, OpeningThatFailsPartWayLeavesNoProjectOpen) {
    const auto net = writeNet({makeSection("1", "2")});
    // The general file is there but the section file is not, so the opening fails after it has
    // started reading.
    fs::remove(net.sections());
    start();
    openProject(net.general());
    ASSERT_EQ(prompter.messages().size(), 1u);
    // The I/O prefix shows the failure was reported as an input/output error, not as a refusal of
    // the name.
    EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("In/ut-fel: ")))
        << prompter.messages()[0].toStdString();
    expectNoProject(QStringLiteral("..."));
}

TEST_F(Project, CreationThatFailsLeavesNoFilesBehind) {
    start();
    // Typed on the general page while no project is open.
    edit("Grundstryp")->setText(QStringLiteral("15OO"));
    openProject(projects / "New.rd1");
    EXPECT_EQ(prompter.messages(),
              std::vector<QString>{QStringLiteral("Grundstrypn. ventil: '15OO' är inget giltigt tal")});
    expectNoProject(QStringLiteral("..."));
    EXPECT_TRUE(filesIn(projects.path()).empty());

    // Once mended, the same name makes a new project rather than one of version 0.
    prompter.clear();
    edit("Grundstryp")->setText(QStringLiteral("1500"));
    openProject(projects / "New.rd1");
    EXPECT_TRUE(prompter.messages().empty());
    EXPECT_TRUE(state().FileOpenFlag);
    EXPECT_TRUE(state().NewProjectFlag);
    // The section file has record 0 and one blank section, as in a normal creation.
    EXPECT_EQ(fs::file_size(projects / "New.rd2"), 2 * SectionRecord::Size);

    // A folder that cannot be written, and a disk that fills up while the section file is written.
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only folder" : "full disk");
        prompter.clear();
        {
            // Both guards are optional so that only one is active per round. Both end at the inner
            // block's close, before the checks run.
            std::optional<DenyWrites> deny;
            std::optional<LimitFileSize> full;
            if (readOnly)
                deny.emplace(projects.path(), DenyWrites::Files::Writable);
            else
                full.emplace(GeneralRecord::Size + 10);
            // Opening Other while New is open: the failed creation must also leave New closed.
            openProject(projects / "Other.rd1");
        }
        // Each failure gives exactly one message with the I/O prefix.
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("In/ut-fel: ")))
            << prompter.messages()[0].toStdString();
        expectNoProject(QStringLiteral("..."));
        // New's lock was let go while the folder could not be written, so its file stayed.
        EXPECT_EQ(filesIn(projects.path()), (std::set<std::string>{lockFileOf("New"), "New.rd1", "New.rd2"}));
    }
}

// A creation whose general file took its name but whose folder could not then be synced: the save
// is left pending, and the creation takes back all of it, the file already in place included.
TEST_F(Project, CreationThatFailsAfterItsFirstRenameLeavesNoFileOfTheProject) {
    start();
    int folderSyncs = 0;
    // observeSyncs returns the observer it replaces. That observer is put back right after the
    // opening, so later syncs are not affected.
    const SyncObserver previous = observeSyncs([&](const fs::path& synced, bool isFolder) {
        // The first folder sync puts the journal on the disk, the second follows the first rename.
        if (isFolder && ++folderSyncs == 2)
            throw IoError(synced.string(), "Input/output error");
    });
    openProject(projects / "New.rd1");
    observeSyncs(previous);
    // With fewer than two folder syncs the throw never fired, and the checks below would prove
    // nothing.
    ASSERT_GE(folderSyncs, 2) << "the creation never got to its first rename";
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("In/ut-fel: ")))
        << prompter.messages()[0].toStdString();
    expectNoProject(QStringLiteral("..."));
    // The folder is empty: the general file already renamed into place is removed too, and no
    // journal or lock is left.
    EXPECT_TRUE(filesIn(projects.path()).empty());

    prompter.clear();
    // A second opening of the same name must not report a pending creation to finish. It makes a
    // new project instead.
    openProject(projects / "New.rd1");
    EXPECT_EQ(prompter.messages(), std::vector<QString>{});
    EXPECT_TRUE(state().NewProjectFlag);
}

// A creation that fails takes back only what it made: never a link or a file that stood at a name
// of the new project before, nor a file at its journal's name that this program did not write.
TEST_F(Project, CreationThatFailsRemovesOnlyWhatItMade) {
    // The journal name that a save or creation of Other would use.
    const fs::path journal = saveJournalPath(projects / "Other");
    const std::vector<std::uint8_t> note = {'n', 'o', 't', 'e'};
    // The link's target lies in a folder named "arkiv" that is never made, so the link leads
    // nowhere.
    fs::create_symlink(projects / "arkiv" / "New.rd2", projects / "New.rd2");
    // A file of four bytes this program did not write, sitting at Other's journal name.
    writeBytes(journal, note);
    start();

    // A user's link at New.rd2 that leads nowhere: nothing can be made there.
    openProject(projects / "New.rd1");
    ASSERT_EQ(prompter.messages().size(), 1u);
    // The message names the section file's path and says it is not a regular file.
    EXPECT_EQ(prompter.messages()[0], QStringLiteral("In/ut-fel: ") + path(projects / "New.rd2") +
                                          QStringLiteral(": ingen vanlig fil"));
    expectNoProject(QStringLiteral("..."));
    // The link is left in place with the same target.
    EXPECT_TRUE(fs::is_symlink(projects / "New.rd2"));
    EXPECT_EQ(fs::read_symlink(projects / "New.rd2"), projects / "arkiv" / "New.rd2");

    // A file at the journal's name of Other: left as it is, and named; no "Spara som" was run.
    prompter.clear();
    openProject(projects / "Other.rd1");
    // The message names the journal's path and says the file is left untouched. No creation goes
    // ahead over it.
    EXPECT_EQ(prompter.messages(), std::vector<QString>{QStringLiteral("In/ut-fel: ") + path(journal) +
                                                        QStringLiteral(": en fil med detta namn finns redan och "
                                                                       "lämnas orörd")});
    expectNoProject(QStringLiteral("..."));
    EXPECT_EQ(readBytes(journal), note);
    // Only the user's link and note remain. There is no lock file, since neither opening left a
    // project open.
    EXPECT_EQ(filesIn(projects.path()), (std::set<std::string>{"New.rd2", journal.filename().string()}));
}

// A name is refused, naming the project, before anything is written when a file a save stages
// beside the project (the journal's the longest) would have a name longer than the folder takes.
TEST_F(Project, ANameTooLongForTheFilesASaveStagesIsRefusedBeforeAnythingIsWritten) {
    // The limit is computed for this folder. It is counted in bytes, so each of å, ä and ö uses
    // two of them, as the message says.
    const std::size_t longest = longestProjectName(projects.path());
    ASSERT_GT(longest, 0u);
    // One name is a byte over the limit and the other exactly at it. They use different letters,
    // so they never name the same project.
    const fs::path tooLong = projects / std::string(longest + 1, 'a');
    const fs::path longestName = projects / std::string(longest, 'b');
    const QString refusal = QStringLiteral("Namnet på projektet ") + path(tooLong) +
                            QStringLiteral(" är för långt för att filerna ska kunna sparas säkert. Det får vara "
                                           "högst ") +
                            QString::number(longest) + QStringLiteral(" byte (å, ä och ö räknas som två).");
    const auto net = writeNet({makeSection("1", "2")});
    start();

    // The too-long name is refused when opened, before anything is created.
    openProject(fs::path(tooLong.string() + ".rd1"));
    EXPECT_EQ(prompter.messages(), std::vector<QString>{refusal});
    expectNoProject(QStringLiteral("..."));
    // Only Net's files remain, with no lock, since no project is open.
    EXPECT_EQ(filesIn(projects.path()), (std::set<std::string>{"Net.rd1", "Net.rd2"}));

    prompter.clear();
    openProject(net.general());
    // "Spara som" onto the too-long name is refused in the same words, and Net stays open with
    // only its own lock beside it.
    files.nextSave(path(fs::path(tooLong.string() + ".rd1")));
    control<QPushButton>("SaveAsButton")->click();
    EXPECT_EQ(prompter.messages(), std::vector<QString>{refusal});
    EXPECT_EQ(state().ProjectPath, projects / "Net");
    EXPECT_EQ(filesIn(projects.path()), (std::set<std::string>{lockFileOf("Net"), "Net.rd1", "Net.rd2"}));

    // The longest name that fits is saved onto, checked and created as any other.
    prompter.clear();
    // A name exactly at the limit goes through "Spara som" with no message.
    files.nextSave(path(fs::path(longestName.string() + ".rd1")));
    control<QPushButton>("SaveAsButton")->click();
    EXPECT_EQ(prompter.messages(), std::vector<QString>{});
    EXPECT_EQ(state().ProjectPath, longestName);
    form->SearchFel(); // writes its error list whole, through a staged file
    for (const auto& message : prompter.messages())
        EXPECT_FALSE(message.startsWith(QStringLiteral("In/ut-fel"))) << message.toStdString();
    // The error file written by SearchFel exists under the longest name, so its staged file fit
    // too.
    EXPECT_TRUE(fs::exists(longestName.string() + ".rf"));
    prompter.clear();
    // A third name of the same length, made of "c", is created as a new project with no message.
    openProject(projects / (std::string(longest, 'c') + ".rd1"));
    EXPECT_EQ(prompter.messages(), std::vector<QString>{});
    EXPECT_TRUE(state().FileOpenFlag);
}

// The save was finished but its journal could not be removed: the folder became read-only.
TEST_F(Project, AWholeProjectWhoseFinishedJournalCannotBeRemovedOpensAndSaysSo) {
    // Stopped at FolderSynced, the copies are already in place. Opening in a folder that cannot be
    // written can then fail only at removing the journal.
    const auto copy = interruptedSaveOfNetOntoB(SaveStep::FolderSynced);
    const fs::path journal = saveJournalPath(projects / "B");
    start();
    openInReadOnlyFolder(projects / "B.rd1");
    ASSERT_EQ(prompter.messages().size(), 1u);
    // The message says the save was completed, names the journal, and puts the reason for the
    // failed removal in brackets.
    EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("Ett avbrutet \"Spara som\" till ") +
                                                  path(projects / "B") +
                                                  QStringLiteral(" har slutförts. Journalen ") + path(journal) +
                                                  QStringLiteral(" kunde inte tas bort (")))
        << prompter.messages()[0].toStdString();
    EXPECT_TRUE(prompter.messages()[0].endsWith(QStringLiteral(") och ligger kvar.")));
    // The project still opens as Net's copy with two sections, and the journal stays.
    EXPECT_TRUE(state().FileOpenFlag);
    EXPECT_EQ(state().ProjectPath, projects / "B");
    EXPECT_EQ(state().SectionCount, 2);
    EXPECT_EQ(readBytes(projects / "B.rd2"), copy.at("B.rd2"));
    EXPECT_TRUE(fs::exists(journal));
}

TEST_F(Project, NewProjectKilledAtAnyStepIsWholeOrMadeAnewOnTheNextOpening) {
    // The files of a new project as a whole creation leaves them.
    start();
    // Ref is made by a creation that is never interrupted; its bytes are what a whole New must
    // equal.
    openProject(projects / "Ref.rd1");
    const std::map<std::string, std::vector<std::uint8_t>> made = {{"New.rd1", readBytes(projects / "Ref.rd1")},
                                                                  {"New.rd2", readBytes(projects / "Ref.rd2")}};
    // Destroying the window lets go of Ref's lock: the expected folder below holds no lock for
    // Ref.
    form.reset();
    // Each round reopens New, which must then be whole. Either nothing is said (the creation is
    // made anew) or completion is reported as a creation. New's files are then deleted for the
    // next round.
    auto expectOpensWhole = [&] {
        prompter.clear();
        start();
        openProject(projects / "New.rd1");
        // A creation killed after its journal was whole is completed, and told as a creation.
        for (const auto& message : prompter.messages())
            EXPECT_EQ(message, creationFinished("New"));
        EXPECT_TRUE(state().FileOpenFlag);
        EXPECT_EQ(projectFilesNamed("New"), made);
        EXPECT_EQ(filesIn(projects.path()),
                  (std::set<std::string>{lockFileOf("New"), "New.rd1", "New.rd2", "Ref.rd1", "Ref.rd2"}));
        form.reset();
        prompter.clear();
        for (const char* name : {"New.rd1", "New.rd2"})
            fs::remove(projects / name);
    };
    // Killed right after its first file is made, inside the general record, inside the sections.
    for (const rlim_t limit : {0, 100, 400}) {
        SCOPED_TRACE("killed at byte " + std::to_string(limit));
        start();
        test::killedWhenAFileGrowsBeyond(limit, [&] { openProject(projects / "New.rd1"); });
        form.reset();
        expectOpensWhole();
    }
    // Killed at each sync in turn, until the creation runs through.
    for (int stop = 1; stop < 50; ++stop) {
        SCOPED_TRACE("killed at sync " + std::to_string(stop));
        start();
        const bool died = diesAtSync(stop, [&] { openProject(projects / "New.rd1"); });
        form.reset();
        expectOpensWhole();
        if (!died)
            break;
        ASSERT_LT(stop, 49) << "the creation never ran through";
    }
}

TEST_F(Project, ReportsLeftHalfWrittenByAKilledRunGoWhenTheProjectIsOpened) {
    writeNet({makeSection("1", "2")});
    // These are hidden temporaries of Net's own reports, each ending in ".tmp" plus six
    // characters.
    const std::vector<std::string> leftovers = {
        ".Net-resultat.pdf.tmpAb3dE9", ".Net-felmeddelande.pdf.tmp000000", ".Net-radiatorer.pdf.tmpzzzzzz"};
    // Not the temporaries of this project's reports, nor temporaries at all.
    const std::set<std::string> kept = {"Net.rd1",
                                        "Net.rd2",
                                        "Net-resultat.pdf",
                                        ".Net-annan.pdf.tmpAb3dE9",
                                        ".Other-resultat.pdf.tmpAb3dE9",
                                        ".Net-resultat.pdf.tmpAb3dE",
                                        ".net-resultat.pdf.tmpAb3dE9"};
    for (const auto& name : leftovers)
        writeBytes(projects / name, {1});
    // Net.rd1 and Net.rd2 already hold the project written above, so only names that do not exist
    // get the dummy byte.
    for (const auto& name : kept)
        if (!fs::exists(projects / name))
            writeBytes(projects / name, {2});
    start();
    openProject(projects / "Net.rd1");
    EXPECT_TRUE(state().FileOpenFlag);
    // Only the three leftovers are gone, and Net's lock is added.
    EXPECT_EQ(filesIn(projects.path()), with(kept, lockFileOf("Net")));
}

TEST_F(Project, FilesOfAProjectWithoutItsGeneralFileAreNeverEmptied) {
    // Choosing the missing general file, or the file that is there, creates nothing.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Net.rd2", "Net.rd1"}, {"Net.rf", "Net.rd1"}, {"Net.rmd", "Net"}, {"Net.RD2", "Net.rd2"}};
    for (const auto& [present, chosen] : cases) {
        SCOPED_TRACE(present);
        // The present file gets two records of the byte 5, so any emptying or rewriting would
        // show.
        const std::vector<std::uint8_t> bytes(2 * SectionRecord::Size, 5);
        writeBytes(projects / present, bytes);
        start();
        openProject(projects / chosen);
        EXPECT_EQ(prompter.messages(),
                  std::vector<QString>{QStringLiteral("Filen ") + path(projects / present) +
                                       QStringLiteral(" finns men inte ") + path(projects / "Net.rd1") +
                                       QStringLiteral(". Inget nytt projekt skapas.")});
        expectNoProject(QStringLiteral("..."));
        // Nothing was created beside the present file, not even a lock.
        EXPECT_EQ(filesIn(projects.path()), std::set<std::string>{present});
        EXPECT_EQ(readBytes(projects / present), bytes);
        fs::remove(projects / present);
        prompter.clear();
    }
}

TEST_F(Project, ProjectFileShorterThanOneRecordIsRefusedNamingIt) {
    struct Case {
        const char* file;
        std::size_t size;
    };
    // A general file of its version alone; a section file without a whole record 0.
    const std::vector<Case> cases = {{"Net.rd1", 2}, {"Net.rd1", 0}, {"Net.rd2", 100}, {"Net.rd2", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.size) + " bytes");
        const auto net = writeNet({makeSection("1", "2")});
        auto bytes = readBytes(projects / c.file);
        // The file is cut to the case's size and written back before the opening.
        bytes.resize(c.size);
        writeBytes(projects / c.file, bytes);
        const auto before = filesIn(projects.path());
        const auto general = readBytes(net.general());
        start();
        openProject(net.general());
        EXPECT_EQ(prompter.messages(),
                  std::vector<QString>{QStringLiteral("Filen ") + path(projects / c.file) +
                                       QStringLiteral(" är skadad: den är kortare än en hel post. "
                                                      "Projektet öppnas inte.")});
        expectNoProject(QStringLiteral("..."));
        // The opening creates and removes nothing and leaves both files' bytes as they were.
        EXPECT_EQ(filesIn(projects.path()), before);
        EXPECT_EQ(readBytes(net.general()), general);
        EXPECT_EQ(readBytes(projects / c.file), bytes);
        prompter.clear();
    }
}

TEST_F(Project, NamesThatDifferInCaseAreTwoProjects) {
    const auto net = writeNet({makeSection("1", "2"), makeSection("2", "3")});
    // NET sits in the same folder as Net, with one section and an upper-case error file.
    const auto upper = writeProject(projects / "NET", defaultGeneral(), {makeSection("9", "8")});
    ErrorRecord error;
    error.Kind = 1;
    error.Message = "Flöde saknas";
    writeAllRecords(projects / "NET.RF", std::vector<ErrorRecord>{error});
    start({path(net.general())});
    EXPECT_EQ(state().SectionCount, 2);
    // Net has no error file: NET's errors are not Net's.
    control<QPushButton>("VisaFelButton")->click();
    // Net has no error file, so the error button reports none instead of reading NET.RF, and the
    // error window stays hidden.
    EXPECT_EQ(prompter.messages(), std::vector<QString>{QStringLiteral("Inga fatala fel registrerade")});
    EXPECT_FALSE(form->Form2->isVisible());

    // Opening NET binds NET's own files.
    prompter.clear();
    // Opening NET then binds NET's own one section.
    openProject(upper.general());
    EXPECT_EQ(state().ProjectPath, projects / "NET");
    EXPECT_EQ(state().SectionCount, 1);
}

TEST_F(Project, ProjectTakesTheNameItsGeneralFileHasOnDisk) {
    writeProject(projects / "Hus", defaultGeneral(), {makeSection("1", "2"), makeSection("2", "3")});
    // The general file becomes "HUS.RD1" and the section file "HUS.rd2". A lower-case "hus.rd2" of
    // five zeroed records stands beside them.
    fs::rename(projects / "Hus.rd1", projects / "HUS.RD1");
    fs::rename(projects / "Hus.rd2", projects / "HUS.rd2");
    writeBytes(projects / "hus.rd2", std::vector<std::uint8_t>(5 * SectionRecord::Size, 0));
    start({path(projects / "hus.rd1")});
    // The project takes the stem of the general file found on disk, HUS, and reads HUS.rd2's two
    // sections rather than hus.rd2's five records.
    EXPECT_EQ(state().ProjectPath, projects / "HUS");
    EXPECT_EQ(state().SectionCount, 2) << "the sections of HUS, not of hus";
}

TEST_F(Project, SaveAsOntoANameThatDiffersOnlyInCaseMakesANewProject) {
    const auto net = writeNet({makeSection("1", "2")});
    const auto general = readBytes(net.general());
    const auto sections = readBytes(net.sections());
    start({path(net.general())});
    // "NET.rd1" differs from the open Net only in case, and no overwrite question is asked.
    files.nextSave(path(projects / "NET.rd1"));
    control<QPushButton>("SaveAsButton")->click();
    EXPECT_TRUE(prompter.log.empty());
    EXPECT_EQ(state().ProjectPath, projects / "NET");
    // One lock for both: "NET.rd1" alone would be found as "Net.rd1".
    EXPECT_EQ(filesIn(projects.path()),
              (std::set<std::string>{lockFileOf("Net"), "Net.rd1", "Net.rd2", "NET.rd1", "NET.rd2"}));
    // NET.rd2 is a copy of Net's sections, and Net's general file is unchanged.
    EXPECT_EQ(readBytes(projects / "NET.rd2"), sections);
    EXPECT_EQ(readBytes(net.general()), general);
}

TEST_F(Project, PathThatIsNoRegularFileIsRefused) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* chosen;
    };
    // The cases are a folder, a FIFO, a FIFO at the general name reached through the section name,
    // a link that points at itself, and a link to a device.
    const std::vector<Case> cases = {
        {"folder", [&] { fs::create_directory(projects / "Net.rd1"); }, "Net.rd1"},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo((projects / "Net.rd1").c_str(), 0644), 0); }, "Net.rd1"},
        {"FIFO as general file", [&] { ASSERT_EQ(::mkfifo((projects / "Net.rd1").c_str(), 0644), 0); },
         "Net.rd2"},
        {"symbolic link loop", [&] { fs::create_symlink(projects / "Net.rd1", projects / "Net.rd1"); },
         "Net.rd1"},
        {"device", [&] { fs::create_symlink("/dev/null", projects / "Net.rd1"); }, "Net.rd1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // The snapshot is taken after make(), so the check below asks that the opening add or
        // remove nothing.
        const auto before = filesIn(projects.path());
        start();
        openProject(projects / c.chosen);
        EXPECT_EQ(prompter.messages(),
                  std::vector<QString>{QStringLiteral("Ogiltigt filnamn för ett projekt:\r") +
                                       path(projects / c.chosen)});
        expectNoProject(QStringLiteral("..."));
        EXPECT_EQ(filesIn(projects.path()), before);
        // fs::remove deletes the folder, FIFO or link itself, so the next case starts from an
        // empty name.
        fs::remove(projects / "Net.rd1");
        prompter.clear();
    }
}

TEST_F(Project, SaveAsNeverTakesAUsersFileForItsTemporaryOrSetAsideFiles) {
    const auto a = writeNet({makeSection("1", "2")});
    const auto b = writeProject(projects / "B", defaultGeneral(), {makeSection("9", "8")});
    writeAllRecords(b.errors(), std::vector<ErrorRecord>(3));
    // Names a save might use for temporary or set-aside files are taken beforehand. Each must keep
    // its three bytes.
    for (const char* name : {"B.rd1.tmp", "B.rd2.tmp", "B.rd1.old", "B.rf.old"})
        writeBytes(projects / name, {1, 2, 3});
    start({path(a.general())});
    files.nextSave(path(projects / "B.rd1"));
    // The reply to the overwrite question is set before the click, and it accepts the overwrite.
    prompter.answer(path(projects / "B.rd1") + QStringLiteral(" finns redan.\rVill du ersätta den?"), true);
    control<QPushButton>("SaveAsButton")->click();
    EXPECT_EQ(prompter.messages(), std::vector<QString>{});
    // B.rf is gone from the set and the four user files remain, so the save did its staging under
    // other names.
    EXPECT_EQ(filesIn(projects.path()),
              (std::set<std::string>{lockFileOf("B"), "Net.rd1", "Net.rd2", "B.rd1", "B.rd2", "B.rd1.tmp",
                                     "B.rd2.tmp", "B.rd1.old", "B.rf.old"}));
    for (const char* name : {"B.rd1.tmp", "B.rd2.tmp", "B.rd1.old", "B.rf.old"})
        EXPECT_EQ(readBytes(projects / name), (std::vector<std::uint8_t>{1, 2, 3})) << name;
    EXPECT_EQ(readBytes(projects / "B.rd2"), readBytes(a.sections()));
}

TEST_F(Project, SaveAsThatCannotWriteTellsTheUserAndChangesNothing) {
    const auto a = writeNet({makeSection("1", "2"), makeSection("2", "3")});
    const auto b = writeProject(projects / "B", defaultGeneral(), {makeSection("9", "8")});
    // The snapshot is taken before start, so the later comparison adds only Net's lock.
    const auto before = filesIn(projects.path());
    const auto bSections = readBytes(b.sections());
    start({path(a.general())});
    files.nextSave(path(projects / "B.rd1"));
    prompter.answer(path(projects / "B.rd1") + QStringLiteral(" finns redan.\rVill du ersätta den?"), true);
    {
        // Room for the general file's copy but not for three section records.
        LimitFileSize full(2 * SectionRecord::Size);
        control<QPushButton>("SaveAsButton")->click();
    }
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("In/ut-fel: ")))
        << prompter.messages()[0].toStdString();
    // Net stays open, nothing new is left in the folder, and B's sections are unchanged.
    EXPECT_EQ(state().ProjectPath, projects / "Net");
    EXPECT_EQ(filesIn(projects.path()), with(before, lockFileOf("Net")));
    EXPECT_EQ(readBytes(b.sections()), bSections);
}

TEST_F(Project, SaveAsOfAFileCutShortSinceOpeningCopiesNothing) {
    const auto net = writeNet({makeSection("1", "2")});
    start({path(net.general())});
    // The general file is cut to two bytes after opening. "Spara som" reads it again and refuses
    // to copy it.
    writeBytes(net.general(), {2, 0});
    files.nextSave(path(projects / "C.rd1"));
    control<QPushButton>("SaveAsButton")->click();
    EXPECT_EQ(prompter.messages(), std::vector<QString>{QStringLiteral("In/ut-fel: ") + path(net.general()) +
                                                        QStringLiteral(": filen är kortare än en hel post")});
    // Nothing of C was made.
    EXPECT_EQ(filesIn(projects.path()), (std::set<std::string>{lockFileOf("Net"), "Net.rd1", "Net.rd2"}));
    EXPECT_EQ(state().ProjectPath, projects / "Net");
}

TEST_F(Project, CancelledOpenChangesNothing) {
    writeNet({makeSection("1", "2")});
    start({path(projects / "Net.rd1")});
    // nullopt makes the file dialog act as cancelled, so the open project stays as it was.
    files.nextOpen(std::nullopt);
    control<QPushButton>("NyFilButton")->click();
    EXPECT_TRUE(state().FileOpenFlag);
    EXPECT_EQ(state().ProjectPath, projects / "Net");
}

TEST_F(Project, SaveAsOntoItselfChangesNothing) {
    const auto net = writeNet({makeSection("1", "2")});
    start({path(net.general())});
    const auto before = filesIn(projects.path());
    files.nextSave(path(projects / "Net.rd1"));
    control<QPushButton>("SaveAsButton")->click();
    // Choosing the open project's own name gives this message and writes nothing.
    EXPECT_EQ(prompter.messages(),
              std::vector<QString>{QStringLiteral("Data är redan sparade under detta filnamn")});
    EXPECT_EQ(filesIn(projects.path()), before);
    EXPECT_EQ(state().ProjectPath, projects / "Net");
}

TEST_F(Project, SaveAsOntoAnotherProjectReplacesItWhole) {
    const auto a = writeNet({makeSection("1", "2"), makeSection("2", "3")});
    // Net also gets a materials file of two records, which must be copied.
    writeAllRecords(a.materials(), std::vector<MaterialQuantityRecord>(2));
    // The target lies in a subfolder, so the copy goes across folders.
    fs::create_directory(projects / "Q");
    const auto b = writeProject(projects / "Q" / "B", defaultGeneral(), {makeSection("9", "8")});
    writeAllRecords(b.errors(), std::vector<ErrorRecord>(3));
    // B gets a radiator-links file of three bytes, which the copy must drop.
    writeBytes(b.radiatorLinks(), {1, 2, 3});
    const auto aGeneral = readBytes(a.general());
    const auto aSections = readBytes(a.sections());
    const auto aMaterials = readBytes(a.materials());

    start({path(a.general())});
    files.nextSave(path(projects / "Q" / "B.rd1"));
    prompter.answer(path(projects / "Q" / "B.rd1") + QStringLiteral(" finns redan.\rVill du ersätta den?"),
                    true);
    control<QPushButton>("SaveAsButton")->click();

    EXPECT_EQ(state().ProjectPath, projects / "Q" / "B");
    EXPECT_EQ(readBytes(projects / "Q" / "B.rd1"), aGeneral);
    EXPECT_EQ(readBytes(projects / "Q" / "B.rd2"), aSections);
    // The copy's rmd holds Net's material records.
    EXPECT_EQ(readBytes(projects / "Q" / "B.rmd"), aMaterials);
    // B's own errors and radiator links belonged to another network.
    EXPECT_EQ(filesIn(projects / "Q"), (std::set<std::string>{lockFileOf("B"), "B.rd1", "B.rd2", "B.rmd"}));
    // Net's own general file is left as it was.
    EXPECT_EQ(readBytes(a.general()), aGeneral);

    // The next saved edit goes into the copy.
    showPage(MainWindow::SectionPage);
    edit("Langd")->setText(QStringLiteral("7"));
    showPage(MainWindow::FilePage);
    // Record 2 is the second section, the current one after opening. The page switch writes the
    // edit into the copy, not into Net.
    EXPECT_EQ(readRecordAt<SectionRecord>(projects / "Q" / "B.rd2", 2).Length, 7.0f);
    EXPECT_EQ(readBytes(a.sections()), aSections);
}

TEST_F(Project, SaveAsThatCannotPutEveryCopyInPlaceLeavesTheTargetWhole) {
    const auto a = writeNet({makeSection("1", "2"), makeSection("2", "3")});
    writeAllRecords(a.materials(), std::vector<MaterialQuantityRecord>(2));
    const auto b = writeProject(projects / "B", defaultGeneral(), {makeSection("9", "8")});
    writeAllRecords(b.errors(), std::vector<ErrorRecord>(3));
    // A folder where the material file would go: that copy cannot take its name.
    fs::create_directories(projects / "B.rmd" / "inner");
    const auto before = filesIn(projects.path());
    const auto bGeneral = readBytes(b.general());
    const auto bSections = readBytes(b.sections());
    const auto bErrors = readBytes(b.errors());

    start({path(a.general())});
    files.nextSave(path(projects / "B.rd1"));
    prompter.answer(path(projects / "B.rd1") + QStringLiteral(" finns redan.\rVill du ersätta den?"), true);
    // The overwrite is accepted, so the failure comes while the copies are being put in place.
    control<QPushButton>("SaveAsButton")->click();

    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("In/ut-fel: ")))
        << prompter.messages()[0].toStdString();
    EXPECT_EQ(state().ProjectPath, projects / "Net");
    // B's general, section and error files are byte for byte as before, and only Net's lock is
    // new.
    EXPECT_EQ(filesIn(projects.path()), with(before, lockFileOf("Net")));
    EXPECT_EQ(readBytes(b.general()), bGeneral);
    EXPECT_EQ(readBytes(b.sections()), bSections);
    EXPECT_EQ(readBytes(b.errors()), bErrors);
}

TEST_F(Project, SaveAsRefusedOverwriteChangesNothing) {
    const auto a = writeNet({makeSection("1", "2")});
    const auto b = writeProject(projects / "B", defaultGeneral(), {makeSection("9", "8")});
    const auto bSections = readBytes(b.sections());
    start({path(a.general())});
    files.nextSave(path(projects / "B.rd1"));
    // The overwrite is declined, so Net stays open and B's sections are unchanged.
    prompter.answer(path(projects / "B.rd1") + QStringLiteral(" finns redan.\rVill du ersätta den?"), false);
    control<QPushButton>("SaveAsButton")->click();
    EXPECT_EQ(state().ProjectPath, projects / "Net");
    EXPECT_EQ(readBytes(b.sections()), bSections);
}

TEST_F(Project, SaveAsCopiesErrorsToANewName) {
    const auto a = writeNet({makeSection("1", "2")});
    writeAllRecords(a.errors(), std::vector<ErrorRecord>(1));
    start({path(a.general())});
    // A name without an extension names the project C.
    files.nextSave(path(projects / "C"));
    control<QPushButton>("SaveAsButton")->click();
    // With no project at C there is no overwrite question, and Net's errors and sections are
    // copied.
    EXPECT_EQ(readBytes(projects / "C.rf"), readBytes(a.errors()));
    EXPECT_EQ(readBytes(projects / "C.rd2"), readBytes(a.sections()));
    EXPECT_TRUE(prompter.log.empty());
}

TEST_F(Project, SaveAsOntoAProjectRemovesItsSectionBackup) {
    const auto a = writeNet({makeSection("1", "2")});
    const auto b = writeProject(projects / "B", defaultGeneral(), {makeSection("9", "8")});
    // B gets a backup file of two section records, which must not survive the save.
    writeAllRecords(b.backup(), std::vector<SectionRecord>(2));
    start({path(a.general())});
    files.nextSave(path(projects / "B.rd1"));
    prompter.answer(path(projects / "B.rd1") + QStringLiteral(" finns redan.\rVill du ersätta den?"), true);
    control<QPushButton>("SaveAsButton")->click();
    EXPECT_TRUE(prompter.messages().empty());
    // B's backup held B's sections: "återställ backupp" on the copy must not bring them back.
    EXPECT_EQ(filesIn(projects.path()),
              (std::set<std::string>{lockFileOf("B"), "Net.rd1", "Net.rd2", "B.rd1", "B.rd2"}));
}

TEST_F(Project, InterruptedSaveAsIsFinishedWhenItsTargetIsNamed) {
    struct Case {
        const char* how;
        std::function<void()> name;
    };
    // B is named in three ways: opened, given at start-up, or chosen in "Spara som".
    const std::vector<Case> cases = {
        {"opened",
         [&] {
             start();
             openProject(projects / "B.rd1");
         }},
        {"named at start-up", [&] { start({path(projects / "B.rd2")}); }},
        {"chosen in \"Spara som\"",
         [&] {
             writeProject(projects / "C", defaultGeneral(), {makeSection("5", "6")});
             start({path(projects / "C.rd1")});
             files.nextSave(path(projects / "B.rd1"));
             // Even with the overwrite declined, naming B completes the pending save. C stays
             // open, which is why the path check below skips this case.
             prompter.answer(path(projects / "B.rd1") + QStringLiteral(" finns redan.\rVill du ersätta den?"),
                             false);
             control<QPushButton>("SaveAsButton")->click();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Each round begins with a fresh interrupted save of Net onto B.
        const auto copy = interruptedSaveOfNetOntoB();
        c.name();
        EXPECT_EQ(prompter.messages(), std::vector<QString>{finished("B")});
        // B is Net's copy, whole, and no hidden file of the save is left.
        EXPECT_EQ(projectFilesNamed("B"), copy);
        if (std::string(c.how) != "chosen in \"Spara som\"") {
            EXPECT_EQ(state().ProjectPath, projects / "B");
            EXPECT_EQ(state().SectionCount, 2);
        }
        form.reset();
        prompter.clear();
        // remove_all clears everything, including Net's files and any folder, before the next
        // case.
        for (const auto& name : filesIn(projects.path()))
            fs::remove_all(projects / name);
    }
}

TEST_F(Project, SaveAsKilledBeforeItsJournalWasWholeIsTakenBackAndTheNextOneGoesAhead) {
    struct Case {
        const char* how;
        std::string journal; // what the killed save left at the journal's name
        bool chosen;         // B named as the target of "Spara som", else opened first
    };
    // The killed save left either an empty journal or one cut short inside its first line, and B
    // is either opened or chosen as the target.
    const std::vector<Case> cases = {
        {"empty journal, B opened", "", false},
        {"empty journal, B chosen in \"Spara som\"", "", true},
        {"journal cut inside its first line, B opened", "vesklar-jou", false},
        {"journal cut inside its first line, B chosen in \"Spara som\"", "vesklar-journal 2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const auto a = writeNet({makeSection("1", "2"), makeSection("2", "3")});
        const auto b = writeProject(projects / "B", defaultGeneral(), {makeSection("9", "8")});
        writeAllRecords(b.errors(), std::vector<ErrorRecord>(3));
        const auto oldB = projectFilesNamed("B");
        // The killed save's staged copies, and its journal not yet whole.
        stageFileContents(b.general(), readBytes(a.general()));
        stageFileContents(b.sections(), readBytes(a.sections()));
        writeBytes(saveJournalPath(projects / "B"),
                   std::vector<std::uint8_t>(c.journal.begin(), c.journal.end()));
        // A journal that names nothing yet cannot tell which save it was.
        const QString takenBack = QStringLiteral("Ett avbrutet sparande till ") + path(projects / "B") +
                                  QStringLiteral(" har tagits tillbaka; projektet är som förut.");
        // In the chosen case Net is open and the taking back happens inside "Spara som", which
        // then goes ahead with the new save.
        if (c.chosen) {
            start({path(a.general())});
        } else {
            start();
            openProject(projects / "B.rd1");
            EXPECT_EQ(prompter.messages(), std::vector<QString>{takenBack});
            // Opening B first takes back the staged files, leaving B's old files, errors included,
            // and keeps B open.
            EXPECT_EQ(projectFilesNamed("B"), oldB);
            EXPECT_EQ(state().ProjectPath, projects / "B");
            prompter.clear();
            openProject(a.general());
        }
        files.nextSave(path(projects / "B.rd1"));
        prompter.answer(path(projects / "B.rd1") + QStringLiteral(" finns redan.\rVill du ersätta den?"),
                        true);
        control<QPushButton>("SaveAsButton")->click();
        // The taking back is reported only in the chosen case. In the opened case it was reported
        // at the opening and cleared.
        EXPECT_EQ(prompter.messages(), c.chosen ? std::vector<QString>{takenBack} : std::vector<QString>{});
        // B is Net's copy, whole, and nothing of either save is left.
        const std::map<std::string, std::vector<std::uint8_t>> copy = {{"B.rd1", readBytes(a.general())},
                                                                       {"B.rd2", readBytes(a.sections())}};
        EXPECT_EQ(projectFilesNamed("B"), copy);
        EXPECT_EQ(state().ProjectPath, projects / "B");
        form.reset();
        prompter.clear();
        for (const auto& name : filesIn(projects.path()))
            fs::remove_all(projects / name);
    }
}

// The save is left pending after its journal is written.
TEST_F(Project, InterruptedSaveAsThatCannotBeFinishedKeepsTheProjectClosed) {
    const auto copy = interruptedSaveOfNetOntoB();
    const auto pending = projectFilesNamed("B");
    start();
    // With the folder unwritable the save cannot be completed, so B stays closed and its pending
    // files remain as they were.
    openInReadOnlyFolder(projects / "B.rd1");
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("Ett avbrutet \"Spara som\" till ") +
                                                  path(projects / "B") +
                                                  QStringLiteral(" kunde inte slutföras")))
        << prompter.messages()[0].toStdString();
    EXPECT_TRUE(prompter.messages()[0].endsWith(QStringLiteral("Det görs om nästa gång projektet öppnas.")));
    expectNoProject(QStringLiteral("..."));
    EXPECT_EQ(projectFilesNamed("B"), pending);

    prompter.clear();
    // The same opening in a writable folder completes the save and reports it.
    openProject(projects / "B.rd1");
    EXPECT_EQ(prompter.messages(), std::vector<QString>{finished("B")});
    EXPECT_EQ(projectFilesNamed("B"), copy);
}

TEST_F(Project, SaveAsWhoseRenameFailsIsFinishedOnTheNextOpening) {
    // Without root the test is skipped rather than failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "the rename is made to fail by acting as another user, which needs root";
    const auto a = writeNet({makeSection("1", "2"), makeSection("2", "3")});
    const auto b = writeProject(projects / "B", defaultGeneral(), {makeSection("9", "8")});
    writeAllRecords(b.errors(), std::vector<ErrorRecord>(3));
    const std::map<std::string, std::vector<std::uint8_t>> copy = {{"B.rd1", readBytes(a.general())},
                                                                   {"B.rd2", readBytes(a.sections())}};
    start({path(a.general())});
    // In a folder with the sticky bit, another user may write new files but never rename over
    // B's: the copies and the journal are written, and the first rename fails.
    ::chmod(projects.path().c_str(), 01777);
    files.nextSave(path(projects / "B.rd1"));
    prompter.answer(path(projects / "B.rd1") + QStringLiteral(" finns redan.\rVill du ersätta den?"), true);
    ::setfsgid(65534);
    ::setfsuid(65534);
    control<QPushButton>("SaveAsButton")->click();
    ::setfsuid(0);
    ::setfsgid(0);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("In/ut-fel: ")))
        << prompter.messages()[0].toStdString();
    // The message ends by telling that the copy will be put in place when B is next opened.
    EXPECT_TRUE(prompter.messages()[0].endsWith(QStringLiteral("\rKopian läggs på plats när ") +
                                                path(projects / "B") + QStringLiteral(" öppnas nästa gång.")))
        << prompter.messages()[0].toStdString();
    // The failed rename leaves Net open.
    EXPECT_EQ(state().ProjectPath, projects / "Net");

    prompter.clear();
    // The next opening of B completes the save and leaves B as Net's copy.
    openProject(projects / "B.rd1");
    EXPECT_EQ(prompter.messages(), std::vector<QString>{finished("B")});
    EXPECT_EQ(projectFilesNamed("B"), copy);
    EXPECT_EQ(state().ProjectPath, projects / "B");
}

TEST_F(Project, FifoBesideTheGeneralFileIsRefusedAtStartUpWithoutWaiting) {
    writeNet({makeSection("1", "2")});
    fs::remove(projects / "Net.rd2");
    // The section file is replaced by a FIFO beside an ordinary general file.
    ASSERT_EQ(::mkfifo((projects / "Net.rd2").c_str(), 0644), 0);
    // Should the start-up wait on the FIFO, a writer comes after a while and the test fails
    // instead of hanging.
    std::atomic<bool> done{false};
    std::atomic<bool> rescued{false};
    // The thread polls 100 times, 100 ms apart, for about ten seconds. If start-up has not
    // returned by then, it opens the FIFO for writing without blocking, so a reader stuck in open
    // can go on, and it records that it did.
    std::thread rescue([&] {
        for (int i = 0; i < 100 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (done)
            return;
        rescued = true;
        const int fd = ::open((projects / "Net.rd2").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    start({path(projects / "Net.rd1")});
    // done is set only after start returns, and the thread is joined before rescued is read.
    done = true;
    rescue.join();
    EXPECT_FALSE(rescued) << "the start-up waited on the FIFO";
    // The refusal names the general file, though the FIFO is at the section file's name.
    EXPECT_EQ(prompter.messages(),
              std::vector<QString>{QStringLiteral("Ogiltigt filnamn för ett projekt:\r") +
                                   path(projects / "Net.rd1")});
    expectNoProject(QStringLiteral("..."));
}

TEST_F(Project, SectionFileLinkedToADeviceIsRefusedAndLeftALink) {
    writeNet({makeSection("1", "2")});
    fs::remove(projects / "Net.rd2");
    // The section file becomes a link to a device.
    fs::create_symlink("/dev/zero", projects / "Net.rd2");
    start();
    openProject(projects / "Net.rd1");
    EXPECT_EQ(prompter.messages(),
              std::vector<QString>{QStringLiteral("Ogiltigt filnamn för ett projekt:\r") +
                                   path(projects / "Net.rd1")});
    expectNoProject(QStringLiteral("..."));
    // The refusal leaves the link as a link.
    EXPECT_TRUE(fs::is_symlink(projects / "Net.rd2"));
}

TEST_F(Project, DeleteRemovesExactlyTheProjectFiles) {
    writeNet({makeSection("1", "2")});
    // Net.rf, rmd, rs and rtl belong to the project and must go. Net.Bak and Net.rtf, Net2.rd1 and
    // the upper-case NET.RD2 must stay.
    for (const char* name :
         {"Net.rf", "Net.rmd", "Net.rs", "Net.rtl", "Net.Bak", "Net.rtf", "Net2.rd1", "NET.RD2"})
        writeBytes(projects / name, {0});
    start();
    files.nextOpen(path(projects / "Net.rd1"));
    // The delete confirmation is answered yes ahead of the click.
    prompter.answer(QStringLiteral("Radera ") + path(projects / "Net.rd1") + QStringLiteral("?"), true);
    control<QPushButton>("RaderaFilButton")->click();
    EXPECT_EQ(filesIn(projects.path()), (std::set<std::string>{"Net.Bak", "Net.rtf", "Net2.rd1", "NET.RD2"}));
    // The dialog names what its button does.
    ASSERT_FALSE(files.asked.empty());
    // The file dialog's title and accept button both read "Radera".
    EXPECT_EQ(files.asked.back().title, QStringLiteral("Radera"));
    EXPECT_EQ(files.asked.back().acceptLabel, QStringLiteral("Radera"));
}

TEST_F(Project, DeleteDropsAnInterruptedSaveAsOntoTheProject) {
    // Only Net's files are left, so deleting B also removed the pending save's journal and staged
    // copies.
    interruptedSaveOfNetOntoB();
    start();
    files.nextOpen(path(projects / "B.rd1"));
    prompter.answer(QStringLiteral("Radera ") + path(projects / "B.rd1") + QStringLiteral("?"), true);
    control<QPushButton>("RaderaFilButton")->click();
    EXPECT_EQ(filesIn(projects.path()), (std::set<std::string>{"Net.rd1", "Net.rd2"}));
    // A new B is new, not Net's copy brought back by the journal.
    prompter.clear();
    openProject(projects / "B.rd1");
    // With no journal left, opening B makes a new project and reports nothing.
    EXPECT_TRUE(prompter.messages().empty());
    EXPECT_TRUE(state().NewProjectFlag);
}

TEST_F(Project, DeleteAnsweredNoKeepsEverything) {
    writeNet({makeSection("1", "2")});
    start();
    files.nextOpen(path(projects / "Net.rd1"));
    prompter.answer(QStringLiteral("Radera ") + path(projects / "Net.rd1") + QStringLiteral("?"), false);
    control<QPushButton>("RaderaFilButton")->click();
    EXPECT_EQ(filesIn(projects.path()), (std::set<std::string>{"Net.rd1", "Net.rd2"}));
}

TEST_F(Project, DeletingTheOpenProjectClosesIt) {
    writeNet({makeSection("1", "2")});
    start({path(projects / "Net.rd1")});
    // The error window is shown first, so the check below sees deletion hide it.
    form->Form2->show();
    // The open project is chosen for deletion through its rd2.
    files.nextOpen(path(projects / "Net.rd2"));
    prompter.answer(QStringLiteral("Radera ") + path(projects / "Net.rd2") + QStringLiteral("?"), true);
    control<QPushButton>("RaderaFilButton")->click();
    expectNoProject(QStringLiteral("..."));
    EXPECT_FALSE(form->Form2->isVisible());
    // The folder is empty, Net's lock included.
    EXPECT_TRUE(filesIn(projects.path()).empty());
}

// Where no file takes a name exclusively, by an exclusive rename or a hard link: an exFAT stick
// mounted through FUSE, a real one or one this process's calls act as. Projects are created and
// saved there as anywhere else.
class ProjectWithoutExclusiveNames : public Project, public ::testing::WithParamInterface<NoExclusiveNames::Kind> {
protected:
    using Files = std::map<std::string, std::vector<std::uint8_t>>;

    // Every parameter's place is constructed, and the test is skipped when it reports a reason it
    // cannot be used.
    void SetUp() override {
        Project::SetUp();
        place.emplace(GetParam());
        if (!place->unavailable().empty())
            GTEST_SKIP() << place->unavailable();
        dir = place->folder();
    }
    // The files of the project `stem` in the folder, its hidden ones included, but for its lock.
    Files projectFiles(const fs::path& folder, const std::string& stem) {
        Files out;
        for (const auto& name : filesIn(folder))
            if (name.starts_with(stem + ".") || name.starts_with("." + stem + ".") ||
                name.starts_with(".." + stem + "."))
                out[name] = readBytes(folder / name);
        return out;
    }
    // The overwrite question is answered yes only when replacing. Otherwise no question is
    // expected.
    void saveAs(const fs::path& file, bool replacing) {
        files.nextSave(path(file));
        if (replacing)
            prompter.answer(path(file) + QStringLiteral(" finns redan.\rVill du ersätta den?"), true);
        control<QPushButton>("SaveAsButton")->click();
    }

    // The place is optional because it can be built only in SetUp, where GetParam is available.
    std::optional<NoExclusiveNames> place;
    fs::path dir;
};

TEST_P(ProjectWithoutExclusiveNames, CreationAndSaveAsLeaveTheProjectWholeAndNoHiddenFile) {
    struct Case {
        const char* what;
        const char* stem; // of the project made, in a folder of that name
        bool copyOfNet;   // "Spara som" of Net, else a new project
        bool replacing;   // onto a project that is there
    };
    // The cases are a new project, "Spara som" onto a free name, and "Spara som" onto an existing
    // project.
    const Case cases[] = {
        {"new project", "New", false, false},
        {"\"Spara som\" onto a new name", "C", true, false},
        {"\"Spara som\" onto a project", "B", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses its own subfolder, so the exact-set check sees only that case's files.
        const fs::path folder = dir / c.stem;
        fs::create_directory(folder);
        const fs::path base = folder / c.stem;
        // When replacing, the target project exists first, with three error records that must not
        // survive.
        if (c.replacing)
            writeAllRecords(writeProject(base, defaultGeneral(), {makeSection("9", "8")}).errors(),
                            std::vector<ErrorRecord>(3));
        const auto net = writeProject(folder / "Net", defaultGeneral(), {makeSection("1", "2"), makeSection("2", "3")});
        start();
        if (c.copyOfNet) {
            openProject(net.general());
            saveAs(fs::path(base.string() + ".rd1"), c.replacing);
        } else {
            openProject(fs::path(base.string() + ".rd1"));
            EXPECT_TRUE(state().NewProjectFlag);
        }
        EXPECT_EQ(prompter.messages(), std::vector<QString>{});
        EXPECT_TRUE(state().FileOpenFlag);
        EXPECT_EQ(state().ProjectPath, base);
        const std::string stem = c.stem;
        // The exact set shows no hidden file was left and the replaced project's error file is
        // gone.
        EXPECT_EQ(filesIn(folder),
                  (std::set<std::string>{lockFileOf(c.stem), stem + ".rd1", stem + ".rd2", "Net.rd1", "Net.rd2"}));
        if (c.copyOfNet) {
            EXPECT_EQ(readBytes(base.string() + ".rd1"), readBytes(net.general()));
            EXPECT_EQ(readBytes(base.string() + ".rd2"), readBytes(net.sections()));
        } else {
            // A new project has one general record and a section file of two records.
            EXPECT_EQ(fs::file_size(base.string() + ".rd1"), GeneralRecord::Size);
            EXPECT_EQ(fs::file_size(base.string() + ".rd2"), 2 * SectionRecord::Size);
        }
        form.reset();
        prompter.clear();
    }
}

// Killed at any sync, a creation or a "Spara som" onto a project leaves on the next opening the
// project as it was (a new one made anew) or as the save made it, and no hidden file.
TEST_P(ProjectWithoutExclusiveNames, CreationAndSaveAsKilledAtAnySyncLeaveAWholeProjectOnTheNextOpening) {
    // The project to copy lies in the place's folder.
    const auto net = writeProject(dir / "Net", defaultGeneral(), {makeSection("1", "2"), makeSection("2", "3")});
    // The files of a new project as a whole creation leaves them.
    start();
    // Ref's bytes are what a whole New must equal.
    openProject(dir / "Ref.rd1");
    form.reset();
    const Files made = {{"New.rd1", readBytes(dir / "Ref.rd1")}, {"New.rd2", readBytes(dir / "Ref.rd2")}};
    writeAllRecords(writeProject(dir / "B", defaultGeneral(), {makeSection("9", "8")}).errors(),
                    std::vector<ErrorRecord>(3));
    // B's files before any save, errors included, which a taken-back save must leave unchanged.
    const Files oldB = projectFiles(dir, "B");
    const Files copy = {{"B.rd1", readBytes(net.general())}, {"B.rd2", readBytes(net.sections())}};
    struct Case {
        const char* what;
        const char* stem;
        Files before; // as it stands before the save
        Files saved;  // as the save makes it
        QString finished;
        std::function<void()> save;
    };
    // The two cases are a creation of New and a "Spara som" of Net onto B. Each gives the message
    // its completion must report.
    const Case cases[] = {
        {"new project", "New", {}, made,
         QStringLiteral("Ett avbrutet skapande av projektet ") + path(dir / "New") + QStringLiteral(" har slutförts."),
         [&] { openProject(dir / "New.rd1"); }},
        {"\"Spara som\" onto a project", "B", oldB, copy,
         QStringLiteral("Ett avbrutet \"Spara som\" till ") + path(dir / "B") + QStringLiteral(" har slutförts."),
         [&] {
             openProject(net.general());
             saveAs(dir / "B.rd1", true);
         }},
    };
    for (const auto& c : cases) {
        int finishedOnOpening = 0; // kills after the journal was whole
        for (int stop = 1; stop < 50; ++stop) {
            SCOPED_TRACE(std::string(c.what) + ", killed at sync " + std::to_string(stop));
            start();
            // The kill comes at the stop-th sync of the save or creation. Then a fresh window
            // opens the project.
            const bool died = diesAtSync(stop, c.save);
            form.reset();
            start();
            openProject(dir / (std::string(c.stem) + ".rd1"));
            EXPECT_TRUE(state().FileOpenFlag);
            const Files now = projectFiles(dir, c.stem);
            // The save's work, or the project as it was (a new one made anew), and no hidden file.
            const Files& old = c.before.empty() ? c.saved : c.before;
            std::string names;
            for (const auto& [name, bytes] : now)
                names += name + " ";
            // The listed names are printed when the files match neither state.
            EXPECT_TRUE(now == c.saved || now == old) << names;
            for (const auto& message : prompter.messages())
                EXPECT_EQ(message, c.finished);
            // This counts the openings that reported completion and nothing else.
            finishedOnOpening += prompter.messages() == std::vector<QString>{c.finished};
            // A message is allowed only when the kill came mid-save and the files now are the
            // save's. Otherwise nothing may be said.
            if (!died || now != c.saved) {
                EXPECT_EQ(prompter.messages(), std::vector<QString>{});
            }
            if (!died) {
                EXPECT_EQ(now, c.saved) << "the save ran through";
            }
            form.reset();
            prompter.clear();
            // The case's files are deleted and the earlier ones rewritten, so each stop starts
            // from the same state.
            for (const auto& [name, bytes] : now)
                fs::remove(dir / name);
            for (const auto& [name, bytes] : c.before)
                writeBytes(dir / name, bytes);
            // Once a run finishes without being killed, higher stops can show nothing new. The
            // assertion fails if 49 kills never let it finish.
            if (!died)
                break;
            ASSERT_LT(stop, 49) << "the save never ran through";
        }
        // At least one kill must have come after the journal was whole, so the completion path was
        // actually taken.
        EXPECT_GT(finishedOnOpening, 0) << c.what;
    }
}

// The suite runs once for each kind everyKind returns, with nameOf giving each run its name.
INSTANTIATE_TEST_SUITE_P(Project, ProjectWithoutExclusiveNames, NoExclusiveNames::everyKind(),
                         NoExclusiveNames::nameOf);

} // namespace
} // namespace vesklar::test

// Replacing a project's files all or nothing, and finishing or taking back an interrupted
// replacement when the project is opened.

#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "model/SaveJournal.h"
#include "support/DenyWrites.h"
#include "support/HeldProcess.h"
#include "support/KilledProcess.h"
#include "support/LikeFuseExfat.h"
#include "support/LimitFileSize.h"
#include "support/NoExclusiveNames.h"
#include "support/ProjectLocks.h"
#include "support/TempDir.h"

using namespace vesklar;
using vesklar::test::TempDir;
namespace fs = std::filesystem;

namespace {

using Folder = std::map<std::string, std::vector<std::uint8_t>>;

Folder contents(const fs::path& folder) {
    Folder out;
    for (const auto& e : fs::directory_iterator(folder))
        out[e.path().filename().string()] =
            e.is_directory() ? std::vector<std::uint8_t>{} : test::readBytes(e.path());
    return out;
}

// The project B with its old files, and A's copies to put in their place.
struct Target {
    TempDir dir;
    fs::path base = dir / "B";
    const Folder before = {
        {"B.rd1", {1, 1}}, {"B.rd2", {2, 2, 2}}, {"B.rf", {3}}, {"B.rtl", {4}}, {"B.Bak", {5}}};
    const Folder after = {{"B.rd1", {11}}, {"B.rd2", {12, 12}}, {"B.rmd", {13}}};
    std::vector<FileContents> files;
    std::vector<fs::path> removals = {dir / "B.rf", dir / "B.rtl", dir / "B.Bak"};

    Target() : Target(fs::temp_directory_path()) {}
    // In a fresh folder inside `under`.
    explicit Target(const fs::path& under) : dir(under) {
        for (const auto& [name, bytes] : before)
            test::writeBytes(dir / name, bytes);
        for (const auto& [name, bytes] : after)
            files.push_back({dir / name, bytes});
    }
    void replace(const SaveHooks& hooks = {}) {
        replaceProjectFiles(test::lockOf(base), files, removals, hooks);
    }
};

struct StepCase {
    SaveStep step;
    std::size_t index;
    const char* what;
    bool copyInPlace;                // B is A's copy after the next opening
    SaveRecovery::Outcome onOpening; // what the opening finds
};

// Every point between two steps of a replacement of B's five files by A's three.
const std::vector<StepCase> stepCases = {
    {SaveStep::Staged, 0, "first temporary written", false, SaveRecovery::Nothing},
    {SaveStep::Staged, 2, "every temporary written", false, SaveRecovery::Nothing},
    {SaveStep::JournalWritten, 0, "journal written", true, SaveRecovery::Finished},
    {SaveStep::Renamed, 0, "first rename", true, SaveRecovery::Finished},
    {SaveStep::Renamed, 1, "second rename", true, SaveRecovery::Finished},
    {SaveStep::Renamed, 2, "every rename", true, SaveRecovery::Finished},
    {SaveStep::Removed, 0, "first removal", true, SaveRecovery::Finished},
    {SaveStep::Removed, 2, "every removal", true, SaveRecovery::Finished},
    {SaveStep::FolderSynced, 0, "folder synced", true, SaveRecovery::Finished},
    {SaveStep::JournalRemoved, 0, "journal removed", true, SaveRecovery::Nothing},
};

// Runs the replacement in a child process that dies at once after the given step, as a killed
// program does: no destructor, no clean-up.
void killedAfter(Target& t, SaveStep step, std::size_t index) {
    test::killedWhereItDies([&](const std::function<void()>& die) {
        t.replace({[&](SaveStep s, std::size_t i) {
            if (s == step && i == index)
                die();
        }});
    });
}

// A save of B in a folder inside `under`, killed after each step in turn, and B opened after.
void expectAKilledSaveLeavesTheOldOrTheNewProject(const fs::path& under) {
    for (const auto& c : stepCases) {
        SCOPED_TRACE(c.what);
        Target t(under);
        killedAfter(t, c.step, c.index);
        const SaveRecovery recovery = recoverInterruptedSave(test::lockOf(t.base));
        EXPECT_EQ(recovery.outcome, c.onOpening);
        EXPECT_EQ(recovery.error, "");
        EXPECT_EQ(contents(t.dir.path()), c.copyInPlace ? t.after : t.before);
    }
}

} // namespace

TEST(SaveJournal, ReplacesTheProjectWholeAndLeavesNoHiddenFile) {
    Target t;
    test::writeBytes(t.dir / "B2.rd1", {7});
    t.replace();
    Folder expected = t.after;
    expected["B2.rd1"] = {7};
    EXPECT_EQ(contents(t.dir.path()), expected);
}

TEST(SaveJournal, ProgramKilledAfterAnyStepLeavesTheOldOrTheNewProjectOnOpening) {
    expectAKilledSaveLeavesTheOldOrTheNewProject(fs::temp_directory_path());
}

TEST(SaveJournal, FailureAtAnyStepLeavesTheOldProjectOrOneTheNextOpeningFinishes) {
    for (const auto& c : stepCases) {
        if (c.step == SaveStep::JournalRemoved)
            continue; // nothing is left to fail
        SCOPED_TRACE(c.what);
        Target t;
        const SaveHooks failing{[&](SaveStep s, std::size_t i) {
            if (s == c.step && i == c.index)
                throw IoError("B", "disken är full");
        }};
        if (c.copyInPlace) {
            EXPECT_THROW(t.replace(failing), SaveLeftPending);
            EXPECT_TRUE(fs::exists(saveJournalPath(t.base)));
            EXPECT_EQ(recoverInterruptedSave(test::lockOf(t.base)).outcome, SaveRecovery::Finished);
            EXPECT_EQ(contents(t.dir.path()), t.after);
        } else {
            try {
                t.replace(failing);
                ADD_FAILURE() << "no error";
            } catch (const SaveLeftPending&) {
                ADD_FAILURE() << "left pending before its journal was written";
            } catch (const IoError& e) {
                EXPECT_EQ(e.reason(), "disken är full");
            }
            // Nothing to do on opening: the temporaries went at once.
            EXPECT_EQ(contents(t.dir.path()), t.before);
        }
    }
}

TEST(SaveJournal, RenameThatFailsIsRetriedOnTheNextOpening) {
    Target t;
    int renames = 0;
    SaveHooks hooks;
    hooks.rename = [&](const fs::path& from, const fs::path& to) {
        if (++renames == 2)
            throw IoError(to.string(), "Input/output error");
        renameFile(from, to);
    };
    try {
        t.replace(hooks);
        ADD_FAILURE() << "no error";
    } catch (const SaveLeftPending& e) {
        EXPECT_EQ(e.reason(), "Input/output error");
    }
    // Still failing: the journal stays for the next try, and nothing else changes.
    const Folder pending = contents(t.dir.path());
    const auto failed = recoverInterruptedSave(test::lockOf(t.base), [](const fs::path&, const fs::path& to) {
        throw IoError(to.string(), "Input/output error");
    });
    EXPECT_EQ(failed.outcome, SaveRecovery::Failed);
    EXPECT_NE(failed.error.find("Input/output error"), std::string::npos) << failed.error;
    EXPECT_EQ(contents(t.dir.path()), pending);

    EXPECT_EQ(recoverInterruptedSave(test::lockOf(t.base)).outcome, SaveRecovery::Finished);
    EXPECT_EQ(contents(t.dir.path()), t.after);
}

TEST(SaveJournal, JournalCutShortIsTakenBack) {
    Target t;
    killedAfter(t, SaveStep::JournalWritten, 0);
    // A write torn by a power cut: the end of the journal never reached the disk.
    const fs::path journal = saveJournalPath(t.base);
    fs::resize_file(journal, fs::file_size(journal) - 10);
    EXPECT_EQ(recoverInterruptedSave(test::lockOf(t.base)).outcome, SaveRecovery::TakenBack);
    EXPECT_EQ(contents(t.dir.path()), t.before);
}

// Killed after the journal was made and before its first line was whole on the disk: what lies at
// its name holds no instruction, so the save is taken back and the next one onto B goes ahead.
TEST(SaveJournal, JournalCutInsideItsFirstLineIsASaveCutShort) {
    for (const std::string cut : {"", "v", "vesklar-journal ", "vesklar-journal 2", "vesklar-journal 1"}) {
        SCOPED_TRACE("journal \"" + cut + "\"");
        Target t;
        killedAfter(t, SaveStep::Staged, 2); // every copy staged
        test::writeBytes(saveJournalPath(t.base), std::vector<std::uint8_t>(cut.begin(), cut.end()));
        EXPECT_EQ(recoverInterruptedSave(test::lockOf(t.base)).outcome, SaveRecovery::TakenBack);
        EXPECT_EQ(contents(t.dir.path()), t.before);
        EXPECT_NO_THROW(t.replace());
        EXPECT_EQ(contents(t.dir.path()), t.after);
    }
}

TEST(SaveJournal, SaveKilledWhileItsJournalIsWrittenLeavesNothingOnOpening) {
    // Empty copies: the first byte the save writes is the journal's. A limit of 0 kills it right
    // after the journal's file is made, one of 5 inside its first line.
    for (const rlim_t limit : {0, 5}) {
        SCOPED_TRACE("killed at byte " + std::to_string(limit));
        Target t;
        const std::vector<FileContents> copies = t.files;
        for (auto& f : t.files)
            f.bytes = {};
        test::killedWhenAFileGrowsBeyond(limit, [&] { t.replace(); });
        const SaveRecovery recovery = recoverInterruptedSave(test::lockOf(t.base));
        EXPECT_NE(recovery.outcome, SaveRecovery::Failed) << recovery.error;
        EXPECT_EQ(contents(t.dir.path()), t.before);
        t.files = copies;
        EXPECT_NO_THROW(t.replace());
        EXPECT_EQ(contents(t.dir.path()), t.after);
    }
}

TEST(SaveJournal, AJournalThatCannotBeWrittenLeavesTheOldProjectAndNoHiddenFile) {
    // Room for the copies of a byte or two, not for the journal.
    Target t;
    {
        const test::LimitFileSize full(50);
        EXPECT_THROW(t.replace(), IoError);
    }
    EXPECT_EQ(contents(t.dir.path()), t.before);
    EXPECT_EQ(recoverInterruptedSave(test::lockOf(t.base)).outcome, SaveRecovery::Nothing);
    t.replace();
    EXPECT_EQ(contents(t.dir.path()), t.after);
}

TEST(SaveJournal, JournalWhoseTemporariesAreGoneIsTakenBack) {
    Target t;
    killedAfter(t, SaveStep::JournalWritten, 0);
    for (const auto& e : fs::directory_iterator(t.dir.path()))
        if (e.path().filename().string().find(".tmp") != std::string::npos)
            fs::remove(e.path());
    EXPECT_EQ(recoverInterruptedSave(test::lockOf(t.base)).outcome, SaveRecovery::TakenBack);
    EXPECT_EQ(contents(t.dir.path()), t.before);
}

TEST(SaveJournal, FileAtTheJournalsNameThatIsNotOursIsLeftAlone) {
    for (const std::string text : {"note", "vesklar-journal 3\n", "vesklar-journal 2 ", "Vesklar"}) {
        SCOPED_TRACE(text);
        Target t;
        // Copies staged beside it may be the ones it names: they stay with it.
        killedAfter(t, SaveStep::Staged, 2);
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        test::writeBytes(saveJournalPath(t.base), bytes);
        fs::remove(projectLockPath(t.base)); // the killed save's
        Folder expected = contents(t.dir.path());
        EXPECT_EQ(recoverInterruptedSave(test::lockOf(t.base)).outcome, SaveRecovery::Nothing);
        EXPECT_EQ(contents(t.dir.path()), expected);
        // And no save runs over it.
        EXPECT_THROW(t.replace(), IoError);
        EXPECT_EQ(contents(t.dir.path()), expected);
    }
}

TEST(SaveJournal, OldFileReplacedSinceTheJournalIsNeverRemoved) {
    // The save was finished but its journal could not be removed; B was calculated since.
    Target t;
    killedAfter(t, SaveStep::FolderSynced, 0);
    test::writeBytes(t.dir / "B.rf", {9, 9});
    EXPECT_EQ(recoverInterruptedSave(test::lockOf(t.base)).outcome, SaveRecovery::Finished);
    Folder expected = t.after;
    expected["B.rf"] = {9, 9};
    EXPECT_EQ(contents(t.dir.path()), expected);
}

TEST(SaveJournal, FileWrittenSinceTheJournalUnderTheSameInodeIsNeverRemoved) {
    // A removed file's inode number is soon given to the next new file, so a file written since
    // may carry the number the journal noted; written in place it keeps it for certain.
    Target t;
    killedAfter(t, SaveStep::JournalWritten, 0);
    const auto inodeOf = [](const fs::path& file) {
        struct stat st {};
        EXPECT_EQ(::lstat(file.c_str(), &st), 0);
        return st.st_ino;
    };
    const auto inode = inodeOf(t.dir / "B.rf");
    test::writeBytes(t.dir / "B.rf", {9, 9});
    ASSERT_EQ(inodeOf(t.dir / "B.rf"), inode) << "the file was not written in place";
    EXPECT_EQ(recoverInterruptedSave(test::lockOf(t.base)).outcome, SaveRecovery::Finished);
    Folder expected = t.after;
    expected["B.rf"] = {9, 9};
    EXPECT_EQ(contents(t.dir.path()), expected);
}

TEST(SaveJournal, JournalOfTheFirstVersionIsStillCarriedOut) {
    // Its lines name a file by device and inode, a temporary also by size.
    Target t;
    killedAfter(t, SaveStep::JournalWritten, 0);
    const fs::path journal = saveJournalPath(t.base);
    const auto bytes = test::readBytes(journal);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string text, line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, device, inode, size, modified;
        if (line.rfind("vesklar-journal ", 0) == 0)
            line = "vesklar-journal 1";
        else if (fields >> kind >> device >> inode >> size >> modified &&
                 (kind == "rename" || kind == "remove"))
            line = kind + " " + device + " " + inode + (kind == "rename" ? " " + size : "") +
                   line.substr(static_cast<std::size_t>(fields.tellg()));
        text += line + "\n";
    }
    ASSERT_EQ(text.rfind("vesklar-journal 1\nrename ", 0), 0u) << text;
    test::writeBytes(journal, std::vector<std::uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(recoverInterruptedSave(test::lockOf(t.base)).outcome, SaveRecovery::Finished);
    EXPECT_EQ(contents(t.dir.path()), t.after);
}

TEST(SaveJournal, OpeningInAFolderThatCannotBeWrittenKeepsTheJournal) {
    Target t;
    killedAfter(t, SaveStep::JournalWritten, 0);
    const Folder pending = contents(t.dir.path());
    {
        test::DenyWrites readOnly(t.dir.path(), test::DenyWrites::Files::Writable);
        EXPECT_EQ(recoverInterruptedSave(test::lockOf(t.base)).outcome, SaveRecovery::Failed);
    }
    EXPECT_EQ(contents(t.dir.path()), pending);
    EXPECT_EQ(recoverInterruptedSave(test::lockOf(t.base)).outcome, SaveRecovery::Finished);
    EXPECT_EQ(contents(t.dir.path()), t.after);
}

TEST(SaveJournal, SymbolicLinkStaysALinkAndItsFileTakesTheCopy) {
    Target t;
    fs::create_directory(t.dir / "elsewhere");
    fs::rename(t.dir / "B.rd2", t.dir / "elsewhere" / "real.rd2");
    fs::create_symlink("elsewhere/real.rd2", t.dir / "B.rd2");
    t.replace();
    EXPECT_TRUE(fs::is_symlink(t.dir / "B.rd2"));
    EXPECT_EQ(test::readBytes(t.dir / "elsewhere" / "real.rd2"), t.after.at("B.rd2"));
    EXPECT_EQ(fs::directory_iterator(t.dir / "elsewhere")->path().filename(), "real.rd2");
}

TEST(SaveJournal, LeftoverTemporariesOfTheProjectGoAndLookAlikesStay) {
    TempDir dir;
    const std::vector<std::string> leftovers = {".B.rd1.tmpAb3dE9", ".B.rd2.tmpzzzzzz", ".B.RF.tmp000000",
                                                ".B.Bak.tmpQ1w2E3", ".B.rtl.tmpabcdef", ".B.rs.tmpABCDEF",
                                                ".B.rmd.tmp123abc", "..B.journal.tmpa1B2c3"};
    const std::vector<std::string> kept = {
        "B.rd1",
        "B.rd2.tmpAb3dE9",
        ".B.rd2.tmpAb3dE",
        ".B.rd2.tmpAb3dE9x",
        ".B.rd2.tmpAb3-E9",
        ".Bx.rd2.tmpAb3dE9",
        ".b.rd2.tmpAb3dE9",
        ".B.rd2.oldAb3dE9",
        ".B.pdf.tmpAb3dE9",
        ".B.rd2x.tmpAb3dE9",
        ".C.rd2.tmpAb3dE9",
        "..B.rd2.tmpAb3dE9",
        ".B.tmpAb3dE9",
        ".B.journalx",
        "..B.journalx.tmpa1B2c3",
        "..C.journal.tmpa1B2c3",
        "B.rd2",
    };
    for (const auto& name : leftovers)
        test::writeBytes(dir / name, {1});
    Folder expected;
    for (const auto& name : kept) {
        test::writeBytes(dir / name, {2});
        expected[name] = {2};
    }
    // A link and a folder of the pattern are no temporaries of the program's.
    fs::create_directory(dir / ".B.rd2.tmpFolder");
    fs::create_symlink("B.rd1", dir / ".B.rd1.tmpLinked");
    EXPECT_EQ(recoverInterruptedSave(test::lockOf(dir / "B")).outcome, SaveRecovery::Nothing);
    expected[".B.rd2.tmpFolder"] = {};
    expected[".B.rd1.tmpLinked"] = {2};
    EXPECT_EQ(contents(dir.path()), expected);
}

TEST(SaveJournal, LeftoverTemporariesBesideTheFileALinkNamesGo) {
    // B's error file is a link to a list kept elsewhere: its copies are staged beside that list.
    TempDir dir;
    fs::create_directory(dir / "lists");
    test::writeBytes(dir / "lists" / "lista.rf", {1});
    fs::create_symlink(dir / "lists" / "lista.rf", dir / "B.rf");
    test::writeBytes(dir / "lists" / ".lista.rf.tmpAb3dE9", {2});
    // Another file's temporaries there are not B's.
    test::writeBytes(dir / "lists" / ".annan.rf.tmpAb3dE9", {3});
    EXPECT_EQ(recoverInterruptedSave(test::lockOf(dir / "B")).outcome, SaveRecovery::Nothing);
    EXPECT_EQ(contents(dir / "lists"), (Folder{{"lista.rf", {1}}, {".annan.rf.tmpAb3dE9", {3}}}));
    EXPECT_TRUE(fs::is_symlink(dir / "B.rf"));
}

namespace {

std::string journalPath(const fs::path& path) {
    return std::to_string(path.string().size()) + ":" + path.string();
}

std::string identity(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino);
}

} // namespace

// A journal is a file anyone may have put in the folder: one that names a file other than the
// project's own, or a temporary outside the project's folder, is never carried out.
TEST(SaveJournal, JournalNamingFilesOutsideTheProjectIsNeverCarriedOut) {
    struct Case {
        const char* what;
        const char* temporary; // in the folder "other", or none
        bool renameOntoVictim;
        bool removeVictim;
    };
    const Case cases[] = {
        {"rename over a file elsewhere", ".victim.txt.tmpAAAAAA", true, false},
        {"removal of a file elsewhere", nullptr, false, true},
        {"rename from a temporary elsewhere over the project's file", ".B.rd1.tmpAAAAAA", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Target t;
        const fs::path other = t.dir / "other";
        fs::create_directory(other);
        const fs::path victim = fs::absolute(other / "victim.txt");
        test::writeBytes(victim, {'k', 'e', 'e', 'p'});
        std::string line;
        if (c.temporary) {
            const fs::path temporary = fs::absolute(other / c.temporary);
            test::writeBytes(temporary, {'e', 'v', 'i', 'l'});
            const fs::path target = c.renameOntoVictim ? victim : fs::absolute(t.dir / "B.rd1");
            line = "rename " + identity(temporary) + " 4 " + journalPath(temporary) + " " +
                   journalPath(target) + "\n";
        }
        if (c.removeVictim)
            line = "remove " + identity(victim) + " " + journalPath(victim) + "\n";
        const std::string journal = "vesklar-journal 1\n" + line + "end\n";
        test::writeBytes(saveJournalPath(t.base), std::vector<std::uint8_t>(journal.begin(), journal.end()));
        const Folder before = contents(t.dir.path());
        const Folder otherBefore = contents(other);

        EXPECT_EQ(recoverInterruptedSave(test::lockOf(t.base)).outcome, SaveRecovery::Nothing);
        dropInterruptedSave(test::lockOf(t.base));
        EXPECT_EQ(contents(t.dir.path()), before);
        EXPECT_EQ(contents(other), otherBefore);
    }
}

namespace {

// The staged copy of a file of B.
fs::path stagedCopyOf(const fs::path& folder, const std::string& name) {
    for (const auto& e : fs::directory_iterator(folder))
        if (isStagedNameOf(e.path().filename().string(), name))
            return e.path();
    return {};
}

} // namespace

// What lies at the journal's name is told from the size stat gives and from its bytes; a journal
// that cannot be read is never taken for an empty one.
TEST(SaveJournal, AJournalThatCannotBeReadStaysWithItsCopiesAndTheOpeningSaysSo) {
    Target t;
    killedAfter(t, SaveStep::JournalWritten, 0);
    fs::remove(projectLockPath(t.base));
    const fs::path journal = saveJournalPath(t.base);
    const Folder pending = contents(t.dir.path());
    SaveRecovery recovery;
    {
        // Unreadable for the opener, while the folder itself may be written: root reads any file,
        // so as root the opener acts as "nobody" in a folder open to all.
        ::chmod(journal.c_str(), 0);
        ::chmod(t.dir.path().c_str(), 0777);
        const bool root = ::geteuid() == 0;
        if (root)
            ::setfsuid(65534);
        recovery = recoverInterruptedSave(test::lockOf(t.base));
        if (root)
            ::setfsuid(0);
        ::chmod(t.dir.path().c_str(), 0755);
        ::chmod(journal.c_str(), 0644);
    }
    EXPECT_EQ(recovery.outcome, SaveRecovery::Failed);
    EXPECT_NE(recovery.error.find(journal.string()), std::string::npos) << recovery.error;
    EXPECT_EQ(contents(t.dir.path()), pending);
    // Once it can be read it is carried out.
    EXPECT_EQ(recoverInterruptedSave(test::lockOf(t.base)).outcome, SaveRecovery::Finished);
    EXPECT_EQ(contents(t.dir.path()), t.after);
}

TEST(SaveJournal, AJournalIsNeverPutOverAnotherOne) {
    Target t;
    const fs::path journal = saveJournalPath(t.base);
    const std::vector<std::uint8_t> other = {'o', 't', 'h', 'e', 'r'};
    // Another file takes the journal's name while the copies are staged.
    const SaveHooks hooks{[&](SaveStep step, std::size_t index) {
        if (step == SaveStep::Staged && index == 2)
            test::writeBytes(journal, other);
    }};
    try {
        t.replace(hooks);
        ADD_FAILURE() << "the save went ahead";
    } catch (const SaveLeftPending&) {
        ADD_FAILURE() << "left pending";
    } catch (const IoError& e) {
        EXPECT_EQ(e.file(), journal.string());
    }
    Folder expected = t.before;
    expected[journal.filename().string()] = other;
    EXPECT_EQ(contents(t.dir.path()), expected);
}

TEST(SaveJournal, ACopyGoneWhenItsRenameComesFailsTheSave) {
    Target t;
    const SaveHooks hooks{[&](SaveStep step, std::size_t) {
        if (step == SaveStep::JournalWritten)
            fs::remove(stagedCopyOf(t.dir.path(), "B.rd1")); // the first to be renamed
    }};
    EXPECT_THROW(t.replace(hooks), SaveLeftPending);
    // The opening then takes the save back, as none of its copies is in place.
    EXPECT_EQ(recoverInterruptedSave(test::lockOf(t.base)).outcome, SaveRecovery::TakenBack);
    EXPECT_EQ(contents(t.dir.path()), t.before);
}

TEST(SaveJournal, ASaveThroughAFolderLinkIsFinishedWhateverPathOpensTheProject) {
    struct Case {
        const char* savedThrough;
        const char* openedThrough;
    };
    for (const Case c : {Case{"link", "real"}, Case{"real", "link"}, Case{"real/../link", "real"}}) {
        SCOPED_TRACE(std::string(c.savedThrough) + " -> " + c.openedThrough);
        Target t;
        fs::create_directory(t.dir / "real");
        fs::create_directory_symlink(t.dir / "real", t.dir / "link");
        for (const auto& [name, bytes] : t.before)
            fs::rename(t.dir / name, t.dir / "real" / name);
        const fs::path saved = t.dir / c.savedThrough;
        t.base = saved / "B";
        for (auto& f : t.files)
            f.path = saved / f.path.filename();
        for (auto& r : t.removals)
            r = saved / r.filename();
        killedAfter(t, SaveStep::JournalWritten, 0);
        const SaveRecovery recovery = recoverInterruptedSave(test::lockOf(t.dir / c.openedThrough / "B"));
        EXPECT_EQ(recovery.outcome, SaveRecovery::Finished);
        EXPECT_EQ(recovery.error, "");
        EXPECT_EQ(contents(t.dir / "real"), t.after);
    }
}

TEST(SaveJournal, AFinishedSaveWhoseJournalCannotBeRemovedLeavesItAndTheProjectWhole) {
    Target t;
    killedAfter(t, SaveStep::FolderSynced, 0);
    fs::remove(projectLockPath(t.base));
    const fs::path journal = saveJournalPath(t.base);
    Folder expected = t.after;
    expected[journal.filename().string()] = test::readBytes(journal);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening == 0 ? "first opening" : "second opening");
        SaveRecovery recovery;
        {
            test::DenyWrites readOnly(t.dir.path(), test::DenyWrites::Files::Writable);
            recovery = recoverInterruptedSave(test::lockOf(t.base));
        }
        EXPECT_EQ(recovery.outcome, SaveRecovery::Finished);
        EXPECT_EQ(recovery.error, "");
        EXPECT_FALSE(recovery.journalLeft.empty());
        EXPECT_EQ(contents(t.dir.path()), expected);
    }
    // Where it can be written the journal goes.
    EXPECT_EQ(recoverInterruptedSave(test::lockOf(t.base)).journalLeft, "");
    EXPECT_EQ(contents(t.dir.path()), t.after);
}

// The clean-up beside the file a project file's link names picks the project's links by their
// exact name, and leaves that folder alone while another copy of the program holds its project.
TEST(SaveJournal, LeftoversBesideALinkedFileGoOnlyForTheProjectsOwnLinksAndWhileNoOneSavesThere) {
    TempDir dir;
    fs::create_directory(dir / "lists");
    test::writeBytes(dir / "B.rd1", {1});
    const std::vector<std::uint8_t> live = {7};
    // b.rd2 is another project's file, linked to a list beside which a save of that list is staged.
    test::writeBytes(dir / "lists" / "annan.rd2", {1});
    fs::create_symlink(dir / "lists" / "annan.rd2", dir / "b.rd2");
    test::writeBytes(dir / "lists" / ".annan.rd2.tmpAb3dE9", live);
    EXPECT_EQ(recoverInterruptedSave(test::lockOf(dir / "B")).outcome, SaveRecovery::Nothing);
    EXPECT_EQ(test::readBytes(dir / "lists" / ".annan.rd2.tmpAb3dE9"), live);

    // B's own link: its leftovers go, but not while the list's project is held elsewhere.
    test::writeBytes(dir / "lists" / "lista.rf", {1});
    fs::create_symlink(dir / "lists" / "lista.rf", dir / "B.rf");
    test::writeBytes(dir / "lists" / ".lista.rf.tmpAb3dE9", live);
    test::HeldProcess other([&](const std::function<void()>& hold) {
        const auto lock = ProjectLock::tryTake(dir / "lists" / "lista");
        if (!lock)
            return 1;
        hold();
        return 0;
    });
    ASSERT_TRUE(other.held());
    EXPECT_EQ(recoverInterruptedSave(test::lockOf(dir / "B")).outcome, SaveRecovery::Nothing);
    EXPECT_EQ(test::readBytes(dir / "lists" / ".lista.rf.tmpAb3dE9"), live);
    EXPECT_EQ(other.letGo(), 0);
    EXPECT_EQ(recoverInterruptedSave(test::lockOf(dir / "B")).outcome, SaveRecovery::Nothing);
    EXPECT_FALSE(fs::exists(dir / "lists" / ".lista.rf.tmpAb3dE9"));
    EXPECT_TRUE(fs::exists(dir / "lists" / ".annan.rd2.tmpAb3dE9"));
    EXPECT_TRUE(fs::is_symlink(dir / "B.rf"));
}

namespace {

// Where no file takes a name exclusively, by that rename or by a hard link: on an exFAT stick
// mounted through FUSE, a real one or one this process's calls act as. The journal is made at its
// name there.
using WithoutExclusiveNames = test::OnEachPlaceWithoutExclusiveNames;

// Calls `cut` with how many bytes of the journal reach its name: the journal is staged first, and
// the limit comes once that copy is synced, before the journal is made at its name.
SyncObserver cutJournalAtItsName(const Target& t, long cut, const std::function<void(rlim_t)>& limit) {
    const std::string journal = saveJournalPath(t.base).filename().string();
    return [&t, cut, limit, journal, synced = false](const fs::path& file, bool isFolder) mutable {
        if (isFolder || file.filename() != journal || synced)
            return;
        synced = true;
        const auto size = static_cast<long>(fs::file_size(stagedCopyOf(t.dir.path(), journal)));
        limit(static_cast<rlim_t>(cut >= 0 ? cut : size + cut));
    };
}

} // namespace

TEST_P(WithoutExclusiveNames, ReplacesTheProjectWholeAndLeavesNoHiddenFile) {
    Target t(place->folder());
    // Made with the mode of a staged file, whatever the umask (a stick has no modes of its own).
    mode_t journalMode = 0;
    const mode_t umask = ::umask(077);
    t.replace({[&](SaveStep step, std::size_t) {
        struct stat st {};
        if (step == SaveStep::JournalWritten && ::stat(saveJournalPath(t.base).c_str(), &st) == 0)
            journalMode = st.st_mode & 0777;
    }});
    ::umask(umask);
    EXPECT_EQ(contents(t.dir.path()), t.after);
    if (GetParam() == test::NoExclusiveNames::Emulated)
        EXPECT_EQ(journalMode, 0644u);
    else
        EXPECT_NE(journalMode, 0u);
}

TEST_P(WithoutExclusiveNames, ProgramKilledAfterAnyStepLeavesTheOldOrTheNewProjectOnOpening) {
    expectAKilledSaveLeavesTheOldOrTheNewProject(place->folder());
}

// The journal made at its name and written there: cut short by a kill, it is taken back on the
// next opening; cut short by a full disk, the save removes it at once. Either way the old project
// stays, and the next save goes ahead.
TEST_P(WithoutExclusiveNames, AJournalCutShortAtItsNameLeavesTheOldProject) {
    struct Case {
        const char* what;
        long cut; // the bytes that reach the journal's name; from its end when negative
        bool killed;
    };
    const Case cases[] = {
        {"killed as the journal is made", 0, true},
        {"killed inside its first line", 5, true},
        {"killed inside its first rename", 40, true},
        {"killed inside its end line", -2, true},
        {"disk full inside its first rename", 40, false},
        {"disk full inside its end line", -2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Target t(place->folder());
        const fs::path journal = saveJournalPath(t.base);
        if (c.killed) {
            test::killedWhenAFileGrowsBeyond(1 << 20, [&] {
                observeSyncs(cutJournalAtItsName(t, c.cut, [](rlim_t bytes) {
                    rlimit limit{};
                    ::getrlimit(RLIMIT_FSIZE, &limit);
                    limit.rlim_cur = bytes;
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                }));
                t.replace();
            });
            EXPECT_TRUE(fs::exists(journal)) << "the journal was not cut at its name";
            EXPECT_EQ(recoverInterruptedSave(test::lockOf(t.base)).outcome, SaveRecovery::TakenBack);
        } else {
            std::optional<test::LimitFileSize> full;
            const SyncObserver previous =
                observeSyncs(cutJournalAtItsName(t, c.cut, [&](rlim_t bytes) { full.emplace(bytes); }));
            try {
                t.replace();
                ADD_FAILURE() << "no error";
            } catch (const SaveLeftPending&) {
                ADD_FAILURE() << "left pending";
            } catch (const IoError& e) {
                EXPECT_EQ(e.file(), journal.string());
                EXPECT_EQ(e.reason(), std::strerror(EFBIG));
            }
            full.reset();
            observeSyncs(previous);
            EXPECT_EQ(recoverInterruptedSave(test::lockOf(t.base)).outcome, SaveRecovery::Nothing);
        }
        EXPECT_EQ(contents(t.dir.path()), t.before);
        EXPECT_NO_THROW(t.replace());
        EXPECT_EQ(contents(t.dir.path()), t.after);
    }
}

INSTANTIATE_TEST_SUITE_P(SaveJournal, WithoutExclusiveNames, test::NoExclusiveNames::everyKind(),
                         test::NoExclusiveNames::nameOf);

// A file that takes the journal's name while the copies are staged is found by the exclusive
// create. Emulated only: on a real stick the system finds the name taken before the file system is
// asked, and the rename itself answers that.
TEST(SaveJournal, AJournalIsNeverPutOverAnotherOneWhereNoFileTakesANameExclusively) {
    Target t;
    const fs::path journal = saveJournalPath(t.base);
    const std::vector<std::uint8_t> other = {'o', 't', 'h', 'e', 'r'};
    const test::LikeFuseExfat stick;
    try {
        t.replace({[&](SaveStep step, std::size_t index) {
            if (step == SaveStep::Staged && index == 2)
                test::writeBytes(journal, other);
        }});
        ADD_FAILURE() << "the save went ahead";
    } catch (const SaveLeftPending&) {
        ADD_FAILURE() << "left pending";
    } catch (const IoError& e) {
        EXPECT_EQ(e.file(), journal.string());
        EXPECT_EQ(e.reason(), "en fil med detta namn finns redan och lämnas orörd");
    }
    Folder expected = t.before;
    expected[journal.filename().string()] = other;
    EXPECT_EQ(contents(t.dir.path()), expected);
}

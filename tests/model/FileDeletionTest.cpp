/*
 * Checks which files belong to a project and when a folder may be removed. projectFilesOf returns
 * the regular files named after a base path; checkFolderRemoval gives a verdict without touching
 * the folder; removeEmptyFolder deletes an empty folder, or one holding only lock files that no
 * live window keeps. When a live window still holds a lock it returns false and leaves everything
 * in place, and otherwise it throws an IoError that names the folder. The last test runs each case
 * in its own subfolder, comparing the folder's contents before and after each step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "model/Errors.h"
#include "model/FileDeletion.h"
#include "support/DenyWrites.h"
#include "support/ProjectLocks.h"
#include "support/TempDir.h"

namespace vesklar::test {
namespace {
namespace fs = std::filesystem;

// The comparison is order-sensitive, so the order in which projectFilesOf returns files is part of
// what is checked.
std::vector<std::string> names(const std::vector<fs::path>& files) {
    std::vector<std::string> out;
    for (const auto& f : files)
        out.push_back(f.filename().string());
    return out;
}

// The base name must match exactly in case (NET.rd1 and net.rd2 stay out), while the extension may
// be in any case. A further suffix such as .tmp, another extension such as .pdf or .Bak, and a
// folder named Net.rf.d are all left out.
TEST(ProjectFilesOf, ExactlyTheProjectsOwnFilesInAnyExtensionCase) {
    TempDir dir;
    for (const char* name : {"Net.rd1", "Net.RD2", "Net.rf", "Net.Rmd", "Net.rs", "Net.rtl", // the project
                             "Net.pdf", "Net.Bak", "Net.rd1.tmp", "NET.rd1", "Net2.rd1", "net.rd2"})
        writeBytes(dir / name, {1});
    fs::create_directory(dir / "Net.rf.d");
    EXPECT_EQ(names(projectFilesOf(dir / "Net")),
              (std::vector<std::string>{"Net.rd1", "Net.RD2", "Net.rf", "Net.Rmd", "Net.rs", "Net.rtl"}));
    EXPECT_TRUE(projectFilesOf(dir / "Ingen").empty());
    // A path whose file name is empty names no project, so nothing is returned.
    EXPECT_TRUE(projectFilesOf(dir.path() / "").empty()) << "no base name, no files";
}

// Only regular files are returned: a folder with a project file's name is skipped, while the real
// file beside it is found.
TEST(ProjectFilesOf, AFolderNamedLikeAProjectFileIsNoFile) {
    TempDir dir;
    fs::create_directory(dir / "Net.rd2");
    writeBytes(dir / "Net.rd1", {1});
    EXPECT_EQ(names(projectFilesOf(dir / "Net")), std::vector<std::string>{"Net.rd1"});
}

TEST(CheckFolderRemoval, OnlyAnEmptyFolderThatNothingKeeps) {
    TempDir dir;
    fs::create_directories(dir / "Tom");
    fs::create_directories(dir / "Full");
    writeBytes(dir / "Full" / "Net.rd1", {1});
    fs::create_directories(dir / "Program");
    fs::create_directories(dir / "Projekt");
    writeBytes(dir / "fil", {1});
    fs::create_directory_symlink(dir / "Tom", dir / "Länk");
    // These folders are protected; a match on one of them is reported as Protected with its
    // position in this list.
    const std::vector<fs::path> kept = {dir / "Program", dir / "Projekt"};

    struct Case {
        fs::path folder;
        FolderRemoval::Verdict verdict;
        // Checked only for Protected verdicts, where it must give the position in kept of the
        // folder that matched.
        std::size_t index;
    };
    const std::vector<Case> cases = {
        {dir / "Tom", FolderRemoval::Allowed, 0},
        {dir / "Full", FolderRemoval::NotEmpty, 0},
        {"/", FolderRemoval::FileSystemRoot, 0},
        {dir / "Program", FolderRemoval::Protected, 0},
        {dir / "Tom" / ".." / "Projekt", FolderRemoval::Protected, 1}, // another path to the same folder
        {dir / "Saknas", FolderRemoval::NoFolder, 0},
        {dir / "fil", FolderRemoval::NoFolder, 0},
        {dir / "Länk", FolderRemoval::NoFolder, 0}, // a link is not followed into its folder
        {fs::path(), FolderRemoval::NoFolder, 0},
    };
    for (const Case& c : cases) {
        const FolderRemoval got = checkFolderRemoval(c.folder, kept);
        EXPECT_EQ(got.verdict, c.verdict) << c.folder;
        if (c.verdict == FolderRemoval::Protected) {
            EXPECT_EQ(got.protectedIndex, c.index) << c.folder;
        }
    }
}

// On success the call returns true and the folder is gone; a folder holding a file makes it throw
// an IoError whose file() is that folder, and the file's bytes stay untouched.
TEST(RemoveEmptyFolder, RemovesOnlyAnEmptyFolderAndNamesTheOneItCannot) {
    TempDir dir;
    fs::create_directories(dir / "Tom");
    EXPECT_TRUE(removeEmptyFolder(dir / "Tom"));
    EXPECT_FALSE(fs::exists(dir / "Tom"));

    fs::create_directories(dir / "Full");
    writeBytes(dir / "Full" / "Net.rd1", {1, 2, 3});
    try {
        (void)removeEmptyFolder(dir / "Full");
        FAIL() << "a folder with a file was removed";
    } catch (const IoError& e) {
        EXPECT_EQ(e.file(), (dir / "Full").string());
    }
    EXPECT_EQ(readBytes(dir / "Full" / "Net.rd1"), (std::vector<std::uint8_t>{1, 2, 3}));
}

// With writes denied in the parent, the removal fails with an IoError and the folder is still
// there afterwards.
TEST(RemoveEmptyFolder, AReadOnlyParentKeepsTheFolder) {
    TempDir dir;
    fs::create_directories(dir / "Tom");
    {
        DenyWrites deny(dir.path());
        EXPECT_THROW((void)removeEmptyFolder(dir / "Tom"), IoError);
    }
    EXPECT_TRUE(fs::is_directory(dir / "Tom"));
}

// What the folder holds, each entry by its kind and content.
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> out;
    // Entries are keyed by name in a map, so a comparison does not depend on the directory's
    // iteration order. A symlink is checked first and described by its target text, so it is never
    // followed.
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (e.is_symlink()) {
            out[name] = "link to " + fs::read_symlink(e.path()).string();
        } else if (e.is_directory()) {
            out[name] = "folder";
        } else {
            const auto bytes = readBytes(e.path());
            out[name] = "file " + std::string(bytes.begin(), bytes.end());
        }
    }
    return out;
}

TEST(RemoveEmptyFolder, LockFilesThatNoWindowHoldsGoWithTheFolderAndNothingElseDoes) {
    TempDir dir;
    writeBytes(dir / "annat", {'x'});
    // Holds the live windows of the current case; each is released and checked at the end of its
    // case, then the list is cleared.
    std::vector<std::unique_ptr<HeldProcess>> windows;
    // Starts a window holding the lock for a base path and kills it, leaving a lock file that
    // nobody holds.
    const auto killedWindowsLock = [](const fs::path& base) { windowHolding(base)->kill(); };

    // Removed: returns true and the folder is gone; Kept: returns false and the folder stays;
    // Fails: throws an IoError.
    enum Removal { Removed, Kept, Fails };
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder)> make;
        FolderRemoval::Verdict verdict;
        Removal removal;
        std::vector<std::string> stays; // after a removal that keeps the folder; empty: everything
    };
    const std::vector<Case> cases = {
        {"the lock file of a killed window", [&](const fs::path& f) { killedWindowsLock(f / "Net"); },
         FolderRemoval::Allowed, Removed, {}},
        {"the lock files of two killed windows",
         [&](const fs::path& f) {
             killedWindowsLock(f / "HUS");
             killedWindowsLock(f / "Värme Ö");
         },
         FolderRemoval::Allowed, Removed, {}},
        // The check cannot tell a held lock without taking it; the removal takes it and stops.
        {"a lock that a live window holds", [&](const fs::path& f) { windows.push_back(windowHolding(f / "Net")); },
         FolderRemoval::Allowed, Kept, {}},
        {"a held lock beside a killed window's",
         [&](const fs::path& f) {
             killedWindowsLock(f / "Gammal");
             windows.push_back(windowHolding(f / "Net"));
         },
         FolderRemoval::Allowed, Kept, {".net.lock"}},
        {"a user's own .notes.lock with content",
         [](const fs::path& f) { writeBytes(f / ".notes.lock", {'h', 'e', 'j'}); }, FolderRemoval::NotEmpty,
         Fails, {}},
        {"a link named like a lock file",
         [&](const fs::path& f) {
             writeBytes(dir / "tom", {});
             fs::create_symlink(dir / "tom", f / ".net.lock");
         },
         FolderRemoval::NotEmpty, Fails, {}},
        {"a link named like a lock file that names nothing",
         [&](const fs::path& f) { fs::create_symlink(dir / "saknas", f / ".net.lock"); }, FolderRemoval::NotEmpty,
         Fails, {}},
        {"a killed window's lock beside a user's file",
         [&](const fs::path& f) {
             killedWindowsLock(f / "Net");
             writeBytes(f / ".notes.lock", {'h'});
         },
         FolderRemoval::NotEmpty, Fails, {}},
        {"an empty hidden file in capitals, no project's lock name",
         [](const fs::path& f) { writeBytes(f / ".Net.lock", {}); }, FolderRemoval::NotEmpty, Fails, {}},
        {"an empty file of another hidden name", [](const fs::path& f) { writeBytes(f / ".net.lock~", {}); },
         FolderRemoval::NotEmpty, Fails, {}},
        {"a folder named like a lock file", [](const fs::path& f) { fs::create_directory(f / ".net.lock"); },
         FolderRemoval::NotEmpty, Fails, {}},
    };
    // Numbers the subfolders Mapp1, Mapp2 and so on, so each case works in a fresh folder of its
    // own.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir / ("Mapp" + std::to_string(++n));
        fs::create_directory(folder);
        c.make(folder);
        const auto before = contents(folder);
        // Each case must leave something in its folder, or the checks that follow would prove
        // nothing.
        ASSERT_FALSE(before.empty());

        // Only the parent folder is protected, so a verdict for its child is never Protected.
        EXPECT_EQ(checkFolderRemoval(folder, {dir.path()}).verdict, c.verdict);
        EXPECT_EQ(contents(folder), before) << "the check changes nothing";
        if (c.removal == Fails) {
            EXPECT_THROW((void)removeEmptyFolder(folder), IoError);
        } else {
            // Starts from the opposite of the expected result, so a throw inside EXPECT_NO_THROW
            // leaves a value that also fails the next check.
            bool removed = c.removal != Removed;
            EXPECT_NO_THROW(removed = removeEmptyFolder(folder));
            EXPECT_EQ(removed, c.removal == Removed);
        }
        if (c.removal == Removed) {
            // symlink_status is used so that a link left at the folder's path still counts as
            // existing.
            EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
        } else {
            ASSERT_TRUE(fs::is_directory(fs::symlink_status(folder)));
            const auto after = contents(folder);
            if (c.stays.empty()) {
                EXPECT_EQ(after, before);
            }
            for (const std::string& name : c.stays) {
                // A name missing after the call shows as "gone" in the message. In the case with
                // both a held and a killed lock, only the held one must stay; the killed window's
                // lock may be removed.
                EXPECT_EQ(after.count(name) ? after.at(name) : "gone", before.at(name)) << name;
            }
        }
        for (auto& window : windows) {
            // letGo releases the window's lock, and a result of 0 is taken to mean it held the
            // lock until that point.
            EXPECT_EQ(window->letGo(), 0) << "the other window kept its lock to the end";
        }
        windows.clear();
    }
    // Files outside the case folders, including the target of a lock-named link, are left
    // untouched, so no removal followed a link.
    EXPECT_EQ(readBytes(dir / "annat"), std::vector<std::uint8_t>{'x'});
    EXPECT_EQ(readBytes(dir / "tom"), std::vector<std::uint8_t>{});
}

} // namespace
} // namespace vesklar::test

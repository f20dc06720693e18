/*
 * Exercises the users file Custom.rui in the program folder. A new file holds one record with an
 * empty name. Users are added with a case-insensitive duplicate test on the stored 20-character
 * form, and each user's last folder is stored and read back by exact name. The tests also cover
 * creation when writes fail, a process killed mid-creation, two processes changing the file at
 * once, and folders that allow no lock file. Support classes limit file size, deny writes, mount a
 * small tmpfs and hold child processes at a sync. The local helpers read back names, folder
 * listings and raw bytes.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <set>

#include "model/RecordFile.h"
#include "model/UsersFile.h"
#include "support/DenyWrites.h"
#include "support/HeldProcess.h"
#include "support/KilledProcess.h"
#include "support/LimitFileSize.h"
#include "support/TempDir.h"
#include "support/TmpfsMount.h"

using namespace vesklar;
using vesklar::test::HeldProcess;
using vesklar::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Record 0 is read too, so every list begins with its empty name.
std::vector<std::string> namesIn(const fs::path& usersFile) {
    std::vector<std::string> names;
    for (const auto& r : readAllRecords<UserRecord>(usersFile))
        names.push_back(r.UserName);
    return names;
}

// Lists only the names directly in the folder, which proves that no temporary or lock file is left
// beside Custom.rui.
std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// The file's bytes; nullopt when there is no file.
std::optional<std::vector<std::uint8_t>> contentsOf(const fs::path& file) {
    // The empty optional separates a missing file from an empty one when before-and-after contents
    // are compared.
    if (!fs::exists(file))
        return std::nullopt;
    return test::readBytes(file);
}

} // namespace

TEST(UsersFile, NewInstallationHasOneEmptyRecord) {
    TempDir dir;
    auto path = usersFilePath(dir.path());
    EXPECT_EQ(path, dir / "Custom.rui");
    // Opening an existing file returns the same single empty record, so reopening neither adds nor
    // duplicates it.
    EXPECT_EQ(openOrCreateUsersFile(path), std::vector<std::string>{""});
    EXPECT_EQ(test::readBytes(path).size(), 277u);
    EXPECT_EQ(openOrCreateUsersFile(path), std::vector<std::string>{""});
}

TEST(UsersFile, AddDuplicateAndLastFolder) {
    TempDir dir;
    auto path = usersFilePath(dir.path());
    openOrCreateUsersFile(path);
    std::string stored;
    // The stored out-parameter gets the name as written. An empty name is refused as EmptyName,
    // and a name equal to a stored one apart from case, including Å against å, is a Duplicate.
    EXPECT_EQ(addUser(path, "Anna", "", &stored), AddUserResult::Added);
    EXPECT_EQ(stored, "Anna");
    EXPECT_EQ(addUser(path, "", ""), AddUserResult::EmptyName);
    EXPECT_EQ(addUser(path, "anna", ""), AddUserResult::Duplicate);
    EXPECT_EQ(addUser(path, "Åsa", "/p"), AddUserResult::Added);
    EXPECT_EQ(addUser(path, "åSA", ""), AddUserResult::Duplicate);

    // storeLastFolder returns false when no record matches the name exactly, whether the case
    // differs or the name is unknown.
    EXPECT_FALSE(lastFolderOf(path, "Anna")); // empty folder: none yet
    EXPECT_TRUE(storeLastFolder(path, "Anna", "/home/anna/P"));
    EXPECT_EQ(lastFolderOf(path, "Anna"), "/home/anna/P");
    EXPECT_FALSE(storeLastFolder(path, "anna", "/x")); // lookups compare exactly
    EXPECT_FALSE(storeLastFolder(path, "Okänd", "/x"));
    EXPECT_EQ(findUser(path, "Åsa")->LastFolder, "/p");

    // Anna sits at index 1 because she was added first after the empty record.
    // openOrCreateUsersFile lists the names in file order.
    auto all = readAllRecords<UserRecord>(path);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].UserName, "Anna");
    EXPECT_EQ(all[1].LastFolder, "/home/anna/P");
    EXPECT_EQ(openOrCreateUsersFile(path), (std::vector<std::string>{"", "Anna", "Åsa"}));
}

TEST(UsersFile, LongNameStoredAsTwentyCharacters) {
    TempDir dir;
    auto path = usersFilePath(dir.path());
    openOrCreateUsersFile(path);
    // 25 characters are cut to 20 on storage. Lookups compare the typed text itself, so only the
    // stored form finds the record.
    std::string name(25, 'n');
    std::string stored;
    EXPECT_EQ(addUser(path, name, "", &stored), AddUserResult::Added);
    EXPECT_EQ(stored, std::string(20, 'n'));
    // The 25 typed characters do not equal the stored 20.
    EXPECT_FALSE(storeLastFolder(path, name, "/x"));
    EXPECT_TRUE(storeLastFolder(path, stored, "/x"));
}

TEST(UsersFile, DuplicateTestComparesTheStoredForm) {
    TempDir dir;
    auto path = usersFilePath(dir.path());
    openOrCreateUsersFile(path);
    struct Case {
        std::string first;  // added
        std::string second; // refused as the same user once stored
    };
    // Each second name equals its first only after conversion to the stored form. Each first name
    // differs in stored form from all earlier ones, so all four are added and the file ends with 1
    // + 4 records.
    const std::vector<Case> cases = {
        {std::string(25, 'x'), std::string(25, 'x')},             // cut to 20 both times
        {std::string(20, 'y') + "1", std::string(20, 'Y') + "2"}, // equal once cut, other case
        {"Ωmega", "Ωmega"},                                       // stored as "?mega"
        {"Zoë", "zoe\u0308"},                                     // decomposed ë is stored as ë
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(addUser(path, c.first, ""), AddUserResult::Added);
        EXPECT_EQ(addUser(path, c.second, ""), AddUserResult::Duplicate);
    }
    EXPECT_EQ(readAllRecords<UserRecord>(path).size(), 1 + cases.size());
}

// A write beyond 100 bytes fails, so creating the file must throw IoError and leave the folder
// empty, with no partial file or temporary. A folder that denies writes must do the same. Once
// both guards are gone, creation succeeds.
TEST(UsersFile, CreationThatCannotBeWrittenLeavesNoFile) {
    TempDir dir;
    auto path = usersFilePath(dir.path());
    {
        // Room for less than one record.
        test::LimitFileSize full(100);
        EXPECT_THROW(openOrCreateUsersFile(path), IoError);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    {
        test::DenyWrites deny(dir.path());
        EXPECT_THROW(openOrCreateUsersFile(path), IoError);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(openOrCreateUsersFile(path), std::vector<std::string>{""});
}

TEST(UsersFile, CreationKilledHalfWayLeavesNothingOnceTheProgramStartsAgain) {
    TempDir dir;
    const auto path = usersFilePath(dir.path());
    // Another file's temporary is not the users file's.
    test::writeBytes(dir / ".Annan.rui.tmpAb3dE9", {1});
    // The child is killed once a file grows past 100 bytes, while the first record is being
    // written. Custom.rui never appears under its own name. The next start creates it afresh, and
    // only the two expected names remain.
    test::killedWhenAFileGrowsBeyond(100, [&] { openOrCreateUsersFile(path); });
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(openOrCreateUsersFile(path), std::vector<std::string>{""});
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"Custom.rui", ".Annan.rui.tmpAb3dE9"}));
}

// Each case runs two child processes. The first is stopped at its first sync of the users file.
// The second runs until it ends or blocks, and the file must still match the snapshot taken while
// the first was held. After the first is let go, both exit 0, no addition is lost and only
// Custom.rui remains.
TEST(UsersFile, CopiesStartingOrAddingAtOnceLoseNoUserAndReportNoError) {
    using Work = std::function<int(const fs::path& usersFile)>;
    struct Case {
        const char* what;
        bool existsBefore;
        Work first;  // stopped at its first sync of the users file
        Work second; // runs while the first stands there
        std::vector<std::string> after;
    };
    // Returns true only when the file holds just the empty record, which is what a first start-up
    // on a fresh folder sees.
    const auto startsUp = [](const fs::path& f) {
        return openOrCreateUsersFile(f) == std::vector<std::string>{""};
    };
    const auto adds = [](const fs::path& f, const char* name) {
        return addUser(f, name, std::string("/hem/") + name) == AddUserResult::Added;
    };
    const std::vector<Case> cases = {
        // The first stands with its new file staged and synced, before the rename.
        {"two first start-ups, the second adding Anna",
         false,
         [&](const fs::path& f) { return startsUp(f) ? 0 : 1; },
         [&](const fs::path& f) { return startsUp(f) && adds(f, "Anna") ? 0 : 1; },
         {"", "Anna"}},
        // The first stands at the sync of its appended record, after its read.
        {"two users added at once",
         true,
         [&](const fs::path& f) { return adds(f, "Anna") ? 0 : 1; },
         [&](const fs::path& f) { return adds(f, "Bo") ? 0 : 1; },
         {"", "Anna", "Bo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto path = usersFilePath(dir.path());
        if (c.existsBefore)
            openOrCreateUsersFile(path);
        // The predicate picks syncs of the users file itself, not of its folder, and hold stops
        // the child at the first such sync.
        HeldProcess first([&](const std::function<void()>& hold) {
            test::holdAtSync(
                [&](const fs::path& synced, bool isFolder) { return !isFolder && synced == path; }, 1, hold);
            return c.first(path);
        });
        ASSERT_TRUE(first.held());
        // Taken while the first child is held mid-change. The second child must leave these bytes
        // exactly as they are.
        const auto standing = contentsOf(path);
        HeldProcess second([&](const std::function<void()>&) { return c.second(path); });
        // The second goes as far as it can while the first is inside its change, and must not
        // have touched the file there.
        ASSERT_NE(second.stopped(), HeldProcess::Stop::StillRunning);
        EXPECT_EQ(contentsOf(path), standing) << "changed under a copy that was changing it";
        EXPECT_EQ(first.letGo(), 0);
        EXPECT_EQ(second.ended(), 0);
        EXPECT_EQ(namesIn(path), c.after);
        EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"Custom.rui"});
    }
}

// Both cases use a program folder that denies writes, so no lock file can be made there. With the
// users file read-only, reading still works and each change throws IoError. With the file
// writable, changes go through without a lock. Neither case leaves any file beside Custom.rui.
TEST(UsersFile, AProgramFolderThatCannotBeWrittenIsUsedAsBeforeWithoutALock) {
    struct Case {
        test::DenyWrites::Files file;
        bool changes; // whether a user can still be added and a folder stored
    };
    for (const auto& c :
         {Case{test::DenyWrites::Files::ReadOnly, false}, Case{test::DenyWrites::Files::Writable, true}}) {
        SCOPED_TRACE(c.changes ? "users file writable" : "users file read-only");
        TempDir dir;
        const auto path = usersFilePath(dir.path());
        openOrCreateUsersFile(path);
        ASSERT_EQ(addUser(path, "Anna", "/hem/anna"), AddUserResult::Added);
        {
            test::DenyWrites deny(dir.path(), c.file);
            EXPECT_EQ(openOrCreateUsersFile(path), (std::vector<std::string>{"", "Anna"}));
            EXPECT_EQ(lastFolderOf(path, "Anna"), "/hem/anna");
            EXPECT_EQ(findUser(path, "Anna").value_or(UserRecord{}).LastFolder, "/hem/anna");
            if (c.changes) {
                EXPECT_EQ(addUser(path, "Bo", ""), AddUserResult::Added);
                EXPECT_TRUE(storeLastFolder(path, "Anna", "/p"));
            } else {
                EXPECT_THROW(addUser(path, "Bo", ""), IoError);
                EXPECT_THROW(storeLastFolder(path, "Anna", "/p"), IoError);
            }
        }
        EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"Custom.rui"});
        EXPECT_EQ(namesIn(path), c.changes ? (std::vector<std::string>{"", "Anna", "Bo"})
                                           : (std::vector<std::string>{"", "Anna"}));
        EXPECT_EQ(lastFolderOf(path, "Anna"), c.changes ? "/p" : "/hem/anna");
    }
}

// On a tmpfs with every inode taken, no lock file can be created. Adding a record only grows the
// existing file, so reading and changing still succeed.
TEST(UsersFile, AProgramFolderWithNoRoomForALockFileOrWithAnotherUsersOneIsUsedAsBefore) {
    test::TmpfsMount disk;
    if (!disk.unavailable().empty())
        GTEST_SKIP() << disk.unavailable();
    const auto path = usersFilePath(disk.path());
    openOrCreateUsersFile(path);
    ASSERT_EQ(addUser(path, "Anna", "/hem/anna"), AddUserResult::Added);
    // No free inode: no lock file can be made, while the file itself still takes records.
    disk.useUpInodes();
    EXPECT_EQ(openOrCreateUsersFile(path), (std::vector<std::string>{"", "Anna"}));
    EXPECT_EQ(addUser(path, "Bo", ""), AddUserResult::Added);
    EXPECT_TRUE(storeLastFolder(path, "Anna", "/p"));
    disk.giveBack();
    // A lock file left by another user, which this one cannot open.
    if (::geteuid() == 0) {
        test::writeBytes(usersLockPath(path), {});
        ASSERT_EQ(::chmod(usersLockPath(path).c_str(), 0600), 0);
        ASSERT_EQ(::chown(usersLockPath(path).c_str(), 4701, 4701), 0);
        fs::permissions(disk.path(), fs::perms::all);
        fs::permissions(path, fs::perms::all);
        HeldProcess other([&](const std::function<void()>&) {
            // Exit code 99 marks a failure to switch ids, which keeps it apart from a failure in
            // the users file calls.
            if (::setresgid(4702, 4702, 4702) != 0 || ::setresuid(4702, 4702, 4702) != 0)
                return 99;
            return openOrCreateUsersFile(path) == std::vector<std::string>{"", "Anna", "Bo"} &&
                           addUser(path, "Cecilia", "") == AddUserResult::Added
                       ? 0
                       : 1;
        });
        EXPECT_EQ(other.ended(), 0);
        EXPECT_EQ(namesIn(path), (std::vector<std::string>{"", "Anna", "Bo", "Cecilia"}));
    }
    EXPECT_EQ(lastFolderOf(path, "Anna"), "/p");
}

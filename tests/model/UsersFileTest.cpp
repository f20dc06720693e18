#include <gtest/gtest.h>

#include <set>

#include "model/RecordFile.h"
#include "model/UsersFile.h"
#include "support/DenyWrites.h"
#include "support/KilledProcess.h"
#include "support/LimitFileSize.h"
#include "support/TempDir.h"

using namespace vesklar;
using vesklar::test::TempDir;

TEST(UsersFile, NewInstallationHasOneEmptyRecord) {
    TempDir dir;
    auto path = usersFilePath(dir.path());
    EXPECT_EQ(path, dir / "Custom.rui");
    EXPECT_EQ(openOrCreateUsersFile(path), std::vector<std::string>{""});
    EXPECT_EQ(test::readBytes(path).size(), 277u);
    EXPECT_EQ(openOrCreateUsersFile(path), std::vector<std::string>{""});
}

TEST(UsersFile, AddDuplicateAndLastFolder) {
    TempDir dir;
    auto path = usersFilePath(dir.path());
    openOrCreateUsersFile(path);
    std::string stored;
    EXPECT_EQ(addUser(path, "Anna", "", &stored), AddUserResult::Added);
    EXPECT_EQ(stored, "Anna");
    EXPECT_EQ(addUser(path, "", ""), AddUserResult::EmptyName);
    EXPECT_EQ(addUser(path, "anna", ""), AddUserResult::Duplicate);
    EXPECT_EQ(addUser(path, "Åsa", "/p"), AddUserResult::Added);
    EXPECT_EQ(addUser(path, "åSA", ""), AddUserResult::Duplicate);

    EXPECT_FALSE(lastFolderOf(path, "Anna")); // empty folder: none yet
    EXPECT_TRUE(storeLastFolder(path, "Anna", "/home/anna/P"));
    EXPECT_EQ(lastFolderOf(path, "Anna"), "/home/anna/P");
    EXPECT_FALSE(storeLastFolder(path, "anna", "/x")); // lookups compare exactly
    EXPECT_FALSE(storeLastFolder(path, "Okänd", "/x"));
    EXPECT_EQ(findUser(path, "Åsa")->LastFolder, "/p");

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
    test::killedWhenAFileGrowsBeyond(100, [&] { openOrCreateUsersFile(path); });
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(openOrCreateUsersFile(path), std::vector<std::string>{""});
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"Custom.rui", ".Annan.rui.tmpAb3dE9"}));
}

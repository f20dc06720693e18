// One writer per project: the lock another copy of the program holds refuses, whatever path names
// the project, and a lock whose holder was killed is free again.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "model/Errors.h"
#include "model/ProjectLock.h"
#include "model/SaveJournal.h"
#include "model/UsersFile.h"
#include "support/DenyWrites.h"
#include "support/HeldProcess.h"
#include "support/NoFileLocks.h"
#include "support/ProjectLocks.h"
#include "support/TempDir.h"
#include "support/TmpfsMount.h"

using namespace vesklar;
using vesklar::test::HeldProcess;
using vesklar::test::TempDir;
namespace fs = std::filesystem;

namespace {

// A project's two files; the lock does not read them.
void makeProject(const fs::path& base) {
    test::writeBytes(fs::path(base.string() + ".rd1"), {1, 2, 3});
    test::writeBytes(fs::path(base.string() + ".rd2"), {4, 5, 6});
}

// What another copy of the program finds when it tries to take the lock of `base`, told by a
// child process's exit code.
enum Found { Refused = 0, Taken = 1, Failed = 2 };
Found foundByAnotherCopy(const fs::path& base, const std::function<void()>& before = {}) {
    HeldProcess other([&](const std::function<void()>&) {
        if (before)
            before();
        try {
            return ProjectLock::tryTake(base) ? int(Taken) : int(Refused);
        } catch (const IoError&) {
            return int(Failed);
        }
    });
    return static_cast<Found>(other.ended());
}

// Runs the rest of a child process as another user with its own umask, as users sharing a
// folder do.
void becomeUser(uid_t uid, mode_t umask) {
    if (::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0)
        ::_exit(99);
    ::umask(umask);
}

bool hiddenFilesIn(const fs::path& folder) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with("."))
            return true;
    return false;
}

} // namespace

TEST(ProjectLock, AnotherCopyIsRefusedUnderEveryNameOfTheProject) {
    TempDir dir;
    fs::create_directory(dir / "P");
    fs::create_directory(dir / "Q");
    fs::create_directory_symlink(dir / "P", dir / "Länk");
    const fs::path base = dir / "P" / "Hus";
    makeProject(base);
    // The same files under other names: links to them from another folder and from their own,
    // and hard links.
    for (const char* extension : {".rd1", ".rd2"}) {
        fs::create_symlink(base.string() + extension, (dir / "Q" / "Annan").string() + extension);
        fs::create_symlink(std::string("Hus") + extension, (dir / "P" / "Kopia").string() + extension);
        fs::create_hard_link(base.string() + extension, (dir / "Q" / "Samma").string() + extension);
    }
    const auto holder = test::windowHolding(base);
    const fs::path spellings[] = {
        base,
        dir / "Länk" / "Hus",           // a folder reached by a symbolic link
        dir / "Q" / ".." / "P" / "Hus", // through ".."
        dir / "P" / "." / "Hus",
        dir / "P" / "HUS", // "HUS.rd1" is found as "Hus.rd1" when only that one is there
        dir / "Q" / "Annan",
        dir / "P" / "Kopia",
        dir / "Q" / "Samma",
    };
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(spelling.string());
        EXPECT_FALSE(ProjectLock::tryTake(spelling));
    }
    // Another project of the folder, and the same name in another folder, are free.
    EXPECT_TRUE(ProjectLock::tryTake(dir / "P" / "Hus2"));
    EXPECT_TRUE(ProjectLock::tryTake(dir / "Q" / "Hus"));
    EXPECT_EQ(holder->letGo(), 0);
    // Let go normally: free again, and no lock file is left.
    EXPECT_FALSE(hiddenFilesIn(dir / "P"));
    EXPECT_TRUE(ProjectLock::tryTake(dir / "Länk" / "Hus"));
}

TEST(ProjectLock, ALockWhoseHolderWasKilledIsFreeAndGoesWithItsNextHolder) {
    TempDir dir;
    const fs::path base = dir / "Hus";
    auto holder = test::windowHolding(base);
    holder->kill();
    // The killed holder could not remove its file; the lock is free all the same.
    EXPECT_TRUE(fs::exists(projectLockPath(base)));
    {
        const auto lock = ProjectLock::tryTake(base);
        ASSERT_TRUE(lock);
    }
    EXPECT_FALSE(fs::exists(projectLockPath(base)));
}

TEST(ProjectLock, AFolderThatCannotBeWrittenNeedsNoLockButAHeldOneStillCounts) {
    TempDir dir;
    const fs::path base = dir / "Hus";
    {
        test::DenyWrites readOnly(dir.path());
        const auto lock = ProjectLock::tryTake(base);
        ASSERT_TRUE(lock) << "a project there is opened without a lock";
        EXPECT_FALSE(fs::exists(projectLockPath(base)));
    }
    // A copy that took the lock before the folder became read-only still keeps the others out.
    const auto holder = test::windowHolding(base);
    {
        test::DenyWrites readOnly(dir.path());
        EXPECT_FALSE(ProjectLock::tryTake(base));
    }
    EXPECT_EQ(holder->letGo(), 0);
}

TEST(FileLock, TakeWaitsUntilTheHolderLetsGo) {
    TempDir dir;
    const fs::path path = dir / ".users.lock";
    HeldProcess holder([&](const std::function<void()>& hold) {
        const FileLock lock = FileLock::take(path);
        hold();
        return 0;
    });
    ASSERT_TRUE(holder.held());
    std::atomic<bool> taken = false;
    std::thread waiter([&] {
        const FileLock lock = FileLock::take(path);
        taken = true;
    });
    // The waiter cannot have the lock while the holder stands; once let go, it gets it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(taken);
    EXPECT_EQ(holder.letGo(), 0);
    waiter.join();
    EXPECT_TRUE(taken);
    EXPECT_FALSE(fs::exists(path));
}

TEST(ProjectLock, SomethingElseAtTheLockNameIsLeftAloneAndTheGeneralFileStillKeepsTheProject) {
    TempDir dir;
    makeProject(dir / "Hus");
    makeProject(dir / "Hus2");
    fs::create_directory(dir / ".hus.lock");
    fs::create_symlink(dir / "elsewhere", dir / ".hus2.lock");
    for (const char* name : {"Hus", "Hus2"}) {
        SCOPED_TRACE(name);
        const auto lock = ProjectLock::tryTake(dir / name);
        ASSERT_TRUE(lock) << "the project opens";
        EXPECT_EQ(foundByAnotherCopy(dir / name), Refused);
    }
    EXPECT_TRUE(fs::is_directory(dir / ".hus.lock"));
    EXPECT_TRUE(fs::is_symlink(dir / ".hus2.lock")) << "a link stays a link";
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    // A user's own file of that name keeps what it holds once the lock taken on it is let go.
    test::writeBytes(dir / ".hus3.lock", {'x'});
    EXPECT_TRUE(ProjectLock::tryTake(dir / "Hus3"));
    EXPECT_EQ(test::readBytes(dir / ".hus3.lock"), std::vector<std::uint8_t>{'x'});
}

TEST(ProjectLock, AFolderThatCannotBeWrittenWithFilesThatCanIsKeptByTheGeneralFile) {
    TempDir dir;
    const fs::path base = dir / "Hus";
    makeProject(base);
    std::optional<ProjectLock> lock;
    {
        test::DenyWrites readOnly(dir.path(), test::DenyWrites::Files::Writable);
        lock = ProjectLock::tryTake(base);
        ASSERT_TRUE(lock);
        EXPECT_FALSE(fs::exists(projectLockPath(base)));
        EXPECT_EQ(foundByAnotherCopy(base), Refused);
    }
    // The folder writable again: another copy makes the lock file but is still refused, also once a
    // save has renamed a new general file into place.
    EXPECT_EQ(foundByAnotherCopy(base), Refused);
    const std::vector<std::uint8_t> general{7, 7, 7};
    const std::vector<std::uint8_t> sections{8, 8, 8};
    replaceProjectFiles(*lock, {{dir / "Hus.rd2", sections}, {dir / "Hus.rd1", general}}, {});
    EXPECT_EQ(test::readBytes(dir / "Hus.rd1"), general);
    EXPECT_EQ(foundByAnotherCopy(base), Refused);
    lock.reset();
    EXPECT_EQ(foundByAnotherCopy(base), Taken);
}

TEST(ProjectLock, AProjectOnAFullDiskOpensAndStaysKeptOnceTheDiskHasRoom) {
    test::TmpfsMount disk;
    if (!disk.unavailable().empty())
        GTEST_SKIP() << disk.unavailable();
    const fs::path base = disk / "Hus";
    makeProject(base);
    disk.useUpInodes();
    disk.useUpBlocks();
    auto lock = ProjectLock::tryTake(base);
    ASSERT_TRUE(lock) << "the project opens";
    EXPECT_FALSE(fs::exists(projectLockPath(base)));
    EXPECT_EQ(foundByAnotherCopy(base), Refused);
    disk.giveBack();
    // Room again: another copy makes the lock file, and is refused all the same.
    EXPECT_EQ(foundByAnotherCopy(base), Refused);
    EXPECT_FALSE(fs::exists(projectLockPath(base))) << "its file went with its refusal";
    lock.reset();
    EXPECT_EQ(foundByAnotherCopy(base), Taken);
}

TEST(ProjectLock, ALockFileIsReadableByEveryUserAndOneThatCannotBeOpenedBlocksNoOne) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "two other users are needed";
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all); // a folder shared by users
    const fs::path base = dir / "Hus";
    makeProject(base);
    constexpr uid_t Anna = 4701;
    constexpr uid_t Bo = 4702;
    auto holder = std::make_unique<HeldProcess>([&](const std::function<void()>& hold) {
        becomeUser(Anna, 077);
        const auto lock = ProjectLock::tryTake(base);
        if (!lock)
            return 1;
        hold();
        return 0;
    });
    ASSERT_TRUE(holder->held());
    struct stat st {};
    ASSERT_EQ(::stat(projectLockPath(base).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0444, 0444u) << "not cut by the maker's umask";
    EXPECT_EQ(foundByAnotherCopy(base, [] { becomeUser(Bo, 022); }), Refused);
    // A lock file that another user cannot open: while its holder lives the project is refused
    // all the same, once it is gone the project opens.
    fs::permissions(projectLockPath(base), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(foundByAnotherCopy(base, [] { becomeUser(Bo, 022); }), Refused);
    holder->kill();
    EXPECT_EQ(foundByAnotherCopy(base, [] { becomeUser(Bo, 022); }), Taken);
}

TEST(ProjectLock, AFileSystemWithoutLocksOpensTheProjectAndLeavesNoLockFileOfItsOwn) {
    for (const int error : {ENOLCK, EBADF}) {
        SCOPED_TRACE(error);
        TempDir dir;
        makeProject(dir / "Hus");
        test::writeBytes(projectLockPath(dir / "Hus2"), {}); // another copy's, made where locks work
        const test::NoFileLocks noLocks(error);
        for (const char* name : {"Hus", "Hus2"}) {
            const auto lock = ProjectLock::tryTake(dir / name);
            EXPECT_TRUE(lock) << name << " opens";
        }
        EXPECT_FALSE(fs::exists(projectLockPath(dir / "Hus")));
        EXPECT_TRUE(fs::exists(projectLockPath(dir / "Hus2"))) << "not made here, so not removed here";
        EXPECT_EQ(openOrCreateUsersFile(usersFilePath(dir.path())), std::vector<std::string>{""});
        EXPECT_FALSE(fs::exists(usersLockPath(usersFilePath(dir.path()))));
    }
}

TEST(ProjectLock, AFolderMovedWhileItsProjectIsHeldIsTheSameProjectAndLosesItsLockFile) {
    TempDir dir;
    fs::create_directory(dir / "A");
    makeProject(dir / "A" / "Hus");
    auto lock = ProjectLock::tryTake(dir / "A" / "Hus");
    ASSERT_TRUE(lock);
    fs::rename(dir / "A", dir / "B");
    auto again = ProjectLock::tryTake(dir / "B" / "Hus");
    ASSERT_TRUE(again) << "the project this process holds, under its new path";
    lock.reset();
    EXPECT_TRUE(fs::exists(projectLockPath(dir / "B" / "Hus"))) << "still held";
    EXPECT_EQ(foundByAnotherCopy(dir / "B" / "Hus"), Refused);
    again.reset();
    EXPECT_FALSE(hiddenFilesIn(dir / "B"));
}

TEST(FileLock, ASecondTakeWithinTheProcessSharesTheLockAndNeverWaits) {
    TempDir dir;
    makeProject(dir / "Custom.rui"); // a project named as the users file, which is "custom.rui"
    test::writeBytes(dir / "custom.rui", {});
    openOrCreateUsersFile(dir / "custom.rui");
    const std::function<int()> cases[] = {
        [&] {
            const FileLock first = FileLock::take(dir / ".x.lock");
            const FileLock second = FileLock::take(dir / ".x.lock");
            return 0;
        },
        [&] {
            const auto project = ProjectLock::tryTake(dir / "Custom.rui");
            return addUser(dir / "custom.rui", "Anna", "") == AddUserResult::Added ? 0 : 1;
        },
    };
    for (const auto& work : cases) {
        HeldProcess child([&](const std::function<void()>&) { return work(); });
        ASSERT_EQ(child.stopped(), HeldProcess::Stop::Ended) << "the process waits on itself";
        EXPECT_EQ(child.ended(), 0);
    }
    EXPECT_FALSE(hiddenFilesIn(dir.path()));
}

TEST(FileLock, AForkedChildHoldsNoneOfItsParentsLocks) {
    TempDir dir;
    const fs::path base = dir / "Hus";
    makeProject(base);
    auto lock = ProjectLock::tryTake(base);
    ASSERT_TRUE(lock);
    const fs::path lockFile = fs::canonical(projectLockPath(base));
    const fs::path general = fs::canonical(dir / "Hus.rd1");
    HeldProcess child([&](const std::function<void()>& hold) {
        for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            const fs::path open = fs::read_symlink(fd.path(), ec);
            if (open == lockFile || open == general)
                return 1;
        }
        hold();
        return 0;
    });
    ASSERT_TRUE(child.held()) << "the child has the parent's lock open";
    lock.reset();
    // The parent let go: free for everyone, though the child still runs.
    EXPECT_EQ(foundByAnotherCopy(base), Taken);
    EXPECT_EQ(child.letGo(), 0);
}

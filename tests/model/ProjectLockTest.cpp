// One writer per project: the lock another copy of the program holds refuses, whatever path names
// the project, and a lock whose holder was killed is free again.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "model/Errors.h"
#include "model/ProjectLock.h"
#include "support/DenyWrites.h"
#include "support/HeldProcess.h"
#include "support/TempDir.h"

using namespace vesklar;
using vesklar::test::HeldProcess;
using vesklar::test::TempDir;
namespace fs = std::filesystem;

namespace {

// A second copy of the program that holds the lock of `base` until it is let go or killed.
std::unique_ptr<HeldProcess> holderOf(const fs::path& base) {
    auto holder = std::make_unique<HeldProcess>([base](const std::function<void()>& hold) {
        const auto lock = ProjectLock::tryTake(base);
        if (!lock)
            return 1;
        hold();
        return 0;
    });
    EXPECT_TRUE(holder->held()) << "the other copy could not take the lock";
    return holder;
}

bool hiddenFilesIn(const fs::path& folder) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with("."))
            return true;
    return false;
}

} // namespace

TEST(ProjectLock, AnotherCopyIsRefusedUnderEverySpellingOfTheProject) {
    TempDir dir;
    fs::create_directory(dir / "P");
    fs::create_directory(dir / "Q");
    fs::create_directory_symlink(dir / "P", dir / "Länk");
    const fs::path base = dir / "P" / "Hus";
    const auto holder = holderOf(base);
    const fs::path spellings[] = {
        base,
        dir / "Länk" / "Hus",           // a folder reached by a symbolic link
        dir / "Q" / ".." / "P" / "Hus", // through ".."
        dir / "P" / "." / "Hus",
        dir / "P" / "HUS", // "HUS.rd1" is found as "Hus.rd1" when only that one is there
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
    auto holder = holderOf(base);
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
    const auto holder = holderOf(base);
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

TEST(FileLock, SomethingElseAtTheLockNameIsAnError) {
    TempDir dir;
    fs::create_directory(dir / ".hus.lock");
    EXPECT_THROW(ProjectLock::tryTake(dir / "Hus"), IoError);
    fs::create_symlink(dir / "elsewhere", dir / ".hus2.lock");
    EXPECT_THROW(ProjectLock::tryTake(dir / "Hus2"), IoError);
    EXPECT_TRUE(fs::is_symlink(dir / ".hus2.lock")) << "a link stays a link";
}

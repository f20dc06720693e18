// The file systems the tests make: a folder where no file takes a name exclusively (emulated, and
// a real exFAT stick mounted through FUSE, which must answer alike), and a tmpfs that fills up.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "support/LikeFuseExfat.h"
#include "support/NoExclusiveNames.h"
#include "support/TempDir.h"
#include "support/TmpfsMount.h"

using namespace vesklar;
namespace fs = std::filesystem;

namespace {

struct Call {
    const char* what;
    std::function<int(const fs::path& from, const fs::path& to)> make;
};

// Each call puts the file `from` at the free name `to`.
const std::vector<Call> exclusiveNames = {
    {"renameat2 RENAME_NOREPLACE",
     [](const fs::path& from, const fs::path& to) {
         return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
     }},
    {"link", [](const fs::path& from, const fs::path& to) { return ::link(from.c_str(), to.c_str()); }},
    {"linkat",
     [](const fs::path& from, const fs::path& to) {
         return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0);
     }},
};

// What a FUSE exFAT mount answers each of them.
const int answers[] = {EINVAL, EPERM, EPERM};

using Place = test::OnEachPlaceWithoutExclusiveNames;

} // namespace

TEST_P(Place, NoFileTakesANameExclusivelyButByAnExclusiveCreate) {
    const fs::path dir = place->folder();
    test::writeBytes(dir / "a", {1});
    for (std::size_t i = 0; i < exclusiveNames.size(); ++i) {
        SCOPED_TRACE(exclusiveNames[i].what);
        errno = 0;
        EXPECT_EQ(exclusiveNames[i].make(dir / "a", dir / "b"), -1);
        EXPECT_EQ(errno, answers[i]);
        EXPECT_FALSE(fs::exists(dir / "b"));
    }
    const int fd = ::open((dir / "b").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    EXPECT_EQ(::open((dir / "b").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644), -1);
    EXPECT_EQ(errno, EEXIST);
    // A rename that replaces a file goes ahead.
    EXPECT_EQ(::rename((dir / "a").c_str(), (dir / "b").c_str()), 0);
    EXPECT_EQ(test::readBytes(dir / "b"), std::vector<std::uint8_t>{1});
}

INSTANTIATE_TEST_SUITE_P(TestFileSystems, Place, test::NoExclusiveNames::everyKind(), test::NoExclusiveNames::nameOf);

TEST(TestFileSystems, LikeFuseExfatRefusesOnlyWhileItsGuardLives) {
    test::TempDir dir;
    test::writeBytes(dir / "a", {1});
    const int before = test::LikeFuseExfat::refusals();
    {
        const test::LikeFuseExfat guard;
        EXPECT_EQ(::link((dir / "a").c_str(), (dir / "b").c_str()), -1);
    }
    EXPECT_EQ(test::LikeFuseExfat::refusals(), before + 1);
    for (const auto& call : exclusiveNames) {
        SCOPED_TRACE(call.what);
        EXPECT_EQ(call.make(dir / "a", dir / "b"), 0) << std::strerror(errno);
        EXPECT_EQ(test::readBytes(dir / "b"), std::vector<std::uint8_t>{1});
        if (fs::exists(dir / "a"))
            fs::remove(dir / "b");
        else
            fs::rename(dir / "b", dir / "a");
    }
    EXPECT_EQ(test::LikeFuseExfat::refusals(), before + 1);
}

TEST(TestFileSystems, TmpfsRunsOutOfInodesAndOfBlocksAndIsGivenThemBack) {
    test::TmpfsMount disk(256 * 1024, 32);
    if (!disk.unavailable().empty())
        GTEST_SKIP() << disk.unavailable();
    const auto create = [&](const char* name) {
        const int fd = ::open((disk / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        const int error = fd < 0 ? errno : 0;
        if (fd >= 0)
            ::close(fd);
        return error;
    };
    ASSERT_EQ(create("a"), 0);
    EXPECT_GT(disk.useUpInodes(), 0u);
    EXPECT_EQ(create("b"), ENOSPC);
    // A file that is there is still written.
    test::writeBytes(disk / "a", std::vector<std::uint8_t>(1000, 7));
    EXPECT_EQ(fs::file_size(disk / "a"), 1000u);
    EXPECT_GT(disk.useUpBlocks(), 0u);
    // Past the pages the file has, nothing more is written.
    const int fd = ::open((disk / "a").c_str(), O_WRONLY | O_CLOEXEC);
    const std::vector<char> page(4096, 'x');
    EXPECT_EQ(::pwrite(fd, page.data(), page.size(), 16384), -1);
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
    disk.giveBack();
    EXPECT_EQ(create("b"), 0);
    test::writeBytes(disk / "b", std::vector<std::uint8_t>(8192, 1));
    EXPECT_EQ(fs::file_size(disk / "b"), 8192u);
}

/*
 * Checks that DenyWrites stops new files from being made in a folder and stops existing ones from
 * being opened for writing while it lives, that reading still works, and that writing works again
 * once it is gone; with Files::Writable only the making of new files is refused.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "support/DenyWrites.h"
#include "support/TempDir.h"

namespace vesklar::test {
namespace {

bool canCreate(const std::filesystem::path& p) {
    std::ofstream out(p, std::ios::binary);
    return out.good();
}

bool canOpenForWriting(const std::filesystem::path& p) {
    // Opening with in|out does not truncate the file and fails if it does not exist, so this tests
    // writing to a file that is already there.
    std::ofstream out(p, std::ios::binary | std::ios::in | std::ios::out);
    return out.good();
}

TEST(DenyWritesTest, RefusesNewAndExistingFilesAndRestoresAfterwards) {
    TempDir dir;
    ASSERT_TRUE(canCreate(dir / "old.rd1"));
    {
        DenyWrites deny(dir.path());
        EXPECT_FALSE(canCreate(dir / "new.rd1"));
        EXPECT_FALSE(canOpenForWriting(dir / "old.rd1"));
        std::ifstream in(dir / "old.rd1", std::ios::binary);
        EXPECT_TRUE(in.good()) << "reading stays possible";
    }
    EXPECT_TRUE(canCreate(dir / "new.rd1"));
    EXPECT_TRUE(canOpenForWriting(dir / "old.rd1"));
}

TEST(DenyWritesTest, WritableFilesKeepInPlaceWrites) {
    TempDir dir;
    ASSERT_TRUE(canCreate(dir / "old.rd2"));
    DenyWrites deny(dir.path(), DenyWrites::Files::Writable);
    EXPECT_FALSE(canCreate(dir / "tmp.rd2"));
    EXPECT_TRUE(canOpenForWriting(dir / "old.rd2"));
}

} // namespace
} // namespace vesklar::test

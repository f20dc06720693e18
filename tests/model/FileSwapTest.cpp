/*
 * Tests the swap that replaces a target's old files with new ones staged beside them.
 * stageFileContents writes each new file under a temporary name next to its final name.
 * swapInFiles then renames the old files aside, renames the staged files into place and removes
 * the set-aside copies. Tests pass in their own rename function to count renames and make a chosen
 * one fail. A failure throws FileSwapError with its reason and any old file that could not be
 * restored; set-aside files that could not be removed are returned instead.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "model/FileSwap.h"
#include "model/RecordFile.h"
#include "support/DenyWrites.h"
#include "support/TempDir.h"

using namespace vesklar;
using vesklar::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Maps each entry's file name to its bytes, one level deep, so one check compares a whole folder;
// a leftover temporary or set-aside name shows up as an extra key.
std::map<std::string, std::vector<std::uint8_t>> contents(const fs::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> out;
    for (const auto& e : fs::directory_iterator(folder))
        out[e.path().filename().string()] = test::readBytes(e.path());
    return out;
}

// The target B with its old files, and new ones staged beside them.
struct Target {
    // Declared first because old is built from it, and members are initialized in declaration
    // order.
    TempDir dir;
    std::vector<std::pair<fs::path, fs::path>> staged;
    // B.rf has no staged replacement, so a finished swap must leave it gone.
    std::vector<fs::path> old = {dir / "B.rd1", dir / "B.rd2", dir / "B.rf"};

    Target() {
        test::writeBytes(dir / "B.rd1", {1});
        test::writeBytes(dir / "B.rd2", {2});
        test::writeBytes(dir / "B.rf", {3});
        // Files of the user's that look like temporary or set-aside names.
        test::writeBytes(dir / "B.rd1.tmp", {4});
        test::writeBytes(dir / "B.rd2.old", {5});
        for (const char* name : {"B.rd1", "B.rd2"}) {
            // name[4] is the digit after "B.rd", so B.rd1 is staged as {9, '1'} and B.rd2 as {9,
            // '2'}, telling new contents from old.
            const std::vector<std::uint8_t> bytes = {9, static_cast<std::uint8_t>(name[4])};
            staged.emplace_back(stageFileContents(dir / name, bytes), dir / name);
        }
    }
};

} // namespace

TEST(FileSwap, NewFilesReplaceTheOldSetAndNothingElseIsTouched) {
    Target t;
    const auto left = swapInFiles(t.staged, t.old);
    EXPECT_TRUE(left.empty());
    const std::map<std::string, std::vector<std::uint8_t>> expected = {
        {"B.rd1", {9, '1'}}, {"B.rd2", {9, '2'}}, {"B.rd1.tmp", {4}}, {"B.rd2.old", {5}}};
    // The look-alike B.rd1.tmp and B.rd2.old keep their bytes, so the swap must choose temporary
    // and set-aside names of its own.
    EXPECT_EQ(contents(t.dir.path()), expected);
}

TEST(FileSwap, AFailureAtAnyStepLeavesTheOldSet) {
    // Renames are counted: three set-asides, then two placements.
    for (int failAt = 1; failAt <= 5; ++failAt) {
        SCOPED_TRACE("rename " + std::to_string(failAt) + " fails");
        Target t;
        std::map<std::string, std::vector<std::uint8_t>> before = contents(t.dir.path());
        int renames = 0;
        // Renames before the chosen one really happen, so failAt 1 to 3 stop the swap while it
        // sets files aside, and 4 and 5 while it places them.
        auto failing = [&](const fs::path& from, const fs::path& to) {
            if (++renames == failAt)
                throw IoError(to.string(), "disken är full");
            renameFile(from, to);
        };
        try {
            swapInFiles(t.staged, t.old, failing);
            ADD_FAILURE() << "no error";
        } catch (const FileSwapError& e) {
            EXPECT_EQ(e.reason(), "disken är full");
            EXPECT_TRUE(e.stranded().empty());
        }
        // The staged files are gone, the old ones back; no temporary or set-aside name is left.
        for (const auto& [temp, final] : t.staged)
            before.erase(temp.filename().string());
        EXPECT_EQ(contents(t.dir.path()), before);
    }
}

TEST(FileSwap, AnOldFileThatCannotComeBackIsNamedWithWhereItLies) {
    Target t;
    int renames = 0;
    fs::path asideOfRf;
    // The placement of B.rd2 fails, and so does the way back of B.rf.
    auto failing = [&](const fs::path& from, const fs::path& to) {
        ++renames;
        // The third rename sets B.rf aside, so its target is the name the way back starts from.
        if (renames == 3)
            asideOfRf = to;
        // Rename 5 places B.rd2; the second test matches only the restore of B.rf, so B.rd1 and
        // B.rd2 still come back.
        if (renames == 5 || (from == asideOfRf && to == t.dir / "B.rf"))
            throw IoError(to.string(), "skrivskyddad");
        renameFile(from, to);
    };
    try {
        swapInFiles(t.staged, t.old, failing);
        FAIL() << "no error";
    } catch (const FileSwapError& e) {
        ASSERT_EQ(e.stranded().size(), 1u);
        EXPECT_EQ(e.stranded()[0].name, t.dir / "B.rf");
        EXPECT_EQ(e.stranded()[0].liesAs, asideOfRf);
        // The stranded file keeps its old bytes at the set-aside name, so the report says where
        // its data can be recovered.
        EXPECT_EQ(test::readBytes(asideOfRf), std::vector<std::uint8_t>{3});
    }
    EXPECT_EQ(test::readBytes(t.dir / "B.rd1"), std::vector<std::uint8_t>{1});
    EXPECT_EQ(test::readBytes(t.dir / "B.rd2"), std::vector<std::uint8_t>{2});
}

TEST(FileSwap, ASetAsideFileThatCannotBeRemovedIsReported) {
    Target t;
    // The folder turns read-only once the new files are in place: the set-aside files stay.
    std::unique_ptr<test::DenyWrites> deny;
    int renames = 0;
    // Writes are denied only after the fifth and last placement, so every rename succeeds and only
    // the removal of the three set-aside files is blocked.
    auto lockAfterLast = [&](const fs::path& from, const fs::path& to) {
        renameFile(from, to);
        if (++renames == 5)
            deny = std::make_unique<test::DenyWrites>(t.dir.path(), test::DenyWrites::Files::Writable);
    };
    const auto left = swapInFiles(t.staged, t.old, lockAfterLast);
    deny.reset();
    ASSERT_EQ(left.size(), 3u);
    for (std::size_t i = 0; i < left.size(); ++i) {
        // Leftovers come back in the order of the old list, each with the path where it still
        // lies.
        EXPECT_EQ(left[i].name, t.old[i]);
        EXPECT_TRUE(fs::exists(left[i].liesAs)) << left[i].liesAs;
    }
    EXPECT_EQ(test::readBytes(t.dir / "B.rd1"), (std::vector<std::uint8_t>{9, '1'}));
}

TEST(FileSwap, StagedContentsAreWholeOrAbsent) {
    TempDir dir;
    test::writeBytes(dir / "A.rd1", {1, 2, 3});
    const auto staged = stageFileContents(dir / "A.rd1", std::vector<std::uint8_t>(10, 8));
    // The staged name must differ from the plain .tmp name, which a user's own file may already
    // use.
    EXPECT_NE(staged, dir / "A.rd1.tmp");
    EXPECT_EQ(test::readBytes(staged), std::vector<std::uint8_t>(10, 8));
    EXPECT_EQ(test::readBytes(dir / "A.rd1"), (std::vector<std::uint8_t>{1, 2, 3}));
    fs::remove(staged);
    {
        test::DenyWrites deny(dir.path());
        EXPECT_THROW(stageFileContents(dir / "A.rd1", std::vector<std::uint8_t>(10, 8)), IoError);
    }
    // Only A.rd1 is left: the failed staging wrote no partial file.
    EXPECT_EQ(contents(dir.path()).size(), 1u);
}

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "model/Errors.h"
#include "model/FileDeletion.h"
#include "support/DenyWrites.h"
#include "support/TempDir.h"

namespace vesklar::test {
namespace {
namespace fs = std::filesystem;

std::vector<std::string> names(const std::vector<fs::path>& files) {
    std::vector<std::string> out;
    for (const auto& f : files)
        out.push_back(f.filename().string());
    return out;
}

TEST(ProjectFilesOf, ExactlyTheProjectsOwnFilesInAnyExtensionCase) {
    TempDir dir;
    for (const char* name : {"Net.rd1", "Net.RD2", "Net.rf", "Net.Rmd", "Net.rs", "Net.rtl", // the project
                             "Net.pdf", "Net.Bak", "Net.rd1.tmp", "NET.rd1", "Net2.rd1", "net.rd2"})
        writeBytes(dir / name, {1});
    fs::create_directory(dir / "Net.rf.d");
    EXPECT_EQ(names(projectFilesOf(dir / "Net")),
              (std::vector<std::string>{"Net.rd1", "Net.RD2", "Net.rf", "Net.Rmd", "Net.rs", "Net.rtl"}));
    EXPECT_TRUE(projectFilesOf(dir / "Ingen").empty());
    EXPECT_TRUE(projectFilesOf(dir.path() / "").empty()) << "no base name, no files";
}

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
    const std::vector<fs::path> kept = {dir / "Program", dir / "Projekt"};

    struct Case {
        fs::path folder;
        FolderRemoval::Verdict verdict;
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

TEST(RemoveEmptyFolder, RemovesOnlyAnEmptyFolderAndNamesTheOneItCannot) {
    TempDir dir;
    fs::create_directories(dir / "Tom");
    removeEmptyFolder(dir / "Tom");
    EXPECT_FALSE(fs::exists(dir / "Tom"));

    fs::create_directories(dir / "Full");
    writeBytes(dir / "Full" / "Net.rd1", {1, 2, 3});
    try {
        removeEmptyFolder(dir / "Full");
        FAIL() << "a folder with a file was removed";
    } catch (const IoError& e) {
        EXPECT_EQ(e.file(), (dir / "Full").string());
    }
    EXPECT_EQ(readBytes(dir / "Full" / "Net.rd1"), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(RemoveEmptyFolder, AReadOnlyParentKeepsTheFolder) {
    TempDir dir;
    fs::create_directories(dir / "Tom");
    {
        DenyWrites deny(dir.path());
        EXPECT_THROW(removeEmptyFolder(dir / "Tom"), IoError);
    }
    EXPECT_TRUE(fs::is_directory(dir / "Tom"));
}

} // namespace
} // namespace vesklar::test

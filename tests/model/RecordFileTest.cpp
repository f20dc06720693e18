#include <gtest/gtest.h>

#include <sys/stat.h>

#include "model/Paths.h"
#include "model/RecordFile.h"
#include "support/TempDir.h"

using namespace vesklar;
using vesklar::test::TempDir;

TEST(RecordFile, WritingBeyondTheEndLeavesZeroRecordsBetween) {
    TempDir dir;
    auto path = dir / "p.rf";
    {
        auto f = RecordFile::create(path, ErrorRecord::Size);
        ErrorRecord e;
        e.Message = "Flöde saknas";
        f.seek(3);
        f.writeRecord(e);
        f.close();
    }
    auto bytes = test::readBytes(path);
    ASSERT_EQ(bytes.size(), 4 * ErrorRecord::Size);
    for (std::size_t i = 0; i < 3 * ErrorRecord::Size; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    auto all = readAllRecords<ErrorRecord>(path);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3].Message, "Flöde saknas");
    EXPECT_EQ(all[1].Message, "");
}

TEST(RecordFile, TrailingPartialRecordIsNotCounted) {
    TempDir dir;
    auto path = dir / "p.rd2";
    test::writeBytes(path, std::vector<std::uint8_t>(5 * SectionRecord::Size + 100, 0));
    auto f = RecordFile::open(path, SectionRecord::Size, RecordFile::Mode::ReadOnly);
    EXPECT_EQ(f.count(), 5u);
    EXPECT_EQ(sectionCount(path), 4);
    f.seek(5);
    EXPECT_TRUE(f.eof());
    EXPECT_THROW(f.read(), IoError);
    EXPECT_EQ(readAllRecords<SectionRecord>(path).size(), 5u);
}

TEST(RecordFile, BlockReadGivesConsecutiveRecords) {
    TempDir dir;
    auto path = dir / "p.rf";
    std::vector<ErrorRecord> records(4);
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].SectionNumber = static_cast<std::int16_t>(i + 10);
    writeAllRecords(path, records);
    auto f = RecordFile::open(path, ErrorRecord::Size, RecordFile::Mode::ReadOnly);
    f.seek(1);
    auto bytes = f.read(2);
    ASSERT_EQ(bytes.size(), 2 * ErrorRecord::Size);
    EXPECT_EQ(f.position(), 3u);
    auto second = decodeRecord<ErrorRecord>(std::span<const std::uint8_t>(bytes).subspan(ErrorRecord::Size));
    EXPECT_EQ(second.SectionNumber, 12);
    // Two records from the last one run past the end.
    EXPECT_THROW(f.read(2), IoError);
}

TEST(RecordFile, SectionCountIsAtLeastOne) {
    TempDir dir;
    auto path = dir / "p.rd2";
    for (std::size_t records : {0u, 1u, 2u, 3u}) {
        test::writeBytes(path, std::vector<std::uint8_t>(records * SectionRecord::Size, 0));
        EXPECT_EQ(sectionCount(path), records < 2 ? 1 : static_cast<int>(records) - 1) << records;
    }
    EXPECT_THROW(sectionCount(dir / "missing.rd2"), IoError);
}

TEST(RecordFile, MissingFileIsAnIoErrorAndReadersNeedNoWriteAccess) {
    TempDir dir;
    EXPECT_THROW(RecordFile::open(dir / "none.rd1", GeneralRecord::Size, RecordFile::Mode::ReadOnly),
                 IoError);
    auto path = dir / "p.rd1";
    GeneralRecord g;
    g.FileVersion = 2;
    writeAllRecords(path, std::vector<GeneralRecord>{g});
    ::chmod(path.c_str(), 0444);
    EXPECT_EQ(readRecordAt<GeneralRecord>(path, 0).FileVersion, 2);
    EXPECT_THROW(readRecordAt<GeneralRecord>(path, 1), IoError);
}

TEST(RecordFile, TruncateAndInPlaceWrite) {
    TempDir dir;
    auto path = dir / "p.rd2";
    std::vector<SectionRecord> recs(4);
    for (int i = 0; i < 4; ++i)
        recs[i].StartNode = std::to_string(i);
    writeAllRecords(path, recs);
    SectionRecord changed = readRecordAt<SectionRecord>(path, 2);
    changed.Length = 12.5f;
    writeRecordAt(path, 2, changed);
    {
        auto f = RecordFile::open(path, SectionRecord::Size, RecordFile::Mode::ReadWrite);
        f.seek(3);
        f.truncate();
    }
    auto all = readAllRecords<SectionRecord>(path);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].StartNode, "2");
    EXPECT_EQ(all[2].Length, 12.5f);
}

TEST(RecordFile, WholeFileRewriteLeavesNoTemporaryAndKeepsOldFileOnFailure) {
    TempDir dir;
    auto path = dir / "p.rmd";
    writeAllRecords(path, std::vector<MaterialQuantityRecord>(2));
    writeAllRecords(path, std::vector<MaterialQuantityRecord>(3));
    EXPECT_EQ(readAllRecords<MaterialQuantityRecord>(path).size(), 3u);
    int files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);

    // A target that cannot be replaced (a folder of that name) fails and leaves it as it was.
    auto blocked = dir / "blocked.rmd";
    std::filesystem::create_directory(blocked);
    std::filesystem::create_directory(blocked / "inner");
    EXPECT_THROW(writeAllRecords(blocked, std::vector<MaterialQuantityRecord>(1)), IoError);
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inner"));
    files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 2);
}

TEST(Paths, CaseInsensitiveFallbackAndUnsafeNames) {
    TempDir dir;
    test::writeBytes(dir / "STAL.RRM", {});
    EXPECT_EQ(resolveExisting(dir / "Stal.rrm"), dir / "STAL.RRM");
    test::writeBytes(dir / "Exakt.rrm", {});
    EXPECT_EQ(resolveExisting(dir / "Exakt.rrm"), dir / "Exakt.rrm");
    EXPECT_FALSE(resolveExisting(dir / "Koppar.rrm"));
    // Two names that differ only in case: ambiguous unless one matches exactly.
    test::writeBytes(dir / "Rör.rvm", {});
    test::writeBytes(dir / "RÖR.rvm", {});
    EXPECT_FALSE(resolveExisting(dir / "rör.rvm"));
    EXPECT_EQ(resolveExisting(dir / "RÖR.rvm"), dir / "RÖR.rvm");

    for (const char* bad : {"", ".", "..", "a/b", "..\\x", "../Stal"})
        EXPECT_FALSE(isSafeFileName(bad)) << bad;
    EXPECT_FALSE(isSafeFileName(std::string("a\0b", 3)));
    EXPECT_TRUE(isSafeFileName("Stål 2"));

    ProjectFiles files{dir / "Net"};
    test::writeBytes(dir / "NET.RD1", {});
    EXPECT_EQ(files.general(), dir / "NET.RD1");
    EXPECT_EQ(files.sections(), dir / "Net.rd2"); // new files get the extension as written
}

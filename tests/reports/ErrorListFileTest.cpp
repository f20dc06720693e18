/*
 * Checks ErrorListFile, which serves an error file's records as list rows. It counts whole
 * records, fetches any row by index and turns a record into its section, node and message texts.
 * It also collects each distinct text for filtering and gives a stamp that tells when the file was
 * written again. Records are written with the record-file helpers, and error builds each one with
 * Kind 1.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/RecordFile.h"
#include "reports/ErrorListFile.h"
#include "support/TempDir.h"

namespace vesklar::test {
namespace {

using reports::ErrorListFile;

// SectionNumber is 16 bits wide, so the number is narrowed. The tests use values up to 999 and -3,
// which fit.
ErrorRecord error(int number, std::string start, std::string end, std::string message) {
    ErrorRecord e;
    e.Kind = 1;
    e.SectionNumber = static_cast<std::int16_t>(number);
    e.StartNode = std::move(start);
    e.EndNode = std::move(end);
    e.Message = std::move(message);
    return e;
}

TEST(ErrorListFile, RowsAreTheRecordsInOrderReadABlockAtATime) {
    TempDir dir;
    const auto path = dir / "P.rf";
    std::vector<ErrorRecord> records;
    for (int i = 0; i < 1000; ++i)
        records.push_back(error(i, std::to_string(i), std::to_string(i / 2), "Fel " + std::to_string(i % 7)));
    writeAllRecords(path, records);
    // A trailing partial record is no row.
    std::ofstream(path, std::ios::binary | std::ios::app) << "xyz";
    ErrorListFile file(path);
    ASSERT_EQ(file.count(), 1000u);
    // Rows are fetched out of order and on both sides of 256 and 512, and each one must still
    // return its own record.
    for (std::size_t row : {999u, 0u, 255u, 256u, 511u, 700u}) {
        const auto e = file.record(row);
        ASSERT_TRUE(e) << row;
        EXPECT_EQ(e->SectionNumber, static_cast<std::int16_t>(row));
        EXPECT_EQ(e->Message, "Fel " + std::to_string(row % 7));
    }
    EXPECT_FALSE(file.record(1000));
    // Row 5 has start "5" and end 5/2 = 2, so the nodes read "5 - 2".
    const reports::ErrorListRow row = reports::errorListRow(*file.record(5));
    EXPECT_EQ(row.section, "5");
    EXPECT_EQ(row.nodes, "5 - 2");
    EXPECT_EQ(row.message, "Fel 5");

    // Cut after it was opened: the rows no longer in the file are none, not an error.
    std::filesystem::resize_file(path, 300 * ErrorRecord::Size);
    EXPECT_FALSE(file.record(600));
    ASSERT_TRUE(file.record(299));
    EXPECT_EQ(file.record(299)->SectionNumber, 299);
}

TEST(ErrorListFile, DistinctTextsOnceEachInTheOrderMet) {
    TempDir dir;
    const auto path = dir / "P.rf";
    writeAllRecords(
        path, std::vector{error(1, "A", "B", "Omvänd numrering"), error(2, "A", "C", "Omvänd numrering"),
                          error(1, "D", "B", "Flöde saknas"), error(-3, "A", "B", "Omvänd numrering")});
    // Repeats are dropped and first-met order is kept: the sections are 1, 2 and -3, with the
    // second 1 skipped. longerMessage stays 0 when nothing was dropped. An ErrorListFile built
    // without a path gives empty lists.
    const auto texts = ErrorListFile(path).distinctTexts();
    EXPECT_EQ(texts.messages, (std::vector<std::string>{"Omvänd numrering", "Flöde saknas"}));
    EXPECT_EQ(texts.startNodes, (std::vector<std::string>{"A", "D"}));
    EXPECT_EQ(texts.endNodes, (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(texts.sections, (std::vector<std::int16_t>{1, 2, -3}));
    EXPECT_EQ(texts.longerMessage, 0u);
    EXPECT_TRUE(ErrorListFile().distinctTexts().messages.empty());
}

TEST(ErrorListFile, MoreDistinctTextsThanKeptGiveTheirLength) {
    TempDir dir;
    const auto path = dir / "P.rf";
    constexpr std::size_t Kept = reports::ErrorListTexts::MaxDistinct;
    std::vector<ErrorRecord> records;
    // Builds MaxDistinct + 100 distinct messages, so 100 of them are not kept.
    for (std::size_t i = 0; i < Kept + 100; ++i)
        records.push_back(error(1, "A", "B", "m" + std::to_string(i)));
    // The longest message comes after the kept ones: 40 characters.
    records.back().Message = std::string(40, 'x');
    writeAllRecords(path, records);
    const auto texts = ErrorListFile(path).distinctTexts();
    EXPECT_EQ(texts.messages.size(), Kept);
    // longerMessage reports the length of the longest message among those not kept, here 40. The
    // kept "m" + number texts are shorter.
    EXPECT_EQ(texts.longerMessage, 40u);
}

TEST(ErrorListFile, StampChangesWhenTheFileIsWrittenAgain) {
    TempDir dir;
    const auto path = dir / "P.rf";
    // A missing file gives a stamp with exists false. An unchanged file gives equal stamps, and
    // appending a record changes the stamp. Setting the write time an hour back lowers modifiedNs.
    EXPECT_FALSE(reports::fileStamp(path).exists);
    writeAllRecords(path, std::vector{error(1, "A", "B", "ett")});
    const auto first = reports::fileStamp(path);
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(reports::fileStamp(path), first);
    EXPECT_TRUE(first.recent()) << "just written";
    appendRecord(path, error(2, "B", "C", "två"));
    EXPECT_NE(reports::fileStamp(path), first);
    // Written an hour ago: the stamp tells.
    std::filesystem::last_write_time(path,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_LT(reports::fileStamp(path).modifiedNs, first.modifiedNs);
}

} // namespace
} // namespace vesklar::test

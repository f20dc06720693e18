/*
 * Tests that load heat-loss files into radiator rows, write one radiator's link back into such a
 * file, number heat-loss files in a link file, and turn heat outputs and volumes into transfer
 * texts. HeatLossFileTest gives each test a fresh folder; a test writes a file with the test
 * helpers, reads it through loadHeatLossFile or acts on it, and compares the file's bytes before
 * and after. The link-file tests drive linkFileNumber through denied writes, kills and failing
 * syncs, then check the folder's listing, so they prove the result and that nothing half-made is
 * left. The last two tests check radiatorFlowText and radiatorVolumeText against worked values.
 */
#include <gtest/gtest.h>

#include "model/Durability.h"
#include "model/Errors.h"
#include "model/RadiatorFiles.h"
#include "model/RecordFile.h"
#include "model/SaveJournal.h"
#include "support/DenyWrites.h"
#include "support/HeatLossFiles.h"
#include "support/KilledProcess.h"
#include "support/ProjectLocks.h"
#include "support/TempDir.h"

using namespace vesklar;
using vesklar::test::TempDir;

namespace {

// Reads a little-endian signed 32-bit value from the four bytes at offset, e.g. 03 00 00 00 gives
// 3; the top byte is made unsigned before its shift by 24 so a byte of 0x80 or more does not shift
// into the sign bit of an int. The caller must keep offset + 3 inside bytes, as operator[] does
// not check.
std::int32_t int32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return static_cast<std::int32_t>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
                                     static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

// Reads a text stored as one length byte followed by its characters, e.g. a length byte of 3 then
// 'A', '1', '2' gives "A12"; such a text therefore holds at most 255 characters.
std::string textAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset + 1), bytes[offset]);
}

// The byte offsets that differ between two files of the same size.
std::vector<std::size_t> changedBytes(const std::vector<std::uint8_t>& a,
                                      const std::vector<std::uint8_t>& b) {
    std::vector<std::size_t> out;
    // Only the common length is compared, so bytes past the end of the longer file are never
    // reported; callers check that the sizes match first.
    for (std::size_t j = 0; j < std::min(a.size(), b.size()); ++j)
        if (a[j] != b[j])
            out.push_back(j);
    return out;
}

class HeatLossFileTest : public ::testing::Test {
protected:
    TempDir dir;
    // Members are initialised in declaration order, so dir exists before this path is built from
    // it.
    std::filesystem::path file = dir / "Villa.tdi";

    // Defaults to supply 60 and return 40, the temperatures the sample header is loaded with in
    // the tests that expect Loaded.
    HeatLossList load(const std::string& supply = "60", const std::string& ret = "40") {
        return loadHeatLossFile(file, supply, ret);
    }
    // Loads the file afresh on every call, so it sees what a previous write left. With no match it
    // records a failure without stopping the test and returns an empty row.
    RadiatorRow rowOf(int k, int i) {
        for (const auto& r : load().rows)
            if (r.roomRecord == k && r.slot == i)
                return r;
        ADD_FAILURE() << "no row for room " << k << " slot " << i;
        return {};
    }
};

} // namespace

TEST_F(HeatLossFileTest, RoomsAndRadiatorsBecomeRowsWithBlankRowsBetweenRooms) {
    test::writeHeatLossFile(file, test::sampleRooms());
    const HeatLossList list = load();
    ASSERT_EQ(list.status, HeatLossList::Status::Loaded);
    // The flag is true only on a room's first row, and each room ends with an empty row; the last
    // two numbers are the room's record and the radiator's slot, with slot 0 for the room that has
    // no radiator.
    const std::vector<RadiatorRow> expected = {
        {"101 Hall", true, "C22 600x1000", "1000", "2,5", "", 1, 1},
        // An empty heat output shows the second text.
        {"101 Hall", false, "C11 300x500", "450", "0,3", "", 1, 2},
        {},
        // A room whose first type is empty keeps its name row alone.
        {"102 Förråd", true, "", "", "", "", 2, 0},
        {},
        {"103 Kök", true, "C33 600x1200", "1250", "3.5", "", 3, 1},
        {},
    };
    EXPECT_EQ(list.rows, expected);
}

TEST_F(HeatLossFileTest, TwentySlotsAreTheMostARoomHas) {
    std::vector<test::TestRadiator> radiators;
    for (int i = 1; i <= 20; ++i)
        radiators.push_back({"R" + std::to_string(i), std::to_string(100 * i), "1", "", "", 0});
    test::writeHeatLossFile(file, {{"201 Sal", radiators}});
    const auto rows = load().rows;
    // Twenty radiators give twenty rows plus the room's closing empty row; index 19 holds the
    // twentieth slot.
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows[19].radiatorType, "R20");
    EXPECT_EQ(rows[19].slot, 20);
    EXPECT_FALSE(rows[20].hasRadiator());
}

TEST_F(HeatLossFileTest, FileWithoutRoomsIsOneBlankRow) {
    test::writeHeatLossFile(file, {});
    const auto list = load();
    EXPECT_EQ(list.status, HeatLossList::Status::Loaded);
    // Even with no rooms the list is not empty: it holds exactly one empty row.
    EXPECT_EQ(list.rows, std::vector<RadiatorRow>{RadiatorRow{}});
}

TEST_F(HeatLossFileTest, VersionAndTemperaturesOfTheHeaderAreChecked) {
    struct Case {
        test::TestHeader header;
        std::string supply, ret;
        HeatLossList::Status status;
    };
    // A version text with a leading space still reads as 1; only another version, or a supply or
    // return temperature other than the caller's, refuses the file.
    const Case cases[] = {
        {{"1", "60", "40"}, "60", "40", HeatLossList::Status::Loaded},
        {{" 1", "60", "40"}, "60", "40", HeatLossList::Status::Loaded},
        {{"2", "60", "40"}, "60", "40", HeatLossList::Status::WrongVersion},
        {{"1", "55", "40"}, "60", "40", HeatLossList::Status::TemperaturesDiffer},
        {{"1", "60", "45"}, "60", "40", HeatLossList::Status::TemperaturesDiffer},
        {{"1", "70", "50"}, "70", "50", HeatLossList::Status::Loaded},
    };
    for (const Case& c : cases) {
        test::writeHeatLossFile(file, test::sampleRooms(), c.header);
        const auto list = load(c.supply, c.ret);
        EXPECT_EQ(list.status, c.status) << c.header.version << " " << c.header.supply << "-" << c.header.ret;
        // Rows are filled exactly when the file is loaded, so a refused file gives no rows at all.
        EXPECT_EQ(list.rows.empty(), c.status != HeatLossList::Status::Loaded);
    }
}

TEST_F(HeatLossFileTest, TextsThatAreNoWholeNumbersAndUnreadableFilesAreErrors) {
    // A version that is no whole number, a caller's temperature with a decimal comma, too few
    // bytes for a header record and a missing file each throw rather than return a status.
    test::writeHeatLossFile(file, test::sampleRooms(), {"ett", "60", "40"});
    EXPECT_THROW(load(), ConversionError);
    test::writeHeatLossFile(file, test::sampleRooms(), {"1", "60", "40"});
    EXPECT_THROW(load("60,5", "40"), ConversionError);
    test::writeBytes(file, std::vector<std::uint8_t>(100, 1));
    EXPECT_THROW(load(), IoError) << "no whole header record";
    EXPECT_THROW(loadHeatLossFile(dir / "saknas.tdi", "60", "40"), IoError);
}

TEST_F(HeatLossFileTest, LinkWritesExactlyTheSlotsStartNodeAndNumber) {
    test::writeHeatLossFile(file, test::sampleRooms());
    const auto before = test::readBytes(file);
    // Room record 1, slot 2 is the second radiator of the first room.
    const RadiatorRow row = rowOf(1, 2);

    ASSERT_EQ(writeRadiatorLink(file, row, "A12", 3), RadiatorLinkResult::Written);

    const auto after = test::readBytes(file);
    ASSERT_EQ(after.size(), before.size());
    // Record 1, slot index 1: start node at 5154 + 4327 + 16, number at 5154 + 5047 + 4.
    const std::size_t start = 5154 + 4343, number = 5154 + 5051;
    EXPECT_EQ(textAt(after, start), "A12");
    EXPECT_EQ(int32At(after, number), 3);
    // Every byte that differs must lie in the 16 bytes of the start node or the 4 bytes of the
    // number, so the write moved nothing else.
    for (std::size_t j : changedBytes(before, after))
        EXPECT_TRUE((j >= start && j < start + 16) || (j >= number && j < number + 4)) << "byte " << j;
    // Index 1 of the rows is room 1, slot 2, as in the first test's expected list.
    EXPECT_EQ(load().rows[1].sectionStart, "A12");
}

TEST_F(HeatLossFileTest, LinkCutsTheStartNodeTo15Characters) {
    test::writeHeatLossFile(file, test::sampleRooms());
    // 18 characters go in and 15 come out: a length byte and 15 characters fill the 16 bytes the
    // start node may change.
    ASSERT_EQ(writeRadiatorLink(file, rowOf(3, 1), "1234567890ABCDEFGH", 0), RadiatorLinkResult::Written);
    EXPECT_EQ(rowOf(3, 1).sectionStart, "1234567890ABCDE");
}

TEST_F(HeatLossFileTest, LinkRefusesWhenTheFileNoLongerHoldsTheRowsRadiator) {
    test::writeHeatLossFile(file, test::sampleRooms());
    // The row is taken from the original file; each case then rewrites the file under it, and the
    // link must notice that the file no longer matches the row.
    const RadiatorRow row = rowOf(1, 1);
    // Copies the sample rooms and applies one change to the copy only.
    auto changedRooms = [](auto change) {
        auto rooms = test::sampleRooms();
        change(rooms);
        return rooms;
    };
    struct Case {
        const char* what;
        std::vector<test::TestRoom> rooms;
        test::TestHeader header;
    };
    // Between them the cases cover the room's name, the radiator's type, output and volume, the
    // room's place, the header's version and the room's existence.
    const Case cases[] = {
        {"room renamed", changedRooms([](auto& r) { r[0].name = "101 Hallen"; }), {}},
        {"type changed", changedRooms([](auto& r) { r[0].radiators[0].type = "C21 600x1000"; }), {}},
        {"output changed", changedRooms([](auto& r) { r[0].radiators[0].heatOutput = "1100"; }), {}},
        {"volume changed", changedRooms([](auto& r) { r[0].radiators[0].volume = "2,6"; }), {}},
        {"rooms moved", changedRooms([](auto& r) { std::swap(r[0], r[2]); }), {}},
        {"version changed", test::sampleRooms(), {"2", "60", "40"}},
        {"room gone", {}, {}},
    };
    for (const Case& c : cases) {
        test::writeHeatLossFile(file, c.rooms, c.header);
        const auto before = test::readBytes(file);
        EXPECT_EQ(writeRadiatorLink(file, row, "A1", 0), RadiatorLinkResult::FileChanged) << c.what;
        // A refused link leaves every byte of the file as it was.
        EXPECT_EQ(test::readBytes(file), before) << c.what;
    }
    test::writeHeatLossFile(file, test::sampleRooms());
    const auto before = test::readBytes(file);
    // Room records 0 and -1 and slots 0 and 21 (past the twenty a room has) name no radiator, so
    // they are refused the same way without writing.
    for (auto [k, i] : {std::pair{0, 1}, {1, 0}, {1, 21}, {-1, 1}}) {
        RadiatorRow bad = row;
        bad.roomRecord = k;
        bad.slot = i;
        EXPECT_EQ(writeRadiatorLink(file, bad, "A1", 0), RadiatorLinkResult::FileChanged) << k << "/" << i;
    }
    EXPECT_EQ(test::readBytes(file), before);
}

TEST_F(HeatLossFileTest, LinkIntoAFileThatCannotBeWrittenNamesItAndChangesNothing) {
    test::writeHeatLossFile(file, test::sampleRooms());
    const RadiatorRow row = rowOf(1, 1);
    const auto before = test::readBytes(file);
    {
        // Writes in the folder are denied only while deny is in scope.
        test::DenyWrites deny(dir.path());
        try {
            // The result is ignored: reaching the next line means no exception was thrown.
            writeRadiatorLink(file, row, "A1", 0);
            ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
            EXPECT_EQ(e.file(), file.string());
        }
    }
    // Checked after deny has ended its scope.
    EXPECT_EQ(test::readBytes(file), before);
}

namespace {

class LinkFileTest : public ::testing::Test {
protected:
    TempDir dir;
    // base is the project's path without extension; links is the link file beside it.
    std::filesystem::path base = dir / "Villa";
    std::filesystem::path links = dir / "Villa.rtl";
};

// Names come in directory order; callers only compare lists of at most one name, so order does not
// matter here.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    return names;
}

} // namespace

TEST_F(LinkFileTest, FilesAreNumberedInTheOrderOfFirstUse) {
    EXPECT_EQ(firstLinkedPath(links), std::nullopt);
    EXPECT_EQ(linkFileNumber(links, base, "/hus/plan1.tdi"), 0);
    EXPECT_EQ(linkFileNumber(links, base, "/hus/plan2.tdi"), 1);
    EXPECT_EQ(linkFileNumber(links, base, "/hus/plan1.tdi"), 0) << "a known file adds no record";
    EXPECT_EQ(linkFileNumber(links, base, "/hus/Plan1.tdi"), 2) << "another letter case is another file";

    // Three records: the repeated path added none.
    const auto records = readAllRecords<RadiatorLinkRecord>(links);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].ProjectBase, base.string());
    EXPECT_EQ(records[2].HeatLossPath, "/hus/Plan1.tdi");
    // The two leading bytes are not used and stay zero.
    const auto bytes = test::readBytes(links);
    EXPECT_EQ(bytes[516], 0);
    EXPECT_EQ(bytes[517], 0);
    EXPECT_EQ(bytes[518], 1);
    // The first record's path; before any record existed the answer was nullopt.
    EXPECT_EQ(firstLinkedPath(links), "/hus/plan1.tdi");
}

TEST_F(LinkFileTest, NumbersFollowTheLastRecordAndTheLastMatchWins) {
    std::vector<RadiatorLinkRecord> records(2);
    records[0].FileNumber = 4;
    records[0].HeatLossPath = "/a.tdi";
    records[1].FileNumber = 7;
    records[1].HeatLossPath = "/a.tdi";
    writeAllRecords(links, records);
    // When a path appears twice the last record's number wins: 7, not 4.
    EXPECT_EQ(linkFileNumber(links, base, "/a.tdi"), 7);
    // A new path gets the last record's number plus one, 8, not the record count 2.
    EXPECT_EQ(linkFileNumber(links, base, "/b.tdi"), 8);
}

TEST_F(LinkFileTest, PathsThatDoNotFitAreRefusedBeforeAnythingIsWritten) {
    EXPECT_TRUE(fitsLinkFile("/hus/" + std::string(246, 'a') + ".tdi")); // 255 characters
    // One more character, 256 in all, no longer fits.
    EXPECT_FALSE(fitsLinkFile("/hus/" + std::string(247, 'a') + ".tdi"));
    EXPECT_TRUE(fitsLinkFile("/hus/Förråd.tdi"));
    // A path with ö and å fits but one with Ω does not.
    EXPECT_FALSE(fitsLinkFile("/hus/Ω.tdi"));
    EXPECT_THROW(linkFileNumber(links, base, "/hus/Ω.tdi"), IoError);
    // The refusal comes before the link file is created.
    EXPECT_FALSE(std::filesystem::exists(links));
}

TEST_F(LinkFileTest, AFolderThatCannotBeWrittenLeavesNoLinkFile) {
    {
        test::DenyWrites deny(dir.path());
        // With the folder denied, a first link throws and leaves no link file.
        EXPECT_THROW(linkFileNumber(links, base, "/hus/plan1.tdi"), IoError);
    }
    EXPECT_FALSE(std::filesystem::exists(links));
    ASSERT_EQ(linkFileNumber(links, base, "/hus/plan1.tdi"), 0);
    const auto before = test::readBytes(links);
    {
        test::DenyWrites deny(dir.path());
        EXPECT_THROW(linkFileNumber(links, base, "/hus/plan2.tdi"), IoError);
        // Finding a known path needs no write, so it works in a read-only folder, while the
        // refused new path leaves the file's bytes unchanged.
        EXPECT_EQ(linkFileNumber(links, base, "/hus/plan1.tdi"), 0) << "a known file is still found";
    }
    EXPECT_EQ(test::readBytes(links), before);
}

TEST_F(LinkFileTest, TheFirstLinkMakesTheFileWholeOrNotAtAll) {
    // Killed right after the file is made, and inside its first record.
    for (const rlim_t limit : {0, 100}) {
        SCOPED_TRACE("killed at byte " + std::to_string(limit));
        // The run is killed rather than failing, so nothing linkFileNumber would do after a
        // failure gets to run; what stays is what a crash leaves.
        test::killedWhenAFileGrowsBeyond(limit, [&] { linkFileNumber(links, base, "/hus/plan1.tdi"); });
        EXPECT_FALSE(std::filesystem::exists(links));
        // The opening of the project removes what the killed run staged.
        EXPECT_EQ(recoverInterruptedSave(test::lockOf(base)).outcome, SaveRecovery::Nothing);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{});
    }
    // An empty link file, as a run killed before the file was made whole left it, holds no link.
    test::writeBytes(links, {});
    // The empty file counts as holding no records, so the first path gets 0 and the file then
    // holds exactly one record.
    EXPECT_EQ(linkFileNumber(links, base, "/hus/plan1.tdi"), 0);
    EXPECT_EQ(readAllRecords<RadiatorLinkRecord>(links).size(), 1u);
}

TEST_F(LinkFileTest, AFailedFirstLinkLeavesTheUsersDanglingLinkAsItWas) {
    // The user's link names a link file that is not there (moved away, or on a share not mounted).
    const std::filesystem::path named = "arkiv/Villa.rtl";
    std::filesystem::create_symlink(named, links);
    // A link to a missing file reads as no links at all.
    EXPECT_EQ(firstLinkedPath(links), std::nullopt);

    EXPECT_THROW(linkFileNumber(links, base, "/hus/plan1.tdi"), IoError);

    // The failed call must neither remove nor replace the symbolic link, and must leave no other
    // name in the folder.
    ASSERT_TRUE(std::filesystem::is_symlink(links)) << "the user's link was removed";
    EXPECT_EQ(std::filesystem::read_symlink(links), named);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Villa.rtl"});
}

TEST_F(LinkFileTest, AFailureOnceTheFirstLinkFileIsInPlaceKeepsIt) {
    // The folder's sync after the rename fails: the file already stands whole under its name.
    const SyncObserver earlier = observeSyncs([](const std::filesystem::path& synced, bool isFolder) {
        if (isFolder)
            throw IoError(synced.string(), "Input/output error");
    });
    EXPECT_THROW(linkFileNumber(links, base, "/hus/plan1.tdi"), IoError);
    // The earlier hook is put back before any ASSERT, so a failing assertion cannot leave the
    // throwing hook in place for later tests.
    observeSyncs(earlier);

    ASSERT_EQ(namesIn(dir.path()), std::vector<std::string>{"Villa.rtl"});
    const auto records = readAllRecords<RadiatorLinkRecord>(links);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].FileNumber, 0);
    EXPECT_EQ(records[0].HeatLossPath, "/hus/plan1.tdi");
    // The next call finds the path and adds no record, as the size check after it shows.
    EXPECT_EQ(linkFileNumber(links, base, "/hus/plan1.tdi"), 0) << "the file is known on the next try";
    EXPECT_EQ(readAllRecords<RadiatorLinkRecord>(links).size(), 1u);
}

TEST(RadiatorTransferTexts, FlowInThePagesUnit) {
    // 1000 W at 60/40 °C, c = 4182: 1000 / (20 · 4182) = 0.0119560 l/s = 43.04 l/h.
    // 2000 W at 70/50 °C, c = 4000: 2000 / (20 · 4000) = 0.025 l/s = 90 l/h.
    // 523 W at 40/60 °C (reversed), c = 4182: 0.0062530 l/s = 22.51 l/h.
    struct Case {
        const char* heat;
        FlowUnit unit;
        long ts, tr, c;
        bool dp;
        const char* flow;
    };
    // ts and tr are the supply and return temperatures, c the specific heat, dp whether a decimal
    // point rather than a comma is written. In Watt the heat text comes back unchanged even with
    // equal temperatures and c 0; litres per hour round to whole (43.04 to 43, 22.51 to 23);
    // litres per second show four decimals. Reversed temperatures give the same positive flow as
    // the right order.
    const Case cases[] = {
        {"1000", FlowUnit::Watt, 60, 40, 4182, true, "1000"},
        {"1000", FlowUnit::Watt, 60, 60, 0, true, "1000"},
        {"1000", FlowUnit::LitrePerHour, 60, 40, 4182, true, "43"},
        {"2000", FlowUnit::LitrePerHour, 70, 50, 4000, true, "90"},
        {"523", FlowUnit::LitrePerHour, 40, 60, 4182, true, "23"},
        {"1000", FlowUnit::LitrePerSecond, 60, 40, 4182, true, "0.0120"},
        {"1000", FlowUnit::LitrePerSecond, 60, 40, 4182, false, "0,0120"},
        {"2000", FlowUnit::LitrePerSecond, 70, 50, 4000, true, "0.0250"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(radiatorFlowText(c.heat, c.unit, c.ts, c.tr, c.c, c.dp), c.flow) << c.heat << " " << c.flow;
    // Equal temperatures in a flow unit, and c 0, have no flow and throw CalcError; a heat that is
    // empty or no whole number throws ConversionError, even in Watt.
    EXPECT_THROW(radiatorFlowText("1000", FlowUnit::LitrePerHour, 60, 60, 4182, true), CalcError);
    EXPECT_THROW(radiatorFlowText("1000", FlowUnit::LitrePerSecond, 60, 40, 0, true), CalcError);
    EXPECT_THROW(radiatorFlowText("1000,5", FlowUnit::Watt, 60, 40, 4182, true), ConversionError);
    EXPECT_THROW(radiatorFlowText("", FlowUnit::LitrePerHour, 60, 40, 4182, true), ConversionError);
}

TEST(RadiatorTransferTexts, VolumeRoundsHalvesToEvenAndIsAtLeastOneLitre) {
    // 2,5 rounds to 2 and 3,5 to 4; 0,3 rounds to 0 and is raised to 1, as are 0 and -2. Comma and
    // point both work as the decimal sign, and 32767 is the largest volume accepted.
    const std::pair<const char*, const char*> cases[] = {
        {"0,3", "1"}, {"2,5", "2"}, {"3,5", "4"}, {"3.5", "4"},
        {"0", "1"},   {"-2", "1"},  {"12", "12"}, {"32767", "32767"},
    };
    for (auto [volume, litres] : cases)
        EXPECT_EQ(radiatorVolumeText(volume), litres) << volume;
    // Empty text, text with words, 32768 and two decimal signs are all refused.
    for (const char* bad : {"", "ca 2", "32768", "2,5,1"})
        EXPECT_THROW(radiatorVolumeText(bad), ConversionError) << bad;
}

/*
 * Checks the general change that swaps a pipe material, a valve type or the fixed pipe dimensions
 * across a project's sections, first on in-memory records and then on the project files. The pure
 * tests rebuild the records from smallProject for each case and check the lists of existing types,
 * the dimension views, the nearest-dimension choice, which sections a change reaches and the
 * resulting fields. The file tests write that project to a temporary directory and run
 * runGeneralChange, which backs up the section file before it writes anything. readBackup then
 * reads the backup, and restoreBackup takes its result and copies it back.
 */
#include <gtest/gtest.h>

#include "calc/GeneralChanges.h"
#include "model/Errors.h"
#include "model/RecordFile.h"
#include "reports/ReviewLists.h"
#include "support/DenyWrites.h"
#include "support/ProjectFixture.h"
#include "support/RegisterRows.h"
#include "support/TempDir.h"

namespace vesklar::test {
namespace {

using calc::ChangeKind;
using calc::ChangeScope;

// Three sections: a connection pipe of steel, a distribution pipe of steel with a control valve,
// and a connection pipe of copper without throttle valve.
std::vector<SectionRecord> smallProject() {
    SectionRecord a = makeSection("1", "2", "Stal");
    // TerminalFlag 1 marks a connection pipe and 0 a distribution pipe: ConnectionOnly reaches
    // sections 1 and 3, DistributionOnly reaches section 2.
    a.TerminalFlag = 1;
    a.FixedDimension = 20;
    a.PipeDimension = 25;
    a.ThrottleValve = "Injust";
    a.ShutOffValve = "Kulvent";
    // A stored authority of 0 lets the authority test see the default of 50 put in on an
    // unrestricted change.
    a.Authority = 0;
    SectionRecord b = makeSection("2", "3", "Stal");
    b.TerminalFlag = 0;
    b.FixedDimension = 0;
    b.PipeDimension = 32;
    b.ThrottleValve = "Injust";
    b.ControlValve = "Styrvent";
    b.Authority = 30;
    SectionRecord c = makeSection("4", "2", "Koppar");
    c.TerminalFlag = 1;
    c.FixedDimension = 15;
    c.PipeDimension = 18;
    // Section 3 has an empty throttle, control and shut-off valve, so changes from the empty type
    // reach it.
    c.Authority = 40;
    // The blank record at index 0 makes each section's number equal its index, so out.records[k]
    // is section k.
    std::vector<SectionRecord> records{SectionRecord{}, a, b, c};
    // Encoding after all fields are set gives the byte baseline that untouched records must still
    // match after a change.
    for (auto& r : records)
        r.raw = encodeRecord(r);
    return records;
}

// Maps a change kind to the text field it rewrites; any kind without a valve field falls to
// PipeMaterial.
const std::string& fieldOf(const SectionRecord& s, ChangeKind kind) {
    switch (kind) {
    case ChangeKind::ThrottleValve:
        return s.ThrottleValve;
    case ChangeKind::ControlValve:
        return s.ControlValve;
    case ChangeKind::ShutOffValve:
        return s.ShutOffValve;
    default:
        return s.PipeMaterial;
    }
}

// "Stal" appears once although sections 1 and 2 hold it, and "Record0" is never listed, so record
// 0 is skipped. The empty control valves of sections 1 and 3 are left out too.
TEST(GeneralChangesTest, ExistingTypesAreTheDistinctNonEmptyValuesInFileOrder) {
    auto records = smallProject();
    records[0].PipeMaterial = "Record0"; // record 0 holds no section
    const struct {
        ChangeKind kind;
        std::vector<std::string> expected;
    } cases[] = {
        {ChangeKind::PipeMaterial, {"Stal", "Koppar"}},
        {ChangeKind::ThrottleValve, {"Injust"}},
        {ChangeKind::ControlValve, {"Styrvent"}},
        {ChangeKind::ShutOffValve, {"Kulvent"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc::existingTypes(records, c.kind), c.expected) << int(c.kind);
}

// Diameters are stored in metres and shown in millimetres in a five-wide field: 0.0161 m gives
// 16.1 mm, padded to " 16.1".
TEST(GeneralChangesTest, DimensionViewShowsMillimetresWithOneDecimalRightAligned) {
    const auto rows = calc::dimensionRows(
        {registerRow(15, 0.0161f, 0), registerRow(100, 0.1f, 0), registerRow(1200, 1.2345f, 0)});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].dimension, 15);
    EXPECT_EQ(rows[0].innerDiameterText, " 16.1");
    EXPECT_EQ(rows[1].innerDiameterText, "100.0");
    // Wider than the field: shown whole, never cut.
    EXPECT_EQ(rows[2].innerDiameterText, "1234.5");
}

// The old dimension's diameter comes from the existing view and is compared with the shown text of
// each new row. The closest row wins, an equal distance keeps the earlier row, and a gap of 1000
// mm or more never counts. A dimension of 0, or one missing from the existing view, gives 0.
TEST(GeneralChangesTest, NearestDimension) {
    using Rows = std::vector<calc::DimensionRow>;
    // Dimension 20 has two rows here; the later one, 21.7 mm, is the one used.
    const Rows existing = {{10, " 10.2"}, {20, " 20.0"}, {20, " 21.7"}, {30, " 30.0"}};
    const Rows fresh = {{12, " 12.5"}, {22, " 21.5"}, {25, " 25.0"}};
    // 10.2 mm against 10.1 and 10.3 mm, as the register floats give them: as floats 0.0103 lies
    // nearer (0.0999998 against 0.1000008 mm), in the tenths shown both differ by 1: a tie.
    const Rows tie = calc::dimensionRows({registerRow(11, 0.0101f, 0), registerRow(13, 0.0103f, 0)});
    const Rows oldTen = calc::dimensionRows({registerRow(10, 0.0102f, 0)});
    const struct {
        const char* name;
        std::int16_t old;
        Rows existing, fresh;
        std::int16_t expected;
    } cases[] = {
        {"0 stays 0", 0, existing, fresh, 0},
        {"the last row of the dimension counts", 20, existing, fresh, 22}, // 21.7: |21.5-21.7| = 0.2
        {"nearest", 30, existing, fresh, 25},                              // |25-30| = 5 < |21.5-30| = 8.5
        {"dimension not in the existing view", 40, existing, fresh, 0},
        {"new view without rows", 20, existing, {}, 0},
        {"tie keeps the earlier row", 10, oldTen, tie, 11},
        {"1000 mm or more does not count", 10, {{10, " 10.0"}}, {{50, "1010.0"}, {60, "1009.9"}}, 60},
        {"nothing within 1000 mm", 10, {{10, " 10.0"}}, {{50, "1010.0"}}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc::BytMtrlNearestDim(c.old, c.existing, c.fresh), c.expected) << c.name;
    // A diameter text that cannot be read as a number stops the search with ConversionError rather
    // than giving a result.
    EXPECT_THROW(calc::BytMtrlNearestDim(10, {{10, "nan"}}, fresh), ConversionError);
}

// Matching is exact: "stal" finds nothing. An empty existing type picks out sections whose field
// is empty. matched is true when any section holds the type, even if the scope leaves every such
// section alone, as "Koppar" on distribution pipes shows.
TEST(GeneralChangesTest, TypeChangesFollowKindAndScope) {
    const struct {
        ChangeKind kind;
        std::string existing;
        ChangeScope scope;
        std::vector<int> changed; // sections that get the new type
        bool matched;
    } cases[] = {
        {ChangeKind::PipeMaterial, "Stal", ChangeScope::All, {1, 2}, true},
        {ChangeKind::PipeMaterial, "Stal", ChangeScope::ConnectionOnly, {1}, true},
        {ChangeKind::PipeMaterial, "Stal", ChangeScope::DistributionOnly, {2}, true},
        {ChangeKind::PipeMaterial,
         "Koppar",
         ChangeScope::DistributionOnly,
         {},
         true},                                                          // only outside the scope
        {ChangeKind::PipeMaterial, "stal", ChangeScope::All, {}, false}, // exact comparison
        {ChangeKind::ThrottleValve, "Injust", ChangeScope::All, {1, 2}, true},
        {ChangeKind::ThrottleValve, "Injust", ChangeScope::ConnectionOnly, {1}, true},
        {ChangeKind::ThrottleValve, "", ChangeScope::All, {3}, true},
        {ChangeKind::ControlValve, "Styrvent", ChangeScope::DistributionOnly, {2}, true},
        {ChangeKind::ControlValve, "", ChangeScope::ConnectionOnly, {1, 3}, true},
        {ChangeKind::ShutOffValve, "Kulvent", ChangeScope::All, {1}, true},
        {ChangeKind::ShutOffValve, "Kulvent", ChangeScope::DistributionOnly, {}, true},
    };
    for (const auto& c : cases) {
        const auto before = smallProject();
        calc::GeneralChange change;
        change.kind = c.kind;
        change.existingType = c.existing;
        change.newType = "Ny";
        change.scope = c.scope;
        const auto out = calc::applyGeneralChange(before, change);
        const std::string label =
            std::to_string(int(c.kind)) + " '" + c.existing + "' " + std::to_string(int(c.scope));
        EXPECT_EQ(out.matched, c.matched) << label;
        EXPECT_EQ(out.changed, static_cast<int>(c.changed.size())) << label;
        // Record 0 is checked as well; every record outside the change must keep its encoded bytes
        // unchanged.
        for (int k = 0; k < 4; ++k) {
            const bool changed = std::find(c.changed.begin(), c.changed.end(), k) != c.changed.end();
            if (changed)
                EXPECT_EQ(fieldOf(out.records[k], c.kind), "Ny") << label << " section " << k;
            else
                EXPECT_EQ(out.records[k].raw, before[k].raw) << label << " section " << k;
        }
    }
}

// Section 1 has fixed dimension 20 and section 2 has 0. Rule Zero clears the fixed dimension,
// while rule Nearest maps it through the two dimension views.
TEST(GeneralChangesTest, PipeMaterialChangeSetsTheFixedDimensionByTheRule) {
    calc::GeneralChange change;
    change.kind = ChangeKind::PipeMaterial;
    change.existingType = "Stal";
    change.newType = "Plast";
    change.rule = calc::DimensionRule::Zero;
    auto out = calc::applyGeneralChange(smallProject(), change);
    EXPECT_EQ(out.records[1].FixedDimension, 0);
    EXPECT_EQ(out.records[1].PipeMaterial, "Plast");

    change.rule = calc::DimensionRule::Nearest;
    change.existingRows = {{20, " 21.6"}, {25, " 27.3"}};
    change.newRows = {{16, " 16.0"}, {20, " 20.0"}, {26, " 26.0"}};
    out = calc::applyGeneralChange(smallProject(), change);
    EXPECT_EQ(out.records[1].FixedDimension, 20); // 21.6 mm: |20.0-21.6| = 1.6 < |26.0-21.6| = 4.4
    EXPECT_EQ(out.records[2].FixedDimension, 0);  // 0 stays 0, sized by the calculation
    EXPECT_EQ(out.records[2].PipeMaterial, "Plast");
    // A changed record's raw bytes are rebuilt from its new fields, so they match a fresh
    // encoding.
    EXPECT_EQ(out.records[2].raw, encodeRecord(out.records[2])) << "the changed record is encoded anew";
}

// Lock copies each matching section's PipeDimension into FixedDimension (section 1: 25, section 2:
// 32). Copper section 3 keeps 15.
TEST(GeneralChangesTest, DimensionChangeLocksOrClearsTheFixedDimension) {
    calc::GeneralChange change;
    change.kind = ChangeKind::Dimension;
    change.existingType = "Stal";
    change.dimensionChange = calc::DimensionChange::Lock;
    auto out = calc::applyGeneralChange(smallProject(), change);
    EXPECT_EQ(out.records[1].FixedDimension, 25); // the dimension the last calculation used
    EXPECT_EQ(out.records[2].FixedDimension, 32);
    EXPECT_EQ(out.records[3].FixedDimension, 15) << "another material stays";

    change.dimensionChange = calc::DimensionChange::SetZero;
    change.scope = ChangeScope::ConnectionOnly;
    out = calc::applyGeneralChange(smallProject(), change);
    EXPECT_EQ(out.records[1].FixedDimension, 0);
    EXPECT_EQ(out.records[2].FixedDimension, 0); // was 0
    // Only section 1 counts as changed: section 2 is a distribution pipe, outside ConnectionOnly.
    EXPECT_EQ(out.changed, 1);
    // A dimension change leaves the pipe material as it was.
    EXPECT_EQ(out.records[1].PipeMaterial, "Stal");
}

// A section that gets its first control valve under a restricted scope gets authority 50, even
// over a stored 40. Unrestricted, 50 replaces only a stored 0. Replacing an existing valve keeps
// the stored authority.
TEST(GeneralChangesTest, FirstControlValveGetsAnAuthorityToSizeBy) {
    const struct {
        const char* name;
        std::string existing;
        ChangeScope scope;
        int section;
        std::int16_t expected;
    } cases[] = {
        {"restricted: a new control valve gets 50", "", ChangeScope::ConnectionOnly, 3, 50},
        {"unrestricted, stored 0: 50", "", ChangeScope::All, 1, 50},
        {"unrestricted, stored 40: kept", "", ChangeScope::All, 3, 40},
        {"a valve replaced: kept", "Styrvent", ChangeScope::DistributionOnly, 2, 30},
    };
    for (const auto& c : cases) {
        calc::GeneralChange change;
        change.kind = ChangeKind::ControlValve;
        change.existingType = c.existing;
        change.newType = "Styr2";
        change.scope = c.scope;
        const auto out = calc::applyGeneralChange(smallProject(), change);
        EXPECT_EQ(out.records[c.section].Authority, c.expected) << c.name;
        EXPECT_EQ(out.records[c.section].ControlValve, "Styr2") << c.name;
    }
}

// The new type is truncated to its field: 10 characters for the shut-off valve and 15 for the
// control valve.
TEST(GeneralChangesTest, NewTypeIsCutToItsField) {
    calc::GeneralChange change;
    change.kind = ChangeKind::ShutOffValve;
    change.existingType = "Kulvent";
    change.newType = "Avstangning123456";
    EXPECT_EQ(calc::applyGeneralChange(smallProject(), change).records[1].ShutOffValve, "Avstangnin");
    change.kind = ChangeKind::ControlValve;
    change.existingType = "Styrvent";
    EXPECT_EQ(calc::applyGeneralChange(smallProject(), change).records[2].ControlValve, "Avstangning1234");
}

// PendingChoices is filled by position: kind label, from type, to type, then flags. A set
// dimension-zero flag makes its text win over filled-in types, as the last case shows.
TEST(GeneralChangesTest, PendingChangeText) {
    using P = calc::PendingChoices;
    const struct {
        P choices;
        std::string expected;
    } cases[] = {
        {P{}, ""},
        {P{"Rörmaterial", "Stal", "Koppar"}, "Byt från Stal TILL>> Koppar på alla ledningar"},
        {P{"Rörmaterial", "Stal", "Koppar", true}, "Byt från Stal TILL>> Koppar endast på kopplingsledning"},
        {P{"Strypventiler", "", "Injust", false, true}, " byt  TILL>> Injust endast på fördelningsledning"},
        {P{"", "", "", false, false, true}, "Lås beräknade rördimensioner på alla ledningar"},
        {P{"", "", "", false, false, true, false, true}, "Lås beräknade rördimensioner på kopplingsledning"},
        {P{"", "", "", false, false, false, true, false, true},
         "Byt alla rördimensioner till 0 på fördelningsledning"},
        {P{"Rörmaterial", "Stal", "Koppar", false, false, false, true},
         "Byt alla rördimensioner till 0 på alla ledningar"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calc::pendingChangeText(c.choices), c.expected);
}

// Without the flag, the width is 201 / 2 truncated, minus 3, giving 97. With it, the fourth value
// plus 3 and another 3 come off before halving: (200 − 20 − 3) / 2 = 88.5, truncated to 88. Any
// negative result becomes 0.
TEST(GeneralChangesTest, HalfColumnWidthOfTheDimensionGrids) {
    const struct {
        reports::GridGeometry grid;
        int expected;
    } cases[] = {
        {{201, 1, false, 17}, 97}, // Trunc(201 / 2) - 3
        {{200, 1, true, 17}, 88},  // Trunc((200 - (17 + 3) - 3) / 2) = Trunc(88.5)
        {{4, 1, false, 17}, 0},    // never below 0
        {{10, 1, true, 17}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reports::halfColumnWidth(c.grid), c.expected) << c.grid.width;
}

// --- Backup and restore on files -------------------------------------------------------------

class GeneralChangeFilesTest : public ::testing::Test {
protected:
    // The general record is written with ResultsValid 1, so a test can see a change clear it. The
    // section file is written from the three sections after record 0, and its bytes are kept as
    // the baseline.
    void SetUp() override {
        GeneralRecord general = defaultGeneral();
        general.ResultsValid = 1;
        auto records = smallProject();
        files = writeProject(dir / "Net", general, {records.begin() + 1, records.end()});
        original = readBytes(files.sections());
    }
    calc::GeneralChange throttleChange(const std::string& from, const std::string& to) {
        calc::GeneralChange change;
        change.kind = ChangeKind::ThrottleValve;
        change.existingType = from;
        change.newType = to;
        return change;
    }
    // Reads the results-valid flag straight from record 0 of the general file, so the tests see
    // what was written to disk.
    std::uint8_t resultsValid() { return readRecordAt<GeneralRecord>(files.general(), 0).ResultsValid; }

    TempDir dir;
    ProjectFiles files;
    std::vector<std::uint8_t> original;
};

// The status callback shows the backup is made before the processing. A change that rewrites
// sections clears both the caller's calcValid and the stored flag.
TEST_F(GeneralChangeFilesTest, ChangeWritesTheBackupFirstAndRestoreBringsItBack) {
    bool calcValid = true;
    std::vector<std::string> status;
    const auto out = calc::runGeneralChange(files, throttleChange("Injust", "Radvent"), calcValid,
                                            [&](const std::string& s) { status.push_back(s); });
    EXPECT_EQ(status, (std::vector<std::string>{"Skapar Backupp", "Bearbetar"}));
    EXPECT_EQ(out.changed, 2);
    EXPECT_FALSE(calcValid);
    EXPECT_EQ(resultsValid(), 0);
    EXPECT_EQ(readBytes(files.backup()), original);
    EXPECT_EQ(readAllRecords<SectionRecord>(files.sections())[2].ThrottleValve, "Radvent");

    // A second change backs up the state after the first.
    const auto afterFirst = readBytes(files.sections());
    // An empty callback is accepted; this second backup overwrites the first with the state after
    // the first change.
    calc::runGeneralChange(files, throttleChange("Radvent", "Injust2"), calcValid, {});
    EXPECT_EQ(readBytes(files.backup()), afterFirst);

    const auto backup = calc::readBackup(files);
    // The backup counts four records, record 0 included, while restoreBackup reports the three
    // sections it restored.
    EXPECT_EQ(backup.records, 4u);
    EXPECT_FALSE(backup.ragged);
    EXPECT_EQ(calc::restoreBackup(files, backup), 3);
    EXPECT_EQ(readBytes(files.sections()), afterFirst);
    EXPECT_EQ(readBytes(files.backup()), afterFirst) << "the backup stays for another restore";
}

// An unknown type writes no sections and keeps the results valid, yet the backup is still made and
// equals the original.
TEST_F(GeneralChangeFilesTest, ResultsStayValidOnlyWhenNoSectionHoldsTheType) {
    bool calcValid = true;
    const auto out = calc::runGeneralChange(files, throttleChange("Okänd", "Radvent"), calcValid, {});
    EXPECT_FALSE(out.matched);
    EXPECT_TRUE(calcValid);
    EXPECT_EQ(resultsValid(), 1);
    EXPECT_EQ(readBytes(files.sections()), original);
    EXPECT_EQ(readBytes(files.backup()), original);

    // A type found only outside the scope changes no section but the results are no longer valid.
    auto outside = throttleChange("Injust", "Radvent");
    outside.scope = ChangeScope::DistributionOnly;
    outside.existingType = ""; // only section 3, a connection pipe, has no throttle valve
    const auto none = calc::runGeneralChange(files, outside, calcValid, {});
    EXPECT_TRUE(none.matched);
    EXPECT_EQ(none.changed, 0);
    EXPECT_FALSE(calcValid);
    EXPECT_EQ(resultsValid(), 0);
    EXPECT_EQ(readBytes(files.sections()), original);
}

// With writes denied, the backup fails with IoError before anything else is written. The sections,
// the stored flag and calcValid stay as they were, and no backup file is left.
TEST_F(GeneralChangeFilesTest, FailingBackupChangesNothing) {
    bool calcValid = true;
    {
        DenyWrites deny(dir.path(), DenyWrites::Files::Writable);
        EXPECT_THROW(calc::runGeneralChange(files, throttleChange("Injust", "Radvent"), calcValid, {}),
                     IoError);
    }
    EXPECT_EQ(readBytes(files.sections()), original);
    EXPECT_EQ(resultsValid(), 1);
    EXPECT_TRUE(calcValid);
    EXPECT_FALSE(fileExists(files.backup()));
}

// An empty backup holds 0 records, and restoring it throws while leaving the section file and the
// flag alone.
TEST_F(GeneralChangeFilesTest, RestoreReadsWholeRecordsOnly) {
    // Empty: nothing to restore, and the section file stays.
    writeBytes(files.backup(), {});
    auto backup = calc::readBackup(files);
    EXPECT_EQ(backup.records, 0u);
    EXPECT_THROW(calc::restoreBackup(files, backup), IoError);
    EXPECT_EQ(readBytes(files.sections()), original);
    EXPECT_EQ(resultsValid(), 1);

    // Two records and 100 bytes more: ragged, the two whole records are restored.
    auto ragged =
        std::vector<std::uint8_t>(original.begin(), original.begin() + 2 * SectionRecord::Size + 100);
    writeBytes(files.backup(), ragged);
    backup = calc::readBackup(files);
    EXPECT_EQ(backup.records, 2u);
    EXPECT_TRUE(backup.ragged);
    // Only the two whole records are written back, and the return of 1 counts them without record
    // 0. A missing backup file makes readBackup throw.
    EXPECT_EQ(calc::restoreBackup(files, backup), 1);
    EXPECT_EQ(readBytes(files.sections()),
              std::vector<std::uint8_t>(original.begin(), original.begin() + 2 * SectionRecord::Size));

    eraseFile(files.backup());
    EXPECT_THROW(calc::readBackup(files), IoError);
}

// When the restore cannot write, the changed sections stay on disk and the results remain marked
// invalid.
TEST_F(GeneralChangeFilesTest, FailingRestoreLeavesTheSectionFile) {
    bool calcValid = true;
    calc::runGeneralChange(files, throttleChange("Injust", "Radvent"), calcValid, {});
    const auto changed = readBytes(files.sections());
    const auto backup = calc::readBackup(files);
    {
        DenyWrites deny(dir.path(), DenyWrites::Files::Writable);
        EXPECT_THROW(calc::restoreBackup(files, backup), IoError);
    }
    EXPECT_EQ(readBytes(files.sections()), changed);
    EXPECT_EQ(resultsValid(), 0);
}

} // namespace
} // namespace vesklar::test

// The multi-section copy and the copy-in: renumbering, the chain walk, the double-numbering check,
// the staging file and the append, on small projects written in temporary folders.

#include <gtest/gtest.h>

#include <cmath>

#include "calc/MultiCopy.h"
#include "model/Errors.h"
#include "model/RecordFile.h"
#include "support/DenyWrites.h"
#include "support/ProjectFixture.h"
#include "support/TempDir.h"

namespace vesklar::test {
namespace {

using calc::CopyMarking;
using calc::CopyOutcome;
using calc::WalkResult;

// One row of the markedNode table: the marking, whether it replaces the node's first character
// instead of going in front, the source node number and the number expected back.
struct MarkCase {
    const char* marking;
    bool replaceFirst;
    const char* node;
    const char* expected;
};

class MarkedNode : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkedNode, PutsTheMarkingFirstAndCutsToTenCharacters) {
    const MarkCase& c = GetParam();
    // The third marking field, "5", is the connection point; markedNode does not use it, so every
    // row passes the same value.
    EXPECT_EQ(calc::markedNode(c.node, {c.marking, c.replaceFirst, "5"}), c.expected);
}

// Worked cuts: "ABCDE" before "123456789" gives 14 characters, cut to "ABCDE12345"; "AB" replacing
// the "1" of "1234567890" gives "AB234567890", cut to "AB23456789"; "ÖVäst" has five characters,
// so the non-ASCII letters come through whole and uncut.
INSTANTIATE_TEST_SUITE_P(MultiCopy, MarkedNode,
                         ::testing::Values(MarkCase{"X", false, "12", "X12"}, MarkCase{"7", true, "12", "72"},
                                           // One character is kept: the marking goes in front.
                                           MarkCase{"7", true, "9", "79"},
                                           MarkCase{"ABCDE", false, "123456789", "ABCDE12345"},
                                           MarkCase{"AB", true, "1234567890", "AB23456789"},
                                           MarkCase{"Ö", false, "Väst", "ÖVäst"}));

// The chain 12-11, 11-10, 10-1 with the branch 20-11, its feeder 21-20 and a further feeder 22-21.
std::vector<SectionRecord> network() {
    // The empty record in front takes index 0, so each section's index here is its section number,
    // 1 to 6, and sources[k] in the project tests below points at the same section.
    return {SectionRecord{},         makeSection("12", "11"), makeSection("11", "10"), makeSection("10", "1"),
            makeSection("20", "11"), makeSection("21", "20"), makeSection("22", "21")};
}

// Reduces staged copies to their start and end pairs, so the walk tests compare only the numbering
// and not the other fields.
std::vector<std::pair<std::string, std::string>> nodes(const std::vector<SectionRecord>& copies) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& c : copies)
        out.emplace_back(c.StartNode, c.EndNode);
    return out;
}

using Nodes = std::vector<std::pair<std::string, std::string>>;

// The walk runs 12-11, 11-10, 10-1; 10-1 ends at the end number 1, so its copy ends at the
// connection point "5" instead of "X1".
TEST(MultiCopyWalk, CopiesTheChainWithTheBranchesThatJoinIt) {
    const auto walk = calc::walkChain(network(), "12", "1", {"X", false, "5"});
    EXPECT_EQ(walk.result, WalkResult::Done);
    // Step 1 stages 12-11 and the branch 20-11 after its direct feeder 21-20; 22-21 feeds further out.
    EXPECT_EQ(nodes(walk.copies),
              (Nodes{{"X12", "X11"}, {"X21", "X20"}, {"X20", "X11"}, {"X11", "X10"}, {"X10", "5"}}));
}

// Replacing the first character maps 12, 11, 21, 20 and 10 to 72, 71, 71, 70 and 70, so the copies
// collide; the walk still stages all five and leaves the collision for doubleNumbering to find.
TEST(MultiCopyWalk, ReplacesTheFirstCharacterWhenAsked) {
    const auto walk = calc::walkChain(network(), "12", "1", {"7", true, "5"});
    EXPECT_EQ(nodes(walk.copies),
              (Nodes{{"72", "71"}, {"71", "70"}, {"70", "71"}, {"71", "70"}, {"70", "5"}}));
}

// Starting at 10, the first section already ends at the end number, so the walk stops after one
// copy, and that copy ends at the connection point.
TEST(MultiCopyWalk, TheSectionEndingAtTheEndNumberAloneGivesOneCopy) {
    const auto walk = calc::walkChain(network(), "10", "1", {"X", false, "5"});
    EXPECT_EQ(walk.result, WalkResult::Done);
    EXPECT_EQ(nodes(walk.copies), (Nodes{{"X10", "5"}}));
}

// Node 13 starts no section, so nothing is staged. With end 99 the walk follows 12, 11, 10 and
// reaches 1, where no section starts; brokenAfter names that last node reached.
TEST(MultiCopyWalk, StopsWhereNoSectionGoesOn) {
    auto missing = calc::walkChain(network(), "13", "1", {"X", false, "5"});
    EXPECT_EQ(missing.result, WalkResult::StartNotFound);
    EXPECT_TRUE(missing.copies.empty());
    // The end number is not on the chain: the walk runs off the root at node 1.
    auto broken = calc::walkChain(network(), "12", "99", {"X", false, "5"});
    EXPECT_EQ(broken.result, WalkResult::Broken);
    EXPECT_EQ(broken.brokenAfter, "1");
}

// After 12-11, 11-10 and 10-12 the walk is back at its start; it reports Broken after "12" and
// keeps the three copies made before it stopped.
TEST(MultiCopyWalk, ALoopIsABrokenChainAndEnds) {
    std::vector<SectionRecord> loop = {SectionRecord{}, makeSection("12", "11"), makeSection("11", "10"),
                                       makeSection("10", "12")};
    const auto walk = calc::walkChain(loop, "12", "1", {"X", false, "5"});
    EXPECT_EQ(walk.result, WalkResult::Broken);
    EXPECT_EQ(walk.brokenAfter, "12");
    EXPECT_EQ(walk.copies.size(), 3u);
}

TEST(MultiCopyWalk, StagingEndsOnceMoreCopiesThanAProjectHoldsAreMade) {
    // A doubled numbering: 40 sections F-B join the chain, and each stages the 40 feeders G-F
    // again, 1640 copies in all.
    std::vector<SectionRecord> records = {SectionRecord{}, makeSection("A", "B"), makeSection("B", "C")};
    for (int k = 0; k < 40; ++k) {
        records.push_back(makeSection("F", "B"));
        records.push_back(makeSection("G", "F"));
    }
    const auto walk = calc::walkChain(records, "A", "C", {"X", false, "5"});
    // The walk stops at 1001 copies, one more than the thousand sections a project may hold,
    // however many copies the chain would give.
    EXPECT_EQ(walk.copies.size(), 1001u);
}

TEST(MultiCopyStaging, MovesTheInputBytesAndZeroesTheResults) {
    SectionRecord source = makeSection("12", "11");
    // Every byte set, so a field left out or taken over shows.
    for (std::size_t i = 0; i < SectionRecord::Size; ++i)
        source.raw[i] = static_cast<std::uint8_t>(0x40 + i % 50);
    // Decoding the raw bytes again makes the typed fields agree with the byte pattern, so the byte
    // comparison and the field checks below test the same values.
    source = decodeRecord<SectionRecord>(source.raw);
    const auto copy = calc::stagedCopy(source, {"X", false, "5"}, false);
    const auto& bytes = copy.raw;
    auto copied = [](std::size_t i) {
        // Byte ranges that stagedCopy takes over from the source; every other byte from 22 on must
        // be zero. The node numbers are checked as strings after the loop.
        return (i >= 22 && i < 100) || (i >= 136 && i < 140) || (i >= 180 && i < 192) || i >= 222;
    };
    for (std::size_t i = 22; i < SectionRecord::Size; ++i)
        EXPECT_EQ(bytes[i], copied(i) ? source.raw[i] : 0) << "byte " << i;
    // "X" plus a source node longer than nine characters would pass ten, so only the first nine
    // are kept.
    EXPECT_EQ(copy.StartNode, "X" + source.StartNode.substr(0, 9));
    EXPECT_EQ(copy.EndNode, "X" + source.EndNode.substr(0, 9));
    EXPECT_EQ(copy.ValveStatus, "");
    EXPECT_EQ(copy.CalcFlow, 0.0f);
    // With the last argument true, the end node becomes the connection point exactly as given,
    // with no marking added.
    EXPECT_EQ(calc::stagedCopy(source, {"X", false, "Anslut"}, true).EndNode, "Anslut");
}

// Copy 2 ends at 11, where project sections end, but 11 is the connection point passed below, so
// it is allowed; copy 4 collides with another copy, not with the project.
TEST(MultiCopyCheck, ReportsEachCopyWhoseNumbersAreInUse) {
    const auto records = network();
    // Copy 1 starts at a node of the project; copy 2 ends where project sections end but at the
    // connection point; copy 3 ends at 10 (not the connection point); copy 4 starts as copy 2.
    const std::vector<SectionRecord> copies = {makeSection("12", "X11"), makeSection("X1", "11"),
                                               makeSection("X2", "10"), makeSection("X1", "X3")};
    const auto errors = calc::doubleNumbering(records, copies, "11");
    ASSERT_EQ(errors.size(), 3u);
    const std::vector<std::int16_t> numbers = {errors[0].SectionNumber, errors[1].SectionNumber,
                                               errors[2].SectionNumber};
    // Section numbers count the copies from 1 in staging order, and the errors come in that order.
    EXPECT_EQ(numbers, (std::vector<std::int16_t>{1, 3, 4}));
    for (const auto& e : errors) {
        EXPECT_EQ(e.Kind, 0);
        EXPECT_EQ(e.Message, "Ej multikop. Märkn. ger dubbel numrering");
    }
    EXPECT_EQ(errors[1].StartNode, "X2");
    EXPECT_EQ(errors[1].EndNode, "10");
}

class MultiCopyProject : public ::testing::Test {
protected:
    ProjectFiles write(const std::string& name, const std::vector<SectionRecord>& sections,
                       GeneralRecord g = defaultGeneral()) {
        // Results are marked valid before each write, so a run that clears the mark can be told
        // from one that leaves it.
        g.ResultsValid = 1;
        return writeProject(dir / name, g, sections);
    }
    static std::vector<SectionRecord> withoutRecord0(std::vector<SectionRecord> records) {
        // network() starts with the empty record 0; writeProject is given the sections alone, and
        // readAllRecords returns them from index 1 on.
        records.erase(records.begin());
        return records;
    }
    static std::vector<std::uint8_t> concat(std::vector<std::uint8_t> bytes,
                                            const std::vector<SectionRecord>& more) {
        for (const auto& r : more)
            bytes.insert(bytes.end(), r.raw.begin(), r.raw.end());
        return bytes;
    }
    TempDir dir;
};

// On success the run empties the error file, which held two records before, clears ResultsValid in
// the general record and sets calcValid false.
TEST_F(MultiCopyProject, AppendsTheStagedCopiesAndMarksTheResultsNotValid) {
    const auto files = write("Net", withoutRecord0(network()));
    writeAllRecords(files.errors(), std::vector<ErrorRecord>(2)); // an earlier check's records
    const auto before = readBytes(files.sections());
    const auto sources = readAllRecords<SectionRecord>(files.sections()); // their bytes as stored
    bool calcValid = true;
    const auto result = calc::runMultiCopy(files, "12", "1", {"X", false, "5"}, calcValid);
    EXPECT_EQ(result.outcome, CopyOutcome::Appended);
    EXPECT_EQ(result.appended, 5);
    EXPECT_FALSE(calcValid);
    EXPECT_EQ(readRecordAt<GeneralRecord>(files.general(), 0).ResultsValid, 0);
    EXPECT_EQ(readBytes(files.errors()).size(), 0u);

    // Staging order traced: 12-11 (section 1), 21-20 (5), 20-11 (4), 11-10 (2), then 10-1 (3),
    // whose end becomes the connection point.
    const std::vector<SectionRecord> expected = {calc::stagedCopy(sources[1], {"X", false, "5"}, false),
                                                 calc::stagedCopy(sources[5], {"X", false, "5"}, false),
                                                 calc::stagedCopy(sources[4], {"X", false, "5"}, false),
                                                 calc::stagedCopy(sources[2], {"X", false, "5"}, false),
                                                 calc::stagedCopy(sources[3], {"X", false, "5"}, true)};
    // The project's own records are moved unchanged; the copies follow them.
    EXPECT_EQ(readBytes(files.sections()), concat(before, expected));
    // The staging file: a zero placeholder, then each copy with its spare byte.
    const auto staged = readBytes(files.staging());
    // Six entries of 292 bytes, 1752 in all: the zero placeholder and the five copies.
    ASSERT_EQ(staged.size(), 6u * 292u);
    for (std::size_t i = 0; i < 292; ++i)
        ASSERT_EQ(staged[i], 0) << i;
    const auto& last = expected[4].raw;
    // The fifth copy sits at offset 5 × 292 = 1460; the last byte of the file, its spare byte, is
    // zero.
    EXPECT_TRUE(std::equal(last.begin(), last.end(), staged.begin() + 5 * 292));
    EXPECT_EQ(staged[6 * 292 - 1], 0);
}

TEST_F(MultiCopyProject, ADoubleNumberingWritesErrorRecordsAndAppendsNothing) {
    auto sections = withoutRecord0(network());
    // The project already has a section starting at X11, which the copy of 11-10 would also start
    // at.
    sections.push_back(makeSection("X11", "Y")); // the copy of 11-10 would start here
    const auto files = write("Net", sections);
    const auto before = readBytes(files.sections());
    bool calcValid = true;
    const auto result = calc::runMultiCopy(files, "12", "1", {"X", false, "5"}, calcValid);
    EXPECT_EQ(result.outcome, CopyOutcome::DoubleNumbering);
    // A refused copy leaves calcValid and the section file as they were; the staging file still
    // holds all five copies, so staging comes before the check.
    EXPECT_TRUE(calcValid);
    EXPECT_EQ(readBytes(files.sections()), before);
    const auto errors = readAllRecords<ErrorRecord>(files.errors());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].SectionNumber, 4); // X11-X10 is the fourth copy staged
    EXPECT_EQ(errors[0].StartNode, "X11");
    EXPECT_EQ(readBytes(files.staging()).size(), 6u * 292u);
}

// Both refusals run on the same files; the second call rewrites the staging file with no copies.
TEST_F(MultiCopyProject, RefusalsLeaveTheSectionFileAsItWas) {
    std::vector<SectionRecord> loop = {makeSection("12", "11"), makeSection("11", "10"),
                                       makeSection("10", "12")};
    const auto files = write("Loop", loop);
    const auto before = readBytes(files.sections());
    bool calcValid = true;
    EXPECT_EQ(calc::runMultiCopy(files, "12", "1", {"X", false, "5"}, calcValid).outcome,
              CopyOutcome::BrokenChain);
    EXPECT_EQ(calc::runMultiCopy(files, "99", "1", {"X", false, "5"}, calcValid).outcome,
              CopyOutcome::StartNotFound);
    EXPECT_EQ(readBytes(files.sections()), before);
    EXPECT_TRUE(calcValid);
    // The staging file is written anew each time: only the placeholder is left.
    EXPECT_EQ(readBytes(files.staging()).size(), 292u);
}

// One case of the thousand-section limit: how many extra sections the project holds and what the
// run must report.
struct LimitCase {
    int fillers; // sections besides the chain of 10
    CopyOutcome outcome;
};

class MultiCopyLimit : public MultiCopyProject, public ::testing::WithParamInterface<LimitCase> {};

// The fillers all end at C1, the start, so the walk from C1 never takes them; they only raise the
// project's section count.
TEST_P(MultiCopyLimit, AProjectHoldsAtMostAThousandSections) {
    std::vector<SectionRecord> sections;
    for (int k = 1; k <= 10; ++k)
        sections.push_back(makeSection("C" + std::to_string(k), "C" + std::to_string(k + 1)));
    for (int k = 0; k < GetParam().fillers; ++k)
        sections.push_back(makeSection("F" + std::to_string(k), "C1"));
    const auto files = write("Big", sections);
    const auto before = readBytes(files.sections());
    bool calcValid = true;
    // Start C1, end C11: the ten chain sections are copied (the fillers join at C1, the start).
    const auto result = calc::runMultiCopy(files, "C1", "C11", {"X", false, "R"}, calcValid);
    EXPECT_EQ(result.outcome, GetParam().outcome);
    const int total = 10 + GetParam().fillers;
    // An accepted run adds exactly the ten chain copies; a refused one adds none.
    EXPECT_EQ(sectionCount(files.sections()), result.outcome == CopyOutcome::Appended ? total + 10 : total);
    if (result.outcome != CopyOutcome::Appended) {
        EXPECT_EQ(readBytes(files.sections()), before);
    }
}

// 990 sections + 10 copies = 1000 is accepted; 991 + 10 = 1001 is not.
INSTANTIATE_TEST_SUITE_P(MultiCopy, MultiCopyLimit,
                         ::testing::Values(LimitCase{980, CopyOutcome::Appended},
                                           LimitCase{981, CopyOutcome::TooManySections}));

// DenyWrites keeps the temporary folder from being written while it is in scope.
TEST_F(MultiCopyProject, AFolderThatCannotBeWrittenStopsTheCopyBeforeTheSectionFile) {
    const auto files = write("Net", withoutRecord0(network()));
    const auto sectionsBefore = readBytes(files.sections());
    const auto generalBefore = readBytes(files.general());
    bool calcValid = true;
    {
        DenyWrites deny(dir.path());
        // The run must throw before ResultsValid is cleared, since the general record and
        // calcValid are checked unchanged afterwards.
        EXPECT_THROW(calc::runMultiCopy(files, "12", "1", {"X", false, "5"}, calcValid), IoError);
    }
    EXPECT_EQ(readBytes(files.sections()), sectionsBefore);
    EXPECT_EQ(readBytes(files.general()), generalBefore);
    EXPECT_TRUE(calcValid);
}

TEST_F(MultiCopyProject, CopiesEverySectionOfAnotherProjectWithTheMarking) {
    const auto files = write("Net", withoutRecord0(network()));
    // The other project has a section with blank node numbers between two real ones; it must not
    // be copied.
    auto theirs = std::vector<SectionRecord>{makeSection("1", "2", "Koppar", 7.5f, 0.25f),
                                             makeSection("", ""), makeSection("2", "3")};
    theirs[0].InfoText = "Radiator kök";
    const auto other = write("Other", theirs);
    const auto before = readBytes(files.sections());
    const auto otherBefore = readBytes(other.sections());
    const auto sources = readAllRecords<SectionRecord>(other.sections());
    bool calcValid = true;
    const CopyMarking marking{"K", false, "5"};
    const auto result = calc::runCopyIn(files, other, marking, calcValid);
    EXPECT_EQ(result.outcome, CopyOutcome::Appended);
    EXPECT_FALSE(calcValid);
    // The blank section is skipped; the connection point is never used for an end node.
    EXPECT_EQ(readBytes(files.sections()), concat(before, {calc::stagedCopy(sources[1], marking, false),
                                                           calc::stagedCopy(sources[3], marking, false)}));
    // Copy-in marks both node numbers and keeps 2-3's own end node, "K3", instead of the
    // connection point "5".
    const auto appended = readAllRecords<SectionRecord>(files.sections()).back();
    EXPECT_EQ(appended.StartNode, "K2");
    EXPECT_EQ(appended.EndNode, "K3");
    EXPECT_EQ(readBytes(other.sections()), otherBefore);
}

// One refusal of copy-in: a name for the test, a change made to the other project's general
// record, the outcome expected and the file version the result must report.
struct RefusalCase {
    const char* name;
    void (*change)(GeneralRecord&);
    CopyOutcome outcome;
    int version;
};

class CopyInRefusal : public MultiCopyProject, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CopyInRefusal, LeavesBothProjectsAsTheyWere) {
    const RefusalCase& c = GetParam();
    const auto files = write("Net", withoutRecord0(network()));
    GeneralRecord g = defaultGeneral();
    c.change(g);
    const auto other = write("Other", {makeSection("1", "2")}, g);
    const auto before = readBytes(files.sections());
    bool calcValid = true;
    const auto result = calc::runCopyIn(files, other, {"K", false, "5"}, calcValid);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.otherVersion, c.version);
    EXPECT_EQ(readBytes(files.sections()), before);
    EXPECT_TRUE(calcValid);
}

// Only the version refusal reports the other project's version (1); the water-data refusals report
// 0.
INSTANTIATE_TEST_SUITE_P(
    MultiCopy, CopyInRefusal,
    ::testing::Values(
        RefusalCase{"Version1", [](GeneralRecord& g) { g.FileVersion = 1; }, CopyOutcome::OtherVersion, 1},
        // The smallest step of a stored float is a difference.
        RefusalCase{"ReturnTemp", [](GeneralRecord& g) { g.ReturnTemp = std::nextafter(40.0f, 41.0f); },
                    CopyOutcome::WaterDataDiffer, 0},
        RefusalCase{"HeatCapacity", [](GeneralRecord& g) { g.HeatCapacity = 4180; },
                    CopyOutcome::WaterDataDiffer, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MultiCopyProject, ACopyInWithTheSameNumbersIsADoubleNumbering) {
    const auto files = write("Net", withoutRecord0(network()));
    const auto before = readBytes(files.sections());
    bool calcValid = true;
    // Copying a project into itself with an empty marking gives each of its six sections numbers
    // it already has, so each one becomes an error record.
    const auto result = calc::runCopyIn(files, files, {"", false, ""}, calcValid);
    EXPECT_EQ(result.outcome, CopyOutcome::DoubleNumbering);
    EXPECT_EQ(readAllRecords<ErrorRecord>(files.errors()).size(), 6u);
    EXPECT_EQ(readBytes(files.sections()), before);
    // clearErrorFile empties the error file left by the refused copy.
    calc::clearErrorFile(files);
    EXPECT_EQ(readBytes(files.errors()).size(), 0u);
}

TEST_F(MultiCopyProject, ACopyInPastAThousandSectionsIsRefused) {
    std::vector<SectionRecord> mine;
    for (int k = 0; k < 995; ++k)
        mine.push_back(makeSection("M" + std::to_string(k), "R"));
    const auto files = write("Net", mine);
    std::vector<SectionRecord> theirs;
    for (int k = 0; k < 6; ++k)
        theirs.push_back(makeSection("T" + std::to_string(k), "R2"));
    const auto other = write("Other", theirs);
    const auto before = readBytes(files.sections());
    bool calcValid = true;
    // 995 sections plus 6 copies would make 1001, one past the limit, so the copy-in is refused
    // and the section file stays as it was.
    EXPECT_EQ(calc::runCopyIn(files, other, {"", false, ""}, calcValid).outcome,
              CopyOutcome::TooManySections);
    EXPECT_EQ(readBytes(files.sections()), before);
}

} // namespace
} // namespace vesklar::test

#include <gtest/gtest.h>

#include "NetworkFixture.h"
#include "calc/InputCheck.h"
#include "model/Errors.h"
#include "support/DenyWrites.h"

using namespace vesklar;
using namespace vesklar::calc;
using namespace vesklar::test;

namespace {

int check(const NetworkFixture& f, const std::string& defaultValve = "TA") {
    return KontrolleraIndata(f.base(), f.programDir(), defaultValve, {});
}

std::vector<int> terminalFlags(const NetworkFixture& f) {
    std::vector<int> out;
    auto all = f.sections();
    for (std::size_t k = 1; k < all.size(); ++k)
        out.push_back(all[k].TerminalFlag);
    return out;
}

} // namespace

TEST(InputCheck, FaultsAndTerminalMarksOfSmallNetworks) {
    constexpr int U = UnmarkedFlag; // left alone: the numbering was not sound
    struct Case {
        const char* name;
        std::vector<Sec> net;
        std::vector<Fault> faults;
        std::vector<int> flags;
    } cases[] = {
        {"single section: terminal and root at once", {{"1", "0"}}, {}, {1}},
        {"missing pipe material",
         {{"2", "1", 1, "TA", "", "Koppar"}, {"1", "0"}},
         {{1, 1, "2", "1", "Materialtyp finns ej"}},
         {1, 0}},
        {"missing throttle valve", {{"1", "0", 1, "Saknas"}}, {{1, 1, "1", "0", "Ventiltyp finns ej"}}, {1}},
        {"missing control valve",
         {{"1", "0", 1, "TA", "Styr9"}},
         {{1, 1, "1", "0", "Styrventiltyp finns ej"}},
         {1}},
        {"registers in the order control, throttle, pipe; empty names and shut-off valves unchecked",
         {{"2", "1", 1, "", "", "", 0, "Avst9"}, {"1", "0", 1, "Saknas", "Styr9", "Koppar"}},
         {{1, 2, "1", "0", "Styrventiltyp finns ej"},
          {1, 2, "1", "0", "Ventiltyp finns ej"},
          {1, 2, "1", "0", "Materialtyp finns ej"}},
         {1, 0}},
        // Each field asks for its names in turn: the same as before, the one before that, a new one.
        {"registers named in turn, found and missing",
         {{"5", "4", 1, "TA", "Styr1", "Stal"},
          {"4", "3", 1, "Saknas", "TA", "Stal"},
          {"3", "2", 1, "TA", "Saknas", "Koppar"},
          {"2", "1", 1, "Saknas", "Styr1", "Stal"},
          {"1", "0", 1, "TA", "Styr1", "Koppar"}},
         {{1, 2, "4", "3", "Ventiltyp finns ej"},
          {1, 3, "3", "2", "Styrventiltyp finns ej"},
          {1, 3, "3", "2", "Materialtyp finns ej"},
          {1, 4, "2", "1", "Ventiltyp finns ej"},
          {1, 5, "1", "0", "Materialtyp finns ej"}},
         {1, 0, 0, 0, 0}},
        // Pairs (1,2), (1,3), (2,3); every section ends where nothing starts.
        {"three sections with one start node",
         {{"1", "0"}, {"1", "5"}, {"1", "6"}},
         {{1, 1, "1", "0", "Dubbel numrering startnr"},
          {1, 2, "1", "5", "Dubbel numrering startnr"},
          {1, 1, "1", "0", "Dubbel numrering startnr"},
          {1, 3, "1", "6", "Dubbel numrering startnr"},
          {1, 2, "1", "5", "Dubbel numrering startnr"},
          {1, 3, "1", "6", "Dubbel numrering startnr"},
          {1, 1, "1", "0", "Saknar fortsättning"},
          {1, 2, "1", "5", "Saknar fortsättning"},
          {1, 3, "1", "6", "Saknar fortsättning"}},
         {U, U, U}},
        {"reversed numbering",
         {{"a", "b"}, {"b", "a"}, {"c", "0"}},
         {{1, 1, "a", "b", "Omvänd numrering finns"}, {1, 2, "b", "a", "Omvänd numrering finns"}},
         {U, U, U}},
        {"a section from a node to itself",
         {{"5", "5"}, {"6", "0"}},
         {{1, 1, "5", "5", "Omvänd numrering finns"}, {1, 1, "5", "5", "Omvänd numrering finns"}},
         {U, U}},
        // The first section without continuation (2) is written when the second (3) is found.
        {"several sections without continuation",
         {{"4", "1"}, {"1", "0"}, {"2", "9"}, {"3", "8"}},
         {{1, 2, "1", "0", "Saknar fortsättning"},
          {1, 3, "2", "9", "Saknar fortsättning"},
          {1, 4, "3", "8", "Saknar fortsättning"}},
         {1, 0, 1, 1}},
        {"terminal without flow; a tiny flow and a fed section without flow are no fault",
         {{"2", "1", 0}, {"3", "1", 1e-6f}, {"1", "0", 0}},
         {{1, 1, "2", "1", "Flöde saknas"}},
         {1, 1, 0}},
        // As one node, 10 and 010 would make 1 and 3 a doubled start and 2 their feeder.
        {"10 and 010 are different nodes",
         {{"10", "0"}, {"20", "010"}, {"010", "0"}},
         {{1, 1, "10", "0", "Saknar fortsättning"}, {1, 3, "010", "0", "Saknar fortsättning"}},
         {1, 1, 0}},
        {"A1 and a1 are different nodes",
         {{"A1", "0"}, {"B", "a1"}, {"a1", "0"}},
         {{1, 1, "A1", "0", "Saknar fortsättning"}, {1, 3, "a1", "0", "Saknar fortsättning"}},
         {1, 1, 0}},
        {"a loop found walking forward",
         {{"a", "b"}, {"b", "c"}, {"c", "a"}},
         {{1, 1, "a", "b", "Loop startar"}, {1, 3, "c", "a", "Loop slutar"}},
         {0, 0, 0}},
        // 1 -> 3 -> 2 -> 1: the walk from 1 would need 2 after 3.
        {"a loop the forward walk misses",
         {{"a", "b"}, {"c", "a"}, {"b", "c"}},
         {{1, 1, "a", "b", "Loop startar"}, {1, 2, "c", "a", "Loop slutar"}},
         {0, 0, 0}},
    };
    for (const auto& c : cases) {
        NetworkFixture f;
        f.write(c.net);
        int written = check(f);
        EXPECT_EQ(f.faults(), c.faults) << c.name;
        EXPECT_EQ(written, static_cast<int>(c.faults.size())) << c.name;
        EXPECT_EQ(terminalFlags(f), c.flags) << c.name;
        // None of these networks needs reordering, and a loop leaves the file as it was.
        std::vector<std::pair<std::string, std::string>> nodes;
        for (const auto& s : c.net)
            nodes.emplace_back(s.start, s.end);
        EXPECT_EQ(f.nodes(), nodes) << c.name;
    }
}

TEST(InputCheck, DefaultValveOfTerminalSections) {
    struct Case {
        const char* name;
        std::string defaultValve;
        std::vector<Sec> net;
        std::vector<std::string> valves;
        std::vector<int> offsets;
    } cases[] = {
        // Only section 1 is terminal; section 2 is fed and keeps its empty valve.
        {"terminal without valve takes the default",
         "TA",
         {{"1", "2", 1, "", "", "Stal", 3}, {"2", "0", 1, "", "", "Stal", 3}},
         {"TA", ""},
         {-1, 3}},
        {"a terminal's own valve and offset stay", "TA", {{"1", "0", 1, "TA", "", "Stal", 2}}, {"TA"}, {2}},
        {"an empty default leaves the valve empty", "", {{"1", "0", 1, "", "", "Stal", 2}}, {""}, {-1}},
    };
    for (const auto& c : cases) {
        NetworkFixture f;
        f.write(c.net);
        EXPECT_EQ(check(f, c.defaultValve), 0) << c.name;
        auto all = f.sections();
        for (std::size_t k = 0; k < c.valves.size(); ++k) {
            EXPECT_EQ(all[k + 1].ThrottleValve, c.valves[k]) << c.name << " section " << k + 1;
            EXPECT_EQ(all[k + 1].ValveSizeOffset, c.offsets[k]) << c.name << " section " << k + 1;
        }
    }

    // The default is cut to the field's 10 characters; a register of that name need not exist.
    NetworkFixture f;
    f.write({{"1", "0", 1, ""}});
    EXPECT_EQ(check(f, "Injusteringsventil"), 0);
    EXPECT_EQ(f.sections()[1].ThrottleValve, "Injusterin");
}

TEST(InputCheck, RegisterNamesAreFoundAsFilesAre) {
    NetworkFixture f;
    // A register stored in other case is found; a name with a path in it is a missing register,
    // even where that path leads to a register file.
    writeRegisterFile(f.dir.path(), "Ext.rvm", {RegisterRecord{}}, "Stryp");
    f.write({{"1", "0", 1, "ta", "STYR1", "stal"}, {"2", "1", 1, "../Ext"}});
    check(f);
    EXPECT_EQ(f.faults(), (std::vector<Fault>{{1, 2, "2", "1", "Ventiltyp finns ej"}}));
}

TEST(InputCheck, EmptiesTheErrorFileAndReportsThroughCallbacks) {
    NetworkFixture f;
    f.write({{"2", "1"}, {"1", "0"}});
    ErrorRecord old;
    old.Message = "Gammalt fel";
    writeAllRecords(f.files().errors(), std::vector<ErrorRecord>{old, old});

    std::vector<std::string> log;
    InputCheckCallbacks callbacks{[&](const std::string& text) { log.push_back("status " + text); },
                                  [&] { log.push_back("close error list"); }};
    EXPECT_EQ(KontrolleraIndata(f.base(), f.programDir(), "TA", callbacks), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"close error list", "status Kontrollerar sträckor"}));
    EXPECT_TRUE(fileExists(f.files().errors()));
    EXPECT_TRUE(f.faults().empty());
}

TEST(InputCheck, ReordersOnceWithTheTerminalMarks) {
    NetworkFixture f;
    // Stored root first: 1-0, its feeder 2-1, that one's feeder 3-2. Pass 1 at position 1 moves
    // 2-1 in front, then 3-2 in front of it; 3-2 is the last section moved.
    f.write({{"1", "0", 1, ""}, {"2", "1", 1, ""}, {"3", "2", 1, ""}});
    EXPECT_EQ(check(f), 0);
    EXPECT_EQ(f.nodes(),
              (std::vector<std::pair<std::string, std::string>>{{"3", "2"}, {"2", "1"}, {"1", "0"}}));
    EXPECT_EQ(terminalFlags(f), (std::vector<int>{1, 0, 0}));
    auto all = f.sections();
    EXPECT_EQ(all[1].ThrottleValve, "TA");
    EXPECT_EQ(all[1].ValveSizeOffset, -1);
    EXPECT_EQ(all[2].ThrottleValve, "");
    // Record 0 holds the last section moved, as marked.
    EXPECT_EQ(encodeRecord(all[0]), encodeRecord(all[1]));
}

TEST(InputCheck, ProjectsAboveTheCalculationLimit) {
    // 1500 sections stored root first: section k runs from node k to node k-1.
    NetworkFixture f;
    std::vector<Sec> net;
    for (int k = 1; k <= 1500; ++k)
        net.push_back({std::to_string(k), std::to_string(k - 1)});
    f.write(net);
    EXPECT_EQ(check(f), 0);
    auto nodes = f.nodes();
    ASSERT_EQ(nodes.size(), 1500u);
    EXPECT_EQ(nodes.front(), std::make_pair(std::string("1500"), std::string("1499")));
    EXPECT_EQ(nodes.back(), std::make_pair(std::string("1"), std::string("0")));

    // Numbers above 1000 are reported as they are.
    net[1399].start = "1200";
    f.write(net);
    check(f);
    EXPECT_EQ(f.faults(), (std::vector<Fault>{{1, 1200, "1200", "1199", "Dubbel numrering startnr"},
                                              {1, 1400, "1200", "1399", "Dubbel numrering startnr"},
                                              {1, 1, "1", "0", "Saknar fortsättning"},
                                              {1, 1401, "1401", "1400", "Saknar fortsättning"}}));
}

TEST(InputCheck, MissingSectionFileIsAnIoError) {
    NetworkFixture f;
    EXPECT_THROW(check(f), IoError);
}

TEST(InputCheck, BlankSectionsAreReportedPairByPairInFileOrder) {
    // Every blank section starts where every other starts and runs from its node to itself, so
    // section i pairs with itself (reversed: 2 records) and with each later j (doubled and
    // reversed: 4 records): 2 + 4(n - i) records, 2n² in all. 60 sections give 7200 records,
    // more than one chunk of the writer.
    for (int n : {3, 60}) {
        SCOPED_TRACE(n);
        NetworkFixture f;
        f.write(std::vector<Sec>(static_cast<std::size_t>(n), Sec{"", ""}));
        std::vector<Fault> expected;
        auto add = [&](int k, const char* message) { expected.emplace_back(1, k, "", "", message); };
        for (int i = 1; i <= n; ++i) {
            add(i, "Omvänd numrering finns");
            add(i, "Omvänd numrering finns");
            for (int j = i + 1; j <= n; ++j) {
                add(i, "Dubbel numrering startnr");
                add(j, "Dubbel numrering startnr");
                add(i, "Omvänd numrering finns");
                add(j, "Omvänd numrering finns");
            }
        }
        EXPECT_EQ(check(f), 2 * n * n);
        EXPECT_EQ(std::filesystem::file_size(f.files().errors()), 2u * n * n * ErrorRecord::Size);
        EXPECT_EQ(f.faults(), expected);
    }
}

TEST(InputCheck, UnwritableErrorFileLeavesTheProjectAsItWas) {
    NetworkFixture f;
    f.write({{"1", "0"}, {"2", "1"}}); // would be reordered
    ErrorRecord old;
    old.Message = "Gammalt fel";
    writeAllRecords(f.files().errors(), std::vector<ErrorRecord>{old});
    const auto sections = readBytes(f.files().sections());
    const auto errors = readBytes(f.files().errors());
    {
        DenyWrites deny(f.dir.path());
        EXPECT_THROW(check(f), IoError);
    }
    EXPECT_EQ(readBytes(f.files().sections()), sections);
    EXPECT_EQ(readBytes(f.files().errors()), errors);
}

TEST(InputCheck, SectionFileThatCannotBeReplacedStaysAsItWas) {
    // Stored root first, so the check reorders and marks: the new section file goes to a
    // temporary file in the folder, which a read-only folder refuses; the files themselves stay
    // writable in place.
    NetworkFixture f;
    f.write({{"1", "0"}, {"2", "1"}});
    writeAllRecords(f.files().errors(), std::vector<ErrorRecord>{});
    const auto sections = readBytes(f.files().sections());
    {
        DenyWrites deny(f.dir.path(), DenyWrites::Files::Writable);
        EXPECT_THROW(check(f), IoError);
    }
    EXPECT_EQ(readBytes(f.files().sections()), sections);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(f.dir.path()))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"prog", "proj.rd1", "proj.rd2", "proj.rf"}));
}

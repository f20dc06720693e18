/*
 * Tests the register-table tool. A text table made of `key = value` header lines, a `columns` line
 * and rows of numbers is parsed by parseRegisterTable, which throws TableError on each rule it
 * refuses. writeRegister writes the parsed table as a register file named after the table, and
 * readRegister and listRegisters read that file back. The last test converts every table in the
 * source tree's data/registers folder into one temporary folder and checks that the resulting
 * lists hold pipes and every valve group.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "RegisterTable.h"
#include "model/RecordFile.h"
#include "model/Registers.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

using namespace vesklar;
using namespace vesklar::tools;

namespace {

// A minimal valid valve table: two rows with rising dimensions 10 and 15, and each KvMin above
// zero and not above its KvMax. Every bad case below changes one piece of it with replaceFirst, so
// each expected throw pins down a single rule.
const char* kGoodValve = R"(# comment
name = Testvent
type = valve
kind = Stryp
info1 = Rad ett
info2 = Rad två
columns = Dimension InnerDiameter KvMin KvMax KvDrop
10 0.0126 0.04 0.9 0.9
15 0.0161 0.05 1.8 1.8
)";

} // namespace

TEST(RegisterTable, GoodTableBecomesRegisterFile) {
    test::TempDir dir;
    auto table = parseRegisterTable(kGoodValve, "t");
    auto file = writeRegister(table, dir.path());
    // The file name is the table's name plus the .rvm extension, so "Testvent" gives Testvent.rvm
    // in the target folder.
    EXPECT_EQ(file, dir / "Testvent.rvm");
    auto rows = readRegister(file);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ValveKind, "Stryp");
    EXPECT_EQ(rows[0].InfoLine2, "Rad två");
    EXPECT_EQ(rows[1].Dimension, 15);
    // An exact comparison with the float literal 1.8f, so the read value must round to the same
    // float that 1.8 parses to.
    EXPECT_EQ(rows[1].KvMax, 1.8f);
    // A valve table of kind Stryp is listed by name under defaultValves.
    EXPECT_EQ(listRegisters(dir.path()).defaultValves, std::vector<std::string>{"Testvent"});
}

TEST(RegisterTable, BadTablesAreRefused) {
    std::string manyRows = std::string(kGoodValve);
    // d runs 20, 25, …, 110, which gives 19 more rows with rising sizes. Only the row count breaks
    // the 20-row limit: 2 + 19 = 21.
    for (int d = 20; d < 20 + 19 * 5; d += 5)
        manyRows += std::to_string(d) + " 0.02 0.1 2 2\n"; // 2 + 19 = 21 rows
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"kind spelled wrong", test::replaceFirst(kGoodValve, "kind = Stryp", "kind = FastKV")},
        {"missing kind", test::replaceFirst(kGoodValve, "kind = Stryp\n", "")},
        {"dimensions falling", test::replaceFirst(kGoodValve, "15 0.0161", "8 0.0161")},
        {"equal dimensions", test::replaceFirst(kGoodValve, "15 0.0161", "10 0.0161")},
        {"KvMin zero", test::replaceFirst(kGoodValve, "0.04 0.9", "0 0.9")},
        {"KvMin above KvMax", test::replaceFirst(kGoodValve, "0.05 1.8 1.8", "2.0 1.8 1.8")},
        {"name too long", test::replaceFirst(kGoodValve, "Testvent", "Testventil1")},
        {"unsafe name", test::replaceFirst(kGoodValve, "Testvent", "../x")},
        {"no number", test::replaceFirst(kGoodValve, "0.0126", "1,2,3")},
        {"too few values", test::replaceFirst(kGoodValve, "10 0.0126 0.04 0.9 0.9", "10 0.0126 0.04 0.9")},
        {"unknown column", test::replaceFirst(kGoodValve, "KvDrop", "KvDropp")},
        {"more than 20 rows", manyRows},
        {"no type", test::replaceFirst(kGoodValve, "type = valve\n", "")},
    };
    // The case text streamed after EXPECT_THROW names which table failed to throw.
    for (const auto& c : cases)
        EXPECT_THROW(parseRegisterTable(c.text, "t"), TableError) << c.what;

    // A control-valve table (kind Styr) is held to other limits than the Stryp table above. The
    // Stryp table refuses an 11-character name ("Testventil1") and equal dimensions, while this
    // table accepts a 15-character name and two rows of size 15.
    std::string control = R"(name = Styrventil12345
type = valve
kind = Styr
columns = Dimension InnerDiameter Kvs
15 0.016 0.25
15 0.016 0.40
)";
    EXPECT_NO_THROW(parseRegisterTable(control, "t")); // 15 characters, equal sizes allowed
    // Still refused for this kind: a Kvs of 0.255, dimension 0, and a name of 16 characters.
    EXPECT_THROW(parseRegisterTable(test::replaceFirst(control, "0.25", "0.255"), "t"), TableError);
    EXPECT_THROW(parseRegisterTable(test::replaceFirst(control, "15 0.016 0.25", "0 0.016 0.25"), "t"),
                 TableError);
    EXPECT_THROW(parseRegisterTable(test::replaceFirst(control, "Styrventil12345", "Styrventil123456"), "t"),
                 TableError);
}

// Each shipped file is parsed with its own path as the source name, so a TableError shows which
// file broke. All files are written into one folder that listRegisters then scans.
TEST(RegisterTable, ShippedTablesAreValidAndCoverEveryKind) {
    test::TempDir dir;
    for (auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(VESKLAR_SOURCE_DIR) / "data/registers")) {
        writeRegister(parseRegisterTable(test::readTextFile(e.path()), e.path().string()), dir.path());
    }
    auto lists = listRegisters(dir.path());
    EXPECT_GE(lists.pipes.size(), 2u);
    EXPECT_FALSE(lists.defaultValves.empty());
    EXPECT_FALSE(lists.controlValves.empty());
    EXPECT_FALSE(lists.shutOffValves.empty());
    // Each bool comparison adds 0 or 1. The kind is read from the first row of each throttle
    // valve's register, and the spelling must match exactly: "FastKV" is refused as a kind above,
    // while "FastKv" is counted here.
    int diff = 0, stryp = 0, fixed = 0;
    for (const auto& name : lists.throttleValves) {
        auto kind = readRegister(*registerFile(dir.path(), name, RegisterType::Valve))[0].ValveKind;
        diff += kind == "Diff";
        stryp += kind == "Stryp";
        fixed += kind == "FastKv";
    }
    EXPECT_TRUE(diff && stryp && fixed);
}

/*
 * Tests for the register folder functions, using a fresh TempDir per test. Pipe (.rrm) and valve
 * (.rvm) register files are written with writeAllRecords; the tests then check how listRegisters
 * sorts them by kind and how registerFile finds them by name. They also check the choice lists
 * from dimensionList and kvsList, the info from readRegisterInfo, and that any non-finite float
 * makes reading throw IoError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "model/RecordFile.h"
#include "model/Registers.h"
#include "support/TempDir.h"

using namespace vesklar;
using vesklar::test::TempDir;

namespace {

// Writes one row per Kvs value, with dimensions 10, 15, 20 and so on. Only the first row holds the
// kind and the info lines; its 80-character first line lets the 60-character cut be seen.
void writeValve(const std::filesystem::path& dir, const std::string& fileName, const std::string& kind,
                std::vector<float> kvs = {1.0f}) {
    std::vector<RegisterRecord> rows;
    std::int16_t dim = 10;
    for (float kv : kvs) {
        RegisterRecord r;
        r.Dimension = dim;
        dim += 5;
        r.Kvs = kv;
        r.KvDrop = 2.5f;
        rows.push_back(r);
    }
    // Indexing rows[0] needs kvs to hold at least one value.
    rows[0].ValveKind = kind;
    rows[0].InfoLine1 = std::string(80, 'i');
    rows[0].InfoLine2 = "Rad två";
    writeAllRecords(dir / fileName, rows);
}

void writePipe(const std::filesystem::path& dir, const std::string& fileName,
               std::vector<std::int16_t> dims) {
    std::vector<RegisterRecord> rows;
    for (auto d : dims) {
        RegisterRecord r;
        r.Dimension = d;
        // The inner diameter is the dimension divided by 1000, so 15 gives 0.015.
        r.InnerDiameter = d / 1000.0f;
        rows.push_back(r);
    }
    rows[0].InfoLine1 = "Rör";
    writeAllRecords(dir / fileName, rows);
}

// The tests don't rely on the order listRegisters returns, so they compare sorted copies.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

using Names = std::vector<std::string>;

} // namespace

TEST(Registers, ListingByExactKind) {
    TempDir dir;
    writePipe(dir.path(), "Stal.rrm", {15, 20});
    writePipe(dir.path(), "KOPPAR.RRM", {12});
    writeValve(dir.path(), "Stryp1.rvm", "Stryp");
    writeValve(dir.path(), "Diff1.rvm", "Diff");
    writeValve(dir.path(), "Fast1.rvm", "FastKv");
    // Kinds match case for case: "FastKV" is not "FastKv", so this file is listed under no kind.
    writeValve(dir.path(), "FastFel.rvm", "FastKV"); // no kind: listed nowhere
    writeValve(dir.path(), "Styr1.rvm", "Styr");
    writeValve(dir.path(), "Avst1.rvm", "Avst");
    writeValve(dir.path(), "Stryp123.rvm", "Stryp");  // 8 characters: fits the default valve
    // Names of up to 8 characters fit the default valve. Stryp1234 is still a throttle valve but
    // is left out of defaultValves.
    writeValve(dir.path(), "Stryp1234.rvm", "Stryp"); // 9 characters: too long for the default valve
    writeValve(dir.path(), "Styrventil12345.rvm", "Styr");
    writeValve(dir.path(), "Styrventil123456.rvm", "Styr");                // 16: fits no control-valve field
    // 100 zero bytes are shorter than one record, so this file is not listed.
    test::writeBytes(dir / "Kort.rvm", std::vector<std::uint8_t>(100, 0)); // shorter than a record
    test::writeBytes(dir / "Annat.txt", {});

    auto lists = listRegisters(dir.path());
    EXPECT_EQ(sorted(lists.pipes), (Names{"KOPPAR", "Stal"}));
    EXPECT_EQ(sorted(lists.throttleValves), (Names{"Diff1", "Fast1", "Stryp1", "Stryp123", "Stryp1234"}));
    EXPECT_EQ(sorted(lists.defaultValves), (Names{"Fast1", "Stryp1", "Stryp123"}));
    EXPECT_EQ(sorted(lists.controlValves), (Names{"Styr1", "Styrventil12345"}));
    EXPECT_EQ(sorted(lists.shutOffValves), (Names{"Avst1"}));
}

TEST(Registers, EmptyFolderListsNothing) {
    TempDir dir;
    auto lists = listRegisters(dir.path());
    EXPECT_TRUE(lists.pipes.empty() && lists.throttleValves.empty() && lists.defaultValves.empty() &&
                lists.controlValves.empty() && lists.shutOffValves.empty());
    // A missing or empty register name yields no list rather than an empty one.
    EXPECT_FALSE(dimensionList(dir.path(), "Stal"));
    EXPECT_FALSE(dimensionList(dir.path(), ""));
}

TEST(Registers, FileByNameCaseInsensitiveAndUnsafeNames) {
    TempDir dir;
    writePipe(dir.path(), "STAL.RRM", {15});
    EXPECT_EQ(registerFile(dir.path(), "Stal", RegisterType::Pipe), dir / "STAL.RRM");
    EXPECT_FALSE(registerFile(dir.path(), "Stal", RegisterType::Valve));

    auto sub = dir / "sub";
    std::filesystem::create_directory(sub);
    writePipe(dir.path(), "X.rrm", {15});
    // Each name is either not a single file name or would step out of sub to the X.rrm one level
    // up; all must find nothing.
    for (const char* bad : {"../X", "..", ".", "", "a/b", "sub/../X"})
        EXPECT_FALSE(registerFile(sub, bad, RegisterType::Pipe)) << bad;
}

TEST(Registers, DimensionAndKvsLists) {
    TempDir dir;
    writePipe(dir.path(), "Stal.rrm", {15, 18, 22});
    // A "0" entry comes first, ahead of the stored dimensions in row order.
    EXPECT_EQ(dimensionList(dir.path(), "Stal"), (Names{"0", "15", "18", "22"}));
    writeValve(dir.path(), "Styr.rvm", "Styr", {0.63f, 1.6f});
    // The flag picks the decimal sign: false gives a comma, true a point. Values have two
    // decimals, so 1.6 shows as "1,60".
    EXPECT_EQ(kvsList(dir.path(), "Styr", false), (Names{"0", "0,63", "1,60"}));
    EXPECT_EQ(kvsList(dir.path(), "Styr", true), (Names{"0", "0.63", "1.60"}));
    EXPECT_FALSE(kvsList(dir.path(), "Saknas", true));
}

TEST(Registers, InfoTextsCutTo60) {
    TempDir dir;
    writeValve(dir.path(), "V.rvm", "Stryp");
    auto info = readRegisterInfo(dir.path(), "V", RegisterType::Valve, false);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->line1, std::string(60, 'i'));
    EXPECT_EQ(info->line2, "Rad två");
    // The Kv text comes from the first row's KvDrop of 2.5, with a comma since the flag is false.
    EXPECT_EQ(info->kvText, "2,50");
    // A valve file isn't found when asked for as a pipe register.
    EXPECT_FALSE(readRegisterInfo(dir.path(), "V", RegisterType::Pipe, false));
}

TEST(Registers, ValueThatIsNotFiniteMakesTheRegisterDamaged) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(RegisterRecord&)> spoil;
    };
    const std::vector<Case> cases = {
        {"Kvs inf", [&](RegisterRecord& r) { r.Kvs = inf; }},
        {"KvMin nan", [&](RegisterRecord& r) { r.KvMin = nan; }},
        {"inner diameter -inf", [&](RegisterRecord& r) { r.InnerDiameter = -inf; }},
        {"bend zeta nan", [&](RegisterRecord& r) { r.BendZeta = nan; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeValve(dir.path(), "Styr.rvm", "Styr", {0.63f, 1.6f});
        // The register is read, row index 1 is spoiled and written back. The reason counts rows
        // from one, hence "rad 2".
        auto rows = readRegister(dir / "Styr.rvm");
        c.spoil(rows[1]);
        writeAllRecords(dir / "Styr.rvm", rows);
        try {
            readRegister(dir / "Styr.rvm");
            ADD_FAILURE() << "read";
        } catch (const IoError& e) {
            EXPECT_EQ(e.file(), (dir / "Styr.rvm").string());
            EXPECT_NE(e.reason().find("skadat: rad 2"), std::string::npos) << e.reason();
        }
        // kvsList passes the read error on instead of returning no list.
        EXPECT_THROW(kvsList(dir.path(), "Styr", true), IoError);
    }
    // The first row's info line and Kv text are not shown from a damaged row either.
    TempDir dir;
    writeValve(dir.path(), "V.rvm", "Stryp");
    auto rows = readRegister(dir / "V.rvm");
    // Only the first row is damaged, and it alone makes the info read throw.
    rows[0].KvDrop = inf;
    writeAllRecords(dir / "V.rvm", rows);
    EXPECT_THROW(readRegisterInfo(dir.path(), "V", RegisterType::Valve, true), IoError);
}

/*
 * Checks the heat-loss table tools. A parsed room list written with writeHeatLossFile must load
 * back through loadHeatLossFile, and parse faults must carry the table name and line. The example
 * room list, turned into a file by the built data tool, must match the example project: each
 * radiator's heat output is the rounded output of some section's flow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "HeatLossTable.h"
#include "ProjectTable.h"
#include "RegisterTable.h"
#include "model/RadiatorFiles.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

using namespace vesklar;
using namespace vesklar::tools;

namespace {

const std::filesystem::path kSource = VESKLAR_SOURCE_DIR;

} // namespace

TEST(HeatLossTable, RoomsAndRadiatorsReadBackFromTheFile) {
    const auto table = parseHeatLossTable("# rum\nsupply = 55\nreturn = 45\nroom = 1 Hall\n"
                                          "radiator = C22 600x1000 | 1000 | 2,5\n"
                                          "radiator = Handdukstork | | 0,8 | 300\nroom = 2 Förråd\n",
                                          "t");
    test::TempDir dir;
    writeHeatLossFile(table, dir / "t.tdi");
    const auto list = loadHeatLossFile(dir / "t.tdi", "55", "45");
    ASSERT_EQ(list.status, HeatLossList::Status::Loaded);
    ASSERT_EQ(list.rows.size(), 5u);
    EXPECT_EQ(list.rows[0].radiatorType, "C22 600x1000");
    EXPECT_EQ(list.rows[1].heatOutput, "300");
    EXPECT_EQ(list.rows[3].roomName, "2 Förråd");
}

TEST(HeatLossTable, FaultsNameTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"radiator = A | 1 | 1\n", "t:1"},
        {"room = R\nradiator = A | 1\n", "t:2"},
        {"room = R\n\nfärg = blå\n", "t:3"},
        {"room = R\nrum\n", "t:2"},
    };
    // Only a TableError counts as refused; any other exception escapes and fails the test.
    for (auto [text, where] : cases) {
        try {
            parseHeatLossTable(text, "t");
            ADD_FAILURE() << text << ": accepted";
        } catch (const TableError& e) {
            EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
        }
    }
}

// The example's rooms are radiators of the example project: every heat output stands as a
// terminal section's heat output there.
TEST(HeatLossTable, ExampleRoomsBelongToTheExampleProject) {
    const auto roomsPath = kSource / "examples/Villa-rum.txt";
    test::TempDir dir;
    std::string command = std::string("\"") + VESKLAR_MAKE_DATA + "\" heatloss \"" +
                          (dir / "Villa.tdi").string() + "\" \"" + roomsPath.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto project = parseProjectTable(test::readTextFile(kSource / "examples/Villa.txt"), "Villa.txt");
    const auto list = loadHeatLossFile(dir / "Villa.tdi", "60", "40");
    ASSERT_EQ(list.status, HeatLossList::Status::Loaded);
    // Section heat outputs in W from their stored flows: W = Q · |60 − 40| · c / 3.6.
    const GeneralRecord& g = project.general;
    std::set<long> sectionOutputs;
    // Example: a flow of 0.0430416 m³/h at 70/50 °C with 4182 gives 0.0430416 · 20 · 4182 / 3.6 =
    // 1000 W. lround lets float error still match the integer text of a radiator row, and fabs
    // ignores which temperature is higher.
    for (const auto& s : project.sections)
        if (s.Flow > 0)
            sectionOutputs.insert(
                std::lround(s.Flow * std::fabs(g.SupplyTemp - g.ReturnTemp) * g.HeatCapacity / 3.6));
    int radiators = 0;
    for (const auto& r : list.rows) {
        if (!r.hasRadiator())
            continue;
        ++radiators;
        EXPECT_TRUE(sectionOutputs.count(std::stol(r.heatOutput))) << r.roomName << " " << r.heatOutput;
        EXPECT_NO_THROW(radiatorVolumeText(r.waterVolume)) << r.roomName;
    }
    // At least ten radiators, so the loop above cannot pass by checking nothing.
    EXPECT_GE(radiators, 10);
}

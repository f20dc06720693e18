/*
 * Tests parseProjectTable, which turns a text of key lines, a columns line and one row per section
 * into a GeneralRecord and SectionRecords. Keys and columns left out are filled with a new
 * project's values, and each heat output is turned into a flow. The parsed table is written with
 * writeProject and read back byte for byte. Bad texts must throw a TableError naming the line, and
 * the shipped example is run through the built data tool and checked against the sample registers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "ProjectTable.h"
#include "RegisterTable.h"
#include "model/RecordFile.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

using namespace vesklar;
using namespace vesklar::tools;

namespace {

const char* kGoodProject = R"(# comment
plant1 = Radhus Åsen
signature = K. Berglund
created = 2024-03-11
supply = 70
return = 50
endpressure = 12000
unit = l/h
authority = 40
columns = StartNode EndNode PipeMaterial Length HeatOutput ThrottleValve ShutOffValve ControlValve TransitionCode InfoText
1   0  Stal    6    0     -        Kulvent  -         0  Panna
11  1  Koppar  4.5  1000  Radvent  -        -         2  Vardagsrum, fönster
12  1  Koppar  3    400   -        -        Styrvent  2
)";

const std::filesystem::path kSource = VESKLAR_SOURCE_DIR;

} // namespace

TEST(ProjectTable, GoodTableGivesGeneralRecordAndSections) {
    auto table = parseProjectTable(kGoodProject, "t");
    const auto& g = table.general;
    // Version 2 is set by the parser; the text has no key for it.
    EXPECT_EQ(g.FileVersion, 2);
    EXPECT_EQ(g.PlantName1, "Radhus Åsen");
    EXPECT_EQ(g.Signature, "K. Berglund");
    EXPECT_EQ(g.CreatedDate, "2024-03-11");
    EXPECT_EQ(g.RevisedDate, "");
    // Keys left out take a new project's values.
    EXPECT_EQ(g.TerminalValveDefault, "Injust");
    EXPECT_EQ(g.BasicThrottling, 1500);
    EXPECT_EQ(g.MinFlow, 10);
    EXPECT_EQ(g.PrintTextSize, 10);
    EXPECT_EQ(g.PrintRowPitch, 15);
    EXPECT_EQ(g.SupplyTemp, 70.0f);
    EXPECT_EQ(g.ReturnTemp, 50.0f);
    EXPECT_EQ(g.EndPressure, 12000.0f);
    // Pure water at 60 °C: ν = 2.64e-9 · exp(1758 / 338) = 4.791e-7 m²/s; ρ = 999.84 · 0.98310 = 982.9 ->
    // 983.
    EXPECT_EQ(g.OwnWaterData, 0);
    EXPECT_EQ(g.Density, 983.0f);
    // Stored in mm²/s: 4.791e-7 m²/s is 0.4791.
    EXPECT_NEAR(g.Viscosity, 0.4791, 1e-6);
    EXPECT_EQ(g.HeatCapacity, 4182.0f);
    EXPECT_EQ(g.UnitWatt, 0);
    EXPECT_EQ(g.UnitLitrePerHour, 1);
    EXPECT_EQ(g.UnitLitrePerSecond, 0);
    EXPECT_EQ(g.IndexCircuitSection, 0);
    EXPECT_EQ(g.ResultsValid, 0);

    ASSERT_EQ(table.sections.size(), 3u);
    const auto& root = table.sections[0];
    EXPECT_EQ(root.StartNode, "1");
    EXPECT_EQ(root.EndNode, "0");
    EXPECT_EQ(root.PipeMaterial, "Stal");
    EXPECT_EQ(root.ThrottleValve, "");
    EXPECT_EQ(root.ShutOffValve, "Kulvent");
    // A heat output of 0, as on the root row, gives no flow.
    EXPECT_EQ(root.Flow, 0.0f);
    EXPECT_EQ(root.InfoText, "Panna");
    const auto& living = table.sections[1];
    // 1000 W at 70/50 °C: 1000 / (20 · 4182) · 3.6 = 0.0430416 m³/h.
    EXPECT_FLOAT_EQ(living.Flow, 1000.0 / (20.0 * 4182.0) * 3.6);
    EXPECT_EQ(living.Length, 4.5f);
    EXPECT_EQ(living.TransitionCode, 2);
    EXPECT_EQ(living.InfoText, "Vardagsrum, fönster");
    // Columns left out take a new section's values; the authority comes from the key.
    EXPECT_EQ(living.FlowFactor, 1.0f);
    EXPECT_EQ(living.BasicThrottlingFlag, 1);
    EXPECT_EQ(living.Authority, 40);
    EXPECT_EQ(living.FixedDimension, 0);
    EXPECT_EQ(table.sections[2].ControlValve, "Styrvent");
    EXPECT_EQ(table.sections[2].InfoText, "");

    // Own water data: all three keys.
    auto own = parseProjectTable(
        test::replaceFirst(kGoodProject, "unit = l/h",
                           "unit = W\ndensity = 1030\nviscosity = 1.2\nheatcapacity = 3800"),
        "t");
    // With unit = W and density, viscosity and heatcapacity all given, the values are stored as
    // written instead of the computed water data.
    EXPECT_EQ(own.general.OwnWaterData, 1);
    EXPECT_EQ(own.general.Density, 1030.0f);
    EXPECT_EQ(own.general.Viscosity, 1.2f);
    EXPECT_EQ(own.general.UnitWatt, 1);
    // The flow follows the given heat capacity: 1000 / (20 · 3800) · 3.6 = 0.0473684 m³/h.
    EXPECT_FLOAT_EQ(own.sections[1].Flow, 1000.0 / (20.0 * 3800.0) * 3.6);
}

TEST(ProjectTable, WrittenFilesReadBackAsParsed) {
    test::TempDir dir;
    auto table = parseProjectTable(kGoodProject, "t");
    // The section file holds one record more than the table: record 0 stays all zero bytes, and
    // table section k − 1 is record k. encodeRecord compares byte images, so every field must
    // survive, float bits included.
    auto files = writeProject(table, dir / "Radhus");
    auto general = readAllRecords<GeneralRecord>(files.general());
    auto sections = readAllRecords<SectionRecord>(files.sections());
    ASSERT_EQ(general.size(), 1u);
    EXPECT_EQ(encodeRecord(general[0]), encodeRecord(table.general));
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(encodeRecord(sections[0]), (std::array<std::uint8_t, SectionRecord::Size>{})); // record 0 zero
    for (std::size_t k = 1; k < sections.size(); ++k)
        EXPECT_EQ(encodeRecord(sections[k]), encodeRecord(table.sections[k - 1])) << k;
}

TEST(ProjectTable, BadTablesAreRefusedNamingTheLine) {
    const std::string good = kGoodProject;
    struct Case {
        const char* what;
        std::string text;
        const char* where; // ":line:" the message must name
    } cases[] = {
        {"unknown key", test::replaceFirst(good, "supply = 70", "suply = 70"), ":5:"},
        {"key twice", test::replaceFirst(good, "return = 50", "return = 50\nreturn = 45"), ":7:"},
        {"equal temperatures", test::replaceFirst(good, "return = 50", "return = 70"), ":6:"},
        {"temperature no number", test::replaceFirst(good, "supply = 70", "supply = 7O"), ":5:"},
        {"unknown unit", test::replaceFirst(good, "unit = l/h", "unit = kW"), ":8:"},
        {"authority out of range", test::replaceFirst(good, "authority = 40", "authority = 140"), ":9:"},
        {"partial water data", test::replaceFirst(good, "unit = l/h", "unit = W\ndensity = 1030"), ":9:"},
        {"plant name too long", test::replaceFirst(good, "Radhus Åsen", std::string(61, 'x')), ":2:"},
        {"row before columns", test::replaceFirst(good, "created = 2024-03-11", "1 0 Stal 6 0"), ":4:"},
        {"unknown column", test::replaceFirst(good, "HeatOutput", "Heat"), ":10:"},
        {"required column missing", test::replaceFirst(good, " Length", ""), ":10:"},
        {"info text not last", test::replaceFirst(good, "TransitionCode InfoText", "InfoText TransitionCode"),
         ":10:"},
        {"too few values", test::replaceFirst(good, "Styrvent  2", "Styrvent"), ":13:"},
        {"too many values", test::replaceFirst(test::replaceFirst(good, " InfoText", ""), "0  Panna", "0  9"),
         ":11:"},
        {"no number", test::replaceFirst(good, "4.5", "4,5,0"), ":12:"},
        {"negative length", test::replaceFirst(good, "4.5", "-4.5"), ":12:"},
        {"transition code 5", test::replaceFirst(good, "-         2  Vardagsrum", "-         5  Vardagsrum"),
         ":12:"},
        {"node too long", test::replaceFirst(good, "11  1", "12345678901  1"), ":12:"},
        {"empty node", test::replaceFirst(good, "11  1", "-  1"), ":12:"},
        {"empty pipe material", test::replaceFirst(good, "Koppar  4.5", "-  4.5"), ":12:"},
        {"unsafe register name", test::replaceFirst(good, "Radvent", "../Radvent"), ":12:"},
        {"valve name too long", test::replaceFirst(good, "Radvent", "Radventil12"), ":12:"},
        {"name outside the code page", test::replaceFirst(good, "Radvent", "RadΩ"), ":12:"},
        {"start node twice", test::replaceFirst(good, "12  1", "11  1"), ":13:"},
        {"start equals end", test::replaceFirst(good, "12  1", "12  12"), ":13:"},
        {"second root", test::replaceFirst(good, "12  1", "12  7"), ":13:"},
        {"loop", good + "20  21  Koppar  1  0  -  -  -  0\n21  20  Koppar  1  0  -  -  -  0\n", ":14:"},
        {"no sections", good.substr(0, good.find("1   0  Stal")), ":10:"},
        {"no columns", "plant1 = x\n", ":1:"},
    };
    // The message is searched for "t" followed by `where`, e.g. "t:5:", so it must name both the
    // table and the line.
    for (const auto& c : cases) {
        try {
            parseProjectTable(c.text, "t");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const TableError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("t") + c.where), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

// The example project shipped with the program: a believable network, every valve kind in use,
// turned by the build tool into files that read back as the table says.
TEST(ProjectTable, ExampleProjectBecomesProjectFiles) {
    auto tablePath = kSource / "examples/Villa.txt";
    auto table = parseProjectTable(test::readTextFile(tablePath), tablePath.string());

    test::TempDir dir;
    // The built tool's project command writes the project files from the table. The general and
    // section files are read back as Villa.rd1 and Villa.rd2 and must equal what the in-process
    // parse gives.
    std::string command = std::string("\"") + VESKLAR_MAKE_DATA + "\" project \"" + (dir / "Villa").string() +
                          "\" \"" + tablePath.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto general = readAllRecords<GeneralRecord>(dir / "Villa.rd1");
    auto sections = readAllRecords<SectionRecord>(dir / "Villa.rd2");
    ASSERT_EQ(general.size(), 1u);
    EXPECT_EQ(encodeRecord(general[0]), encodeRecord(table.general));
    // Plus the zero record 0.
    ASSERT_EQ(sections.size(), table.sections.size() + 1);
    for (std::size_t k = 1; k < sections.size(); ++k)
        EXPECT_EQ(encodeRecord(sections[k]), encodeRecord(table.sections[k - 1])) << k;

    // A believable network size: 15 to 40 sections and a positive end pressure.
    EXPECT_GE(table.sections.size(), 15u);
    EXPECT_LE(table.sections.size(), 40u);
    EXPECT_GT(general[0].EndPressure, 0.0f);

    // Every register named exists among the sample registers; collect the kinds in use.
    std::map<std::string, RegisterTable> registers;
    for (const auto& e : std::filesystem::directory_iterator(kSource / "data/registers")) {
        auto reg = parseRegisterTable(test::readTextFile(e.path()), e.path().string());
        // Keyed as sections name them, .rrm for pipe registers and .rvm for all others, so a
        // lookup joins a section's name to its register.
        registers[reg.name + (reg.type == RegisterType::Pipe ? ".rrm" : ".rvm")] = reg;
    }
    std::set<std::string> ends, kinds, materials;
    for (const auto& s : table.sections)
        ends.insert(s.EndNode);
    auto valveKind = [&](const std::string& name) {
        auto it = registers.find(name + ".rvm");
        // A valve register's kind comes from its first row. "missing" marks an absent register, so
        // the check below fails on it rather than the lookup.
        return it == registers.end() ? std::string("missing") : it->second.rows.front().ValveKind;
    };
    const auto& g = table.general;
    for (const auto& s : table.sections) {
        EXPECT_TRUE(registers.count(s.PipeMaterial + ".rrm")) << s.PipeMaterial;
        materials.insert(s.PipeMaterial);
        // Terminal: no section ends at this one's start node, so it is a leaf of the network.
        bool terminal = !ends.count(s.StartNode);
        // A terminal section without its own throttle valve takes the project's
        // TerminalValveDefault.
        std::string throttle = s.ThrottleValve.empty() && terminal ? g.TerminalValveDefault : s.ThrottleValve;
        for (const auto& valve : {throttle, s.ShutOffValve, s.ControlValve})
            if (!valve.empty()) {
                EXPECT_NE(valveKind(valve), "missing") << valve;
                kinds.insert(valveKind(valve));
            }
        if (terminal) {
            // Radiators of 300 to 2000 W: W = Flow · ΔT · cp / 3.6.
            double watts = s.Flow * (g.SupplyTemp - g.ReturnTemp) * g.HeatCapacity / 3.6;
            // This is the parser's conversion reversed; the 0.1 W margins absorb float rounding of
            // the stored flow.
            EXPECT_GE(watts, 299.9) << s.StartNode;
            EXPECT_LE(watts, 2000.1) << s.StartNode;
        }
    }
    // All five valve kinds must appear, and no other.
    EXPECT_EQ(kinds, (std::set<std::string>{"Stryp", "FastKv", "Diff", "Avst", "Styr"}));
    EXPECT_EQ(materials, (std::set<std::string>{"Stal", "Koppar"}));
    EXPECT_EQ(valveKind(g.TerminalValveDefault), "Stryp");
}

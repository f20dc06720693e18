#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "calc/NetworkCalculation.h"
#include "model/Errors.h"
#include "model/RecordFile.h"
#include "model/Win1252.h"
#include "reports/ReportTexts.h"
#include "reports/ReviewLists.h"
#include "support/ProjectFixture.h"
#include "support/TempDir.h"
#include "support/ThreeSectionNetwork.h"

using namespace vesklar;
using namespace vesklar::reports;

namespace {

// 7 pixels per character: simple to count by hand.
int sevenPerChar(const std::string& text) {
    return 7 * static_cast<int>(win1252::length(text));
}

// The three-section network of support/ThreeSectionNetwork.h, calculated by the real calculation
// with water of ρ = 1000 kg/m³, ν = 1 mm²/s, 60/40 °C and minimum flow 10 l/h.
// The calculation gives (laminar flow, R = 0.032 · v / d², v = q / (d² · 3.1415 · 900)):
//   B: CalcFlow 0.025 · 2 = 0.05 m³/h, dimension 20, v = 0.05 / 1.13094 = 0.044211 m/s,
//      R = 3.53688 Pa/m, friction 35.3688 Pa, single resistances 4.859298 Pa,
//      valve drop 9.81 · (100 · 0.05 / 2)² = 61.3125 Pa.
//   C: CalcFlow max(0.004, 0.01) = 0.01 m³/h, dimension 15, v = 0.01 / 0.723802 = 0.0138159,
//      R = 1.72699, friction 8.63496, single resistances 1.089220, no valves.
//   A: CalcFlow 0.05 + 0.01 = 0.06 m³/h, dimension 20, v = 0.0530532, R = 4.24426,
//      friction 84.8851, single resistances 2.814643, valve drop 9.81 · (100 · 0.06 / 4)²
//      = 22.0725 Pa.
// Water volume (10 · d)² · 3.1415 / 4 · 10 · L: B 3.1415, C 1.00528, A 6.283 = 10.42978 l.
struct CalculatedNetwork {
    test::TempDir dir;
    std::filesystem::path programDir = dir / "program";
    std::filesystem::path project = dir / "Villa";
    ProjectFiles files{project};

    CalculatedNetwork() {
        std::filesystem::create_directory(programDir);
        test::writeThreeSectionRegisters(programDir);
        GeneralRecord g = test::defaultGeneral();
        g.Density = 1000;
        g.Viscosity = 1.0f;
        test::writeProject(project, g, test::threeSectionNetwork());

        calc::CalcInputs in;
        in.projectPath = project;
        in.programDir = programDir;
        in.status = [](const std::string&) {};
        calc::RunCalculation(in);

        // What the index-circuit and volume steps store: the path starts at C (section 2).
        GeneralRecord calculated = readRecordAt<GeneralRecord>(files.general(), 0);
        calculated.IndexCircuitSection = 2;
        calculated.IndexCircuitText = "4 - 2";
        calculated.NetworkVolume = 10.42978f;
        writeRecordAt(files.general(), 0, calculated);
    }

    std::vector<SectionRecord> records() const { return readAllRecords<SectionRecord>(files.sections()); }

    ReviewGrid fill(ReviewList list, FlowUnit unit, bool dp, bool pathView = false) const {
        ReviewSettings s;
        s.list = list;
        s.flowUnit = unit;
        s.decimalPointFlag = dp;
        s.dimPathView = pathView;
        s.column0Width = 100;
        s.textWidth = sevenPerChar;
        return fillReviewGrid(project, s);
    }
};

// Cells of one grid row from column 0 on; columns not named are expected empty.
std::vector<std::string> cellsOf(const ReviewRow& row) {
    return std::vector<std::string>(row.begin(), row.end());
}

} // namespace

TEST(ReviewLists, HeaderRows) {
    const ReviewHeader input = inputListHeader(FlowUnit::Watt);
    const ReviewHeader expected{{
        {"Sträcka", "Längd", "Material-Dim", "Effekt", "kod", "Spec.", "KSI", "Böjar", "Info",
         "Strypventiltyp-", "Styrventil", ""},
        {"Start nr", "", "Avst.ventil", "", "", "Motst", "", "st", "", "-Relativ Dim", "KVs/Auktoritet", ""},
        {"Slut nr", "m", "", "  W   ", "", "Pa", "", "", "", "-Grundstrypn", "", ""},
    }};
    EXPECT_EQ(input, expected);
    EXPECT_EQ(inputListHeader(FlowUnit::LitrePerHour)[0][3], "Flöde");
    EXPECT_EQ(inputListHeader(FlowUnit::LitrePerHour)[2][3], " l/h ");
    EXPECT_EQ(inputListHeader(FlowUnit::LitrePerSecond)[0][3], "Flöde");
    EXPECT_EQ(inputListHeader(FlowUnit::LitrePerSecond)[2][3], " l/s ");

    const ReviewHeader result{{
        {"Sträcka", "Längd", "Material-Dim", "Flöde", "Hast", "Stöt.", "R", "Rör", "Spec.", "Tot dp", "Stryp",
         "Pa-KVs/Auktoritet"},
        {"Start nr", "", "Strypventil", "", "", "Motst", "", "Motst", "Motst", "", "", "Styrventil-Dim"},
        {"Slut nr", "m", "", " l/s ", "m/s", "Pa", "Pa/m", "Pa", "Pa", "Pa", "Pa", ""},
    }};
    EXPECT_EQ(resultListHeader(FlowUnit::LitrePerSecond), result);
    EXPECT_EQ(resultListHeader(FlowUnit::Watt)[2][3], " l/h "); // W shows l/h in the result list
    EXPECT_EQ(resultListHeader(FlowUnit::LitrePerHour)[2][3], " l/h ");

    // Every cell is written, so nothing of the valve list's captions stays behind.
    EXPECT_EQ(reviewHeader(ReviewList::Result, FlowUnit::LitrePerSecond), result);
    EXPECT_EQ(reviewHeader(ReviewList::Valve, FlowUnit::Watt), ReviewHeader());
}

TEST(ReviewLists, InputListOfACalculatedProjectInEachUnitAndSeparator) {
    CalculatedNetwork n;
    struct Case {
        FlowUnit unit;
        bool dp;
        const char *flowB, *flowC, *flowA;
    } cases[] = {
        // W: |60 - 40| · Flow · 4182 / 3.6: B 0.025 -> 580.83, C 0.004 -> 92.93, A 0.06 (the
        // calculation's sum) -> 1394.0
        {FlowUnit::Watt, true, "581", "93", "1394"},
        {FlowUnit::Watt, false, "581", "93", "1394"},
        // l/h: Flow · 1000
        {FlowUnit::LitrePerHour, true, "25", "4", "60"},
        // l/s: Flow / 3.6 to three digits, 4 decimals below 0.3 m³/h: 0.00694, 0.00111, 0.0167
        {FlowUnit::LitrePerSecond, true, "0.0069", "0.0011", "0.0167"},
        {FlowUnit::LitrePerSecond, false, "0,0069", "0,0011", "0,0167"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flowA);
        const ReviewGrid g = n.fill(ReviewList::Input, c.unit, c.dp);
        const auto d = [&](const char* withPoint) { return DecimalFormat(withPoint, c.dp); };
        ASSERT_EQ(g.rowCount(), 2 * 4 + 2); // F = 4 records with record 0: rows 0 to 9
        EXPECT_EQ(g.rows[0], inputListHeader(c.unit)[0]);
        EXPECT_EQ(cellsOf(g.rows[3]), (std::vector<std::string>{"3 - 2", d("10.0"), "ror-0", c.flowB, "2",
                                                                "0", d("1.00"), "2", "", "injust", "", "1"}));
        EXPECT_EQ(cellsOf(g.rows[4]),
                  (std::vector<std::string>{"", "", "", d("*2.00"), "", "", "", "", "", "0 -G", "", "1"}));
        // C has no throttle valve: the balancing's remark stands in its place.
        EXPECT_EQ(cellsOf(g.rows[5]), (std::vector<std::string>{"4 - 2", d("5.0"), "ror-0", c.flowC, "1", "0",
                                                                d("0.50"), "0", "", "Ej vent", "", "2"}));
        EXPECT_EQ(cellsOf(g.rows[6]),
                  (std::vector<std::string>{"", "", "", "", "", "", "", "", "", "", "", "2"}));
        EXPECT_EQ(cellsOf(g.rows[7]), (std::vector<std::string>{"2 - 1", d("20.0"), "ror-0", c.flowA, "3",
                                                                "0", d("0.00"), "4", "", "", "", "3"}));
        EXPECT_EQ(cellsOf(g.rows[8]),
                  (std::vector<std::string>{"", "", "Kul", "", "", "", "", "", "", "", "", "3"}));
        EXPECT_EQ(g.rows[9], ReviewRow{}); // the empty last row
        EXPECT_EQ(g.memo[0], "Dimensionerande sträcka  4 - 2");
        EXPECT_EQ(g.memo[1], "Vattenvolym i rörsystem = 10 liter"); // 10.43 from 10 up: whole
        EXPECT_TRUE(g.resultsValid);
    }
}

TEST(ReviewLists, ResultListOfACalculatedProject) {
    CalculatedNetwork n;
    for (bool dp : {true, false}) {
        for (FlowUnit unit : {FlowUnit::Watt, FlowUnit::LitrePerHour, FlowUnit::LitrePerSecond}) {
            SCOPED_TRACE(static_cast<int>(unit) * 2 + dp);
            const ReviewGrid g = n.fill(ReviewList::Result, unit, dp);
            const auto d = [&](const char* withPoint) { return DecimalFormat(withPoint, dp); };
            const bool perSecond = unit == FlowUnit::LitrePerSecond;
            ASSERT_EQ(g.rowCount(), 10);
            const ReviewRow &b1 = g.rows[3], &b2 = g.rows[4], &c1 = g.rows[5], &c2 = g.rows[6],
                            &a1 = g.rows[7], &a2 = g.rows[8];
            // Columns 0 to 8: the node text, length, pipe, flow (W and l/h both in l/h; l/s
            // 0.05 / 3.6 = 0.013889 -> 0.0139), velocity (below 1: 2 decimals), single
            // resistances, gradient (1 to 100: 1 decimal), friction and valve + extra drop.
            const std::vector<std::string> bCells{
                "3 - 2",  d("10.0"), "ror-20", perSecond ? d("0.0139") : "50", d("0.04"), "5",
                d("3.5"), "35",      "61"};
            EXPECT_EQ(std::vector<std::string>(b1.begin(), b1.begin() + 9), bCells);
            // B's throttle valve: dimension 15, kind "Stryp", no remark: "Kv=" and the setting.
            EXPECT_EQ(b2[2], "injust-15");
            EXPECT_EQ(b2[9], "Kv=");
            EXPECT_EQ(b2[10], formatFixed(n.records()[1].ThrottleKvSetting, 2, dp));
            EXPECT_EQ(b1[10], pressureText(n.records()[1].ThrottlePressure, dp));

            // C: 0.01 / 3.6 = 0.0027778 -> 0.00278; v 0.0138, R 1.727, friction 8.63, single 1.089.
            const std::vector<std::string> cCells{
                "4 - 2",  d("5.0"), "ror-15", perSecond ? d("0.0028") : "10", d("0.01"), "1",
                d("1.7"), "9",      "0"};
            EXPECT_EQ(std::vector<std::string>(c1.begin(), c1.begin() + 9), cCells);
            // Terminal without throttle valve: its throttle pressure, and the remark below.
            EXPECT_FALSE(c1[10].empty());
            EXPECT_EQ(c2[10], "Ej vent");
            EXPECT_EQ(c2[2], "");

            // A: 0.06 / 3.6 = 0.016667 -> 0.0167; v 0.0531, R 4.244, friction 84.89, single
            // 2.81, shut-off valve drop 22.07.
            const std::vector<std::string> aCells{
                "2 - 1",  d("20.0"), "ror-20", perSecond ? d("0.0167") : "60", d("0.05"), "3",
                d("4.2"), "85",      "22"};
            EXPECT_EQ(std::vector<std::string>(a1.begin(), a1.begin() + 9), aCells);
            EXPECT_EQ(a1[10], ""); // neither throttle valve nor terminal
            EXPECT_EQ(a2, ReviewRow{});
            for (int row : {3, 5, 7})
                EXPECT_EQ(g.rows[static_cast<std::size_t>(row)][9],
                          pressureText(n.records()[static_cast<std::size_t>(row / 2)].RequiredPressure, dp));
        }
    }
}

TEST(ReviewLists, PathViewOfACalculatedProject) {
    CalculatedNetwork n;
    // The path starts at the index circuit's section 2 (C) and goes on to the root, A.
    const ReviewGrid g = n.fill(ReviewList::Result, FlowUnit::LitrePerHour, true, true);
    EXPECT_TRUE(g.dimPathView);
    ASSERT_EQ(g.rowCount(), 2 * 2 + 3);
    EXPECT_EQ(g.rows[3][0], "4 - 2");
    EXPECT_EQ(g.rows[5][0], "2 - 1");
    EXPECT_EQ(g.rowSection, (std::vector<int>{0, 0, 0, 2, 2, 3, 3}));
    EXPECT_EQ(g.sectionAtRow(4), 2);
    EXPECT_EQ(g.sectionAtRow(6), 3);
    EXPECT_EQ(g.sectionAtRow(7), std::nullopt);

    const ReviewGrid input = n.fill(ReviewList::Input, FlowUnit::LitrePerHour, true, true);
    EXPECT_EQ(input.rows[3][11], "2"); // the section number, not the path position
    EXPECT_EQ(input.rows[5][11], "3");
}

namespace {

ReviewSettings plainSettings(ReviewList list, FlowUnit unit = FlowUnit::LitrePerHour, bool dp = true) {
    ReviewSettings s;
    s.list = list;
    s.flowUnit = unit;
    s.decimalPointFlag = dp;
    s.column0Width = 100;
    s.textWidth = sevenPerChar;
    return s;
}

SectionRows inputRows(const SectionRecord& s, const ReviewSettings& settings) {
    return inputListRows(7, s, settings, 60, 40, 4182);
}

} // namespace

TEST(ReviewLists, InputListCells) {
    const ReviewSettings settings = plainSettings(ReviewList::Input);
    struct Case {
        const char* what;
        std::function<void(SectionRecord&)> change;
        std::size_t column;
        const char *first, *second;
    } cases[] = {
        {"extra drop below 100,000: whole", [](SectionRecord& s) { s.ExtraPressureDrop = 99999; }, 5, "99999",
         ""},
        {"extra drop 100,000: K", [](SectionRecord& s) { s.ExtraPressureDrop = 100000; }, 5, "100.0K", ""},
        {"extra drop 1,000,000: M", [](SectionRecord& s) { s.ExtraPressureDrop = 1000000; }, 5, "1.0M", ""},
        {"flow factor 1: nothing", [](SectionRecord& s) { s.FlowFactor = 1; }, 3, "200", ""},
        {"flow factor 0.8", [](SectionRecord& s) { s.FlowFactor = 0.8f; }, 3, "200", "*0.80"},
        {"flow 0.2005 m³/h is 200.5 l/h: half to even", [](SectionRecord& s) { s.Flow = 0.2005f; }, 3, "200",
         ""},
        {"bends in the general form", [](SectionRecord& s) { s.Bends = 1.5f; }, 7, "1.5", ""},
        {"bends as a float widened", [](SectionRecord& s) { s.Bends = 1.1f; }, 7, "1.10000002384186", ""},
        {"transition code", [](SectionRecord& s) { s.TransitionCode = 4; }, 4, "4", ""},
        {"extra volume: info", [](SectionRecord& s) { s.ExtraVolume = 3; }, 8, "info", ""},
        {"info text: info", [](SectionRecord& s) { s.InfoText = "x"; }, 8, "info", ""},
        {"no extra volume nor info text", [](SectionRecord&) {}, 8, "", ""},
        {"throttle valve with basic throttling",
         [](SectionRecord& s) {
             s.ThrottleValve = "STAD";
             s.ValveSizeOffset = -2;
         },
         9, "stad", "-2 -G"},
        {"throttle valve without basic throttling",
         [](SectionRecord& s) {
             s.ThrottleValve = "STAD";
             s.BasicThrottlingFlag = 0;
         },
         9, "stad", "0"},
        {"no throttle valve: the valve remark", [](SectionRecord& s) { s.ValveStatus = "Ej vent"; }, 9,
         "Ej vent", ""},
        {"control valve chosen by authority",
         [](SectionRecord& s) {
             s.ControlValve = "TA-Styr";
             s.Authority = 40;
         },
         10, "TA-Styr", "0.00/ 40%"},
        {"control valve with a wanted Kvs",
         [](SectionRecord& s) {
             s.ControlValve = "TA-Styr";
             s.ControlValveKvsWanted = 2.5f;
         },
         10, "TA-Styr", "2.50/ -"},
        {"shut-off valve as stored", [](SectionRecord& s) { s.ShutOffValve = "KulV"; }, 2, "stål-0", "KulV"},
        {"section number in both rows", [](SectionRecord&) {}, 11, "7", "7"},
    };
    for (const auto& c : cases) {
        SectionRecord s = test::makeSection("1", "2", "STÅL", 12.25f, 0.2f);
        c.change(s);
        const SectionRows rows = inputRows(s, settings);
        EXPECT_EQ(rows.first[c.column], c.first) << c.what;
        EXPECT_EQ(rows.second[c.column], c.second) << c.what;
    }
}

TEST(ReviewLists, InputListWithCommaAndEachUnit) {
    SectionRecord s = test::makeSection("1", "2", "Stal", 12.25f, 0.36f);
    s.ZetaSum = 1.5f;
    s.FlowFactor = 0.75f;
    s.ExtraPressureDrop = 123456;
    ReviewSettings settings = plainSettings(ReviewList::Input, FlowUnit::Watt, false);
    SectionRows rows = inputListRows(1, s, settings, 70, 50, 4180);
    EXPECT_EQ(rows.first[1], "12,2"); // 12.25 is exact: the tie goes to the even digit
    EXPECT_EQ(rows.first[3], "8360"); // |70 − 50| · 0.36 · 4180 / 3.6 = 8360 W
    EXPECT_EQ(rows.second[3], "*0,75");
    EXPECT_EQ(rows.first[5], "123,5K");
    EXPECT_EQ(rows.first[6], "1,50");
    EXPECT_EQ(inputListRows(1, s, settings, 40, 70, 4180).first[3],
              "12540"); // |40 − 70|: 30 · 0.36 · 4180 / 3.6

    settings.flowUnit = FlowUnit::LitrePerSecond;
    EXPECT_EQ(inputListRows(1, s, settings, 70, 50, 4180).first[3], "0,10"); // 0.36 / 3.6 = 0.1, 2 decimals
    s.Flow = 4000;                                                           // 1111.1 l/s -> 1110
    EXPECT_EQ(inputListRows(1, s, settings, 70, 50, 4180).first[3], "1,11E3");
}

TEST(ReviewLists, NodeTextSplitsWhenWiderThanColumn0) {
    ReviewSettings settings = plainSettings(ReviewList::Result);
    settings.column0Width = 35;
    // "1 - 2" is 5 characters = 35 pixels: not wider than the column, stays in the first row.
    SectionRows rows = resultListRows(test::makeSection("1", "2"), settings);
    EXPECT_EQ(rows.first[0], "1 - 2");
    EXPECT_EQ(rows.second[0], "");
    // "12 - 2" is 42 pixels: start node and " -" above, "- " and end node below.
    rows = resultListRows(test::makeSection("12", "2"), settings);
    EXPECT_EQ(rows.first[0], "12 -");
    EXPECT_EQ(rows.second[0], "- 2");
    rows = inputRows(test::makeSection("12", "2"), settings);
    EXPECT_EQ(rows.first[0], "12 -");
    EXPECT_EQ(rows.second[0], "- 2");
}

TEST(ReviewLists, ResultListCells) {
    const ReviewSettings settings = plainSettings(ReviewList::Result);
    // The rows of the base section below; each case names the cells it changes.
    const ReviewRow baseFirst{"1 - 2", "12.3", "stål-20", "500",   "0.45", "123",
                              "87.6",  "876",  "1234",    "25000", "",     ""};
    using Cells = std::map<std::size_t, std::string>;
    auto diff = [](SectionRecord& s) {
        s.ThrottleValve = "DKV";
        s.ThrottleValveKind = "Diff";
        s.ThrottleValveDimension = 20;
        s.ThrottleKvFixed = 2.5f;
        s.ThrottleKvSetting = 1.234f;
        s.RequiredPressure = 20000;
        s.ThrottlePressure = 5000;
        s.FlowStatus = "Max=30000 Pa";
    };
    auto controlValve = [](float kvs, float requiredPressure) {
        return [=](SectionRecord& s) {
            s.ControlValve = "TA-Styr";
            s.ControlValveKvs = kvs;
            s.ControlValveDimension = 15;
            s.RequiredPressure = requiredPressure;
        };
    };
    struct Case {
        const char* what;
        std::function<void(SectionRecord&)> change;
        Cells first, second;
    } cases[] = {
        {"no valves, not terminal", [](SectionRecord&) {}, {}, {}},
        {"velocity from 1 m/s: 1 decimal; gradient above 100: whole; K and M",
         [](SectionRecord& s) {
             s.Velocity = 1.0f;
             s.FrictionGradient = 150.5f; // half to even
             s.FrictionDrop = 150000;
             s.ValvePressureDrop = 999000;
             s.ExtraPressureDrop = 1000; // sum 1,000,000: M
             s.RequiredPressure = 2500000;
         },
         {{4, "1.0"}, {6, "150"}, {7, "150.0K"}, {8, "1.0M"}, {9, "2.5M"}},
         {}},
        {"gradient at most 1: 2 decimals",
         [](SectionRecord& s) { s.FrictionGradient = 1.0f; },
         {{6, "1.00"}},
         {}},
        {"non-terminal without throttle valve: the remark below",
         [](SectionRecord& s) { s.ValveStatus = "Går ej"; },
         {},
         {{10, "Går ej"}}},
        {"terminal without throttle valve: five significant digits",
         [](SectionRecord& s) {
             s.TerminalFlag = 1;
             s.ThrottlePressure = 12345.67f; // -> 12346
             s.ValveStatus = "Ej vent";
         },
         {{10, "12346"}},
         {{10, "Ej vent"}}},
        {"Stryp valve without remark: Kv= and the setting",
         [](SectionRecord& s) {
             s.ThrottleValve = "STAD";
             s.ThrottleValveKind = "Stryp";
             s.ThrottleValveDimension = 15;
             s.ThrottleKvSetting = 0.386f;
             s.ThrottlePressure = 123456;
         },
         {{10, "123.5K"}},
         {{2, "stad-15"}, {9, "Kv="}, {10, "0.39"}}},
        {"Stryp valve with remark: KvMin and the remark",
         [](SectionRecord& s) {
             s.ThrottleValve = "STAD";
             s.ThrottleValveKind = "Stryp";
             s.ThrottleValveDimension = 15;
             s.ThrottleKvMin = 0.1f;
             s.ThrottleKvSetting = 0.05f;
             s.ValveStatus = "Går ej";
         },
         {{10, "1500"}},
         {{2, "stad-15"}, {6, "KvMin="}, {7, "0.10"}, {8, "Kv="}, {9, "0.05"}, {10, "Går ej"}}},
        {"Diff valve: 9.81 · (100 · 0.5 / 2.5)² = 3924 Pa through the fixed Kv, 20000 − 5000 − 3924 = 11076",
         diff,
         {{9, "20000"}, {10, "5000"}},
         {{2, "dkv-20"}, {3, "Difftryck="}, {4, "11076"}, {5, "Max=30000 Pa"}, {9, "Kv="}, {10, "1.23"}}},
        {"FastKv valve: its fixed Kv in the name",
         [](SectionRecord& s) {
             s.ThrottleValve = "MV";
             s.ThrottleValveKind = "FastKv";
             s.ThrottleValveDimension = 15;
             s.ThrottleKvFixed = 2.5f;
             s.ThrottleKvSetting = 2.5f;
         },
         {{10, "1500"}},
         {{2, "mv(Kv=2.50)-15"}, {9, "Kv="}, {10, "2.50"}}},
        {"other kind: the valve's name only",
         [](SectionRecord& s) {
             s.ThrottleValve = "Gammal";
             s.ThrottleValveKind = "stryp"; // kinds compare exactly
             s.ThrottleValveDimension = 10;
             s.ValveStatus = "Går ej";
         },
         {{10, "1500"}},
         {{2, "gammal-10"}}},
        {"control valve: 9.81 · (100 · 0.5 / 1)² = 24525 Pa, 100 · 24525 / 25000 = 98.1 -> 98%",
         controlValve(1.0f, 25000),
         {{11, "24525-1.00/ 98%"}},
         {{11, "TA-Styr-15"}}},
        {"control valve without required pressure: no authority",
         controlValve(1.0f, 0),
         {{9, "0"}, {11, "24525-1.00/ -"}},
         {{11, "TA-Styr-15"}}},
        // 9.81 · (100 · 0.5 / 0.015625)² = 100,454,400 Pa, 100 · 100,454,400 / 1000 = 10,045,440 %:
        // a cut to 15 characters before "%" would leave no digit of it.
        {"a long control-valve text keeps its authority",
         controlValve(0.015625f, 1000),
         {{9, "1000"}, {11, "100454400-0.02/ 10045440%"}},
         {{11, "TA-Styr-15"}}},
    };
    for (const auto& c : cases) {
        SectionRecord s = test::makeSection("1", "2", "STÅL", 12.3f);
        s.PipeDimension = 20;
        s.CalcFlow = 0.5f;
        s.Velocity = 0.45f;
        s.SingleResistanceDrop = 123.4f;
        s.FrictionGradient = 87.6f;
        s.FrictionDrop = 876.4f;
        s.ExtraPressureDrop = 1000;
        s.ValvePressureDrop = 234.5f; // 1234.5: half to even
        s.RequiredPressure = 25000;
        s.ThrottlePressure = 1500;
        c.change(s);
        ReviewRow first = baseFirst, second{};
        for (const auto& [column, text] : c.first)
            first[column] = text;
        for (const auto& [column, text] : c.second)
            second[column] = text;
        const SectionRows rows = resultListRows(s, settings);
        EXPECT_EQ(cellsOf(rows.first), cellsOf(first)) << c.what;
        EXPECT_EQ(cellsOf(rows.second), cellsOf(second)) << c.what;
    }
}

TEST(ReviewLists, TerminalThrottlePressureTakesTheExponentFormFrom100000) {
    const ReviewSettings settings = plainSettings(ReviewList::Result, FlowUnit::LitrePerHour, false);
    const std::pair<float, const char*> cases[] = {
        {99999.0f, "99999"},
        {99999.7f, "1,0000E5"},  // five digits: 100000
        {123456.7f, "1,2346E5"}, // 1.234567 -> 1.2346
        {1234.5f, "1234"},       // half to even
        {0.0f, "0"},
    };
    for (const auto& [pressure, text] : cases) {
        SectionRecord s = test::makeSection("1", "2");
        s.TerminalFlag = 1;
        s.ThrottlePressure = pressure;
        EXPECT_EQ(resultListRows(s, settings).first[10], text) << pressure;
    }
}

namespace {

// A project written as stored, without a calculation. Record 0 carries texts that must never
// be listed or opened.
struct StoredProject {
    test::TempDir dir;
    std::filesystem::path project = dir / "Hus";
    ProjectFiles files{project};

    explicit StoredProject(const std::vector<SectionRecord>& sections, GeneralRecord g = validGeneral()) {
        test::writeProject(project, g, sections);
        auto all = readAllRecords<SectionRecord>(files.sections());
        all[0].StartNode = "A-1";
        all[0].EndNode = "B-2";
        all[0].InfoText = "record 0";
        writeAllRecords(files.sections(), all);
    }
    static GeneralRecord validGeneral() {
        GeneralRecord g = test::defaultGeneral();
        g.ResultsValid = 1;
        g.IndexCircuitSection = 1;
        g.IndexCircuitText = "A-1 - B-2";
        g.NetworkVolume = 0.5f;
        return g;
    }
    ReviewGrid fill(ReviewList list, bool pathView = false) const {
        ReviewSettings s = plainSettings(list);
        s.dimPathView = pathView;
        return fillReviewGrid(project, s);
    }
};

// Node numbers holding "-": reading a start node back out of "A-1 - B-2" would find "A".
std::vector<SectionRecord> dashedNodes() {
    SectionRecord s1 = test::makeSection("A-1", "B-2");
    s1.ExtraVolume = 12;
    s1.InfoText = "Radiator i hallen";
    SectionRecord s2 = test::makeSection("A", "B-2"); // off the path
    SectionRecord s3 = test::makeSection("B-2", "C");
    s3.InfoText = "Stam";
    SectionRecord s4 = test::makeSection("C", "R");
    s4.ExtraVolume = -3;
    return {s1, s2, s3, s4};
}

} // namespace

TEST(ReviewLists, RowToSectionMapInFullAndPathView) {
    StoredProject p(dashedNodes());
    for (ReviewList list : {ReviewList::Input, ReviewList::Result}) {
        const ReviewGrid full = p.fill(list);
        ASSERT_EQ(full.rowCount(), 2 * 5 + 2);
        for (int row : {0, 1, 2, 11, 12, -1})
            EXPECT_EQ(full.sectionAtRow(row), std::nullopt) << row; // headers, empty last row, outside
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(full.sectionAtRow(2 * k + 1), k);
            EXPECT_EQ(full.sectionAtRow(2 * k + 2), k); // the second row opens the same section
        }
        EXPECT_EQ(full.rows[3][0], "A-1 - B-2");
        EXPECT_EQ(full.rows[5][0], "A - B-2");

        // Path from section 1: 1 (A-1 -> B-2), 3 (B-2 -> C), 4 (C -> R); 2 is not on it.
        const ReviewGrid path = p.fill(list, true);
        ASSERT_EQ(path.rowCount(), 2 * 3 + 3);
        EXPECT_EQ(path.rowSection, (std::vector<int>{0, 0, 0, 1, 1, 3, 3, 4, 4}));
        EXPECT_EQ(path.rows[3][0], "A-1 - B-2");
        EXPECT_EQ(path.rows[5][0], "B-2 - C");
        EXPECT_EQ(path.sectionAtRow(3), 1);
        EXPECT_EQ(path.sectionAtRow(6), 3);
        EXPECT_EQ(path.sectionAtRow(9), std::nullopt);
        for (int row = 0; row < path.rowCount(); ++row)
            EXPECT_NE(path.sectionAtRow(row), 0);
    }
}

TEST(ReviewLists, InfoLineOfTheInputList) {
    StoredProject p(dashedNodes());
    const ReviewGrid g = p.fill(ReviewList::Input);
    EXPECT_EQ(g.infoLine(3), "Vattenvolym = 12 liter  Info = Radiator i hallen");
    EXPECT_EQ(g.infoLine(4), ""); // second row: its info cell is empty, the line is cleared
    EXPECT_EQ(g.infoLine(5), ""); // section 2 has neither
    EXPECT_EQ(g.infoLine(7), "  Info = Stam");
    EXPECT_EQ(g.infoLine(9), "Vattenvolym = -3 liter");
    EXPECT_EQ(g.infoLine(11), "");          // the empty last row
    EXPECT_EQ(g.infoLine(0), std::nullopt); // a header row does nothing
    EXPECT_EQ(p.fill(ReviewList::Result).infoLine(3), std::nullopt);

    SectionRecord long_ = test::makeSection("1", "2");
    long_.ExtraVolume = 32000;
    long_.InfoText = std::string(50, 'x');
    EXPECT_EQ(infoLineText(long_), "Vattenvolym = 32000 liter  Info = " + std::string(50, 'x'));
}

TEST(ReviewLists, LookupsNeedNotTheCellsTheWindowTookOver) {
    StoredProject p(dashedNodes());
    ReviewGrid g = p.fill(ReviewList::Input);
    // The window moves the section rows into its model.
    for (std::size_t r = FirstDataRow; r < g.rows.size(); ++r)
        g.rows[r] = ReviewRow{};
    EXPECT_EQ(g.infoLine(3), "Vattenvolym = 12 liter  Info = Radiator i hallen");
    EXPECT_EQ(g.infoLine(4), "");
    EXPECT_EQ(g.infoLine(7), "  Info = Stam");
    EXPECT_EQ(g.infoLine(12), std::nullopt); // beyond the grid
    EXPECT_EQ(g.sectionAtRow(4), 1);
    EXPECT_EQ(g.searchTopRow("3", {}, {}), 7);
}

TEST(ReviewLists, SearchTarget) {
    StoredProject p(dashedNodes());
    const ReviewGrid g = p.fill(ReviewList::Input);
    EXPECT_EQ(g.searchTopRow("3", "", ""), 7);      // 2 · 3 + 1
    EXPECT_EQ(g.searchTopRow(" 4", "A", "B-2"), 9); // the number wins over the nodes
    EXPECT_EQ(g.searchTopRow("", "A", "B-2"), 5);
    EXPECT_EQ(g.searchTopRow("", "A-1", "B-2"), 3);
    EXPECT_EQ(g.searchTopRow("", "a", "B-2"), std::nullopt); // nodes compare exactly
    EXPECT_EQ(g.searchTopRow("", "A", ""), std::nullopt);    // both nodes are needed
    EXPECT_EQ(g.searchTopRow("", "", ""), std::nullopt);
    EXPECT_EQ(g.searchTopRow("0", "", ""), std::nullopt); // record 0 is no section
    EXPECT_EQ(g.searchTopRow("5", "", ""), std::nullopt);
    EXPECT_THROW(g.searchTopRow("2,5", "", ""), ConversionError);
    EXPECT_THROW(g.searchTopRow("x", "", ""), ConversionError);

    // Along the path a section is found where the path shows it.
    const ReviewGrid path = p.fill(ReviewList::Input, true);
    EXPECT_EQ(path.searchTopRow("3", "", ""), 5);
    EXPECT_EQ(path.searchTopRow("2", "", ""), std::nullopt);
}

TEST(ReviewLists, ProjectWithInvalidResults) {
    GeneralRecord g = StoredProject::validGeneral();
    g.ResultsValid = 0;
    std::vector<SectionRecord> sections = dashedNodes();
    sections[0].CalcFlow = 0.2f;
    StoredProject p(sections, g);
    // The path view asked for is not shown: the check box is unchecked with the results invalid.
    const ReviewGrid grid = p.fill(ReviewList::Result, true);
    EXPECT_FALSE(grid.resultsValid);
    EXPECT_FALSE(grid.dimPathView);
    EXPECT_EQ(grid.memo[0], "Beräkning ej utförd efter ändrade indata");
    EXPECT_EQ(grid.memo[1], "Utskrift felaktig");
    ASSERT_EQ(grid.rowCount(), 2 * 5 + 2);
    EXPECT_EQ(grid.rows[3][3], "200"); // the stored values are listed all the same
    EXPECT_EQ(grid.sectionAtRow(5), 2);
}

TEST(ReviewLists, MemoLines) {
    const std::pair<float, const char*> volumes[] = {{0.5f, "0.5000"}, {5.0f, "5.00"}, {12.6f, "13"}};
    for (const auto& [volume, text] : volumes) {
        GeneralRecord g = StoredProject::validGeneral();
        g.NetworkVolume = volume;
        StoredProject p({test::makeSection("1", "R")}, g);
        const ReviewGrid grid = p.fill(ReviewList::Input);
        EXPECT_TRUE(grid.resultsValid);
        EXPECT_EQ(grid.memo[0], "Dimensionerande sträcka  A-1 - B-2");
        EXPECT_EQ(grid.memo[1], std::string("Vattenvolym i rörsystem = ") + text + " liter");
        // One section: rows 3 and 4 hold it, row 5 is empty.
        ASSERT_EQ(grid.rowCount(), 6);
        EXPECT_EQ(grid.rows[3][0], "1 - R");
        EXPECT_EQ(grid.rows[5], ReviewRow{});
    }
}

TEST(ReviewLists, NeitherListChosenLeavesTheRowsEmpty) {
    StoredProject p(dashedNodes());
    const ReviewGrid g = p.fill(ReviewList::None);
    ASSERT_EQ(g.rowCount(), 12);
    for (const auto& row : g.rows)
        EXPECT_EQ(row, ReviewRow{});
}

TEST(ReviewLists, FillFailures) {
    StoredProject p(dashedNodes());
    ReviewSettings s = plainSettings(ReviewList::Input);
    s.heatCapacityText = "4l82";
    EXPECT_THROW(fillReviewGrid(p.project, s), ConversionError);
    s = plainSettings(ReviewList::Result);
    s.returnTempText = "";
    EXPECT_THROW(fillReviewGrid(p.project, s), ConversionError);

    EXPECT_THROW(fillReviewGrid(p.dir / "Saknas", plainSettings(ReviewList::Input)), IoError);

    // An index circuit beyond the file (sections deleted since the calculation).
    GeneralRecord g = StoredProject::validGeneral();
    g.IndexCircuitSection = 9;
    writeRecordAt(p.files.general(), 0, g);
    s = plainSettings(ReviewList::Input);
    s.dimPathView = true;
    EXPECT_THROW(fillReviewGrid(p.project, s), IoError);
    s.dimPathView = false;
    EXPECT_EQ(fillReviewGrid(p.project, s).rowCount(), 12);
}

TEST(ReviewLists, PrintHints) {
    struct Case {
        ReviewList list;
        bool path, material;
        const char* hint;
    } cases[] = {
        {ReviewList::Input, false, false, "Utskrift av indata"},
        {ReviewList::Input, true, false, "Utskrift av dimensionerande väg - indata"},
        {ReviewList::Result, false, false, "Utskrift av resultat"},
        {ReviewList::Result, true, false, "Utskrift av dimensionerande väg - resultat"},
        {ReviewList::Valve, false, false, "Utskrift av ventilförteckning"},
        {ReviewList::Result, true, true, "Utskrift av materialmängd"}, // the material view comes first
        {ReviewList::Valve, false, true, "Utskrift av materialmängd"},
        {ReviewList::None, false, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printHint(c.list, c.path, c.material), c.hint);
}

TEST(ReviewLists, TopRowMemory) {
    // Remembered only from the input and result lists in full.
    EXPECT_EQ(reviewTopRowOnExit(ReviewList::Input, false, 41, 7), 41);
    EXPECT_EQ(reviewTopRowOnExit(ReviewList::Result, false, 41, 7), 41);
    EXPECT_EQ(reviewTopRowOnExit(ReviewList::Input, true, 41, 7), 7);
    EXPECT_EQ(reviewTopRowOnExit(ReviewList::Valve, false, 41, 7), 7);
    EXPECT_EQ(reviewTopRowOnExit(ReviewList::None, false, 41, 7), 7);
    // Applied after a fill in full; the path view starts at the first data row.
    EXPECT_EQ(topRowAfterFill(false, 41, 100), 41);
    EXPECT_EQ(topRowAfterFill(false, 0, 100), 3);    // raised to the first data row
    EXPECT_EQ(topRowAfterFill(false, 500, 100), 99); // a smaller project than the one remembered
    EXPECT_EQ(topRowAfterFill(true, 41, 100), 3);
}

TEST(ReviewLists, ColumnWidths) {
    GridGeometry grid{.width = 900, .lineWidth = 1, .verticalScrollBar = false, .scrollBarWidth = 17};
    const ReviewHeader inputHeader = inputListHeader(FlowUnit::Watt);
    // 7 pixels per character: "Längd" 45, "Material-Dim" 114, "XX.XXXX" 59, "kod" 31, "250000" 52,
    // "10,00" 45, "Böjar" 45, "Info" 38, "Strypventiltyp-" 115, "KVs/Auktoritet" 108, 0: sum 652.
    ColumnWidths w = reviewColumnWidths(ReviewList::Input, inputHeader, grid, sevenPerChar);
    EXPECT_EQ(w.columnCount, 12);
    EXPECT_EQ(w.widths, (std::array<int, 12>{233, 45, 114, 59, 31, 52, 45, 45, 38, 115, 108, 0}));
    EXPECT_EQ(w.windowWidening, 0); // 900 − 652 − 12 lines − 3 = 233
    // A vertical scroll bar takes its width + 3 instead of 3.
    grid.verticalScrollBar = true;
    EXPECT_EQ(reviewColumnWidths(ReviewList::Input, inputHeader, grid, sevenPerChar).widths[0], 216);
    grid.verticalScrollBar = false;

    // "Material-Dim" 114, "XX.XXXX" 59, "Hast" 38, "Motst" 45, "KvMin=" 47, "Motst." 47,
    // "250000" 52, "200000" 52 twice, "Pa-KVs/Auktoritet" 129: sum 635; column 1 is 0.
    w = reviewColumnWidths(ReviewList::Result, resultListHeader(FlowUnit::Watt), grid, sevenPerChar);
    EXPECT_EQ(w.widths, (std::array<int, 12>{250, 0, 114, 59, 38, 45, 47, 47, 52, 52, 52, 129}));

    // "STRACKA NR" + 10 = 80 pixels must fit column 0: 700 − 652 − 15 = 33 leaves 47 missing.
    grid.width = 700;
    w = reviewColumnWidths(ReviewList::Input, inputHeader, grid, sevenPerChar);
    EXPECT_EQ(w.widths[0], 33);
    EXPECT_EQ(w.windowWidening, 47);
    // Narrower than the fixed columns: column 0 is 0 and the widening covers the shortfall.
    grid.width = 600;
    w = reviewColumnWidths(ReviewList::Input, inputHeader, grid, sevenPerChar);
    EXPECT_EQ(w.widths[0], 0);
    EXPECT_EQ(w.windowWidening, 80 + 67); // 600 − 667 = −67

    // The valve list: 8 columns, the last one takes the rest.
    ReviewHeader valve;
    valve[0] = {"Sträcka", "Ventiltyp", "Flöde", "Kv", "Diff.Tryck", "Mätventil", "Styrventil", "Anmärkning"};
    valve[1] = {"StartNr", "", "l/h", "Injust.", "Pa", "Fast Kv", "Kvs", ""};
    grid.width = 900;
    w = reviewColumnWidths(ReviewList::Valve, valve, grid, sevenPerChar);
    EXPECT_EQ(w.columnCount, 8);
    // 80, 94, "Flöde" + 20 = 55, "Injust." 59, 80, "Mätventil" 73, 80: sum 521; 900 − 521 − 8 − 3.
    EXPECT_EQ(w.widths, (std::array<int, 12>{80, 94, 55, 59, 80, 73, 80, 368, 0, 0, 0, 0}));
    EXPECT_EQ(w.windowWidening, 0);
}

TEST(ReviewLists, NoColumnIsNarrowerThanItsWidestCell) {
    const GridGeometry grid{.width = 900, .lineWidth = 1, .verticalScrollBar = false, .scrollBarWidth = 17};
    const ReviewHeader header = resultListHeader(FlowUnit::Watt);
    // The rule alone (see above): {250, 0, 114, 59, 38, 45, 47, 47, 52, 52, 52, 129}.
    CellWidths cells{};
    cells[2] = 140; // "radvent(Kv=0.70)-10" with its margins
    cells[1] = 60;  // the hidden length column stays hidden
    cells[7] = 40;  // narrower than its rule width: the rule stands
    const ColumnWidths w = reviewColumnWidths(ReviewList::Result, header, grid, sevenPerChar, cells);
    // Column 2 widens by 26, so the rest column 0 gives up the same: 250 − 26 = 224.
    EXPECT_EQ(w.widths, (std::array<int, 12>{224, 0, 140, 59, 38, 45, 47, 47, 52, 52, 52, 129}));

    // The rest column never goes below its own widest cell, even when the grid then scrolls.
    cells[0] = 300;
    EXPECT_EQ(reviewColumnWidths(ReviewList::Result, header, grid, sevenPerChar, cells).widths[0], 300);
    // Nor does the valve list's last column.
    ReviewHeader valve;
    CellWidths valveCells{};
    valveCells[7] = 2000;
    EXPECT_EQ(reviewColumnWidths(ReviewList::Valve, valve, grid, sevenPerChar, valveCells).widths[7], 2000);
}

// The list's own number texts equal formatFixed's, formatWhole's and pressureText's byte for byte:
// the values a list shows (floats as stored, lengths, Kv values, velocities, pressures), ties,
// values next to ties, negative values and zeros, huge, tiny and non-finite ones, with either
// decimal sign.
TEST(ReviewNumberTexts, EqualTheGeneralOnesByteForByte) {
    std::vector<double> values{0.0,
                               -0.0,
                               0.005,
                               0.015,
                               0.125,
                               2.5,
                               0.045f,
                               1.005f,
                               -0.004,
                               -0.005,
                               -1.25,
                               1e-300,
                               4.5e15,
                               1e20,
                               1e300,
                               0.9999f,
                               99.995,
                               12345.6789,
                               -2.5,
                               3.5,
                               99999.5,
                               100000.0,
                               999949.0,
                               0x1p62,
                               -0x1p62,
                               0x1p63,
                               1e19,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 200000; ++i) {
        // Stored floats of every size, and decimals with a last digit 5 just around the tie.
        const double scale = std::ldexp(1.0, static_cast<int>(next() % 60) - 20);
        const double random = static_cast<double>(next() % 1000000) / 1000000.0 * scale;
        values.push_back(static_cast<float>(random));
        values.push_back(-random);
        const double tie = (static_cast<double>(next() % 100000) + 0.5) / 100.0;
        values.push_back(tie);
        values.push_back(std::nextafter(tie, 0.0));
        values.push_back(std::nextafter(tie, 1e9));
        const double wholeTie = static_cast<double>(next() % 2000000) - 1000000.0 + 0.5;
        values.push_back(wholeTie);
        values.push_back(std::nextafter(wholeTie, 0.0));
    }
    int compared = 0;
    for (const double value : values) {
        ASSERT_EQ(reviewWholeText(value), formatWhole(value)) << std::hexfloat << value;
        for (const bool dp : {true, false})
            ASSERT_EQ(reviewPressureText(value, dp), pressureText(value, dp)) << std::hexfloat << value;
        if (!std::isfinite(value))
            continue; // formatFixed's own cases
        for (int decimals = 0; decimals <= 5; ++decimals)
            for (const bool dp : {true, false}) {
                ASSERT_EQ(reviewFixedText(value, decimals, dp), formatFixed(value, decimals, dp))
                    << std::hexfloat << value << " with " << decimals << " decimals";
                ++compared;
            }
    }
    EXPECT_EQ(compared, static_cast<int>(values.size() - 3) * 12);
}

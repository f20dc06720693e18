#include <gtest/gtest.h>

#include "calc/RunCalculation.h"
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
    EXPECT_EQ(reviewHeader(ReviewList::Valve, FlowUnit::Watt), ReviewHeader{});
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

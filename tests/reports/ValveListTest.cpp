#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "model/Errors.h"
#include "model/Win1252.h"
#include "reports/ValveList.h"
#include "support/ProjectFixture.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::reports;

namespace {

using Rows = std::vector<ValveListRow>;

// A section with the valves named; the valve types alone, no results.
SectionRecord withValves(const std::string& start, bool shutOff, bool throttle, bool control) {
    SectionRecord s = test::makeSection(start, "R");
    if (shutOff)
        s.ShutOffValve = "Kul";
    if (throttle)
        s.ThrottleValve = "Injust";
    if (control)
        s.ControlValve = "Styr";
    return s;
}

// The section file as read: record 0 first.
std::vector<SectionRecord> file(std::vector<SectionRecord> sections) {
    sections.insert(sections.begin(), SectionRecord{});
    return sections;
}

// Each row as its start node and valve column: "7 Kul", "" for an empty row.
std::vector<std::string> kinds(const Rows& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r[0].empty() && r[1].empty() ? "" : r[0] + " " + r[1].substr(0, r[1].find('-')));
    return out;
}

// A calculated throttle valve: 0.5 m³/h through a 20 with Kv 0.35 (KvMin 0.1).
SectionRecord throttled(const std::string& kind) {
    SectionRecord s = test::makeSection("7", "R");
    s.ThrottleValve = "STAD";
    s.ThrottleValveKind = kind;
    s.ThrottleValveDimension = 20;
    s.CalcFlow = 0.5f;
    s.ThrottleKvMin = 0.1f;
    s.ThrottleKvSetting = 0.35f;
    s.ThrottleKvFixed = 2.5f;
    s.RequiredPressure = 20000;
    s.ThrottlePressure = 5000;
    return s;
}

} // namespace

TEST(ValveList, HeaderRows) {
    const ReviewHeader h = valveListHeader(FlowUnit::LitrePerHour);
    const ReviewRow row0{"Sträcka",    "Ventiltyp",  "Flöde", "Kv", "Diff.Tryck", "Mätventil",
                         "Styrventil", "Anmärkning", "",      "",   "",           ""};
    const ReviewRow row1{"StartNr", "", "l/h", "Injust.", "Pa", "Fast Kv", "Kvs", "", "", "", "", ""};
    EXPECT_EQ(h[0], row0);
    EXPECT_EQ(h[1], row1);
    EXPECT_EQ(h[2], ReviewRow{});
    // Heat output in W shows its flows in l/h here.
    EXPECT_EQ(valveListHeader(FlowUnit::Watt)[1][2], "l/h");
    EXPECT_EQ(valveListHeader(FlowUnit::LitrePerSecond)[1][2], "l/s");
}

TEST(ValveList, RowCountRule) {
    // The grid starts with one data row; a row is added before a section that would write
    // outside, and after each throttle or control row once past the first data row. So a
    // list ends with at most one empty row.
    struct Case {
        const char* what;
        std::vector<SectionRecord> sections;
        std::vector<std::string> rows;
    } cases[] = {
        {"no section", {}, {""}},
        {"no valve", {withValves("1", false, false, false), withValves("2", false, false, false)}, {""}},
        {"one shut-off valve", {withValves("1", true, false, false)}, {"1 Kul"}},
        {"two shut-off valves",
         {withValves("1", true, false, false), withValves("2", true, false, false)},
         {"1 Kul", "2 Kul"}},
        {"one throttle valve", {withValves("1", false, true, false)}, {"1 Injust"}},
        // The second throttle row is written at row 4 and adds row 5, which stays empty.
        {"two throttle valves",
         {withValves("1", false, true, false), withValves("2", false, true, false)},
         {"1 Injust", "2 Injust", ""}},
        // Throttle and control rows are written one row ahead of the count and pulled inside.
        {"all three on one section", {withValves("1", true, true, true)}, {"1 Kul", "1 Injust", "1 Styr"}},
        // 1: throttle at 3, control at 4 (count 5); 2: none, count 6; 3: shut-off at 5.
        {"several sections, ending full",
         {withValves("1", false, true, true), withValves("2", false, false, false),
          withValves("3", true, false, false)},
         {"1 Injust", "1 Styr", "3 Kul"}},
        // 1: shut-off at 3; 2: count 5, throttle at 4, count 6; 3: nothing more.
        {"several sections, ending empty",
         {withValves("1", true, false, false), withValves("2", false, true, false),
          withValves("3", false, false, false)},
         {"1 Kul", "2 Injust", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kinds(valveListRows(file(c.sections), FlowUnit::LitrePerHour, true)), c.rows);
    }
    // A section file without even record 0 lists nothing either.
    EXPECT_EQ(kinds(valveListRows({}, FlowUnit::LitrePerHour, true)), std::vector<std::string>{""});
}

TEST(ValveList, ShutOffRowNamesTheTypeOnly) {
    SectionRecord s = throttled("Stryp");
    s.ShutOffValve = "KulV";
    s.ShutOffValveDimension = 20;
    EXPECT_EQ(shutOffValveRow(s), (ValveListRow{"7", "KulV", "", "", "", "", "", ""}));
}

TEST(ValveList, ThrottleValveKinds) {
    // Flow 0.5 m³/h: 500 l/h; 0.5 / 3.6 = 0.1389 l/s, three digits and 2 decimals from 0.3 m³/h
    // up: 0.14. Diff: 20000 − 5000 − 9.81 · (100 · 0.5 / 2.5)² = 20000 − 5000 − 3924 = 11076 Pa.
    struct Case {
        const char* kind;
        FlowUnit unit;
        bool dp;
        ValveListRow row;
    } cases[] = {
        {"Stryp", FlowUnit::LitrePerHour, true, {"7", "STAD-20", "500", "0.35", "", "", "", ""}},
        {"Diff", FlowUnit::Watt, true, {"7", "STAD-20", "500", "0.35", "11076", "", "", ""}},
        {"FastKv", FlowUnit::LitrePerSecond, true, {"7", "STAD-20", "0.14", "0.35", "", "2.50", "", ""}},
        {"FastKv", FlowUnit::LitrePerSecond, false, {"7", "STAD-20", "0,14", "0,35", "", "2,50", "", ""}},
        // Kinds are compared exactly.
        {"diff", FlowUnit::LitrePerHour, true, {"7", "STAD-20", "500", "0.35", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.dp ? "" : " with comma"));
        EXPECT_EQ(throttleValveRow(throttled(c.kind), c.unit, c.dp), c.row);
    }
    // The name as stored, the remark of the balancing as it stands.
    SectionRecord s = throttled("Stryp");
    s.ThrottleValve = "StAd";
    s.ValveStatus = "Ej vent";
    const ValveListRow row = throttleValveRow(s, FlowUnit::LitrePerHour, true);
    EXPECT_EQ(row[1], "StAd-20");
    EXPECT_EQ(row[7], "Ej vent");
}

TEST(ValveList, MostClosedSettingIsMarked) {
    // The stored floats: 1.0009f lies 0.00090003 above 1, 1.001f 0.00100005 (the nearest a
    // stored setting comes to a difference of exactly 0.001).
    struct Case {
        float kvMin, setting;
        const char* text;
    } cases[] = {
        {1.0f, 1.0f, "1.00*"},    // equal
        {1.0f, 1.0009f, "1.00*"}, // just below 0.001 above
        {1.0009f, 1.0f, "1.00*"}, // just below 0.001 below
        {1.0f, 1.001f, "1.00"},   // 0.001 apart: not marked
        {1.001f, 1.0f, "1.00"},   {0.1f, 0.35f, "0.35"},
    };
    for (const auto& c : cases) {
        SectionRecord s = throttled("Stryp");
        s.ThrottleKvMin = c.kvMin;
        s.ThrottleKvSetting = c.setting;
        EXPECT_EQ(throttleValveRow(s, FlowUnit::LitrePerHour, true)[3], c.text)
            << c.kvMin << " " << c.setting;
    }
}

TEST(ValveList, ValveThatCannotThrottleEnough) {
    // Q = 1000 · CalcFlow · KvMin / KvSetting l/h: 1000 · 0.5 · 0.2 / 0.16 = 625 l/h, 625 / 3600
    // = 0.17361 l/s. With 123.456 m³/h at KvMin = setting = 1: 123456 l/h, five digits 123460;
    // 34.2933 l/s, five digits 34.293. KvMin 0.2 with three digits and 2 decimals: 0.20.
    struct Case {
        const char* what;
        float flow, kvMin, setting;
        FlowUnit unit;
        bool dp;
        const char *flowText, *kvText, *remark;
    } cases[] = {
        {"l/h", 0.5f, 0.2f, 0.16f, FlowUnit::LitrePerHour, true, "(500)", "(0.16)", "min.Kv=0.20, Q=625 l/h"},
        {"W shows l/h", 0.5f, 0.2f, 0.16f, FlowUnit::Watt, true, "(500)", "(0.16)", "min.Kv=0.20, Q=625 l/h"},
        {"l/s", 0.5f, 0.2f, 0.16f, FlowUnit::LitrePerSecond, true, "(0.14)", "(0.16)",
         "min.Kv=0.20, Q=0.1736 l/s"},
        {"l/s with comma", 0.5f, 0.2f, 0.16f, FlowUnit::LitrePerSecond, false, "(0,14)", "(0,16)",
         "min.Kv=0,20, Q=0,1736 l/s"},
        {"five digits in l/h", 123.456f, 1.0f, 1.0f, FlowUnit::LitrePerHour, true, "(123456)", "(1.00*)",
         "min.Kv=1.00, Q=123460 l/h"},
        {"five digits in l/s", 123.456f, 1.0f, 1.0f, FlowUnit::LitrePerSecond, true, "(34.30)", "(1.00*)",
         "min.Kv=1.00, Q=34.2930 l/s"},
        // KvMin 0.1234 to three digits: 0.123, written with 2 decimals.
        {"min Kv to three digits", 0.5f, 0.1234f, 0.1f, FlowUnit::LitrePerHour, true, "(500)", "(0.10)",
         "min.Kv=0.12, Q=617 l/h"},
        // No setting to divide by: the smallest Kv alone, the row stays.
        {"setting 0 in l/h", 0.5f, 0.2f, 0.0f, FlowUnit::LitrePerHour, true, "(500)", "(0.00)",
         "min.Kv=0.20"},
        {"setting 0 in l/s", 0.5f, 0.2f, 0.0f, FlowUnit::LitrePerSecond, true, "(0.14)", "(0.00)",
         "min.Kv=0.20"},
        {"negative setting", 0.5f, 0.2f, -0.5f, FlowUnit::LitrePerHour, true, "(500)", "(-0.50)",
         "min.Kv=0.20"},
        // A flow that is no number gives no Q either (the flow cell itself is not at issue here).
        {"infinite flow", std::numeric_limits<float>::infinity(), 0.2f, 0.16f, FlowUnit::LitrePerHour, true,
         nullptr, "(0.16)", "min.Kv=0.20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SectionRecord s = throttled("Stryp");
        s.CalcFlow = c.flow;
        s.ThrottleKvMin = c.kvMin;
        s.ThrottleKvSetting = c.setting;
        s.ValveStatus = "Går ej";
        const ValveListRow row = throttleValveRow(s, c.unit, c.dp);
        if (c.flowText) {
            EXPECT_EQ(row[2], c.flowText);
        }
        EXPECT_EQ(row[3], c.kvText);
        EXPECT_EQ(row[7], c.remark);
    }
    // Only the exact remark of the balancing changes the row.
    SectionRecord s = throttled("Stryp");
    s.ValveStatus = "går ej";
    EXPECT_EQ(throttleValveRow(s, FlowUnit::LitrePerHour, true)[7], "går ej");
    EXPECT_EQ(throttleValveRow(s, FlowUnit::LitrePerHour, true)[2], "500");
}

TEST(ValveList, ControlValveRow) {
    // 0.25 m³/h through Kvs 1.6: dpc = 9.81 · (100 · 0.25 / 1.6)² = 2395.0 Pa; of 8000 Pa that
    // is 29.94 -> 30 %. The flow: 250 l/h, or 0.25 / 3.6 = 0.0694 l/s, always with 2 decimals.
    SectionRecord s = test::makeSection("12", "R");
    s.ControlValve = "TA-Styr";
    s.ControlValveDimension = 15;
    s.ControlValveKvs = 1.6f;
    s.CalcFlow = 0.25f;
    s.RequiredPressure = 8000;
    s.Authority = 50;
    EXPECT_EQ(controlValveRow(s, FlowUnit::LitrePerHour, true),
              (ValveListRow{"12", "TA-Styr-15", "250", "", "", "", "1.60", "Aukt. 30 (50%)"}));
    EXPECT_EQ(controlValveRow(s, FlowUnit::LitrePerSecond, false),
              (ValveListRow{"12", "TA-Styr-15", "0,07", "", "", "", "1,60", "Aukt. 30 (50%)"}));
    // The same flow through a throttle valve shows 4 decimals below 0.3 m³/h.
    SectionRecord t = throttled("Stryp");
    t.CalcFlow = 0.25f;
    EXPECT_EQ(throttleValveRow(t, FlowUnit::LitrePerSecond, true)[2], "0.0694");
    // No required pressure, or one below 0: no authority to give.
    for (float required : {0.0f, -100.0f}) {
        s.RequiredPressure = required;
        EXPECT_EQ(controlValveRow(s, FlowUnit::LitrePerHour, true)[7], "Aukt. - (50%)") << required;
    }
}

TEST(ValveList, SortDescendingByTheStoredBytes) {
    auto sorted = [](const std::vector<std::string>& nodes) {
        std::vector<SectionRecord> sections;
        for (const auto& n : nodes)
            sections.push_back(withValves(n, false, true, false));
        return kinds(buildValveList(file(sections), {FlowUnit::LitrePerHour, true, true}));
    };
    // Ordinal: "9" > "2" > "10"; the trailing empty row has the smallest key.
    EXPECT_EQ(sorted({"2", "10", "9"}), (std::vector<std::string>{"9 Injust", "2 Injust", "10 Injust", ""}));
    // Windows-1252: ö F6, å E5, ä E4, Ö D6, Ž 8E, z 7A. Swedish order would put ä after å, and
    // the UTF-8 bytes would put Ž (C5 BD) before every one of them.
    EXPECT_EQ(sorted({"ä", "Ž", "z", "ö", "Ö", "å"}),
              (std::vector<std::string>{"ö Injust", "å Injust", "ä Injust", "Ö Injust", "Ž Injust",
                                        "z Injust", ""}));
    // Rows of one start node keep the order the exchanges leave: section 1's shut-off row, taken
    // past the empty row and back, ends below its throttle row.
    const Rows rows =
        buildValveList(file({withValves("1", true, true, false), withValves("2", false, true, false)}),
                       {FlowUnit::LitrePerHour, true, true});
    EXPECT_EQ(kinds(rows), (std::vector<std::string>{"2 Injust", "1 Injust", "1 Kul", ""}));
    // Unsorted: file order.
    EXPECT_EQ(kinds(buildValveList(
                  file({withValves("2", false, true, false), withValves("10", false, true, false)}),
                  {FlowUnit::LitrePerHour, true, false})),
              (std::vector<std::string>{"2 Injust", "10 Injust", ""}));
}

TEST(ValveList, SortLeavesTheRowsWhereTheFullExchangePatternLeavesThem) {
    // Every row against every row, whole rows exchanged, the keys as their stored bytes.
    auto fullExchange = [](Rows rows) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t j = 0; j < rows.size(); ++j)
                if (win1252::encode(rows[i][0]) > win1252::encode(rows[j][0]))
                    std::swap(rows[i], rows[j]);
        return rows;
    };
    // Many equal start nodes, prefixes of one another, letters beyond ASCII and keys too long
    // for the packed comparison; column 1 tells the rows apart.
    const std::vector<std::string> shortNodes{"1", "10", "100", "2", "9", "ö", "å", "Ž", "", "A", "a"};
    std::mt19937 random(16);
    for (bool longKeys : {false, true}) {
        Rows rows;
        for (int k = 0; k < 300; ++k) {
            std::string node = shortNodes[random() % shortNodes.size()];
            if (longKeys && k % 7 == 0)
                node += "0123456789abcdef";
            rows.push_back(ValveListRow{node, std::to_string(k), "", "", "", "", "", ""});
        }
        const Rows expected = fullExchange(rows);
        sortValveList(rows);
        EXPECT_EQ(rows, expected) << (longKeys ? "long keys" : "short keys");
    }
}

TEST(ValveList, ReadFromTheSectionFileAsItIs) {
    test::TempDir dir;
    const auto base = dir / "Net";
    SectionRecord a = throttled("Stryp");
    a.StartNode = "2";
    SectionRecord b = throttled("FastKv");
    b.StartNode = "9";
    b.ShutOffValve = "Kul";
    test::writeProject(base, test::defaultGeneral(), {a, b});
    const Rows rows = readValveList(base, {FlowUnit::LitrePerSecond, false, true});
    // 2: throttle at 3; 9: count 5, shut-off at 4, throttle at 5, count 6. Sorted: 9, 9, 2.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], (ValveListRow{"2", "STAD-20", "0,14", "0,35", "", "", "", ""}));
    EXPECT_EQ(kinds(rows), (std::vector<std::string>{"9 Kul", "9 STAD", "2 STAD"}));

    EXPECT_THROW(readValveList(dir / "Missing", {}), IoError);
}

TEST(ValveList, ColumnWidthsNeverWidenTheWindowForTheFixedFirstColumn) {
    // A font in which "STRACKA NR" is wider than "ASDFGHASDF": column 0 of the valve list has
    // its own width and would not grow with the window, so widening would repeat on every resize.
    const TextWidth wideCaps = [](const std::string& text) {
        return (text == "STRACKA NR" ? 30 : 7) * static_cast<int>(win1252::length(text));
    };
    const GridGeometry grid{.width = 900, .lineWidth = 1, .verticalScrollBar = false, .scrollBarWidth = 17};
    const ColumnWidths valve =
        reviewColumnWidths(ReviewList::Valve, valveListHeader(FlowUnit::LitrePerHour), grid, wideCaps);
    EXPECT_EQ(valve.widths[0], 80); // 10 characters of 7 + 10
    EXPECT_EQ(valve.windowWidening, 0);
    // The input list's column 0 takes the rest and does grow: 310 needed, 233 there.
    const ColumnWidths input =
        reviewColumnWidths(ReviewList::Input, inputListHeader(FlowUnit::LitrePerHour), grid, wideCaps);
    EXPECT_EQ(input.windowWidening, 310 - input.widths[0]);
}

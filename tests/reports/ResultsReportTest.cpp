/*
 * Tests the results report: resultRowTexts, which turns one section record into the cell, valve,
 * shut-off and control texts of a table row, and PrintResults, which reads a project's files and
 * draws the whole report on a printer. The fixture writes a general record and sections into a
 * temporary project, prints to a RecordingPrinter and then looks texts up by text, page and pixel
 * position. Tests hand-trace the page layout (row pitch, valve lines, split section texts,
 * page-break thresholds, summary placement) and the number formats. Other tests cover the
 * dimensioning-path view, the English labels, and failures before or during the print job.
 */
#include <gtest/gtest.h>

#include "model/Errors.h"
#include "reports/ResultsReport.h"
#include "support/PrintExpectations.h"
#include "support/ProjectFixture.h"
#include "support/RecordingPrinter.h"
#include "support/SparseFiles.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::reports;
using vesklar::test::PrintedText;
using vesklar::test::RecordingPrinter;

namespace {

// The RecordingPrinter at 10 points: 24 pixels per mm, line height 96, row pitch 144 (pitch 15),
// text height 100, 40 pixels per character. Columns 17 ... 180 mm:
const int X[10] = {408, 1080, 1824, 2184, 2544, 2904, 3240, 3600, 3960, 4320};
// Valve lines and the continuation of a split section text step down by LH; each new section row
// steps by RP, so position checks below are FirstRowY plus sums of these.
constexpr int LH = 96, RP = 144;
// Head without a second plant line ends at 768; three caption lines at 768, 864, 960; one line
// height more, and the first row comes one row pitch below: 1056 + 144.
constexpr int FirstRowY = 1200;

// Builds a general record marked as calculated, so the summary prints totals rather than the
// changed-input warning. Its values surface in the summary: end pressure 5000 as the controlled
// end pressure, volume 8.1415 as 8.14 litres, and index circuit text "1 - R".
GeneralRecord calculatedGeneral() {
    GeneralRecord g = test::defaultGeneral();
    g.PlantName1 = "Skolan";
    g.Signature = "AB";
    g.CreatedDate = "2024-01-02";
    g.RevisedDate = "2024-03-04";
    g.ResultsValid = 1;
    g.EndPressure = 5000;
    g.NetworkVolume = 8.1415f;
    // Section 1 starts the dimensioning path unless a test overrides it.
    g.IndexCircuitSection = 1;
    g.IndexCircuitText = "1 - R";
    return g;
}

// A calculated section with round results and no valves.
SectionRecord calculated(const std::string& start, const std::string& end) {
    // The values are picked to hit formatting rules: 0.2 m³/h prints as 200 l/h, and extra plus
    // valve drop is 1234.5, a tie that rounds to the even 1234.
    SectionRecord s = test::makeSection(start, end, "Stal");
    s.PipeDimension = 20;
    s.CalcFlow = 0.2f;
    s.Velocity = 0.45f;
    s.SingleResistanceDrop = 123.4f;
    s.FrictionGradient = 87.6f;
    s.FrictionDrop = 876.4f;
    s.ExtraPressureDrop = 1000;
    s.ValvePressureDrop = 234.5f;
    s.RequiredPressure = 25000;
    // Shown only for a terminal section or one with a throttle valve; a plain distribution section
    // leaves the last cell empty.
    s.ThrottlePressure = 1500;
    return s;
}

// Builds a straight chain in which each section ends where the next starts: for n = 3, "1 - 2", "2
// - 3", "3 - R". Each section takes one row pitch, which makes page-break positions easy to count.
std::vector<SectionRecord> chain(int n) {
    std::vector<SectionRecord> sections;
    for (int i = 1; i <= n; ++i)
        sections.push_back(calculated(std::to_string(i), i == n ? "R" : std::to_string(i + 1)));
    return sections;
}

// Joins each placed text with its column as "column:text", so a single vector comparison checks
// both the order and the column of every valve-line text.
std::vector<std::string> textsOf(const std::vector<PlacedText>& placed) {
    std::vector<std::string> out;
    for (const auto& p : placed)
        out.push_back(std::to_string(p.column) + ":" + p.text);
    return out;
}

// Each test gets its own temporary folder; base is the project path that ProjectFiles turns into
// the general and section file names.
class ResultsReportTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::filesystem::path base = dir / "Net";
    RecordingPrinter printer;
    PrintSettings settings;

    void write(const GeneralRecord& g, const std::vector<SectionRecord>& sections) {
        test::writeProject(base, g, sections);
    }
    // After every successful print the whole job is checked as having reached paper; dimPath asks
    // for the dimensioning path only.
    void print(bool dimPath = false) {
        PrintResults(base, settings, dimPath, printer);
        test::expectWholeJobOnPaper(printer);
    }
    PrintedText only(const std::string& text) { return test::onlyText(printer, text); }
    // Section texts (column 17 mm at a row position) in printed order.
    std::vector<std::string> sectionTexts() {
        // Keeps texts at column 0 with " - " but without " = ", so summary lines such as
        // "Dimensionerande sträcka = 1 - R" do not count as rows.
        std::vector<std::string> out;
        for (const auto& t : printer.texts)
            if (t.x == X[0] && t.text.find(" - ") != std::string::npos &&
                t.text.find(" = ") == std::string::npos)
                out.push_back(t.text);
        return out;
    }
};

} // namespace

TEST(ResultRowTexts, MainLineCells) {
    SectionRecord s = calculated("1", "2");
    PrintSettings settings;
    ResultRowTexts row = resultRowTexts(s, settings);
    EXPECT_EQ(row.sectionText, "1 - 2");
    EXPECT_EQ(row.cells[1], "stal-20");
    EXPECT_EQ(row.cells[2], "200");  // 0.2 m³/h in l/h, also with W chosen
    EXPECT_EQ(row.cells[3], "0.45"); // below 1 m/s: 2 decimals
    EXPECT_EQ(row.cells[4], "123");
    EXPECT_EQ(row.cells[5], "88"); // above 1 Pa/m: no decimals
    EXPECT_EQ(row.cells[6], "876");
    EXPECT_EQ(row.cells[7], "1234"); // 1000 + 234.5 = 1234.5, half to even
    EXPECT_EQ(row.cells[8], "25000");
    EXPECT_EQ(row.cells[9], ""); // no throttle valve, not terminal
    EXPECT_FALSE(row.valveLine);
    EXPECT_TRUE(row.valveTexts.empty());

    // Second pass: the same section with values across the other format thresholds, with litres
    // per second and a comma as decimal sign.
    s.Velocity = 1.26f;
    s.FrictionGradient = 0.55f;
    s.RequiredPressure = 123456;
    s.PipeMaterial = "LÅNGTRÖRNAMN";
    // Dimension 10000 makes "långtrörnamn-10000", 18 characters; cut to 15 it leaves
    // "långtrörnamn-10".
    s.PipeDimension = 10000;
    s.TerminalFlag = 1;
    // 0.2 m³/h / 3.6 = 0.0556 l/s at four decimals; the required pressure 123456 becomes "123,5K".
    settings.flowUnit = FlowUnit::LitrePerSecond;
    settings.decimalPointFlag = false;
    row = resultRowTexts(s, settings);
    EXPECT_EQ(row.cells[1], "långtrörnamn-10"); // lower case, 15 characters
    EXPECT_EQ(row.cells[2], "0,0556");
    EXPECT_EQ(row.cells[3], "1,3"); // from 1 m/s: 1 decimal
    EXPECT_EQ(row.cells[5], "0,6"); // at most 1 Pa/m: 1 decimal
    EXPECT_EQ(row.cells[8], "123,5K");
    EXPECT_EQ(row.cells[9], "1500"); // terminal section: its throttle pressure
}

TEST(ResultRowTexts, ThrottleValveKinds) {
    SectionRecord s = calculated("1", "2");
    s.ThrottleValve = "Injust";
    s.ThrottleValveDimension = 15;
    s.ThrottleKvSetting = 0.456f;
    s.ThrottleKvMin = 0.1f;
    PrintSettings settings;

    // A throttling valve: name and dimension in column 1, the Kv setting 0.456 rounded to 0.46 in
    // column 8.
    s.ThrottleValveKind = "Stryp";
    ResultRowTexts row = resultRowTexts(s, settings);
    EXPECT_TRUE(row.valveLine);
    EXPECT_EQ(row.cells[9], "1500");
    EXPECT_EQ(textsOf(row.valveTexts), (std::vector<std::string>{"1:injust-15", "8:Kv=0.46"}));

    // With a remark the Kv moves to column 7, the remark goes to column 9 and KvMin to column 5;
    // valveTexts keeps drawing order, not column order.
    s.ValveStatus = "Går ej";
    row = resultRowTexts(s, settings);
    EXPECT_EQ(textsOf(row.valveTexts),
              (std::vector<std::string>{"1:injust-15", "7:Kv=0.46", "9:Går ej", "5:KvMin=0.10"}));
    s.ValveStatus.clear();

    // Controlled pressure: 25000 - 1500 - 9.81 · (100 · 0.2 / 1.2)² = 23500 - 2725 = 20775.
    s.ThrottleValveKind = "Diff";
    s.ThrottleKvFixed = 1.2f;
    s.FlowStatus = "Max=20000 Pa";
    row = resultRowTexts(s, settings);
    EXPECT_EQ(textsOf(row.valveTexts),
              (std::vector<std::string>{"1:injust-15", "2:Difftryck=20775 Max=20000 Pa", "8:Kv=0.46"}));

    // A fixed-Kv valve carries its Kv inside the name text, here with a comma as decimal sign.
    s.ThrottleValveKind = "FastKv";
    s.ThrottleKvFixed = 2.5f;
    settings.decimalPointFlag = false;
    row = resultRowTexts(s, settings);
    EXPECT_EQ(textsOf(row.valveTexts), (std::vector<std::string>{"1:injust(Kv=2,50)-15", "8:Kv=0,46"}));

    // An unknown kind still gets a valve line, but one with no texts on it.
    s.ThrottleValveKind = "Annan";
    row = resultRowTexts(s, settings);
    EXPECT_TRUE(row.valveLine);
    EXPECT_TRUE(row.valveTexts.empty());
}

TEST(ResultRowTexts, TerminalSectionWithoutThrottleValveShowsItsStatus) {
    SectionRecord s = calculated("1", "2");
    s.TerminalFlag = 1;
    s.ValveStatus = "Ej vent";
    // With no throttle valve, the terminal section's valve line holds only its status in column 9.
    ResultRowTexts row = resultRowTexts(s, PrintSettings{});
    EXPECT_TRUE(row.valveLine);
    EXPECT_EQ(textsOf(row.valveTexts), (std::vector<std::string>{"9:Ej vent"}));
    EXPECT_EQ(row.cells[9], "1500");
}

TEST(ResultRowTexts, ShutOffAndControlValveLines) {
    SectionRecord s = calculated("1", "2");
    s.ShutOffValve = "KulVent";
    s.ShutOffValveDimension = 20;
    s.ControlValve = "StyrVent";
    s.ControlValveDimension = 15;
    s.CalcFlow = 0.5f;
    s.ControlValveKvs = 1.6f;
    s.RequiredPressure = 20000;
    s.Authority = 50;
    ResultRowTexts row = resultRowTexts(s, PrintSettings{});
    // The control valve's name is lower-cased below, but the shut-off valve's is not.
    EXPECT_EQ(textsOf(row.shutOffLine), (std::vector<std::string>{"1:KulVent-20"})); // name as stored
    // 9.81 · (100 · 0.5 / 1.6)² = 9.81 · 976.5625 = 9580.07 Pa; authority 100 · 9580.07 / 20000 = 47.9.
    EXPECT_EQ(textsOf(row.controlLine),
              (std::vector<std::string>{"1:styrvent-15", "2:Kvs=1.60",
                                        "4:Auktoritet=48% (50%)   TryckFall=9580 Pa"}));

    // Once a wanted Kvs is set, the parenthesised target authority is left out.
    s.ControlValveKvsWanted = 1.6f;
    row = resultRowTexts(s, PrintSettings{});
    EXPECT_EQ(row.controlLine[2].text, "Auktoritet=48%  TryckFall=9580 Pa");

    s.RequiredPressure = 0; // never calculated: no authority, no division
    row = resultRowTexts(s, PrintSettings{});
    EXPECT_EQ(row.controlLine[2].text, "Auktoritet=-  TryckFall=9580 Pa");
}

TEST_F(ResultsReportTest, ColumnCaptionsAndRowPositions) {
    write(calculatedGeneral(), {calculated("1", "2"), calculated("2", "R")});
    print();
    // The queue tells the reports apart by their titles.
    EXPECT_EQ(printer.title, "Net – Resultat");
    EXPECT_EQ(printer.lastJob.reportName, "resultat");
    // The first caption line sits at y 768 on page 1; its ten texts stand at the ten column
    // positions of X.
    auto captions1 = printer.line(1, 768);
    std::vector<std::string> texts;
    std::vector<int> xs;
    for (const auto& t : captions1) {
        texts.push_back(t.text);
        xs.push_back(t.x);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Sträcka", "Material-Dim", "Flöde", "Hast", "Stöt-", "R-",
                                               "Rör-", "Spec.-", "Total-", "Stryp"}));
    EXPECT_EQ(xs, std::vector<int>(std::begin(X), std::end(X)));
    texts.clear();
    for (const auto& t : printer.line(1, 864))
        texts.push_back(t.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"StartNr-", "Strypventil", "motst", "Värde", "Motst", "Motst",
                                               "Tryck"}));
    texts.clear();
    for (const auto& t : printer.line(1, 960))
        texts.push_back(t.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"-SlutNr", "Avst.ventil", "l/h", "m/s", "Pa", "Pa/m", "Pa",
                                               "Pa", "Pa", "Pa"}));

    auto row1 = printer.line(1, FirstRowY);
    ASSERT_EQ(row1.size(), 9u); // no throttle pressure without valve on a distribution section
    EXPECT_EQ(row1[0].text, "1 - 2");
    EXPECT_EQ(row1[0].x, X[0]);
    EXPECT_EQ(row1[1].text, "stal-20");
    EXPECT_EQ(row1[8].text, "25000");
    EXPECT_EQ(row1[8].x, X[8]);
    // The second section follows one row pitch below the first.
    EXPECT_EQ(printer.line(1, FirstRowY + RP)[0].text, "2 - R");
}

TEST_F(ResultsReportTest, ValveLinesFollowTheMainLineAndTheNextRowFollowsThem) {
    SectionRecord s = calculated("1", "2");
    s.ThrottleValve = "Injust";
    s.ThrottleValveKind = "Stryp";
    s.ThrottleValveDimension = 15;
    s.ShutOffValve = "KulVent";
    s.ControlValve = "StyrVent";
    s.ControlValveKvs = 1.6f;
    // Shut-off and control dimensions are left at 0, hence the texts "KulVent-0" and "styrvent-0".
    write(calculatedGeneral(), {s, calculated("2", "R")});
    print();
    EXPECT_EQ(only("injust-15").y, FirstRowY + LH);
    EXPECT_EQ(only("KulVent-0").y, FirstRowY + 2 * LH);
    EXPECT_EQ(only("styrvent-0").y, FirstRowY + 3 * LH);
    // The next section counts its pitch from the last valve line: 1200 + 3 · 96 + 144 = 1632.
    EXPECT_EQ(only("2 - R").y, FirstRowY + 3 * LH + RP);
}

TEST_F(ResultsReportTest, WideSectionTextIsSplitOverTwoLines) {
    // The first column holds 1080 - 408 - 40 = 632 pixels: 15 characters of 40 fit, 16 do not.
    write(calculatedGeneral(), {calculated("1234567", "123456"), calculated("123456", "12345")});
    // "1234567 - 123456" is 16 characters = 640 pixels, more than 632: it splits after " - ", and
    // the continuation goes one line height lower at the same column.
    print();
    EXPECT_EQ(only("1234567 - ").y, FirstRowY);
    auto second = only(" - 123456");
    EXPECT_EQ(second.y, FirstRowY + LH);
    EXPECT_EQ(second.x, X[0]);
    // The next row counts from the continuation line: 1200 + 96 + 144 = 1440.
    EXPECT_EQ(only("123456 - 12345").y, FirstRowY + LH + RP); // 14 characters fit
}

TEST_F(ResultsReportTest, PageBreakExactlyAtTheThreshold) {
    // After row 3, Y = 1056 + 3 · 144 = 1488. New page when Y >= VertRes - 4 · 144 - 100, so
    // VertRes 2164 puts the threshold at 1488.
    printer.caps.VertRes = 2164;
    write(calculatedGeneral(), chain(5));
    print();
    EXPECT_EQ(printer.pages, 2);
    EXPECT_EQ(only("3 - 4").page, 1);
    auto pageNumber = only("sida 2");
    EXPECT_EQ(pageNumber.page, 2);
    EXPECT_EQ(pageNumber.x, X[9]);
    // Page 2 carries no project head: the page number at LH, captions at 288, 384 and 480, and
    // rows from 480 + 96 = 576 plus a row pitch.
    EXPECT_EQ(pageNumber.y, LH);
    // Captions two line heights below the number, the rows one line height and a row pitch below them.
    EXPECT_EQ(printer.line(2, 288)[0].text, "Sträcka");
    EXPECT_EQ(printer.line(2, 480)[0].text, "-SlutNr");
    EXPECT_EQ(only("4 - 5").page, 2);
    EXPECT_EQ(only("4 - 5").y, 576 + RP);
    EXPECT_EQ(only("5 - R").y, 576 + 2 * RP);
    // The program's heading line is printed once, on page 1 only.
    EXPECT_TRUE(printer.find("VESKLAR ver. 2.22,  Velbo DATA")[0].page == 1);
    EXPECT_EQ(printer.find("VESKLAR ver. 2.22,  Velbo DATA").size(), 1u);
}

TEST_F(ResultsReportTest, NoPageBreakOnePixelBeforeTheThreshold) {
    // VertRes 2165: the threshold is 1489, row 3 stays above it and row 4 (1632) breaks.
    printer.caps.VertRes = 2165;
    write(calculatedGeneral(), chain(5));
    print();
    EXPECT_EQ(printer.pages, 2);
    EXPECT_EQ(only("4 - 5").page, 1);
    // Row 4 is still on page 1 at 1200 + 3 · 144 = 1632; only after it does Y pass the threshold,
    // so row 5 opens page 2.
    EXPECT_EQ(only("4 - 5").y, FirstRowY + 3 * RP);
    EXPECT_EQ(only("5 - R").page, 2);
}

TEST_F(ResultsReportTest, NoNewPageAfterTheLastRow) {
    printer.caps.VertRes = 2164;
    write(calculatedGeneral(), chain(3));
    print();
    EXPECT_EQ(printer.pages, 1);
    // Row 3 at 1488 is not below 2164 - 7 · 96 = 1492: the summary follows two lines down.
    EXPECT_EQ(only("Flöde = 200 l/h").y, 1488 + 2 * LH);
}

TEST_F(ResultsReportTest, SummaryStartingLowGoesToANewPageWithoutCaptions) {
    // VertRes 2159: 1488 > 2159 - 672 = 1487.
    printer.caps.VertRes = 2159;
    write(calculatedGeneral(), chain(3));
    print();
    EXPECT_EQ(printer.pages, 2);
    auto flow = only("Flöde = 200 l/h");
    EXPECT_EQ(flow.page, 2);
    // A summary page starts at LH, and the flow line is two line heights lower: 96 + 192 = 288.
    EXPECT_EQ(flow.y, LH + 2 * LH);
    EXPECT_EQ(printer.line(2, LH).size(), 0u); // no page number, no captions
    EXPECT_TRUE(printer.find("sida 2").empty());
}

TEST_F(ResultsReportTest, SummaryThatWouldReachBelowThePageGoesToANewPage) {
    // 5 pixels per mm: line height 20 at 10 points, row pitch 30, but the text is 100 high.
    // Head to 160, captions 160-200, the row at 250. 250 is not below 400 - 140 = 260, yet the
    // summary's last line at 250 + 80 would end at 430, below the page.
    printer.caps = {1000, 200, 400};
    write(calculatedGeneral(), chain(1));
    print();
    EXPECT_EQ(printer.pages, 2);
    // Only the text height of 100, not the line count, pushes the summary to page 2 here.
    EXPECT_EQ(only("Flöde = 200 l/h").page, 2);
}

TEST_F(ResultsReportTest, SummaryOfValidResults) {
    GeneralRecord g = calculatedGeneral();
    auto sections = chain(2);
    sections[1].CalcFlow = 1.0f;
    write(g, sections);
    print();
    // Last row 1200 + 144 = 1344, summary two line heights below: 1536; the flow shows section "2
    // - R"'s 1.0 m³/h as 1000 l/h.
    int y = FirstRowY + RP + 2 * LH;
    auto flow = only("Flöde = 1000 l/h");
    EXPECT_EQ(flow.x, X[0]);
    EXPECT_EQ(flow.y, y);
    auto head = only("Tryck = 25000 Pa");
    EXPECT_EQ(head.x, X[2]);
    EXPECT_EQ(head.y, y);
    auto end = only("Styrt sluttryck = 5000 Pa");
    EXPECT_EQ(end.x, X[6]);
    EXPECT_EQ(only("Volym i rörsystemet = 8.14 liter").y, y + LH);
    EXPECT_EQ(only("Dimensionerande sträcka = 1 - R").y, y + 2 * LH);
    EXPECT_TRUE(printer.find("Felaktigt beräkningsresultat").empty());
}

TEST_F(ResultsReportTest, AGeneralFileWithALargeTailIsReadOnlyForItsRecord) {
    // Bytes after the general record (damage, or holes) are no part of the report: not read.
    write(calculatedGeneral(), chain(2));
    // Grows the general file by a 256 MiB hole past its record; printing must read under 1 MiB of
    // it.
    test::extendWithHole(ProjectFiles{base}.general(), GeneralRecord::Size + (std::uint64_t{1} << 28));
    const auto before = test::ProcessUse::now();
    ASSERT_GT(before.bytesRead, 0u);
    print();
    EXPECT_LT(test::ProcessUse::now().bytesRead - before.bytesRead, std::uint64_t{1} << 20);
    only("Volym i rörsystemet = 8.14 liter");
    only("Dimensionerande sträcka = 1 - R");
}

TEST_F(ResultsReportTest, SummaryInLitresPerSecondWithFourDecimals) {
    auto sections = chain(1);
    sections[0].CalcFlow = 50; // 13.889 l/s -> 13.9, with 4 decimals and not cut
    GeneralRecord g = calculatedGeneral();
    g.NetworkVolume = 0.5f;
    write(g, sections);
    settings.flowUnit = FlowUnit::LitrePerSecond;
    settings.decimalPointFlag = false;
    print();
    only("Flöde = 13,9000 l/s");
    only("Volym i rörsystemet = 0,5000 liter");
    // The unit caption follows the chosen unit, and the row cell keeps two decimals: 13,90.
    EXPECT_EQ(printer.line(1, 960)[2].text, "l/s");
    EXPECT_EQ(printer.line(1, FirstRowY)[2].text, "13,90");
}

TEST_F(ResultsReportTest, SummaryAfterChangedInput) {
    GeneralRecord g = calculatedGeneral();
    g.ResultsValid = 0;
    write(g, chain(2));
    print();
    int y = FirstRowY + RP + 2 * LH;
    // With invalid results two warning lines take the place of the totals.
    EXPECT_EQ(only("Ingen beräkning är utförd efter ändrade indata").y, y);
    EXPECT_EQ(only("Felaktigt beräkningsresultat").y, y + LH);
    EXPECT_TRUE(printer.find("Tryck = 25000 Pa").empty());
    only("1 - 2"); // the table is printed all the same
}

TEST_F(ResultsReportTest, EnglishReport) {
    SectionRecord s = calculated("1", "R");
    s.ControlValve = "StyrVent";
    s.ControlValveKvs = 1.6f;
    write(calculatedGeneral(), {s});
    settings.language = ReportLanguage::English;
    print();
    // Captions and summary use English labels, while the control valve's authority text stays in
    // Swedish.
    only("RESULT");
    only("page 1");
    only("Project: ");
    only("Part");
    only("Balanc. valve");
    only("Close valve");
    only("Total head = 25000 Pa");
    only("Req. press. drop = 5000 Pa");
    only("Volume in pipesystem = 8.14 liter");
    only("Dimensioned part = 1 - R");
    bool swedishAuthority = false;
    for (const auto& t : printer.texts)
        swedishAuthority |= t.text.rfind("Auktoritet=", 0) == 0;
    EXPECT_TRUE(swedishAuthority);
}

TEST_F(ResultsReportTest, DimensioningPath) {
    // 1 -> 3, 2 -> 3, 3 -> 4, 5 -> 4, 4 -> R. The index circuit starts at section 2.
    GeneralRecord g = calculatedGeneral();
    g.IndexCircuitSection = 2;
    write(g, {calculated("1", "3"), calculated("2", "3"), calculated("3", "4"), calculated("5", "4"),
              calculated("4", "R")});
    print(true);
    only("RESULTAT  Dim. väg");
    EXPECT_EQ(sectionTexts(), (std::vector<std::string>{"2 - 3", "3 - 4", "4 - R"}));
    EXPECT_EQ(only("4 - R").y, FirstRowY + 2 * RP);
}

TEST_F(ResultsReportTest, DimensioningPathEndsWhereNoLaterSectionContinuesIt) {
    GeneralRecord g = calculatedGeneral();
    g.IndexCircuitSection = 2;
    // The section continuing section 2 (start node "3") lies before it in the file.
    write(g, {calculated("3", "R"), calculated("1", "3"), calculated("9", "8")});
    print(true);
    EXPECT_EQ(sectionTexts(), (std::vector<std::string>{"1 - 3"}));
}

TEST_F(ResultsReportTest, DimensioningPathOfOneSection) {
    GeneralRecord g = calculatedGeneral();
    write(g, {calculated("1", "R")});
    print(true);
    EXPECT_EQ(sectionTexts(), (std::vector<std::string>{"1 - R"}));
}

TEST_F(ResultsReportTest, SectionFileWithoutSectionsGivesATableWithoutRows) {
    write(calculatedGeneral(), {});
    print();
    EXPECT_TRUE(sectionTexts().empty());
    // With no sections the table has only captions, and the summary pressure is 0.
    only("Tryck = 0 Pa");
}

TEST_F(ResultsReportTest, FailuresBeforeTheJobPrintNothing) {
    auto expectNothingPrinted = [&](auto&& run, const char* what) {
        // A fresh printer for each case, so its counters show whether this run began a job.
        RecordingPrinter fresh;
        EXPECT_ANY_THROW(run(fresh)) << what;
        EXPECT_EQ(fresh.jobsBegun, 0) << what;
        EXPECT_TRUE(fresh.texts.empty()) << what;
    };
    // No project files at all.
    expectNothingPrinted([&](RecordingPrinter& p) { PrintResults(base, settings, false, p); }, "missing");
    EXPECT_THROW(PrintResults(base, settings, false, printer), IoError);

    GeneralRecord g = calculatedGeneral();
    write(g, chain(2));
    test::writeBytes(ProjectFiles{base}.sections(), {});
    EXPECT_THROW(PrintResults(base, settings, false, printer), IoError); // empty section file

    write(g, chain(2));
    test::writeBytes(ProjectFiles{base}.general(), {});
    EXPECT_THROW(PrintResults(base, settings, false, printer), IoError); // empty general file

    // With two sections, indexes 0, 3 and −1 name no section; with the dimensioning path asked
    // for, each must throw IoError.
    for (std::int16_t index : {0, 3, -1}) {
        g.IndexCircuitSection = index; // no such section: deleted after the calculation
        write(g, chain(2));
        EXPECT_THROW(PrintResults(base, settings, true, printer), IoError) << index;
    }
    // A zero horizontal size fails before any job is begun or any text drawn.
    printer.caps.HorzSize = 0;
    write(calculatedGeneral(), chain(2));
    EXPECT_THROW(PrintResults(base, settings, false, printer), PrintError);
    EXPECT_EQ(printer.jobsBegun, 0);
    EXPECT_TRUE(printer.texts.empty());
}

TEST_F(ResultsReportTest, NoProjectOpenOpensNoRelativeFile) {
    // A project called "" in the working folder would be ".rd1" and ".rd2".
    write(calculatedGeneral(), chain(1));
    std::filesystem::rename(ProjectFiles{base}.general(), dir / ".rd1");
    std::filesystem::rename(ProjectFiles{base}.sections(), dir / ".rd2");
    auto previous = std::filesystem::current_path();
    // The working folder is changed so a relative ".rd1" would be found; it is restored before the
    // checks, which do not abort on failure.
    std::filesystem::current_path(dir.path());
    EXPECT_THROW(PrintResults("", settings, false, printer), PrintError);
    std::filesystem::current_path(previous);
    EXPECT_EQ(printer.jobsBegun, 0);
}

TEST_F(ResultsReportTest, PrinterFailingHalfWayLeavesNoJobOpen) {
    write(calculatedGeneral(), chain(3));
    // The printer throws after 20 texts; the job must be aborted, not ended, and left closed.
    printer.failAfterTexts = 20;
    EXPECT_THROW(PrintResults(base, settings, false, printer), PrintError);
    EXPECT_EQ(printer.jobsBegun, 1);
    EXPECT_EQ(printer.jobsAborted, 1);
    EXPECT_EQ(printer.jobsEnded, 0);
    EXPECT_FALSE(printer.jobOpen);
    // The next report starts a job of its own.
    printer.failAfterTexts = -1;
    printer.texts.clear();
    PrintResults(base, settings, false, printer);
    EXPECT_EQ(printer.jobsEnded, 1);
    EXPECT_TRUE(printer.misuse.empty());
}

#include <gtest/gtest.h>

#include <functional>

#include "model/Errors.h"
#include "reports/InputDataReport.h"
#include "support/PrintExpectations.h"
#include "support/ProjectFixture.h"
#include "support/RecordingPrinter.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::reports;
using vesklar::test::PrintedText;
using vesklar::test::RecordingPrinter;

namespace {

// The RecordingPrinter at 10 points: 24 pixels per mm, line height round(10 · 0.4 · 24) = 96,
// row pitch round(96 · 1.5) = 144 (pitch 15), text height 100, 40 pixels per character.
// Columns 17, 49, 78, 95, 112, 129, 145, 160, 180 mm:
const int X[9] = {408, 1176, 1872, 2280, 2688, 3096, 3480, 3840, 4320};
constexpr int LH = 96, RP = 144;
// Head without a second plant line ends at 768; the general block takes 768 to 1344 and one blank
// line; the three caption lines stand at 1536, 1632, 1728; one line height more, and the first
// entry comes one row pitch below: 1824 + 144.
constexpr int BlockY = 768, CaptionY = 1536, FirstEntryY = 1968;

std::vector<std::string> textsOf(const std::vector<PlacedText>& placed) {
    std::vector<std::string> out;
    for (const auto& p : placed)
        out.push_back(std::to_string(p.column) + ":" + p.text);
    return out;
}

std::vector<std::string> textsOf(const std::vector<PrintedText>& printed) {
    std::vector<std::string> out;
    for (const auto& p : printed)
        out.push_back(p.text);
    return out;
}

// A section with every line of an entry: throttle, shut-off and control valve, a flow factor, an
// extra volume and an info text.
SectionRecord fullSection(const std::string& start, const std::string& end) {
    SectionRecord s = test::makeSection(start, end, "STÅL", 12.345f, 0.5f);
    s.FixedDimension = 25;
    s.TransitionCode = 2;
    s.ExtraPressureDrop = 123456;
    s.ZetaSum = 1.5f;
    s.Bends = 3;
    s.ThrottleValve = "Injust";
    s.ShutOffValve = "KulVent";
    s.FlowFactor = 0.8f;
    s.ValveSizeOffset = 1;
    s.BasicThrottlingFlag = 1;
    s.ControlValve = "StyrVent";
    s.ControlValveDimension = 15;
    s.ControlValveKvsWanted = 2.5f;
    s.ExtraVolume = 12;
    s.InfoText = "Kontroll";
    return s;
}

// A section that takes the main line only.
SectionRecord bareSection(const std::string& start, const std::string& end) {
    return test::makeSection(start, end, "Stal", 10, 0.2f);
}

std::vector<SectionRecord> chain(int n) {
    std::vector<SectionRecord> sections;
    for (int i = 1; i <= n; ++i)
        sections.push_back(bareSection(std::to_string(i), i == n ? "R" : std::to_string(i + 1)));
    return sections;
}

class InputDataReportTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::filesystem::path base = dir / "Net";
    RecordingPrinter printer;
    PrintSettings settings;
    GeneralRecord general = test::defaultGeneral();

    void write(const std::vector<SectionRecord>& sections) { test::writeProject(base, general, sections); }
    void print(bool dimPath = false) {
        PrintInputData(base, settings, dimPath, printer);
        test::expectWholeJobOnPaper(printer);
    }
    PrintedText only(const std::string& text) { return test::onlyText(printer, text); }
    // Node texts (first column, holding " - ") in printed order.
    std::vector<std::string> nodeTexts() {
        std::vector<std::string> out;
        for (const auto& t : printer.texts)
            if (t.x == X[0] && t.text.find(" - ") != std::string::npos)
                out.push_back(t.text);
        return out;
    }
};

} // namespace

// --- Texts ---

TEST(InputGeneralBlock, CaptionsAndValues) {
    GeneralRecord g = test::defaultGeneral();
    g.EndPressure = 5000;
    auto block = inputGeneralBlock(g, SetPrintLanguage(ReportLanguage::Swedish), true);
    EXPECT_EQ(block[0], (CaptionedValue{"Systemtemp.", "60 - 40 Grader C"}));
    EXPECT_EQ(block[1], (CaptionedValue{"Densitet", "988 Kg/m3"}));
    EXPECT_EQ(block[2], (CaptionedValue{"Viskositet", "0.5615 mm2/s"}));
    EXPECT_EQ(block[3], (CaptionedValue{"Värmekapacitet", "4182 J/kg*Grader C"}));
    EXPECT_EQ(block[4], (CaptionedValue{"Min. Flöde", "10 l/h"}));
    EXPECT_EQ(block[5], (CaptionedValue{"Grundstrypning", "1500 Pa"}));
    EXPECT_EQ(block[6], (CaptionedValue{"Styrt sluttryck", "5000 Pa"}));

    // Stored floats show their 32-bit digits; temperatures are cut to 4 characters, not rounded.
    g.SupplyTemp = 57.25f;
    g.ReturnTemp = 55.3f; // 55.2999992370605
    g.Density = 983.3f;   // 983.299987792969
    g.Viscosity = 0.47456f;
    g.HeatCapacity = 4186.5f;
    g.EndPressure = 2500.5f;
    block = inputGeneralBlock(g, SetPrintLanguage(ReportLanguage::English), false);
    EXPECT_EQ(block[0], (CaptionedValue{"System temp.", "57,2 - 55,2 Degree C"}));
    EXPECT_EQ(block[1], (CaptionedValue{"Density", "983,299987792969 Kg/m3"}));
    EXPECT_EQ(block[2], (CaptionedValue{"Kin. viscosity", "0,4746 mm2/s"}));
    EXPECT_EQ(block[3], (CaptionedValue{"Spec. heat cap.", "4186,5 J/kg*Degree C"}));
    EXPECT_EQ(block[4].caption, "Min. Flow");
    EXPECT_EQ(block[5].caption, "Add. reduction");
    EXPECT_EQ(block[6], (CaptionedValue{"Req. press. drop", "2500,5 Pa"}));

    // A cut never takes integer digits, nor leaves a separator at the end.
    g.SupplyTemp = 100.5f;
    g.ReturnTemp = -12.5f;
    block = inputGeneralBlock(g, SetPrintLanguage(ReportLanguage::Swedish), true);
    EXPECT_EQ(block[0].value, "100 - -12 Grader C");
}

TEST(InputFlowText, EachUnitWithItsShortening) {
    GeneralRecord g = test::defaultGeneral(); // 60/40 °C, 4182 J/(kg·°C)
    struct Case {
        FlowUnit unit;
        float flow; // m³/h
        bool decimalPoint;
        const char* text;
    } cases[] = {
        // W: 20 · 4182 / 3.6 = 23233.3 W per m³/h.
        {FlowUnit::Watt, 1.0f, true, "23233"},
        {FlowUnit::Watt, 10.0f, true, "232.3K"}, // 232333 W
        {FlowUnit::Watt, 10.0f, false, "232,3K"},
        {FlowUnit::Watt, 1000.0f, true, "23.2M"}, // 23,233,333 W
        {FlowUnit::Watt, 0.0f, true, "0"},
        // l/h: 1000 per m³/h.
        {FlowUnit::LitrePerHour, 0.2f, true, "200"},
        {FlowUnit::LitrePerHour, 99.9996f, true, "100000"}, // 99999.6 rounds to six digits, no K
        {FlowUnit::LitrePerHour, 150.0f, true, "150.0K"},
        {FlowUnit::LitrePerHour, 999.96f, true, "1.0M"}, // 999.96 thousand rounds to 1000.0: millions
        {FlowUnit::LitrePerHour, 2000.0f, true, "2.0M"},
        {FlowUnit::LitrePerHour, 5.0e6f, true, "5000M"}, // 5000.0M is too wide: the decimal goes, not the M
        {FlowUnit::LitrePerHour, 5.0e7f, true, "50000M"},
        {FlowUnit::LitrePerHour, -0.2f, true, "-200"},
        // l/s: q · 1000 / 3600 to 3 significant digits, 4 decimals below 0.3 m³/h.
        {FlowUnit::LitrePerSecond, 0.2f, true, "0.0556"},
        {FlowUnit::LitrePerSecond, 0.2f, false, "0,0556"},
        {FlowUnit::LitrePerSecond, 0.3f, true, "0.08"}, // the stored 0.3 lies just above 0.3
        {FlowUnit::LitrePerSecond, 1.0f, true, "0.28"},
        {FlowUnit::LitrePerSecond, 10000.0f, true, "2780.0"}, // 2777.8 -> 2780, cut to 6
        {FlowUnit::LitrePerSecond, 1.0e6f, true, "278000"},   // integer digits stay
    };
    for (const auto& c : cases) {
        PrintSettings settings;
        settings.flowUnit = c.unit;
        settings.decimalPointFlag = c.decimalPoint;
        EXPECT_EQ(inputFlowText(c.flow, g, settings), c.text) << static_cast<int>(c.unit) << " " << c.flow;
    }
}

TEST(InputFlowText, HeatOutputNeedsTwoTemperaturesAndAHeatCapacity) {
    PrintSettings settings; // W
    GeneralRecord equal = test::defaultGeneral();
    equal.ReturnTemp = equal.SupplyTemp;
    GeneralRecord noHeatCapacity = test::defaultGeneral();
    noHeatCapacity.HeatCapacity = 0;
    EXPECT_THROW(inputFlowText(1.0f, equal, settings), CalcError);
    EXPECT_THROW(inputFlowText(1.0f, noHeatCapacity, settings), CalcError);
    // Return above supply converts as well: the difference counts, not its sign.
    GeneralRecord swapped = test::defaultGeneral();
    std::swap(swapped.SupplyTemp, swapped.ReturnTemp);
    EXPECT_EQ(inputFlowText(1.0f, swapped, settings), "23233");
    // Other units do not convert.
    settings.flowUnit = FlowUnit::LitrePerHour;
    EXPECT_EQ(inputFlowText(1.0f, equal, settings), "1000");
}

TEST(InputEntryTexts, EntryWithEveryLine) {
    SectionRecord s = fullSection("12", "7");
    PrintSettings settings;
    settings.flowUnit = FlowUnit::LitrePerHour;
    InputEntryTexts e =
        inputEntryTexts(s, test::defaultGeneral(), SetPrintLanguage(ReportLanguage::Swedish), settings);
    EXPECT_EQ(e.nodeText, "12 - 7");
    EXPECT_EQ(e.startPart, "12 - ");
    EXPECT_EQ(e.endPart, " - 7");
    // 12.345 with 1 decimal; 0.5 m³/h = 500 l/h; 123456 Pa in thousands; the throttle valve lower-cased.
    EXPECT_EQ(e.mainLine, (std::array<std::string, 9>{"", "stål-25", "12.3", "500", " 2", "123.5K", "1.5",
                                                      "3.0", "injust"}));
    EXPECT_TRUE(e.secondLineDue);
    // The shut-off valve as stored, the offset with the basic-throttling mark.
    EXPECT_EQ(textsOf(e.secondLine), (std::vector<std::string>{"3:*0.80", "8:1-G", "1:KulVent"}));
    ASSERT_EQ(e.furtherLines.size(), 3u);
    EXPECT_EQ(textsOf(e.furtherLines[0]),
              (std::vector<std::string>{"1:styrvent-15", "2:Kvs=2.50", "3:Auktoritet= -"}));
    EXPECT_EQ(textsOf(e.furtherLines[1]), (std::vector<std::string>{"1:Vattenvolym = 12 liter"}));
    EXPECT_EQ(textsOf(e.furtherLines[2]), (std::vector<std::string>{"1:Kontroll"}));
    EXPECT_EQ(e.lineCount(false), 5);
}

TEST(InputEntryTexts, LinesThatOnlySomeSectionsTake) {
    const GeneralRecord g = test::defaultGeneral();
    const ReportCaptions english = SetPrintLanguage(ReportLanguage::English);
    PrintSettings settings;
    settings.decimalPointFlag = false;

    SectionRecord s = bareSection("1", "2"); // flow factor 1, basic throttling on, no valves
    InputEntryTexts e = inputEntryTexts(s, g, english, settings);
    EXPECT_FALSE(e.secondLineDue);
    EXPECT_EQ(textsOf(e.secondLine), (std::vector<std::string>{"8:0-G"})); // shown only on a split node text
    EXPECT_TRUE(e.furtherLines.empty());
    EXPECT_EQ(e.mainLine[1], "stal-0"); // dimension left to the calculation
    EXPECT_EQ(e.mainLine[8], "");
    EXPECT_EQ(e.lineCount(false), 1);
    EXPECT_EQ(e.lineCount(true), 2);

    s.TerminalFlag = 1;
    s.ValveStatus = "Ej vent";
    EXPECT_EQ(inputEntryTexts(s, g, english, settings).mainLine[8], "Ej vent");
    s.TerminalFlag = 0; // the status of a distribution section is not shown
    EXPECT_EQ(inputEntryTexts(s, g, english, settings).mainLine[8], "");

    s.FlowFactor = 0.8f;
    s.BasicThrottlingFlag = 0;
    e = inputEntryTexts(s, g, english, settings);
    EXPECT_TRUE(e.secondLineDue);
    EXPECT_EQ(textsOf(e.secondLine), (std::vector<std::string>{"3:*0,80", "8:0"}));

    s.FlowFactor = 1;
    s.ShutOffValve = "KulVent";
    EXPECT_TRUE(inputEntryTexts(s, g, english, settings).secondLineDue);

    // A control valve chosen by authority; the volume caption follows the language.
    s = bareSection("1", "2");
    s.ControlValve = "StyrVent";
    s.Authority = 50;
    s.ExtraVolume = -3;
    e = inputEntryTexts(s, g, english, settings);
    EXPECT_FALSE(e.secondLineDue);
    ASSERT_EQ(e.furtherLines.size(), 2u);
    EXPECT_EQ(textsOf(e.furtherLines[0]),
              (std::vector<std::string>{"1:styrvent-0", "2:Kvs=0,00", "3:Auktoritet=50%"}));
    EXPECT_EQ(textsOf(e.furtherLines[1]), (std::vector<std::string>{"1:Watervolume = -3 liter"}));
    EXPECT_EQ(e.lineCount(false), 3);
}

TEST(InputEntryTexts, NumberCellsKeepTheirIntegerDigits) {
    struct Case {
        float length, zeta, bends, flowFactor, pressure;
        std::int16_t transition;
        std::array<const char*, 6> texts; // length, transition, pressure, zeta, bends, "*" flow factor
    } cases[] = {
        {1234.56f, 0.5f, 0, 0.5f, 99999.4f, 12, {"1234.6", "12", "99999", "0.5", "0.0", "*0.50"}},
        // 123456.7 keeps six characters; 1234567.0 keeps its seven digits, where a plain cut
        // would show a value ten times smaller.
        {123456.7f,
         12345.5f,
         123456,
         1234.5f,
         999999,
         100,
         {"123456", "100", "1.0M", "12345", "123456", "*1234.5"}},
        {1234567, -1234.5f, 1e7f, 0, 2.5e9f, -5, {"1234567", "-5", "2500M", "-1234", "10000000", "*0.00"}},
    };
    for (const auto& c : cases) {
        SectionRecord s = bareSection("1", "2");
        s.Length = c.length;
        s.ZetaSum = c.zeta;
        s.Bends = c.bends;
        s.FlowFactor = c.flowFactor;
        s.ExtraPressureDrop = c.pressure;
        s.TransitionCode = c.transition;
        InputEntryTexts e = inputEntryTexts(s, test::defaultGeneral(),
                                            SetPrintLanguage(ReportLanguage::Swedish), PrintSettings{});
        EXPECT_EQ(e.mainLine[2], c.texts[0]) << c.length;
        EXPECT_EQ(e.mainLine[4], c.texts[1]) << c.transition;
        EXPECT_EQ(e.mainLine[5], c.texts[2]) << c.pressure;
        EXPECT_EQ(e.mainLine[6], c.texts[3]) << c.zeta;
        EXPECT_EQ(e.mainLine[7], c.texts[4]) << c.bends;
        EXPECT_EQ(e.secondLine[0].text, c.texts[5]) << c.flowFactor;
    }
}

// --- The path walk ---

TEST(DimensioningPathRows, WalksForwardFromTheIndexCircuit) {
    // 1 -> 3, 2 -> 3, 3 -> 4, 5 -> 4, 4 -> R; the path starts at record 2.
    std::vector<SectionRecord> records{SectionRecord{},       bareSection("1", "3"), bareSection("2", "3"),
                                       bareSection("3", "4"), bareSection("5", "4"), bareSection("4", "R")};
    GeneralRecord g;
    struct Case {
        std::int16_t index;
        std::vector<std::size_t> rows;
    } cases[] = {
        {2, {2, 3, 5}}, {1, {1, 3, 5}}, {5, {5}}, {0, {}}, // no calculation yet
        {6, {}},                                           // sections deleted after the calculation
        {-1, {}},
    };
    for (const auto& c : cases) {
        g.IndexCircuitSection = c.index;
        EXPECT_EQ(dimensioningPathRows(g, records), c.rows) << c.index;
    }
    // "3 " does not continue "3": nodes are compared as stored.
    records[3].StartNode = "3 ";
    g.IndexCircuitSection = 2;
    EXPECT_EQ(dimensioningPathRows(g, records), (std::vector<std::size_t>{2}));
}

// --- The printed report ---

TEST_F(InputDataReportTest, HeadGeneralBlockAndColumnCaptions) {
    general.PlantName1 = "Skolan";
    general.EndPressure = 5000;
    write({bareSection("1", "R")});
    print();
    EXPECT_EQ(printer.title, "Net – Indata");
    EXPECT_EQ(printer.lastJob.reportName, "indata");
    auto title = only("INDATA");
    EXPECT_EQ(title.x, 2688); // 112 mm
    EXPECT_EQ(title.y, LH);
    EXPECT_EQ(only("sida 1").x, X[8]);
    EXPECT_EQ(only("Skolan").x, X[1]); // values at 49 mm
    EXPECT_EQ(only(base.string() + ".rd1").x, X[1]);

    const char* block[7][2] = {{"Systemtemp.", "60 - 40 Grader C"},
                               {"Densitet", "988 Kg/m3"},
                               {"Viskositet", "0.5615 mm2/s"},
                               {"Värmekapacitet", "4182 J/kg*Grader C"},
                               {"Min. Flöde", "10 l/h"},
                               {"Grundstrypning", "1500 Pa"},
                               {"Styrt sluttryck", "5000 Pa"}};
    for (int i = 0; i < 7; ++i) {
        auto line = printer.line(1, BlockY + i * LH);
        ASSERT_EQ(line.size(), 2u) << i;
        EXPECT_EQ(line[0].text, block[i][0]);
        EXPECT_EQ(line[0].x, X[0]);
        EXPECT_EQ(line[1].text, block[i][1]);
        EXPECT_EQ(line[1].x, X[1]);
    }
    EXPECT_TRUE(printer.line(1, BlockY + 7 * LH).empty()); // one blank line

    auto caption1 = printer.line(1, CaptionY);
    EXPECT_EQ(textsOf(caption1),
              (std::vector<std::string>{"Sträcka", "Material-Dim", "Längd", "Effekt", "Överg-", "Spec.-",
                                        "KSI", "Böjar", "Strypventil"}));
    std::vector<int> xs;
    for (const auto& t : caption1)
        xs.push_back(t.x);
    EXPECT_EQ(xs, std::vector<int>(std::begin(X), std::end(X)));
    EXPECT_EQ(textsOf(printer.line(1, CaptionY + LH)),
              (std::vector<std::string>{"StartNr-", "Avst.ventil", "Kod", "Motst", "Stöt-", "Rel.dim"}));
    auto caption3 = printer.line(1, CaptionY + 2 * LH);
    EXPECT_EQ(textsOf(caption3),
              (std::vector<std::string>{"-SlutNr", "m", " W ", "Pa", "coeff.", "st", "Grundstrypning"}));
    EXPECT_EQ(caption3[2].x, X[3]);

    // 0.2 m³/h is 4646.7 W; the main line only.
    EXPECT_EQ(textsOf(printer.line(1, FirstEntryY)),
              (std::vector<std::string>{"1 - R", "stal-0", "10.0", "4647", " 0", "0", "0.0", "0.0"}));
    EXPECT_TRUE(printer.line(1, FirstEntryY + LH).empty());
}

TEST_F(InputDataReportTest, FlowColumnCaptionFollowsTheUnit) {
    write({bareSection("1", "R")});
    struct Case {
        FlowUnit unit;
        const char* caption;
        const char* unitText;
        const char* flow;
    } cases[] = {{FlowUnit::LitrePerHour, "Flöde", "l/h", "200"},
                 {FlowUnit::LitrePerSecond, "Flöde", "l/s", "0.0556"}};
    for (const auto& c : cases) {
        printer = RecordingPrinter{};
        settings.flowUnit = c.unit;
        print();
        EXPECT_EQ(printer.line(1, CaptionY)[3].text, c.caption);
        EXPECT_EQ(printer.line(1, CaptionY + 2 * LH)[2].text, c.unitText);
        EXPECT_EQ(printer.line(1, FirstEntryY)[3].text, c.flow);
    }
}

TEST_F(InputDataReportTest, EntryLinesAndTheNextEntryBelowThem) {
    write({fullSection("12", "7"), bareSection("7", "R")});
    print();
    // 0.5 m³/h is 0.5 · 20 · 4182 / 3.6 = 11616.7 W.
    int y = FirstEntryY;
    EXPECT_EQ(textsOf(printer.line(1, y)),
              (std::vector<std::string>{"12 - 7", "stål-25", "12.3", "11617", " 2", "123.5K", "1.5", "3.0",
                                        "injust"}));
    EXPECT_EQ(only("injust").x, X[8]);
    // The second line: no node text, the shut-off valve, the flow factor and the offset.
    auto second = printer.line(1, y + LH);
    EXPECT_EQ(textsOf(second), (std::vector<std::string>{"KulVent", "*0.80", "1-G"}));
    EXPECT_EQ(second[0].x, X[1]);
    EXPECT_EQ(second[1].x, X[3]);
    EXPECT_EQ(second[2].x, X[8]);
    auto control = printer.line(1, y + 2 * LH);
    EXPECT_EQ(textsOf(control), (std::vector<std::string>{"styrvent-15", "Kvs=2.50", "Auktoritet= -"}));
    EXPECT_EQ(control[2].x, X[3]);
    EXPECT_EQ(only("Vattenvolym = 12 liter").y, y + 3 * LH);
    EXPECT_EQ(only("Kontroll").y, y + 4 * LH);
    EXPECT_EQ(only("7 - R").y, y + 4 * LH + RP);
}

TEST_F(InputDataReportTest, WideNodeTextIsSplitOverTwoLines) {
    // The first column holds 1176 - 408 - 40 = 728 pixels: 18 characters of 40 fit, 19 do not.
    write({bareSection("1234567890", "12345678"), bareSection("12345678", "1234567"),
           bareSection("1234567", "R")});
    print();
    EXPECT_EQ(only("1234567890 - ").y, FirstEntryY);
    auto second = only(" - 12345678");
    EXPECT_EQ(second.y, FirstEntryY + LH);
    EXPECT_EQ(second.x, X[0]);
    EXPECT_EQ(printer.line(1, FirstEntryY + LH).back().text, "0-G"); // the offset stands on every second line
    EXPECT_EQ(only("12345678 - 1234567").y, FirstEntryY + LH + RP);  // 18 characters fit
    EXPECT_EQ(only("1234567 - R").y, FirstEntryY + LH + 2 * RP);
}

TEST_F(InputDataReportTest, EnglishReportOverTwoPages) {
    // The five-line entry ends at 1968 + 4 · 96 = 2352, past the threshold 2932 - 4 · 144 - 100.
    printer.caps.VertRes = 2932;
    write({fullSection("1", "2"), bareSection("2", "3"), bareSection("3", "4"), bareSection("4", "R")});
    settings.language = ReportLanguage::English;
    print();
    ASSERT_EQ(printer.pages, 2);
    only("INPUT");
    only("page 1");
    only("Project: ");
    only("System temp.");
    only("Watervolume = 12 liter");
    for (int page = 1; page <= 2; ++page) {
        const int captionY = page == 1 ? CaptionY : 3 * LH;
        EXPECT_EQ(textsOf(printer.line(page, captionY)),
                  (std::vector<std::string>{"Part", "Material-Dim", "Length", "Effect", "Conn.", "Spec.-",
                                            "KSI", "Bends", "Balanc. valve"}))
            << page;
        EXPECT_EQ(textsOf(printer.line(page, captionY + LH)),
                  (std::vector<std::string>{"StartNr-", "Close valve", "Code", "res.", "Loss", "Rel.dim"}));
        EXPECT_EQ(textsOf(printer.line(page, captionY + 2 * LH)),
                  (std::vector<std::string>{"-EndNr", "m", " W ", "Pa", "coeff.", "st", "Add. reduction"}));
    }
    EXPECT_EQ(only("page 2").page, 2);
    only("Auktoritet= -"); // the same in both languages
}

TEST_F(InputDataReportTest, PageBreakAtTheThreshold) {
    // One-line entries at 1968, 2112, 2256. New page after an entry when Y >= VertRes - 4 · 144 - 100:
    // VertRes 2932 puts the threshold at 2256, right after the third entry; 2933 one entry later.
    struct Case {
        int vertRes;
        int entriesOnPage1;
    } cases[] = {{2932, 3}, {2933, 4}};
    for (const auto& c : cases) {
        printer = RecordingPrinter{};
        printer.caps.VertRes = c.vertRes;
        write(chain(6));
        print();
        ASSERT_EQ(printer.pages, 2) << c.vertRes;
        const std::string last =
            std::to_string(c.entriesOnPage1) + " - " + std::to_string(c.entriesOnPage1 + 1);
        EXPECT_EQ(only(last).page, 1) << c.vertRes;
        const std::string next =
            std::to_string(c.entriesOnPage1 + 1) + " - " + std::to_string(c.entriesOnPage1 + 2);
        auto first2 = only(next);
        EXPECT_EQ(first2.page, 2);
        // Page number at one line height, captions two below it, the entries a line height and a
        // row pitch below the captions: 96, 288 to 480, 576 + 144.
        EXPECT_EQ(first2.y, 6 * LH + RP);
        auto number = only("sida 2");
        EXPECT_EQ(number.y, LH);
        EXPECT_EQ(number.x, X[8]);
        EXPECT_EQ(printer.line(2, 3 * LH)[0].text, "Sträcka");
        // The head and the general block stand on the first page only.
        EXPECT_EQ(only("INDATA").page, 1);
        EXPECT_EQ(only("Systemtemp.").page, 1);
    }
}

TEST_F(InputDataReportTest, NoNewPageAfterTheLastEntry) {
    printer.caps.VertRes = 2932;
    write(chain(3));
    print();
    EXPECT_EQ(printer.pages, 1);
    EXPECT_TRUE(printer.find("sida 2").empty());
}

TEST_F(InputDataReportTest, EntryThatWouldPassThePageBottomStartsANewPage) {
    // Pitch 10: the row pitch equals the line height, 96; the first entry stands at 1824 + 96 = 1920.
    // After it the page test breaks when 1920 >= VertRes - 4 · 96 - 100, i.e. VertRes <= 2404. A
    // five-line entry below it would end at 1920 + 96 + 4 · 96 + 100 = 2500.
    settings.rowPitch = 10;
    struct Case {
        int vertRes;
        int pageOfTheFullEntry;
    } cases[] = {{2404, 2}, {2405, 2}, {2499, 2}, {2500, 1}};
    for (const auto& c : cases) {
        printer = RecordingPrinter{};
        printer.caps.VertRes = c.vertRes;
        write({bareSection("1", "2"), fullSection("2", "3"), bareSection("3", "R")});
        print();
        EXPECT_EQ(only("1 - 2").y, 1920);
        auto full = only("2 - 3");
        EXPECT_EQ(full.page, c.pageOfTheFullEntry) << c.vertRes;
        EXPECT_EQ(only("Kontroll").page, c.pageOfTheFullEntry) << c.vertRes;
        if (c.pageOfTheFullEntry == 2) {
            EXPECT_EQ(full.y, 6 * LH + 96) << c.vertRes;
        }
    }
}

TEST_F(InputDataReportTest, NoTextBelowThePageOverALongProjectAtEveryPitch) {
    // Entries of one to five lines, some with split node texts, over many pages.
    std::vector<SectionRecord> sections;
    for (int i = 1; i <= 150; ++i) {
        const std::string start = i % 7 == 0 ? "N" + std::to_string(1000000 + i) : std::to_string(i);
        const std::string end = i == 150 ? "R" : (i % 5 == 0 ? "E" + std::to_string(100000000 + i) : "x");
        SectionRecord s = i % 3 == 0 ? fullSection(start, end) : bareSection(start, end);
        if (i % 4 == 0)
            s.ControlValve = "StyrVent";
        if (i % 11 == 0)
            s.InfoText = "Info";
        sections.push_back(s);
    }
    write(sections);
    for (int textSize : {8, 10, 12})
        for (int pitch = 10; pitch <= 20; ++pitch) {
            SCOPED_TRACE("text size " + std::to_string(textSize) + ", pitch " + std::to_string(pitch));
            printer = RecordingPrinter{};
            settings.textSize = textSize;
            settings.rowPitch = pitch;
            print();
            EXPECT_GT(printer.pages, 3);
            // Every entry is printed once, and the last page carries its number.
            EXPECT_EQ(printer.find("sida " + std::to_string(printer.pages)).size(), 1u);
            EXPECT_EQ(printer.find("stal-0").size() + printer.find("stål-25").size(), 150u);
        }
}

TEST_F(InputDataReportTest, DimensioningPath) {
    general.IndexCircuitSection = 2;
    write({bareSection("1", "3"), bareSection("2", "3"), bareSection("3", "4"), bareSection("5", "4"),
           bareSection("4", "R")});
    print(true);
    only("INDATA  Dim. väg");
    EXPECT_EQ(nodeTexts(), (std::vector<std::string>{"2 - 3", "3 - 4", "4 - R"}));
    EXPECT_EQ(only("4 - R").y, FirstEntryY + 2 * RP);

    printer = RecordingPrinter{};
    settings.language = ReportLanguage::English;
    print(true);
    only("INPUT  Dim. path");
}

TEST_F(InputDataReportTest, PathWhoseIndexCircuitIsGonePrintsTheTableWithoutEntries) {
    general.IndexCircuitSection = 9; // sections deleted after the calculation
    write(chain(3));
    print(true);
    EXPECT_TRUE(nodeTexts().empty());
    EXPECT_EQ(printer.line(1, CaptionY)[0].text, "Sträcka");
    EXPECT_EQ(printer.pages, 1);

    printer = RecordingPrinter{}; // the full report is not concerned
    print(false);
    EXPECT_EQ(nodeTexts().size(), 3u);
}

TEST_F(InputDataReportTest, FailuresBeforeTheJobPrintNothing) {
    const ProjectFiles files{base};
    GeneralRecord equalTemperatures = general;
    equalTemperatures.ReturnTemp = equalTemperatures.SupplyTemp;
    GeneralRecord noHeatCapacity = general;
    noHeatCapacity.HeatCapacity = 0;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string reason; // empty: a CalcError
    } cases[] = {
        {"no files", [] {}, "filen finns inte"},
        {"no section file", [&] { std::filesystem::remove(files.sections()); }, "filen finns inte"},
        {"empty general file", [&] { test::writeBytes(files.general(), {}); }, "filen är tom"},
        {"empty section file", [&] { test::writeBytes(files.sections(), {}); }, "filen är tom"},
        {"record 0 only", [&] { test::writeProject(base, general, {}); },
         "sträckfilen innehåller inga sträckor"},
        {"equal temperatures in W", [&] { test::writeProject(base, equalTemperatures, chain(2)); }, ""},
        {"heat capacity 0 in W", [&] { test::writeProject(base, noHeatCapacity, chain(2)); }, ""},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first)
            write(chain(2));
        first = false;
        c.prepare();
        RecordingPrinter fresh;
        try {
            PrintInputData(base, settings, false, fresh);
            ADD_FAILURE() << "printed";
        } catch (const IoError& e) {
            EXPECT_EQ(e.reason(), c.reason);
        } catch (const CalcError& e) {
            EXPECT_TRUE(c.reason.empty()) << e.what();
            EXPECT_NE(std::string(e.what()).find("flöde i W"), std::string::npos);
        }
        EXPECT_EQ(fresh.jobsBegun, 0);
        EXPECT_TRUE(fresh.texts.empty());
    }

    // No project open: no file is looked for.
    EXPECT_THROW(PrintInputData("", settings, false, printer), PrintError);
    EXPECT_EQ(printer.jobsBegun, 0);
}

TEST_F(InputDataReportTest, PrinterFailingHalfWayLeavesNoJobOpen) {
    write(chain(3));
    printer.failAfterTexts = 30;
    EXPECT_THROW(PrintInputData(base, settings, false, printer), PrintError);
    EXPECT_EQ(printer.jobsAborted, 1);
    EXPECT_EQ(printer.jobsEnded, 0);
    EXPECT_FALSE(printer.jobOpen);
    printer.failAfterTexts = -1;
    printer.texts.clear();
    PrintInputData(base, settings, false, printer);
    EXPECT_EQ(printer.jobsEnded, 1);
    EXPECT_TRUE(printer.misuse.empty());
}

#include <gtest/gtest.h>

#include "model/Errors.h"
#include "reports/ValveList.h"
#include "reports/ValveListReport.h"
#include "support/ProjectFixture.h"
#include "support/RecordingPrinter.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::reports;
using vesklar::test::PrintedText;
using vesklar::test::RecordingPrinter;

namespace {

// The RecordingPrinter at 10 points: 24 pixels per mm, line height 96, row pitch 144 (pitch 15),
// 40 pixels per character. The list's columns at 17, 49, 76, 95, 112, 131, 151 and 171 mm:
const int X[8] = {408, 1176, 1824, 2280, 2688, 3144, 3624, 4104};
constexpr int TitleX = 2544; // 106 mm
constexpr int LH = 96, RP = 144;
// The head without a second plant line ends at 768 (as in every report); caption lines at 768
// and 864, one line height more, and the first row one row pitch below: 960 + 144.
constexpr int CaptionY = 768, FirstRowY = 1104;

GeneralRecord general() {
    GeneralRecord g = test::defaultGeneral();
    g.PlantName1 = "Skolan";
    g.Signature = "AB";
    g.CreatedDate = "2024-01-02";
    g.RevisedDate = "2024-03-04";
    return g;
}

// Section "n" with a shut-off, a throttle and a control valve, calculated: three rows.
SectionRecord allValves(const std::string& start) {
    SectionRecord s = test::makeSection(start, "R");
    s.ShutOffValve = "Kul";
    s.ThrottleValve = "STAD";
    s.ThrottleValveKind = "Stryp";
    s.ThrottleValveDimension = 20;
    s.ThrottleKvMin = 0.1f;
    s.ThrottleKvSetting = 0.35f;
    s.ControlValve = "Styr";
    s.ControlValveDimension = 15;
    s.ControlValveKvs = 1.6f;
    s.CalcFlow = 0.25f;
    s.RequiredPressure = 8000;
    s.Authority = 50;
    return s;
}

SectionRecord shutOffOnly(const std::string& start) {
    SectionRecord s = test::makeSection(start, "R");
    s.ShutOffValve = "Kul";
    return s;
}

class ValveListReportTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::filesystem::path base = dir / "Net";
    RecordingPrinter printer;
    PrintSettings settings;

    void write(const std::vector<SectionRecord>& sections, const GeneralRecord& g = general()) {
        test::writeProject(base, g, sections);
    }
    void print(bool sorted = false) {
        PrintValveList(base, settings, sorted, printer);
        EXPECT_EQ(printer.jobsBegun, 1);
        EXPECT_EQ(printer.jobsEnded, 1);
        EXPECT_FALSE(printer.jobOpen);
        EXPECT_TRUE(printer.misuse.empty());
    }
    // The texts of one printed line as "x:text".
    std::vector<std::string> lineAt(int page, int y) {
        std::vector<std::string> out;
        for (const auto& t : printer.line(page, y))
            out.push_back(std::to_string(t.x) + ":" + t.text);
        return out;
    }
    // The non-empty cells of a list row as they should stand on a line.
    static std::vector<std::string> placed(const ValveListRow& row) {
        std::vector<std::string> out;
        for (std::size_t c = 0; c < row.size(); ++c)
            if (!row[c].empty())
                out.push_back(std::to_string(X[c]) + ":" + row[c]);
        return out;
    }
    ValveListSettings listSettings(bool sorted) const {
        return {settings.flowUnit, settings.decimalPointFlag, sorted};
    }
};

} // namespace

TEST_F(ValveListReportTest, PageHeadCaptionsAndRows) {
    write({allValves("7")});
    print();
    EXPECT_EQ(printer.title, "Net – Ventilförteckning");
    EXPECT_EQ(printer.lastJob.reportName, "ventillista");
    EXPECT_EQ(printer.pages, 1);
    EXPECT_EQ(lineAt(1, LH),
              (std::vector<std::string>{"408:VESKLAR ver. 2.22,  Velbo DATA",
                                        std::to_string(TitleX) + ":INJUSTERINGSLISTA", "4104:sida 1"}));
    EXPECT_EQ(lineAt(1, 3 * LH), (std::vector<std::string>{"408:Anläggning : ", "1176:Skolan"}));
    EXPECT_EQ(lineAt(1, 4 * LH), (std::vector<std::string>{"408:Sign : ", "1176:AB"}));
    EXPECT_EQ(lineAt(1, 5 * LH),
              (std::vector<std::string>{"408:Datum :", "1176:2024-01-02",
                                        std::to_string(TitleX) + ":Reviderat Dat. : 2024-03-04"}));
    EXPECT_EQ(lineAt(1, 6 * LH),
              (std::vector<std::string>{"408:Sökväg : ", "1176:" + base.string() + ".rd1"}));
    EXPECT_EQ(lineAt(1, CaptionY), (std::vector<std::string>{"408:Sträcka", "1176:Ventiltyp", "1824:Flöde",
                                                             "2280:Kv", "2688:Diff.tryck", "3144:Mätventil",
                                                             "3624:Styrventil", "4104:Anmärkning"}));
    EXPECT_EQ(lineAt(1, CaptionY + LH), (std::vector<std::string>{"408:Start Nr", "1824:l/h", "2280:Injust.",
                                                                  "2688:Pa", "3144:Fast Kv", "3624:Kvs"}));
    // The rows are the list's own texts, unchanged, one row pitch apart.
    const auto rows = readValveList(base, listSettings(false));
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(lineAt(1, FirstRowY + static_cast<int>(i) * RP), placed(rows[i])) << i;
    EXPECT_EQ(lineAt(1, FirstRowY)[1], "1176:Kul");
    EXPECT_EQ(lineAt(1, FirstRowY + 2 * RP).back(), "4104:Aukt. 30 (50%)");
}

TEST_F(ValveListReportTest, FlowCaptionFollowsTheUnit) {
    write({allValves("7")});
    const struct {
        FlowUnit unit;
        const char* caption;
    } cases[] = {{FlowUnit::Watt, "1824:l/h"},
                 {FlowUnit::LitrePerHour, "1824:l/h"},
                 {FlowUnit::LitrePerSecond, "1824:l/s"}};
    for (const auto& c : cases) {
        printer = RecordingPrinter{};
        settings.flowUnit = c.unit;
        print();
        EXPECT_EQ(lineAt(1, CaptionY + LH)[1], c.caption);
    }
}

TEST_F(ValveListReportTest, SortedWhenAsked) {
    write({shutOffOnly("2"), shutOffOnly("10"), shutOffOnly("9")});
    auto nodes = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < 3; ++i)
            out.push_back(printer.line(1, FirstRowY + i * RP).at(0).text);
        return out;
    };
    print(false);
    EXPECT_EQ(nodes(), (std::vector<std::string>{"2", "10", "9"}));
    printer = RecordingPrinter{};
    print(true);
    EXPECT_EQ(nodes(), (std::vector<std::string>{"9", "2", "10"}));
}

TEST_F(ValveListReportTest, WideRemarkIsPrintedSmallerAndTheNextRowAtTheNormalSize) {
    // From 171 mm (4104) to the edge at 4800: 696 pixels. "min.Kv=0.20, Q=625 l/h" has 22
    // characters: 880 at 10 points, 704 at 8, 528 at 6.
    SectionRecord s = allValves("7");
    s.ShutOffValve.clear();
    s.CalcFlow = 0.5f;
    s.ThrottleKvMin = 0.2f;
    s.ThrottleKvSetting = 0.16f;
    s.ValveStatus = "Går ej";
    write({s});
    print();
    const PrintedText remark = printer.find("min.Kv=0.20, Q=625 l/h").at(0);
    EXPECT_EQ(remark.points, 6);
    EXPECT_EQ(remark.x, 4104);
    EXPECT_EQ(remark.y, FirstRowY);
    // The control valve's row: "Aukt. 120 (50%)" fits at 10 points, as do the other cells.
    for (const auto& t : printer.line(1, FirstRowY + RP))
        EXPECT_EQ(t.points, 10) << t.text;
    for (const auto& t : printer.line(1, FirstRowY))
        EXPECT_EQ(t.points, t.x == 4104 ? 6 : 10) << t.text;
}

TEST_F(ValveListReportTest, NewPageOnlyWhenAFurtherRowFollows) {
    // The break line is VertRes − 3 · 96. With VertRes 1680 it lies at 1392, where the third
    // row (1104 + 2 · 144) stands.
    printer.caps.VertRes = 1680;
    write({allValves("7")}); // three rows: the third is the last
    print();
    EXPECT_EQ(printer.pages, 1);

    // A fourth row goes to page 2: "sida 2" at 96, captions at 288 and 384, the row at
    // 384 + 96 + 144 = 624.
    printer = RecordingPrinter{};
    printer.caps.VertRes = 1680;
    write({allValves("7"), shutOffOnly("8")});
    print();
    EXPECT_EQ(printer.pages, 2);
    EXPECT_EQ(lineAt(2, LH), std::vector<std::string>{"4104:sida 2"});
    EXPECT_EQ(lineAt(2, 3 * LH).front(), "408:Sträcka");
    EXPECT_EQ(lineAt(2, 4 * LH).front(), "408:Start Nr");
    EXPECT_EQ(lineAt(2, 624), (std::vector<std::string>{"408:8", "1176:Kul"}));
    EXPECT_TRUE(printer.find("INJUSTERINGSLISTA").at(0).page == 1);

    // One pixel lower the third row lies above the line: the fourth row follows on page 1,
    // and as the last row it begins no page.
    printer = RecordingPrinter{};
    printer.caps.VertRes = 1681;
    print();
    EXPECT_EQ(printer.pages, 1);
    EXPECT_EQ(lineAt(1, FirstRowY + 3 * RP), (std::vector<std::string>{"408:8", "1176:Kul"}));
}

TEST_F(ValveListReportTest, ProjectWithoutValvesPrintsTheHeadAndCaptionsOnly) {
    write({test::makeSection("1", "R")});
    print();
    EXPECT_EQ(printer.pages, 1);
    int lowest = 0;
    for (const auto& t : printer.texts)
        lowest = std::max(lowest, t.y);
    EXPECT_EQ(lowest, CaptionY + LH);
}

TEST_F(ValveListReportTest, PrintsTheSectionFileAsItIsNow) {
    SectionRecord s = allValves("7");
    write({s});
    print();
    EXPECT_FALSE(printer.find("0.35").empty());
    // A calculation sets a new presetting: the next printout carries it.
    s.ThrottleKvSetting = 0.42f;
    write({s});
    printer = RecordingPrinter{};
    print();
    EXPECT_TRUE(printer.find("0.35").empty());
    EXPECT_FALSE(printer.find("0.42").empty());
}

TEST_F(ValveListReportTest, FailuresBeforeTheJobPrintNothing) {
    auto expectNothingPrinted = [&](const char* what, auto&& expectThrow) {
        RecordingPrinter fresh;
        expectThrow(fresh);
        EXPECT_EQ(fresh.jobsBegun, 0) << what;
        EXPECT_TRUE(fresh.texts.empty()) << what;
    };
    expectNothingPrinted("no project files", [&](RecordingPrinter& p) {
        EXPECT_THROW(PrintValveList(base, settings, false, p), IoError);
    });
    write({allValves("7")});
    std::filesystem::remove(ProjectFiles{base}.sections());
    expectNothingPrinted("no section file", [&](RecordingPrinter& p) {
        EXPECT_THROW(PrintValveList(base, settings, false, p), IoError);
    });
    write({allValves("7")});
    test::writeBytes(ProjectFiles{base}.general(), {});
    expectNothingPrinted("empty general file", [&](RecordingPrinter& p) {
        EXPECT_THROW(PrintValveList(base, settings, false, p), IoError);
    });
    expectNothingPrinted("no project open", [&](RecordingPrinter& p) {
        EXPECT_THROW(PrintValveList("", settings, false, p), PrintError);
    });
}

TEST_F(ValveListReportTest, PrinterFailingHalfWayLeavesNoJobOpen) {
    write({allValves("7"), allValves("8")});
    printer.failAfterTexts = 20;
    EXPECT_THROW(PrintValveList(base, settings, false, printer), PrintError);
    EXPECT_EQ(printer.jobsAborted, 1);
    EXPECT_EQ(printer.jobsEnded, 0);
    EXPECT_FALSE(printer.jobOpen);
}

/*
 * Tests the radiator list report. Each test writes a small project into a temporary directory and
 * prints the list through a RecordingPrinter. It then checks which texts landed on which page, at
 * which x and y pixel positions and in which font size. The fixture's print() writes the project
 * again before every print, so changes a test makes to the general record beforehand are what get
 * printed. lineTexts turns one recorded line into "x:text" strings so a whole line compares as one
 * vector.
 */
#include <gtest/gtest.h>

#include "model/Errors.h"
#include "reports/RadiatorListReport.h"
#include "support/ProjectFixture.h"
#include "support/RecordingPrinter.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::reports;
using vesklar::test::PrintedText;
using vesklar::test::RecordingPrinter;

namespace {

// The RecordingPrinter at 10 points: 24 pixels per mm, line height round(10 · 0.4 · 24) = 96,
// 40 pixels per character. Positions 17, 70, 106, 115, 150 and 171 mm:
constexpr int X17 = 408, X70 = 1680, X106 = 2544, X171 = 4104; // 115 mm: 2760, 150 mm: 3600
constexpr int LH = 96;

// Collects the texts recorded on one page at exactly this y, in the order printer.line returns
// them, as "x:text"; a height where nothing was printed gives an empty vector, which is how blank
// lines are asserted.
std::vector<std::string> lineTexts(const RecordingPrinter& printer, int page, int y) {
    std::vector<std::string> out;
    for (const PrintedText& t : printer.line(page, y))
        out.push_back(std::to_string(t.x) + ":" + t.text);
    return out;
}

// Every test gets a fresh temporary directory, printer and default PrintSettings; base is the
// project path without extension, and the report shows it with ".rd1" added.
class RadiatorListReportTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::filesystem::path base = dir / "Villa";
    RecordingPrinter printer;
    PrintSettings settings;
    GeneralRecord general = test::defaultGeneral();

    // Gives the head fields distinct values so each can be found on its own line; the dates are
    // printed exactly as stored.
    void SetUp() override {
        general.PlantName1 = "Villa Ekbacken";
        general.Signature = "AB";
        general.CreatedDate = "2026-01-02";
        general.RevisedDate = "2026-03-04";
    }
    // Writes the project with one section before printing, then requires that exactly one job
    // ended and that the printer recorded no misuse; most tests keep the default heat-loss path.
    void print(const std::vector<RadiatorListRow>& rows, const std::string& heatLossPath = "/hus/plan1.tdi") {
        test::writeProject(base, general, {test::makeSection("1", "R")});
        PrintRadiatorList(base, settings, heatLossPath, rows, printer);
        EXPECT_EQ(printer.jobsEnded, 1);
        EXPECT_TRUE(printer.misuse.empty());
    }
};

// Builds n rows where only the first has a room name and row i has type "Typ" + i and power 100·i,
// so each row's y can be looked up by its type; for n = 3 that is Typ1/100, Typ2/200, Typ3/300.
std::vector<RadiatorListRow> numberedRows(int n) {
    std::vector<RadiatorListRow> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({i == 1 ? "101 Hall" : "", "Typ" + std::to_string(i), std::to_string(100 * i), "S1"});
    return rows;
}

} // namespace

TEST_F(RadiatorListReportTest, HeadHasABlankLineBeforeTheSignatureAndNamesTheHeatLossFile) {
    print({{"101 Hall", "C22 600x1000", "1000", "A12"}, {"", "C11 300x500", "450", ""}, {"", "", "", ""}});

    EXPECT_EQ(printer.lastJob.reportName, "radiatorer");
    // The queue tells the reports apart by their titles.
    EXPECT_EQ(printer.title, "Villa – Radiatorförteckning");
    // Head lines at 96, then two line heights down: 288 plant, 384 blank, 480 signature,
    // 576 date, 672 path, 768 heat-loss file, a blank line, 960 captions, rows from 1152.
    EXPECT_EQ(lineTexts(printer, 1, 96),
              (std::vector<std::string>{std::to_string(X17) + ":Vesklar ver. 2.22  Velbo DATA",
                                        std::to_string(X106) + ":RADIATORFÖRTECKNING",
                                        std::to_string(X171) + ":sida 1"}));
    // Plant line two line heights below the head: 96 + 2 · 96 = 288.
    EXPECT_EQ(lineTexts(printer, 1, 288),
              (std::vector<std::string>{"408:Anläggning : ", "1680:Villa Ekbacken"}));
    // With no second plant name its line stays empty rather than closing up.
    EXPECT_TRUE(lineTexts(printer, 1, 384).empty());
    EXPECT_EQ(lineTexts(printer, 1, 480), (std::vector<std::string>{"408:Sign : ", "1680:AB"}));
    EXPECT_EQ(lineTexts(printer, 1, 576), (std::vector<std::string>{"408:Datum : ", "1680:2026-01-02",
                                                                    "2544:Reviderat dat. : 2026-03-04"}));
    EXPECT_EQ(lineTexts(printer, 1, 672),
              (std::vector<std::string>{"408:Sökväg : ", "1680:" + base.string() + ".rd1"}));
    EXPECT_EQ(lineTexts(printer, 1, 768),
              (std::vector<std::string>{"408:Transmissions fil: ", "1680:/hus/plan1.tdi"}));
    EXPECT_EQ(lineTexts(printer, 1, 960), (std::vector<std::string>{"408:Rumsnr namn", "1680:Radiatortyp",
                                                                    "2760:Effekt W", "3600:Ansl. Start nr"}));
    EXPECT_EQ(lineTexts(printer, 1, 1152),
              (std::vector<std::string>{"408:101 Hall", "1680:C22 600x1000", "2760:1000", "3600:A12"}));
    // Empty cells print nothing, so the second row has only its type and power.
    EXPECT_EQ(lineTexts(printer, 1, 1248), (std::vector<std::string>{"1680:C11 300x500", "2760:450"}));
    // The blank row ending the list takes its line and prints nothing.
    EXPECT_EQ(printer.texts.back().y, 1248);
    EXPECT_EQ(printer.pages, 1);
}

// A second plant name fills the 384 line and pushes signature, date, path and captions one line
// height down.
TEST_F(RadiatorListReportTest, SecondPlantLineMovesTheRestDown) {
    general.PlantName2 = "Hus B";
    print({});
    EXPECT_EQ(lineTexts(printer, 1, 384), (std::vector<std::string>{"1680:Hus B"}));
    EXPECT_EQ(lineTexts(printer, 1, 576), (std::vector<std::string>{"408:Sign : ", "1680:AB"}));
    // Captions move from 960 to 1056.
    EXPECT_EQ(printer.find("Rumsnr namn").at(0).y, 960 + LH);
}

// An empty heat-loss path leaves only the caption on the 768 line.
TEST_F(RadiatorListReportTest, WithoutAHeatLossFileTheCaptionStandsAlone) {
    print({{"", "", "", ""}}, "");
    EXPECT_EQ(lineTexts(printer, 1, 768), (std::vector<std::string>{"408:Transmissions fil: "}));
}

// Unlike the frame's project path, this path is not shrunk to fit: it stays at 10 points and
// starts at 70 mm even though it overruns the page.
TEST_F(RadiatorListReportTest, HeatLossPathIsPrintedAtTheReportSizeWhateverItsWidth) {
    // 100 characters take 4000 pixels at 10 points; only 3120 remain right of 70 mm.
    const std::string path = "/" + std::string(95, 'p') + ".tdi";
    print({}, path);
    const auto printed = printer.find(path);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].points, 10);
    EXPECT_EQ(printed[0].x, X70);
}

TEST_F(RadiatorListReportTest, NewPageOnlyWhenAFurtherRowFollows) {
    // Row r stands at 1056 + 96 r; the page ends after the row at or below 6600 − 3 · 96 = 6312,
    // that is after row 55 (6336).
    print(numberedRows(55));
    EXPECT_EQ(printer.pages, 1);
    EXPECT_EQ(printer.find("Typ55").at(0).y, 6336);

    // A fresh printer so the page count and texts of the second run are counted from zero.
    printer = RecordingPrinter{};
    print(numberedRows(56));
    EXPECT_EQ(printer.pages, 2);
    // Page 2: its number at 96, the captions at 288, the row two line heights below them.
    EXPECT_EQ(lineTexts(printer, 2, 96), (std::vector<std::string>{"4104:sida 2"}));
    // Captions two line heights below the page number (96 + 192), and the row two more below: 288
    // + 192 = 480.
    EXPECT_EQ(lineTexts(printer, 2, 288).front(), "408:Rumsnr namn");
    const auto row = printer.find("Typ56");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].page, 2);
    EXPECT_EQ(row[0].y, 480);
    EXPECT_TRUE(printer.find("Transmissions fil: ").size() == 1) << "the file line is on the first page only";
}

// A row pitch of 20 would double the step to 230, so a step of 115 shows that the list ignores the
// pitch.
TEST_F(RadiatorListReportTest, FontSizeFollowsTheSettingAndTheRowPitchDoesNot) {
    settings.textSize = 12;
    settings.rowPitch = 20;
    print(numberedRows(2));
    // 12 points: line height round(12 · 0.4 · 24) = 115; rows step by it, not by the pitch.
    const int first = printer.find("Typ1").at(0).y;
    EXPECT_EQ(printer.find("Typ2").at(0).y - first, 115);
    EXPECT_EQ(printer.find("Typ1").at(0).points, 12);
}

// An empty project path gives PrintError and a project whose files are missing gives IoError; both
// happen before beginJob, so jobsBegun stays 0.
TEST_F(RadiatorListReportTest, NoProjectOrNoGeneralFileStopsBeforeTheJob) {
    EXPECT_THROW(PrintRadiatorList({}, settings, "", {}, printer), PrintError);
    EXPECT_THROW(PrintRadiatorList(dir / "Saknas", settings, "", {}, printer), IoError);
    EXPECT_EQ(printer.jobsBegun, 0);
}

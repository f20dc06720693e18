/*
 * Prints the error list through a RecordingPrinter and checks the position and text of everything
 * it records. This covers the head lines taken from the project's general record, the caption
 * line, row stepping, page breaks, the effect of the font size and the handling of failures. The
 * fixture writes a project with a set plant name, signature and dates before each test. print runs
 * PrintErrorList and checks that exactly one job was begun and ended without misuse. pageTexts
 * renders one page as "x,y text" lines in print order.
 */
#include <gtest/gtest.h>

#include "model/Errors.h"
#include "model/RecordFile.h"
#include "reports/ErrorListReport.h"
#include "support/ProjectFixture.h"
#include "support/RecordingPrinter.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::reports;
using vesklar::test::RecordingPrinter;

namespace {

// The RecordingPrinter at 10 points: 24 pixels per mm, line height round(10 · 0.4 · 24) = 96,
// 40 pixels per character. 17 mm = 408, 49 mm = 1176, 106 mm = 2544, 171 mm = 4104.
// Head lines at 96 (product), 288 (plant), 384 (sign), 480 (date), 576 (path); two line heights
// on, the caption line at 768 and the first row at 864.
constexpr int LH = 96;
constexpr int CaptionY = 768;
constexpr int FirstRowY = 864;

// Each test gets a fresh folder, printer and default settings. base names the project, and the
// project's files are derived from it.
class ErrorListReportTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::filesystem::path base = dir / "Net";
    RecordingPrinter printer;
    PrintSettings settings;

    void SetUp() override {
        GeneralRecord g = test::defaultGeneral();
        g.PlantName1 = "Skolan";
        g.Signature = "AB";
        g.CreatedDate = "2024-01-02";
        g.RevisedDate = "2024-03-04";
        test::writeProject(base, g, {});
    }
    void print(const std::vector<ErrorListRow>& rows) {
        // An empty result from PrintErrorList means it succeeded.
        EXPECT_TRUE(PrintErrorList(base, rows, settings, printer).empty());
        EXPECT_EQ(printer.jobsBegun, 1);
        EXPECT_EQ(printer.jobsEnded, 1);
        EXPECT_FALSE(printer.jobOpen);
        EXPECT_TRUE(printer.misuse.empty());
    }
    std::vector<std::string> pageTexts(int page) const {
        std::vector<std::string> out;
        for (const auto& t : printer.texts)
            if (t.page == page)
                out.push_back(std::to_string(t.x) + "," + std::to_string(t.y) + " " + t.text);
        return out;
    }
    // Rows "1".."n" with nodes "n - R" and message "Fel n".
    static std::vector<ErrorListRow> rows(int n) {
        std::vector<ErrorListRow> out;
        for (int i = 1; i <= n; ++i)
            out.push_back({std::to_string(i), std::to_string(i) + " - R", "Fel " + std::to_string(i)});
        return out;
    }
};

} // namespace

TEST_F(ErrorListReportTest, EmptyListPrintsTheHeadAndTheCaptionLineAlone) {
    print({});
    // The date line shows the created date in the second column and the revised date in the third,
    // at 2544. The path shown is base with ".rd1" added.
    const std::vector<std::string> expected{
        "408,96 Vesklar ver. 2.22  Velbo DATA",
        "2544,96 FELMEDDELANDE",
        "4104,96 sida 1",
        "408,288 Anläggning : ",
        "1176,288 Skolan",
        "408,384 Sign : ",
        "1176,384 AB",
        "408,480 Datum : ",
        "1176,480 2024-01-02",
        "2544,480 Reviderat dat. : 2024-03-04",
        "408,576 Sökväg : ",
        "1176,576 " + base.string() + ".rd1",
        "408,768 Sträcka",
        "1176,768 Start nr - Slut nr",
        "2544,768 Felmeddelande",
    };
    EXPECT_EQ(pageTexts(1), expected);
    EXPECT_EQ(printer.pages, 1);
    EXPECT_EQ(printer.lastJob.title, "Net – Felmeddelande");
    EXPECT_EQ(printer.lastJob.reportName, "felmeddelande");
    EXPECT_EQ(printer.lastJob.projectBase, base);
}

TEST_F(ErrorListReportTest, RowsStepByTheLineHeightAndBreakOnlyBeforeAFurtherRow) {
    // After row i, Y = 864 + 96 · i; the break line is 6600 - 3 · 96 = 6312, reached after row
    // 57 (864 + 5472 = 6336). 57 rows end there without a page of their own.
    struct Case {
        int rows;
        int pages;
    } cases[] = {{1, 1}, {56, 1}, {57, 1}, {58, 2}};
    for (const Case& c : cases) {
        // The printer is reset so that each case's job and page counts stand alone.
        printer = RecordingPrinter{};
        print(rows(c.rows));
        EXPECT_EQ(printer.pages, c.pages) << c.rows << " rows";
        const std::string last = std::to_string(c.rows);
        const auto cells = printer.find("Fel " + last);
        ASSERT_EQ(cells.size(), 1u);
        // line collects the texts on one page at one Y. A row is exactly three cells, at columns
        // 408, 1176 and 2544.
        const auto line = printer.line(cells[0].page, cells[0].y);
        ASSERT_EQ(line.size(), 3u);
        EXPECT_EQ(line[0].text, last);
        EXPECT_EQ(line[0].x, 408);
        EXPECT_EQ(line[1].text, last + " - R");
        EXPECT_EQ(line[1].x, 1176);
        EXPECT_EQ(line[2].x, 2544);
        // Only single-page cases have a computable row Y. On page 2 the row starts again under the
        // caption, at 384.
        if (c.pages == 1) {
            EXPECT_EQ(cells[0].y, FirstRowY + (c.rows - 1) * LH);
        }
    }
    // Page 2 of 58 rows: the page number, a blank line, the caption line and row 58 below it.
    const std::vector<std::string> page2{
        "4104,96 sida 2",         "408,288 Sträcka", "1176,288 Start nr - Slut nr",
        "2544,288 Felmeddelande", "408,384 58",      "1176,384 58 - R",
        "2544,384 Fel 58",
    };
    EXPECT_EQ(pageTexts(2), page2);
}

TEST_F(ErrorListReportTest, FontSizeCountsAndRowPitchDoesNot) {
    print(rows(2));
    // These are the texts recorded under the default settings. Setting rowPitch to 10 or 20 must
    // not move a single text.
    const auto atPitch15 = printer.texts;

    for (int pitch : {10, 20}) {
        printer = RecordingPrinter{};
        settings.rowPitch = pitch;
        print(rows(2));
        ASSERT_EQ(printer.texts.size(), atPitch15.size());
        for (std::size_t i = 0; i < atPitch15.size(); ++i) {
            EXPECT_EQ(printer.texts[i].y, atPitch15[i].y) << "pitch " << pitch << ": " << atPitch15[i].text;
            EXPECT_EQ(printer.texts[i].text, atPitch15[i].text);
        }
    }

    // 12 points: line height round(12 · 0.4 · 24) = round(115.2) = 115. Head at 115, 345, 460,
    // 575, 690; caption at 690 + 230 = 920; rows at 1035 and 1150.
    printer = RecordingPrinter{};
    settings.textSize = 12;
    print(rows(2));
    EXPECT_EQ(printer.find("Sträcka").at(0).y, 920);
    EXPECT_EQ(printer.find("Fel 1").at(0).y, 1035);
    EXPECT_EQ(printer.find("Fel 2").at(0).y, 1150);
    // points records the font size that each text was printed in.
    EXPECT_EQ(printer.find("Fel 2").at(0).points, 12);
}

TEST_F(ErrorListReportTest, LongMessageIsPrintedAtTheReportSizeWithoutFitting) {
    // 100 characters at 40 pixels from 2544 reach 6544, past the 4800-pixel printable width.
    const std::string longMessage(100, 'M');
    // The message is neither shrunk nor wrapped: it is one text at the default 10 points, starting
    // in the third column.
    print({{"7", "3 - 2", longMessage}});
    const auto found = printer.find(longMessage);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].points, 10);
    EXPECT_EQ(found[0].x, 2544);
}

TEST_F(ErrorListReportTest, NothingIsPrintedWithoutAProjectOrItsGeneralFile) {
    // An empty project path throws PrintError. A missing general file, or one of 10 bytes, throws
    // IoError. In every case no job is begun, so the head data is read before the job starts.
    EXPECT_THROW(PrintErrorList({}, rows(1), settings, printer), PrintError);
    EXPECT_EQ(printer.jobsBegun, 0);

    std::filesystem::remove(ProjectFiles{base}.general());
    EXPECT_THROW(PrintErrorList(base, rows(1), settings, printer), IoError);
    EXPECT_EQ(printer.jobsBegun, 0);

    // Shorter than one record.
    test::writeBytes(ProjectFiles{base}.general(), std::vector<std::uint8_t>(10, 0));
    EXPECT_THROW(PrintErrorList(base, rows(1), settings, printer), IoError);
    EXPECT_EQ(printer.jobsBegun, 0);
}

TEST_F(ErrorListReportTest, PrinterFailingHalfWayLeavesNoJobOpen) {
    // The empty-list page holds 15 head and caption texts, so the failure comes before any row.
    // The job must then be aborted, not ended, and must not be left open.
    printer.failAfterTexts = 14;
    EXPECT_THROW(PrintErrorList(base, rows(3), settings, printer), PrintError);
    EXPECT_EQ(printer.jobsBegun, 1);
    EXPECT_EQ(printer.jobsEnded, 0);
    EXPECT_EQ(printer.jobsAborted, 1);
    EXPECT_FALSE(printer.jobOpen);
}

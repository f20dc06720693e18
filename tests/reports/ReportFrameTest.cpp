/*
 * Tests the report frame: the helpers that turn point sizes, row pitch and millimetres into
 * pixels, font fitting, captions for the two languages and the project base path. They also test
 * the page head ReportFrame prints. PageHeadTest follows the order the frame needs: construct it
 * on the printer, begin the job, start the first page, then print the first-page head or start
 * continuation pages. expectText requires a text to be recorded exactly once, at the given
 * position.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "reports/ReportFrame.h"
#include "support/RecordingPrinter.h"

using namespace vesklar;
using namespace vesklar::reports;
using vesklar::test::RecordingPrinter;

TEST(ReportFrame, LineHeightIsPointFourMillimetresPerPoint) {
    // 24 pixels per millimetre: size · 0.4 · 24.
    const std::pair<int, int> cases[] = {{8, 77}, {9, 86}, {10, 96}, {11, 106}, {12, 115}};
    for (auto [size, height] : cases)
        EXPECT_EQ(lineHeightFor(size, 24.0f), height) << size; // 76.8, 86.4, 96, 105.6, 115.2
}

// Pitch is in tenths of a line height, and the product is computed in 32-bit float before
// rounding, so 1.3 and 1.7 land just below or above the half.
TEST(ReportFrame, RowPitchRoundsHalvesToEven) {
    struct Case {
        int size, pitch, rowPitch;
    };
    const Case cases[] = {
        {12, 15, 172},                // 115 · 1.5 = 172.5 -> 172
        {8, 15, 116},                 // 77 · 1.5 = 115.5 -> 116
        {10, 15, 144}, {11, 15, 159}, // 106 · 1.5
        {12, 13, 149},                // 1.3 as a 32-bit float is 1.29999995: 115 · it = 149.4999945 -> 149
        {12, 17, 196},                // 1.7f = 1.70000005: 195.5000055 -> 196
        {10, 11, 106},                // 96 · 1.1 = 105.6
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowPitchFor(lineHeightFor(c.size, 24.0f), c.pitch), c.rowPitch) << c.size << "/" << c.pitch;
}

// Pitch 10 is exactly one line height and 20 exactly two; every pitch in between stays within half
// a pixel of lh · pitch / 10.
TEST(ReportFrame, RowPitchSpansOneToTwoLineHeights) {
    for (int size = 8; size <= 12; ++size) {
        int lh = lineHeightFor(size, 24.0f);
        EXPECT_EQ(rowPitchFor(lh, 10), lh);
        EXPECT_EQ(rowPitchFor(lh, 20), 2 * lh);
        for (int pitch = 10; pitch <= 20; ++pitch)
            EXPECT_LE(std::fabs(rowPitchFor(lh, pitch) - lh * pitch / 10.0), 0.5) << size << "/" << pitch;
    }
}

// At 24 pixels per mm: 17 · 24 = 408 and 180 · 24 = 4320.
TEST(ReportFrame, MillimetresToPixels) {
    EXPECT_EQ(mmToPixels(17, 24.0f), 408);
    EXPECT_EQ(mmToPixels(180, 24.0f), 4320);
    // 4961 / 210 = 23.6238 pixels per mm: 17 mm = 401.6 -> 402, 45 mm = 1063.07 -> 1063.
    float ppm = 4961.0f / 210.0f;
    EXPECT_EQ(mmToPixels(17, ppm), 402);
    EXPECT_EQ(mmToPixels(45, ppm), 1063);
    // 0.5 mm at 5 pixels per mm is 2.5 pixels: halves go to the even neighbour.
    EXPECT_EQ(mmToPixels(0.5, 5.0f), 2);
    // 1.5 · 5 = 7.5 rounds to the even 8.
    EXPECT_EQ(mmToPixels(1.5, 5.0f), 8);
}

struct FitCase {
    int size;
    int textLength; // characters; each is 4 pixels wide per point
    int width;      // x2 - x1
    // Expected point size returned by FitFontSize.
    int result;
    // Fonts the printer must have been given, in order, e.g. "Arial 12" then "Arial 10".
    std::vector<std::string> fonts;
};

// Sizes step down by 2 from the start until the text fits; a step that would go below 6 goes to 6,
// so 11 runs 11, 9, 7, 6, and 6 is returned even when the text still does not fit.
TEST(ReportFrame, FitFontSizeStepsDownToSix) {
    const FitCase cases[] = {
        {12, 10, 480, 12, {"Arial 12"}},                                  // 10 · 48 = 480 fits
        {12, 10, 479, 10, {"Arial 12", "Arial 10"}},                      // 400 at 10 points
        {12, 10, 300, 6, {"Arial 12", "Arial 10", "Arial 8", "Arial 6"}}, // 320 at 8, 240 at 6
        {12, 10, 100, 6, {"Arial 12", "Arial 10", "Arial 8", "Arial 6"}}, // does not fit at 6: 6
        {11, 10, 280, 7, {"Arial 11", "Arial 9", "Arial 7"}},             // 280 at 7
        {11, 10, 200, 6, {"Arial 11", "Arial 9", "Arial 7", "Arial 6"}},
        {9, 10, 200, 6, {"Arial 9", "Arial 7", "Arial 6"}},
        {8, 10, 300, 6, {"Arial 8", "Arial 6"}},
    };
    for (const auto& c : cases) {
        // A new printer per case so fontsSet holds only that case's font changes.
        RecordingPrinter printer;
        int size =
            FitFontSize(printer, 1000, 1000 + c.width, c.size, std::string(c.textLength, 'a'), "Arial");
        EXPECT_EQ(size, c.result) << c.size << " in " << c.width;
        EXPECT_EQ(printer.fontsSet, c.fonts) << c.size << " in " << c.width;
    }
}

TEST(ReportFrame, CaptionsInBothLanguages) {
    ReportCaptions sv = SetPrintLanguage(ReportLanguage::Swedish);
    ReportCaptions en = SetPrintLanguage(ReportLanguage::English);
    EXPECT_EQ(sv.Page, "sida ");
    EXPECT_EQ(en.Page, "page ");
    EXPECT_EQ(sv.Plant, "Anläggning: ");
    EXPECT_EQ(en.Plant, "Project: ");
    EXPECT_EQ(sv.Revised, "Reviderat Dat.: ");
    EXPECT_EQ(en.Revised, "Revision: ");
    EXPECT_EQ(sv.DimPath, "  Dim. väg");
    EXPECT_EQ(en.DimPath, "  Dim. path");
    // One Swedish word, two English texts.
    EXPECT_EQ(sv.Head, "Tryck");
    EXPECT_EQ(sv.TotalHead, "Tryck");
    EXPECT_EQ(en.Head, "head");
    EXPECT_EQ(en.TotalHead, "Total head");
    EXPECT_EQ(sv.ThrottleValve, "Strypventil");
    EXPECT_EQ(en.ThrottleValve, "Balanc. valve");
    // The start-number caption is the same text in both languages.
    EXPECT_EQ(en.StartNo, sv.StartNo);
    EXPECT_EQ(en.EndNo, "-EndNr");
    EXPECT_EQ(sv.Viscosity, "Viskositet");
    EXPECT_EQ(en.Viscosity, "Kin. viscosity");
    EXPECT_EQ(sv.WaterVolume, "Vattenvolym");
    EXPECT_EQ(en.WaterVolume, "Watervolume");
}

// An empty path throws; ".rd1" and the upper-case ".RD2" are removed, while another extension such
// as ".v2" stays part of the name.
TEST(ReportFrame, BasePathOfAProject) {
    EXPECT_THROW(reportBasePath(""), PrintError);
    EXPECT_EQ(reportBasePath("/p/Net"), std::filesystem::path("/p/Net"));
    EXPECT_EQ(reportBasePath("/p/Net.rd1"), std::filesystem::path("/p/Net"));
    EXPECT_EQ(reportBasePath("/p/Net.RD2"), std::filesystem::path("/p/Net"));
    EXPECT_EQ(reportBasePath("/p/Net.v2"), std::filesystem::path("/p/Net.v2"));
}

// Caps with 0 as the second value make the constructor throw PrintError.
TEST(ReportFrame, PrinterWithoutPrintableAreaIsRefused) {
    RecordingPrinter printer;
    printer.caps = {4800, 0, 6600};
    EXPECT_THROW(ReportFrame(printer, PrintSettings{}), PrintError);
}

class PageHeadTest : public ::testing::Test {
protected:
    RecordingPrinter printer;
    // Captions and titles for the head, set by designated initializers.
    PageHead head{.productLine = "VESKLAR ver. 2.22,  Velbo DATA",
                  .title = "RESULTAT",
                  .pageCaption = "sida ",
                  .plantCaption = "Anläggning: ",
                  .signatureCaption = "Namn: ",
                  .dateCaption = "Datum: ",
                  .revisedCaption = "Reviderat Dat.: ",
                  .pathCaption = "Sökväg: "};
    // Filled once per test; PlantName2 stays empty unless a test sets it.
    GeneralRecord general = [] {
        GeneralRecord g;
        g.PlantName1 = "Skolan";
        g.Signature = "AB";
        g.CreatedDate = "2024-01-02";
        g.RevisedDate = "2024-03-04";
        return g;
    }();

    // Builds the frame before beginJob and starts the first page after it, then returns the frame
    // with that state.
    ReportFrame start(PrintSettings settings = {}) {
        ReportFrame frame(printer, settings);
        printer.beginJob({"Net", "/p/Net", "resultat"});
        frame.startFirstPage();
        return frame;
    }
    // ASSERT only ends this helper, so the test goes on with its other checks after a failed
    // lookup.
    void expectText(const std::string& text, int x, int y) {
        auto found = printer.find(text);
        ASSERT_EQ(found.size(), 1u) << text;
        EXPECT_EQ(found[0].x, x) << text;
        EXPECT_EQ(found[0].y, y) << text;
    }
};

TEST_F(PageHeadTest, FirstPageWithoutSecondPlantLine) {
    // 10 points at 24 pixels per mm: line height 96. 17, 45, 106 and 180 mm are 408, 1080, 2544, 4320.
    ReportFrame frame = start();
    frame.printFirstPageHead(head, general, "/p/Net");
    expectText("VESKLAR ver. 2.22,  Velbo DATA", 408, 96);
    expectText("RESULTAT", 2544, 96);
    expectText("sida 1", 4320, 96);
    expectText("Anläggning: ", 408, 288); // two line heights below
    expectText("Skolan", 1080, 288);
    expectText("Namn: ", 408, 384);
    expectText("AB", 1080, 384);
    expectText("Datum: ", 408, 480);
    expectText("2024-01-02", 1080, 480);
    expectText("Reviderat Dat.: 2024-03-04", 2544, 480);
    expectText("Sökväg: ", 408, 576);
    expectText("/p/Net.rd1", 1080, 576);
    // Path at 576 plus two line heights: 768.
    EXPECT_EQ(frame.state().Y, 768); // one blank line below the path
    // Three head texts, two each for plant, signature and path, and three for the date line: 12.
    EXPECT_EQ(printer.texts.size(), 12u);
}

TEST_F(PageHeadTest, SecondPlantLineMovesTheRestDown) {
    general.PlantName2 = "Hus B";
    ReportFrame frame = start();
    frame.printFirstPageHead(head, general, "/p/Net");
    expectText("Hus B", 1080, 384);
    expectText("Namn: ", 408, 480);
    expectText("Datum: ", 408, 576);
    expectText("Sökväg: ", 408, 672);
    // One line height further down than without the second plant line: 768 + 96.
    EXPECT_EQ(frame.state().Y, 864);
}

TEST_F(PageHeadTest, LongPathIsPrintedSmallerAndTheFontComesBack) {
    // From 1080 to 4800 there are 3720 pixels: 80 characters take 3840 at 12 points, 3200 at 10.
    std::string base = "/" + std::string(79, 'a');
    ReportFrame frame = start(PrintSettings{.textSize = 12});
    frame.printFirstPageHead(head, general, base);
    auto path = printer.find(base + ".rd1");
    ASSERT_EQ(path.size(), 1u);
    // Shrunk to 10 points, yet the last font set is 12 again, so later text goes back to the
    // report size.
    EXPECT_EQ(path[0].points, 10);
    EXPECT_EQ(printer.fontsSet.back(), "Arial 12");
    frame.text(0, "next");
    EXPECT_EQ(printer.find("next")[0].points, 12);
}

// Even at 6 points the path is wider than the room, and it is still printed from the value
// position.
TEST_F(PageHeadTest, PathTooLongEvenAtSixPointsStartsAtTheValuePosition) {
    std::string base = "/" + std::string(200, 'a'); // 201 · 24 = 4824 pixels at 6 points
    ReportFrame frame = start();
    frame.printFirstPageHead(head, general, base);
    auto path = printer.find(base + ".rd1");
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path[0].points, 6);
    EXPECT_EQ(path[0].x, 1080);
}

// The printer hands back 11 points when 12 is asked for; line height then uses 11 (105.6 → 106),
// and pitch 15 gives 106 · 1.5 = 159.
TEST_F(PageHeadTest, LineHeightFollowsTheSizeTheFontReportsBack) {
    printer.fontSizeReadBack = 11;
    ReportFrame frame = start(PrintSettings{.textSize = 12, .rowPitch = 15});
    EXPECT_EQ(frame.fontSize(), 11);
    EXPECT_EQ(frame.state().LineHeight, 106); // 11 · 0.4 · 24 = 105.6
    EXPECT_EQ(frame.state().RowPitch, 159);
}

// A continuation page prints only its number at 96, and the frame's Y starts two line heights
// below it, at 288.
TEST_F(PageHeadTest, ContinuationPageCarriesOnlyItsNumber) {
    ReportFrame frame = start();
    frame.printFirstPageHead(head, general, "/p/Net");
    std::size_t before = printer.texts.size();
    frame.startContinuationPage(head);
    EXPECT_EQ(printer.pages, 2);
    ASSERT_EQ(printer.texts.size(), before + 1);
    EXPECT_EQ(printer.texts.back().text, "sida 2");
    EXPECT_EQ(printer.texts.back().page, 2);
    EXPECT_EQ(printer.texts.back().y, 96);
    EXPECT_EQ(frame.state().Y, 288);
    EXPECT_EQ(frame.state().PageNumber, 2);
}

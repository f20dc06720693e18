#include <gtest/gtest.h>

#include "model/Errors.h"
#include "model/RecordFile.h"
#include "reports/MaterialReport.h"
#include "support/ProjectFixture.h"
#include "support/RecordingPrinter.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::reports;
using vesklar::test::PrintedText;
using vesklar::test::RecordingPrinter;

namespace {

MaterialQuantityRecord material(const std::string& name, std::int16_t dimension, float quantity,
                                const std::string& unit = "m", float kv = 0) {
    MaterialQuantityRecord r;
    r.Name = name;
    r.Dimension = dimension;
    r.Kv = kv;
    r.Quantity = quantity;
    r.UnitText = unit;
    return r;
}

// The RecordingPrinter at 10 points: 24 pixels per mm, line height 96, text height 100, 40
// pixels per character. 17 mm = 408, 21 mm = 504, 45 mm = 1080, 49 mm = 1176, 112 mm = 2688,
// 180 mm = 4320.
// Quantities end at 45 mm + the width of ten X: 1080 + 400 = 1480.
constexpr int LH = 96;
// Head lines at 96 (product), 288 (plant), 384 (sign), 480 (date), 576 (path); two line heights
// on, 768, and a group's name two more line heights down.
constexpr int FirstNameY = 960;
// New page when, after a record, Y >= 6600 - 3 · 96 = 6312.

class MaterialReportTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::filesystem::path base = dir / "Net";
    RecordingPrinter printer;
    PrintSettings settings;

    void write(const std::vector<MaterialQuantityRecord>& rows, GeneralRecord g = general()) {
        test::writeProject(base, g, {});
        writeAllRecords(ProjectFiles{base}.materials(), rows);
    }
    static GeneralRecord general() {
        GeneralRecord g = test::defaultGeneral();
        g.PlantName1 = "Skolan";
        g.Signature = "AB";
        g.CreatedDate = "2024-01-02";
        g.RevisedDate = "2024-03-04";
        g.ResultsValid = 1;
        return g;
    }
    void print() {
        PrintMaterial(base, settings, printer);
        EXPECT_EQ(printer.jobsBegun, 1);
        EXPECT_EQ(printer.jobsEnded, 1);
        EXPECT_FALSE(printer.jobOpen);
        EXPECT_TRUE(printer.misuse.empty());
    }
    PrintedText only(const std::string& text) {
        auto found = printer.find(text);
        EXPECT_EQ(found.size(), 1u) << text;
        return found.empty() ? PrintedText{} : found[0];
    }
    std::vector<std::string> pageTexts(int page) {
        std::vector<std::string> out;
        for (const auto& t : printer.texts)
            if (t.page == page)
                out.push_back(std::to_string(t.x) + "," + std::to_string(t.y) + " " + t.text);
        return out;
    }
    // A group of n pipe sizes with quantities 1, 2, ..., n.
    static std::vector<MaterialQuantityRecord> group(const std::string& name, int n) {
        std::vector<MaterialQuantityRecord> rows;
        for (int i = 1; i <= n; ++i)
            rows.push_back(material(name, static_cast<std::int16_t>(i), static_cast<float>(i)));
        return rows;
    }
    static std::vector<MaterialQuantityRecord> join(std::vector<MaterialQuantityRecord> a,
                                                    const std::vector<MaterialQuantityRecord>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

} // namespace

TEST(MaterialTexts, SizeAndQuantity) {
    struct Case {
        MaterialQuantityRecord record;
        bool decimalPoint;
        const char* size;
        const char* quantity;
    } cases[] = {
        {material("Stal", 25, 12.5f), true, "Dim 25", "12.5 m"},
        {material("Diff", 20, 1, "st", 2.5f), true, "Dim 20, Kvs=2.50", "1.0 st"},
        {material("Diff", 20, 1, "st", 2.5f), false, "Dim 20, Kvs=2,50", "1,0 st"},
        // 12.25 is exact in binary: the tie goes to the even neighbour.
        {material("Stal", 15, 12.25f), true, "Dim 15", "12.2 m"},
        // The float nearest 123456789.5 is 123456792: only its decimal is cut to keep 10 characters.
        {material("Stal", 15, 123456789.5f), true, "Dim 15", "123456792 m"},
        // "12345678.00" has 11 characters: one decimal goes.
        {material("Styr", -1, 3, "st", 12345678.0f), true, "Dim -1, Kvs=12345678.0", "3.0 st"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(materialSizeText(c.record, c.decimalPoint), c.size);
        EXPECT_EQ(materialQuantityText(c.record, c.decimalPoint), c.quantity);
    }
}

TEST(MaterialGridRows, GroupsWithSeparatorsAndOnlyNonZeroQuantities) {
    const std::vector<MaterialQuantityRecord> records{
        material("Stal", 15, 0),         material("Stal", 20, 12.25f),    material("Stal", 25, 3),
        material("Injust", 10, 0, "st"), material("Injust", 15, 2, "st"), material("Diff", 20, 1, "st", 2.5f),
    };
    const std::vector<MaterialGridRow> expected{
        {"Material", "Mängd"},
        {"Stal", ""},
        {"   Dim 20", "12.2 m"},
        {"   Dim 25", "3.0 m"},
        {"", ""},
        {"Injust", ""},
        {"   Dim 15", "2.0 st"},
        {"", ""},
        {"Diff", ""},
        {"   Dim 20, Kvs=2.50", "1.0 st"},
    };
    EXPECT_EQ(materialGridRows(records, true), expected);
    // The decimal separator in use.
    EXPECT_EQ(materialGridRows(records, false)[9], (MaterialGridRow{"   Dim 20, Kvs=2,50", "1,0 st"}));
}

TEST(MaterialGridRows, NamesWithoutQuantities) {
    struct Case {
        const char* what;
        std::vector<MaterialQuantityRecord> records;
        std::vector<MaterialGridRow> rows;
    } cases[] = {
        {"empty file", {}, {{"Material", "Mängd"}, {"", ""}}},
        {"a leading name without quantities is overwritten by the next",
         {material("Koppar", 12, 0), material("Stal", 20, 1)},
         {{"Material", "Mängd"}, {"Stal", ""}, {"   Dim 20", "1.0 m"}}},
        {"a later name without quantities stands before the next separator",
         {material("Stal", 20, 1), material("Koppar", 12, 0), material("Pex", 16, 2)},
         {{"Material", "Mängd"},
          {"Stal", ""},
          {"   Dim 20", "1.0 m"},
          {"", ""},
          {"Koppar", ""},
          {"", ""},
          {"Pex", ""},
          {"   Dim 16", "2.0 m"}}},
        {"the same name twice in a row shows once",
         {material("Stal", 20, 1), material("Stal", 20, 2)},
         {{"Material", "Mängd"}, {"Stal", ""}, {"   Dim 20", "1.0 m"}, {"   Dim 20", "2.0 m"}}},
        {"names differing in case are two types",
         {material("Stal", 20, 1), material("STAL", 20, 2)},
         {{"Material", "Mängd"},
          {"Stal", ""},
          {"   Dim 20", "1.0 m"},
          {"", ""},
          {"STAL", ""},
          {"   Dim 20", "2.0 m"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(materialGridRows(c.records, true), c.rows) << c.what;
}

TEST(MaterialGridWidths, OnLayoutAndOnBuild) {
    // Layout of a 700-pixel list: Trunc(0.37 · 700) = 259, column 1 Trunc(0.33 · 259) = 85,
    // column 0 259 - 4 (frame) - 85 = 170. A 50-pixel quantity fits: 50 + 2 · 4 <= 85.
    auto w = materialGridWidths(700, 4, 50);
    EXPECT_EQ(w.grid, 259);
    EXPECT_EQ(w.column1, 85);
    EXPECT_EQ(w.column0, 170);
    // A quantity wider than a third: column 1 holds it and its 4-pixel insets, column 0 gives way.
    w = materialGridWidths(300, 4, 120); // grid 111, column 1 120 + 8 = 128 > 36, column 0 none
    EXPECT_EQ(w.grid, 111);
    EXPECT_EQ(w.column1, 128);
    EXPECT_EQ(w.column0, 0);

    // Build in a 300-pixel view: column 0 3 · 60 = 180, column 1 300 - 2 · 1 - 20 - 180 = 98.
    w = materialGridBuildWidths(300, 60, 1, 50);
    EXPECT_EQ(w.column0, 180);
    EXPECT_EQ(w.column1, 98);
    // A narrow view: column 1 at least 70 + 8; column 0 takes 300 - 22 - 78 = 200, at most 180.
    w = materialGridBuildWidths(300, 60, 1, 70);
    EXPECT_EQ(w.column1, 98);
    w = materialGridBuildWidths(250, 60, 1, 70); // 250 - 22 = 228 room: 180 leaves 48 < 78
    EXPECT_EQ(w.column1, 78);
    EXPECT_EQ(w.column0, 150);
    w = materialGridBuildWidths(100, 60, 1, 0); // no room at all
    EXPECT_EQ(w.column1, 0);
    EXPECT_EQ(w.column0, 180);
}

TEST_F(MaterialReportTest, PageHeadAndGroups) {
    write({material("Stal", 20, 0), material("Stal", 25, 12.5f), material("Koppar", 12, 0),
           material("Diff", 20, 1, "st", 2.5f)});
    print();
    EXPECT_EQ(printer.title, "Net – Materialmängd");
    EXPECT_EQ(printer.lastJob.reportName, "material");
    EXPECT_EQ(printer.lastJob.projectBase, base);
    const std::string path = base.string() + ".rd1";
    EXPECT_EQ(pageTexts(1), (std::vector<std::string>{
                                "408,96 VESKLAR ver. 2.22,  Velbo DATA",
                                "2688,96 MATERIALMÄNGD",
                                "4320,96 sida 1",
                                "408,288 Anläggning : ",
                                "1176,288 Skolan",
                                "408,384 Sign : ",
                                "1176,384 AB",
                                "408,480 Datum :",
                                "1176,480 2024-01-02",
                                "2688,480 Reviderat Dat. : 2024-03-04",
                                "408,576 Sökväg : ",
                                "1176,576 " + path,
                                // Stal: its 20 has no quantity; 25 follows one line below the name.
                                "408,960 Stal",
                                "504,1056 Dim 25",
                                // "12.5" is 160 wide: 1480 - 160.
                                "1320,1056 12.5 m",
                                // A type without quantities keeps its name line.
                                "408,1248 Koppar",
                                "408,1440 Diff",
                                "504,1536 Dim 20, Kvs=2.50",
                                "1360,1536 1.0 st",
                            }));
    EXPECT_EQ(printer.pages, 1);
}

TEST_F(MaterialReportTest, SecondPlantLineAndCommaSeparator) {
    GeneralRecord g = general();
    g.PlantName2 = "Hus B";
    write({material("Stal", 25, 12.5f)}, g);
    settings.decimalPointFlag = false;
    settings.textSize = 12;
    print();
    // 12 points: line height round(12 · 0.4 · 24) = 115, 48 pixels a character. The second plant
    // line pushes everything one line down: path at 115 · 7 = 805, name at 805 + 4 · 115 = 1265.
    EXPECT_EQ(only("Hus B").y, 4 * 115);
    EXPECT_EQ(only("Stal").y, 1265);
    const PrintedText quantity = only("12,5 m");
    EXPECT_EQ(quantity.y, 1380);
    // 1080 + ten X (480) - "12,5" (192).
    EXPECT_EQ(quantity.x, 1080 + 480 - 192);
}

TEST_F(MaterialReportTest, SameNameTwiceInARowPrintsOneNameLine) {
    write(join(group("Stal", 2), group("Stal", 1)));
    print();
    EXPECT_EQ(printer.find("Stal").size(), 1u);
    EXPECT_EQ(printer.find("Dim 1").size(), 2u);
    EXPECT_EQ(printer.find("Dim 1")[1].y, FirstNameY + 3 * LH);
}

TEST_F(MaterialReportTest, PageBreakInAGroupRepeatsItsName) {
    // After record j of the first group Y = 960 + 96 j; the first Y >= 6312 is 6336 (j = 56).
    write(group("Stal", 60));
    print();
    EXPECT_EQ(printer.pages, 2);
    EXPECT_EQ(only("Dim 56").y, 6336);
    EXPECT_EQ(only("Dim 56").page, 1);
    EXPECT_EQ(pageTexts(2), (std::vector<std::string>{
                                "4320,96 sida 2",
                                "408,96 VESKLAR ver. 2.22,  Velbo DATA",
                                "408,288 Stal",
                                "504,384 Dim 57",
                                "1320,384 57.0 m",
                                "504,480 Dim 58",
                                "1320,480 58.0 m",
                                "504,576 Dim 59",
                                "1320,576 59.0 m",
                                "504,672 Dim 60",
                                "1320,672 60.0 m",
                            }));
}

TEST_F(MaterialReportTest, GroupStartingAfterAPageBreakShowsItsNameAfterABlankLine) {
    write(join(group("Stal", 56), group("Koppar", 1)));
    print();
    EXPECT_EQ(pageTexts(2), (std::vector<std::string>{
                                "4320,96 sida 2",
                                "408,96 VESKLAR ver. 2.22,  Velbo DATA",
                                "408,288 Stal",
                                "408,480 Koppar",
                                "504,576 Dim 1",
                                "1360,576 1.0 m",
                            }));
}

TEST_F(MaterialReportTest, ListEndingAtTheThresholdLeavesATrailingPage) {
    // 55 rows end at 6240, below 6312: one page.
    write(group("Stal", 55));
    print();
    EXPECT_EQ(printer.pages, 1);

    // 56 rows end at 6336.
    printer = RecordingPrinter{};
    write(group("Stal", 56));
    print();
    EXPECT_EQ(printer.pages, 2);
    EXPECT_EQ(pageTexts(2), (std::vector<std::string>{
                                "4320,96 sida 2", "408,96 VESKLAR ver. 2.22,  Velbo DATA", "408,288 Stal"}));
}

TEST_F(MaterialReportTest, SizeLineThatWouldPassThePageBottomGoesToTheNextPage) {
    // After 55 rows Y = 960 + 96 · 55 = 6240 < 6312: no break. The next type's name goes to
    // 6432 (bottom 6532 fits); its size line at 6528 would end at 6628, below 6600.
    write(join(group("Stal", 55), group("Koppar", 1)));
    print();
    EXPECT_EQ(only("Dim 55").y, 6240);
    auto names = printer.find("Koppar");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].page, 1);
    EXPECT_EQ(names[0].y, 6432);
    EXPECT_EQ(pageTexts(2), (std::vector<std::string>{
                                "4320,96 sida 2",
                                "408,96 VESKLAR ver. 2.22,  Velbo DATA",
                                "408,288 Koppar",
                                "504,384 Dim 1",
                                "1360,384 1.0 m",
                            }));
}

TEST_F(MaterialReportTest, NameLineThatWouldPassThePageBottomHeadsTheNextPage) {
    // A page 6530 high: new page when Y >= 6242. After 55 rows Y = 6240, so no break; the next
    // name would stand at 6432 and end at 6532, below 6530.
    printer.caps.VertRes = 6530;
    write(join(group("Stal", 55), group("Koppar", 1)));
    print();
    EXPECT_EQ(pageTexts(2), (std::vector<std::string>{
                                "4320,96 sida 2",
                                "408,96 VESKLAR ver. 2.22,  Velbo DATA",
                                "408,288 Koppar",
                                "504,384 Dim 1",
                                "1360,384 1.0 m",
                            }));
}

TEST_F(MaterialReportTest, NoTextEverEndsBelowThePage) {
    // Every font size, a few page heights, and groups of varied lengths so that names and
    // sizes meet the page bottom at every offset.
    std::vector<MaterialQuantityRecord> rows;
    for (int g = 1; g <= 40; ++g) {
        auto next = group("T" + std::to_string(g), g % 7);
        if (g % 5 == 0)
            next.push_back(material("T" + std::to_string(g), 99, 0));
        rows = join(rows, next);
    }
    int nonZero = 0;
    for (const auto& r : rows)
        nonZero += r.Quantity != 0.0f;
    write(rows);
    for (int size = 8; size <= 12; ++size)
        for (int height : {6600, 6530, 3001, 2777}) {
            SCOPED_TRACE("size " + std::to_string(size) + ", height " + std::to_string(height));
            printer = RecordingPrinter{};
            printer.caps.VertRes = height;
            settings.textSize = size;
            print();
            int sizeLines = 0;
            for (const auto& t : printer.texts) {
                EXPECT_LE(t.y + RecordingPrinter::HeightPerPoint * t.points, height)
                    << t.text << " on page " << t.page;
                sizeLines += t.text.rfind("Dim ", 0) == 0;
            }
            EXPECT_EQ(sizeLines, nonZero); // every size once, none lost
            EXPECT_GT(printer.pages, 1);
        }
}

TEST_F(MaterialReportTest, EmptyMaterialFilePrintsTheHeadOnly) {
    write({});
    print();
    EXPECT_EQ(printer.pages, 1);
    ASSERT_FALSE(printer.texts.empty());
    EXPECT_EQ(printer.texts.back().text, base.string() + ".rd1");
    EXPECT_EQ(printer.texts.size(), 12u); // the head's twelve texts
}

TEST_F(MaterialReportTest, FailuresBeforeTheJobPrintNothing) {
    // No calculation yet: no material file.
    test::writeProject(base, general(), {});
    EXPECT_THROW(PrintMaterial(base, settings, printer), IoError);
    // A material file without the general file.
    writeAllRecords(ProjectFiles{base}.materials(), group("Stal", 2));
    std::filesystem::remove(ProjectFiles{base}.general());
    EXPECT_THROW(PrintMaterial(base, settings, printer), IoError);
    // No project open.
    EXPECT_THROW(PrintMaterial("", settings, printer), PrintError);
    EXPECT_EQ(printer.jobsBegun, 0);
    EXPECT_TRUE(printer.texts.empty());
}

TEST_F(MaterialReportTest, PrinterFailingHalfWayLeavesNoJobOpen) {
    write(group("Stal", 3));
    printer.failAfterTexts = 14;
    EXPECT_THROW(PrintMaterial(base, settings, printer), PrintError);
    EXPECT_EQ(printer.jobsAborted, 1);
    EXPECT_EQ(printer.jobsEnded, 0);
    EXPECT_FALSE(printer.jobOpen);
}

TEST_F(MaterialReportTest, ProjectFileNameIsAccepted) {
    write(group("Stal", 1));
    PrintMaterial(ProjectFiles{base}.general(), settings, printer);
    EXPECT_EQ(printer.lastJob.projectBase, base);
    only("Dim 1");
}

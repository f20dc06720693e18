/*
 * Tests the material quantity view on the review page. The view is a table laid over the input
 * list that shows the project's material file grouped by name, and it can be shown only while the
 * results are valid and its check box is checked. Each test writes a one-section project marked as
 * calculated, with a material file where one is given, then opens it and goes to the review page.
 * Checking the box builds the view again from the file each time. The tests cover the rows and
 * number format, the locale's decimal separator, the colour swap on double-click, hiding when the
 * results lose their validity, a missing file, and texts that are never cut at several window
 * sizes.
 */
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <QToolButton>

#include "model/RecordFile.h"
#include "reports/MaterialReport.h"
#include "ui/CutTexts.h"
#include "ui/MainWindowFixture.h"
#include "ui/main/GranskaPage.h"

namespace vesklar::test {
namespace {

using ui::MainWindow;

// The view's background colour when first shown; a double-click swaps it with the palette's Base
// colour.
const QColor Aqua(0, 255, 255);

// kv defaults to 0; a row shows Kvs only when kv is nonzero, as the Diff row does.
MaterialQuantityRecord material(const std::string& name, std::int16_t dimension, float quantity,
                                const std::string& unit, float kv = 0) {
    MaterialQuantityRecord r;
    r.Name = name;
    r.Dimension = dimension;
    r.Kv = kv;
    r.Quantity = quantity;
    r.UnitText = unit;
    return r;
}

// Pipes and valves as the material pass leaves them: every register row, most without quantity.
const std::vector<MaterialQuantityRecord> Materials{
    material("Stal", 15, 0, "m"),    material("Stal", 20, 12.25f, "m"), material("Stal", 25, 3, "m"),
    material("Injust", 10, 0, "st"), material("Injust", 15, 2, "st"),   material("Diff", 20, 1, "st", 2.5f),
};

class MaterialView : public MainWindowFixture {
protected:
    // A calculated project of one section with the given material file (none: never calculated).
    void openProjectWith(const std::optional<std::vector<MaterialQuantityRecord>>& materials) {
        // ResultsValid set to 1 is what lets the material check box be enabled on the review page.
        GeneralRecord g = defaultGeneral();
        g.ResultsValid = 1;
        const ProjectFiles project = writeProject(projects / "Villa", g, {makeSection("1", "R")});
        // With nullopt no material file is written, as in a project never calculated.
        if (materials)
            writeAllRecords(project.materials(), *materials);
        // The comma test below starts with false instead of true and then expects comma
        // separators.
        start({}, true);
        showActive();
        openProject(project.general());
        showPage(MainWindow::ReviewPage);
    }

    ui::GranskaPage& page() { return *form->Granska; }
    QTableView* view() { return page().StringGrid2; }

    QStringList rowCells(int row) {
        QStringList cells;
        // Reads the two columns as their display text.
        for (int c = 0; c < 2; ++c)
            cells << view()->model()->index(row, c).data().toString();
        return cells;
    }

    // The rightmost dark pixel of a cell as drawn, relative to the cell's right edge.
    int inkGapToRightEdge(const QImage& image, int row, int column) {
        const QRect cell = view()->visualRect(view()->model()->index(row, column));
        // Maps viewport coordinates into the grab of the whole view, whose image also includes the
        // frame.
        const QPoint origin = view()->viewport()->mapTo(view(), QPoint(0, 0));
        int rightmost = -1;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (qGray(image.pixel(origin + QPoint(x, y))) < 100)
                    rightmost = std::max(rightmost, x);
        // Worked: a cell whose right edge is at x 200, with ink ending at x 194, gives 6. A cell
        // with no ink gives -1.
        return rightmost < 0 ? -1 : cell.right() - rightmost;
    }
};

TEST_F(MaterialView, NamesAndQuantitiesShowWholeAtEveryWindowSize) {
    // Register names as long as the sample registers' and valve rows with their Kvs.
    openProjectWith(std::vector<MaterialQuantityRecord>{material("Styrvent", 15, 2, "st", 1.6f),
                                                        material("Koppar", 22, 1234.5f, "m")});
    for (const QSize& size : {QSize(740, 514), QSize(1000, 700), QSize(1920, 1080)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        form->resize(size);
        QApplication::processEvents();
        // Shown anew at this size, and kept while the window changes size.
        page().MtrlCheckBoxVal->setChecked(false);
        page().MtrlCheckBoxVal->setChecked(true);
        QApplication::processEvents();
        const std::vector<CutText> cuts = cutTexts(view());
        EXPECT_TRUE(cuts.empty()) << describe(cuts);
    }
    form->resize(740, 514);
    QApplication::processEvents();
    const std::vector<CutText> cuts = cutTexts(view());
    EXPECT_TRUE(cuts.empty()) << describe(cuts);
}

TEST_F(MaterialView, ShowsTheGroupsOfTheMaterialFileAndHidesAgain) {
    openProjectWith(Materials);
    ASSERT_TRUE(page().MtrlCheckBoxVal->isEnabled());
    // The view stays hidden until the box is checked.
    EXPECT_FALSE(view()->isVisible());

    page().MtrlCheckBoxVal->click();
    EXPECT_TRUE(prompter.log.empty());
    ASSERT_TRUE(view()->isVisible());
    EXPECT_EQ(view()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Material"));
    EXPECT_EQ(view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Mängd"));
    const std::vector<QStringList> expected{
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
    ASSERT_EQ(view()->model()->rowCount(), static_cast<int>(expected.size()));
    for (int r = 0; r < view()->model()->rowCount(); ++r)
        EXPECT_EQ(rowCells(r), expected[static_cast<std::size_t>(r)]) << r;
    EXPECT_EQ(page().UtskriftButton->toolTip(), QStringLiteral("Utskrift av materialmängd"));
    EXPECT_EQ(view()->toolTip(), QStringLiteral("Dubbelklicka för att byta färg"));

    // It lies over the list, 0.37 of its width.
    const QRect list = page().StringGrid1->geometry();
    EXPECT_EQ(view()->geometry().topLeft(), list.topLeft());
    // Worked: a list 500 pixels wide gives int(0.37 × 500), which is 185.
    EXPECT_EQ(view()->width(), static_cast<int>(0.37 * list.width()));

    page().MtrlCheckBoxVal->click();
    EXPECT_FALSE(view()->isVisible());
    EXPECT_EQ(page().UtskriftButton->toolTip(), QStringLiteral("Utskrift av indata"));
}

TEST_F(MaterialView, IsBuiltAgainFromTheFileEachTimeItIsChecked) {
    openProjectWith(Materials);
    page().MtrlCheckBoxVal->click();
    page().MtrlCheckBoxVal->click();
    writeAllRecords(ProjectFiles{projects / "Villa"}.materials(),
                    std::vector{material("Koppar", 12, 0, "m"), material("Pex", 16, 7.5f, "m")});
    page().MtrlCheckBoxVal->click();
    ASSERT_EQ(view()->model()->rowCount(), 2);
    EXPECT_EQ(rowCells(0), (QStringList{"Pex", ""}));
    EXPECT_EQ(rowCells(1), (QStringList{"   Dim 16", "7.5 m"}));
}

TEST_F(MaterialView, CommaSeparatorOfTheLocale) {
    GeneralRecord g = defaultGeneral();
    g.ResultsValid = 1;
    const ProjectFiles project = writeProject(projects / "Villa", g, {makeSection("1", "R")});
    writeAllRecords(project.materials(), Materials);
    start({}, false);
    showActive();
    openProject(project.general());
    showPage(MainWindow::ReviewPage);
    page().MtrlCheckBoxVal->click();
    // Row 8 is the Diff dimension row; both the Kvs and the quantity use the locale's comma.
    EXPECT_EQ(rowCells(8), (QStringList{"   Dim 20, Kvs=2,50", "1,0 st"}));
}

TEST_F(MaterialView, GoesWhenTheResultsAreNoLongerValid) {
    openProjectWith(Materials);
    page().MtrlCheckBoxVal->click();
    ASSERT_TRUE(view()->isVisible());
    const auto general = ProjectFiles{projects / "Villa"}.general();
    GeneralRecord g = readRecordAt<GeneralRecord>(general, 0);
    g.ResultsValid = 0;
    // The results lose their validity only on disk. Leaving the page and coming back makes the
    // window read the file again.
    writeRecordAt(general, 0, g);
    showPage(MainWindow::FilePage);
    showPage(MainWindow::ReviewPage);
    EXPECT_FALSE(page().MtrlCheckBoxVal->isChecked());
    EXPECT_FALSE(page().MtrlCheckBoxVal->isEnabled());
    EXPECT_FALSE(view()->isVisible());
    EXPECT_EQ(page().UtskriftButton->toolTip(), QStringLiteral("Utskrift av indata"));
}

TEST_F(MaterialView, MissingMaterialFileIsReportedAndTheViewStaysHidden) {
    openProjectWith(std::nullopt);
    page().MtrlCheckBoxVal->click();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("In/ut-fel: ")))
        << prompter.messages()[0].toStdString();
    EXPECT_FALSE(view()->isVisible());
    // The box stays checked after the failed read, but the view stays hidden and empty.
    EXPECT_TRUE(page().MtrlCheckBoxVal->isChecked());
    EXPECT_EQ(view()->model()->rowCount(), 0);
}

TEST_F(MaterialView, DoubleClickSwitchesTheColourAndBackAgain) {
    openProjectWith(Materials);
    page().MtrlCheckBoxVal->click();
    const QColor window = QApplication::palette(view()).color(QPalette::Base);
    // The default Base colour must differ from aqua, or the swap below would prove nothing.
    ASSERT_NE(window, Aqua);
    EXPECT_EQ(view()->palette().color(QPalette::Base), Aqua);
    const QPoint inside = view()->visualRect(view()->model()->index(1, 0)).center();
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, inside);
    EXPECT_EQ(view()->palette().color(QPalette::Base), window);
    // Below the last row too.
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, QPoint(5, view()->viewport()->height() - 3));
    EXPECT_EQ(view()->palette().color(QPalette::Base), Aqua);

    // The colour survives hiding and showing.
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, inside);
    page().MtrlCheckBoxVal->click();
    page().MtrlCheckBoxVal->click();
    EXPECT_EQ(view()->palette().color(QPalette::Base), window);
}

TEST_F(MaterialView, QuantitiesStandRightAlignedAndWhole) {
    openProjectWith(Materials);
    page().MtrlCheckBoxVal->click();
    auto expectWholeQuantities = [&] {
        // Both columns fit the inside of the view: no quantity is cut.
        EXPECT_LE(view()->columnWidth(0) + view()->columnWidth(1), view()->viewport()->width());
        const QFontMetrics metrics(view()->font());
        for (int r = 0; r < view()->model()->rowCount(); ++r) {
            const QString text = view()->model()->index(r, 1).data().toString();
            // The 4 pixels leave room for the cell's inner margin that the drawing checks below
            // rely on.
            EXPECT_LE(metrics.horizontalAdvance(text) + 4, view()->columnWidth(1)) << r;
        }
    };
    expectWholeQuantities();

    const QImage image = view()->grab().toImage();
    // "12.2 m" and "1.0 st" end at the same place, 4 pixels inside the cell (the glyphs' own
    // side bearing may leave a pixel or two more).
    const int wide = inkGapToRightEdge(image, 1, 1);
    const int narrow = inkGapToRightEdge(image, 8, 1);
    EXPECT_GE(wide, 4);
    EXPECT_LE(wide, 7);
    EXPECT_NEAR(wide, narrow, 2);
    // Column 0 is drawn the grid's own way, from the left.
    const int nameGap = inkGapToRightEdge(image, 0, 0);
    // Column 0's "Stal" is drawn from the left, so its ink ends more than half the column width
    // from the right edge.
    EXPECT_GT(nameGap, view()->columnWidth(0) / 2);

    // A narrower window: the view follows the list's width and still shows every quantity whole.
    form->resize(form->minimumWidth(), form->height());
    // Waits so the resize and the view's new layout have taken effect before it is measured.
    QTest::qWait(20);
    EXPECT_EQ(view()->width(), static_cast<int>(0.37 * page().StringGrid1->width()));
    expectWholeQuantities();
}

} // namespace
} // namespace vesklar::test

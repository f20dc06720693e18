/*
 * Checks two text-grid helpers. The first test runs the same six row counts through two models:
 * replaceRowsAfter takes the whole grid including the leading rows, and replaceRowsFrom gets only
 * the rows after them. The rows, the row count and the removal and insertion signals must agree.
 * The second test checks that cached text widths match direct measurement, that each text is kept
 * once and that a new font clears the cache.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>

#include "ui/common/TextFit.h"
#include "ui/main/TextGridModel.h"
#include "ui/main/TextGridWidths.h"

using namespace vesklar;
using ui::TextGridModel;

namespace {

// Sets the first column and the last possible column. The last one lies beyond the three columns
// of the models below, and the test expects it to end up empty.
TextGridModel::Row row(const std::string& first, const std::string& last = {}) {
    TextGridModel::Row r;
    r[0] = first;
    r[TextGridModel::MaxColumns - 1] = last;
    return r;
}

// Column 0 of every row, in row order. A model without rows gives an empty vector.
std::vector<std::string> firstCells(const TextGridModel& model) {
    std::vector<std::string> cells;
    for (int r = 0; r < model.rowCount(); ++r)
        cells.push_back(model.cell(r, 0));
    return cells;
}

} // namespace

// A whole grid's rows handed over with stand-ins for the rows that stay show as replaceRowsFrom
// shows the rows after them: the kept rows untouched, the row count and the signals the same.
TEST(TextGridModel, RowsAfterTheKeptOnesReplaceAsFromTheKeptRow) {
    // modelRows is the number of rows the model holds before the call, first the number of leading
    // grid rows that stand for kept rows, and gridRows the length of the whole grid.
    struct Case {
        const char* name;
        int modelRows;
        int first;
        int gridRows;
    };
    for (const Case& c : {Case{"more rows", 4, 3, 8}, Case{"fewer rows", 9, 3, 5}, Case{"as many", 6, 3, 6},
                          Case{"fewer model rows than stand-ins", 1, 3, 6}, Case{"nothing kept", 4, 0, 3},
                          Case{"only stand-ins", 5, 3, 3}}) {
        SCOPED_TRACE(c.name);
        std::vector<TextGridModel::Row> grid;
        for (int r = 0; r < c.gridRows; ++r)
            grid.push_back(row(r < c.first ? "stand-in" : "new " + std::to_string(r), "beyond"));

        auto model = [&] {
            // Both models are built by the same lambda, so the two calls start from equal rows and
            // are watched by equal spies.
            auto m = std::make_unique<TextGridModel>(11, 3, nullptr);
            m->setRowCount(c.modelRows);
            for (int r = 0; r < c.modelRows; ++r)
                m->setCell(r, 0, "old " + std::to_string(r));
            return m;
        };
        auto expected = model();
        auto shown = model();
        QSignalSpy expectedRemoved(expected.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy expectedInserted(expected.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy shownRemoved(shown.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy shownInserted(shown.get(), &QAbstractItemModel::rowsInserted);
        // When there are more leading rows than model rows, only the existing rows can be kept.
        const int kept = std::min(c.first, c.modelRows);
        expected->replaceRowsFrom(kept, std::vector<TextGridModel::Row>(grid.begin() + c.first, grid.end()));
        shown->replaceRowsAfter(c.first, grid);

        EXPECT_EQ(firstCells(*shown), firstCells(*expected));
        for (int r = 0; r < shown->rowCount(); ++r)
            EXPECT_EQ(shown->rows()[static_cast<std::size_t>(r)],
                      expected->rows()[static_cast<std::size_t>(r)])
                << "row " << r << ": the column beyond the model's columns is emptied";
        EXPECT_EQ(shownRemoved.count(), expectedRemoved.count());
        EXPECT_EQ(shownInserted.count(), expectedInserted.count());
        // Every case must leave rows to compare. "nothing kept" still gives 0 + 3 - 0 = 3 rows.
        ASSERT_GT(shown->rowCount(), 0);
        EXPECT_EQ(shown->rowCount(), kept + c.gridRows - c.first);
    }
}

// The widths found again equal the measured ones through the table's growth, each distinct text
// is kept once, and another font forgets them.
TEST(TextGridWidths, FindsEachTextsMeasuredWidthThroughGrowth) {
    // There are six fixed texts and 5000 generated ones, all distinct. The first round measures
    // each text and the second finds it again, so the size must be 5006 after both rounds.
    QFont font = QApplication::font();
    ui::TextGridWidths widths;
    widths.useFont(font);
    std::vector<std::string> texts{"",        "W",   "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
                                   "Sträcka", "1.5", "1,5"};
    for (int i = 0; i < 5000; ++i)
        texts.push_back(std::to_string(i * 37) + " - " + std::to_string(i));
    for (int round = 0; round < 2; ++round)
        for (const std::string& text : texts)
            ASSERT_EQ(widths.width(text), ui::shownTextWidth(font, QString::fromStdString(text))) << text;
    EXPECT_EQ(widths.size(), texts.size());
    // The same font keeps the cached widths. A larger point size empties the cache, and widths are
    // then measured with the new font.
    widths.useFont(font);
    EXPECT_EQ(widths.size(), texts.size());
    font.setPointSize(font.pointSize() + 4);
    widths.useFont(font);
    EXPECT_EQ(widths.size(), 0u);
    EXPECT_EQ(widths.width("WWW"), ui::shownTextWidth(font, QStringLiteral("WWW")));
    EXPECT_GT(widths.width("WWW"), widths.width("W"));
}

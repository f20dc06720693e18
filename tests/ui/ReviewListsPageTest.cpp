#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

#include "calc/NetworkCalculation.h"
#include "model/RecordFile.h"
#include "reports/ReviewLists.h"
#include "support/ThreeSectionNetwork.h"
#include "ui/main/CalculationPage.h"
#include "ui/main/ReviewListsPage.h"
#include "ui/main/SectionInputPage.h"
#include "ui/main/SectionSearchDialog.h"
#include "ui/MainWindowFixture.h"

namespace vesklar::test {
namespace {

using reports::ReviewList;
using ui::MainWindow;

// The three-section network of support/ThreeSectionNetwork.h, with start nodes holding "-", an
// info text and an extra volume on B, calculated by the real calculation with water of
// ρ = 1000 kg/m³, ν = 1 mm²/s, 60/40 °C:
//   B (1): 3-A -> 2, flow 0.025 m³/h · factor 2 = CalcFlow 0.05, dimension 20, v = 0.0442 m/s
//   C (2): 4-B -> 2, flow 0.004, CalcFlow max(0.004, 0.01 minimum) = 0.01, dimension 15, v = 0.0138
//   A (3): 2 -> 1, CalcFlow 0.05 + 0.01 = 0.06, dimension 20, v = 0.0531
// Water volume (10 · d)² · 3.1415 / 4 · 10 · L: B 3.1415, C 1.00528, A 6.283 = 10.43 l, with B's
// extra 12 l 22.43 l.
class ReviewPage : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        writeThreeSectionRegisters(programDir.path());
    }

    std::filesystem::path writeCalculated(FlowUnit unit, bool calculate = true) {
        GeneralRecord g = defaultGeneral();
        g.Density = 1000;
        g.Viscosity = 1.0f;
        g.UnitWatt = unit == FlowUnit::Watt;
        g.UnitLitrePerHour = unit == FlowUnit::LitrePerHour;
        g.UnitLitrePerSecond = unit == FlowUnit::LitrePerSecond;
        std::vector<SectionRecord> sections = threeSectionNetwork();
        sections[0].StartNode = "3-A";
        sections[0].ExtraVolume = 12;
        sections[0].InfoText = "Radiator i hallen";
        sections[1].StartNode = "4-B";
        const std::filesystem::path base = projects / "Villa";
        writeProject(base, g, sections);
        if (calculate) {
            calc::CalcInputs in;
            in.projectPath = base;
            in.programDir = programDir.path();
            in.status = [](const std::string&) {};
            calc::RunCalculation(in);
        }
        return base;
    }

    // A chain of 60 uncalculated sections, long enough for the list to scroll: section j runs
    // from node 61 - j to node 60 - j.
    std::filesystem::path writeChain() {
        std::vector<SectionRecord> chain;
        for (int i = 60; i >= 1; --i)
            chain.push_back(makeSection(std::to_string(i), std::to_string(i - 1), "Ror", 1.0f, 0.01f));
        writeProject(projects / "Chain", defaultGeneral(), chain);
        return projects / "Chain";
    }

    // Starts the window, opens the project and shows the review page.
    void openOnReviewPage(const std::filesystem::path& base, bool decimalPointFlag = true) {
        start({}, decimalPointFlag);
        showActive();
        openProject(ProjectFiles{base}.general());
        showPage(MainWindow::ReviewPage);
    }

    ui::ReviewListsPage& page() { return *form->Granska; }
    QTableView* grid() { return page().StringGrid1; }

    QString cell(int row, int column) { return grid()->model()->index(row, column).data().toString(); }
    QStringList rowCells(int row) {
        QStringList cells;
        for (int c = 0; c < grid()->model()->columnCount(); ++c)
            cells << cell(row, c);
        return cells;
    }

    // What the core fill gives for the same view, at the grid's column 0 and font.
    reports::ReviewGrid expectedFill(ReviewList list, FlowUnit unit, bool dp, bool pathView = false) {
        reports::ReviewSettings s;
        s.list = list;
        s.flowUnit = unit;
        s.decimalPointFlag = dp;
        s.dimPathView = pathView;
        s.column0Width = grid()->columnWidth(0);
        s.textWidth = [metrics = QFontMetrics(grid()->font())](const std::string& text) {
            return metrics.horizontalAdvance(QString::fromStdString(text));
        };
        return reports::fillReviewGrid(state().ProjectPath, s);
    }

    void expectGridShows(const reports::ReviewGrid& expected) {
        ASSERT_EQ(grid()->model()->rowCount(), expected.rowCount());
        for (int r = reports::FirstDataRow; r < expected.rowCount(); ++r)
            for (int c = 0; c < reports::ReviewColumns; ++c)
                EXPECT_EQ(cell(r, c).toStdString(),
                          expected.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])
                    << "row " << r << " column " << c;
    }

    // Clicks and double-clicks a cell as the user does.
    void doubleClickRow(int row) {
        grid()->scrollTo(grid()->model()->index(row, 1));
        const QPoint at = grid()->visualRect(grid()->model()->index(row, 1)).center();
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, at);
    }
    void clickRow(int row) {
        grid()->scrollTo(grid()->model()->index(row, 1));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(grid()->model()->index(row, 1)).center());
    }

    std::vector<std::string> memoLines() {
        std::vector<std::string> lines;
        for (const QString& line : page().Memo1->toPlainText().split(QLatin1Char('\n')))
            lines.push_back(line.toStdString());
        return lines;
    }
};

TEST_F(ReviewPage, ListsOfACalculatedProjectInEachUnitAndSeparator) {
    struct Case {
        FlowUnit unit;
        bool dp;
        // Input list, column 3: W: |60 - 40| · Flow · 4182 / 3.6 (B 0.025 -> 580.83, A 0.06 ->
        // 1394.0); l/h: Flow · 1000; l/s: Flow / 3.6 to three significant digits, 4 decimals
        // below 0.3 m³/h (B 0.006944, A 0.016667).
        const char *inputB, *inputA, *inputHeader;
        // Result list, column 3: CalcFlow in l/h (W too) or l/s (B 0.05 / 3.6 = 0.013889).
        const char *resultB, *resultHeader;
    } cases[] = {
        {FlowUnit::Watt, true, "581", "1394", "Effekt\n\n  W   ", "50", "Flöde\n\n l/h "},
        {FlowUnit::Watt, false, "581", "1394", "Effekt\n\n  W   ", "50", "Flöde\n\n l/h "},
        {FlowUnit::LitrePerHour, true, "25", "60", "Flöde\n\n l/h ", "50", "Flöde\n\n l/h "},
        {FlowUnit::LitrePerHour, false, "25", "60", "Flöde\n\n l/h ", "50", "Flöde\n\n l/h "},
        {FlowUnit::LitrePerSecond, true, "0.0069", "0.0167", "Flöde\n\n l/s ", "0.0139", "Flöde\n\n l/s "},
        {FlowUnit::LitrePerSecond, false, "0,0069", "0,0167", "Flöde\n\n l/s ", "0,0139", "Flöde\n\n l/s "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.unit)) + (c.dp ? " point" : " comma"));
        const auto base = writeCalculated(c.unit);
        const GeneralRecord calculated = readRecordAt<GeneralRecord>(ProjectFiles{base}.general(), 0);
        ASSERT_EQ(calculated.ResultsValid, 1);
        EXPECT_NEAR(calculated.NetworkVolume, 22.43, 0.01);
        openOnReviewPage(base, c.dp);
        const auto d = [&](const char* withPoint) {
            return QString::fromStdString(DecimalFormat(withPoint, c.dp));
        };

        // Entering the page chose the input list and filled it.
        EXPECT_TRUE(page().IndatListButton->isChecked());
        EXPECT_EQ(grid()->model()->columnCount(), 12);
        EXPECT_EQ(grid()->model()->headerData(0, Qt::Horizontal).toString(),
                  QStringLiteral("Sträcka\nStart nr\nSlut nr"));
        EXPECT_EQ(grid()->model()->headerData(3, Qt::Horizontal).toString(),
                  QString::fromUtf8(c.inputHeader));
        for (int r = 0; r < 3; ++r)
            EXPECT_TRUE(grid()->isRowHidden(r)) << "header rows are shown as the column header";
        ASSERT_EQ(grid()->model()->rowCount(), 2 * 4 + 2); // record 0 and three sections, one empty row
        EXPECT_EQ(cell(3, 0), QStringLiteral("3-A - 2"));
        EXPECT_EQ(cell(3, 1), d("10.0"));
        EXPECT_EQ(cell(3, 3), QString::fromUtf8(c.inputB));
        EXPECT_EQ(cell(4, 3), d("*2.00"));
        EXPECT_EQ(cell(3, 8), QStringLiteral("info"));
        EXPECT_EQ(cell(5, 0), QStringLiteral("4-B - 2"));
        EXPECT_EQ(cell(7, 3), QString::fromUtf8(c.inputA));
        EXPECT_EQ(cell(8, 2), QStringLiteral("Kul"));
        EXPECT_EQ(rowCells(9), QStringList(12, QString()));
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(cell(2 * k + 1, 11), QString::number(k));
        expectGridShows(expectedFill(ReviewList::Input, c.unit, c.dp));
        EXPECT_EQ(memoLines(),
                  (std::vector<std::string>{"Dimensionerande sträcka  " + calculated.IndexCircuitText,
                                            "Vattenvolym i rörsystem = 22 liter"}));
        EXPECT_TRUE(page().DimWayCheckBox->isEnabled());
        EXPECT_TRUE(page().MtrlCheckBoxVal->isEnabled());
        EXPECT_TRUE(page().UtskriftButton->isEnabled());
        EXPECT_TRUE(page().SoekSpeedButton1->isEnabled());
        EXPECT_FALSE(page().SortCheckBox->isEnabled());
        EXPECT_EQ(page().UtskriftButton->toolTip(), QStringLiteral("Utskrift av indata"));

        page().ResultListButton->click();
        EXPECT_EQ(grid()->model()->headerData(3, Qt::Horizontal).toString(),
                  QString::fromUtf8(c.resultHeader));
        EXPECT_EQ(grid()->model()->headerData(11, Qt::Horizontal).toString(),
                  QStringLiteral("Pa-KVs/Auktoritet\nStyrventil-Dim\n"));
        EXPECT_EQ(cell(3, 2), QStringLiteral("ror-20"));
        EXPECT_EQ(cell(3, 3), QString::fromUtf8(c.resultB));
        EXPECT_EQ(cell(3, 4), d("0.04")); // v = 0.0442 m/s, below 1: 2 decimals
        EXPECT_EQ(cell(4, 2), QStringLiteral("injust-15"));
        EXPECT_EQ(cell(5, 2), QStringLiteral("ror-15"));
        EXPECT_EQ(cell(6, 10), QStringLiteral("Ej vent"));
        expectGridShows(expectedFill(ReviewList::Result, c.unit, c.dp));
        EXPECT_EQ(page().UtskriftButton->toolTip(), QStringLiteral("Utskrift av resultat"));

        form->hide();
        form.reset();
        prompter.clear();
    }
}

// What the window system shows after a change of page is what the widgets draw: the page is
// painted once, whole, with no part left for a later paint.
TEST_F(ReviewPage, ChangingPagesLeavesTheWindowFullyPainted) {
    openOnReviewPage(writeCalculated(FlowUnit::LitrePerSecond));
    for (int pageIndex :
         {MainWindow::CalcPage, MainWindow::ReviewPage, MainWindow::GeneralPage, MainWindow::ReviewPage}) {
        SCOPED_TRACE(pageIndex);
        showPage(pageIndex);
        QCoreApplication::processEvents();
        const QImage shown =
            form->screen()->grabWindow(form->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage drawn = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), drawn.size());
        EXPECT_TRUE(shown == drawn);
    }
}

// Painting the window is the larger part of a page change: the window is painted once per change,
// also once the layouts the change set off have run.
TEST_F(ReviewPage, ChangingPagesPaintsTheWindowOnce) {
    openOnReviewPage(writeCalculated(FlowUnit::LitrePerSecond));
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    form->PageControl1->installEventFilter(&counter);
    for (int pageIndex :
         {MainWindow::CalcPage, MainWindow::ReviewPage, MainWindow::GeneralPage, MainWindow::ReviewPage,
          MainWindow::FilePage, MainWindow::ReviewPage, MainWindow::SectionPage, MainWindow::ReviewPage,
          MainWindow::ChangesPage, MainWindow::ReviewPage}) {
        SCOPED_TRACE(pageIndex);
        QCoreApplication::processEvents();
        counter.paints = 0;
        showPage(pageIndex);
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints, 1);
    }
}

TEST_F(ReviewPage, ColumnWidthsFillTheGridAndHideTheSectionNumber) {
    openOnReviewPage(writeCalculated(FlowUnit::LitrePerHour));
    const QFontMetrics metrics(grid()->font());
    // Input list: the section number column has no width; "Material-Dim" + 30 for the pipe.
    EXPECT_EQ(grid()->columnWidth(11), 0);
    EXPECT_EQ(grid()->columnWidth(2), metrics.horizontalAdvance(QStringLiteral("Material-Dim")) + 30);
    const auto sumOfWidths = [&] {
        int sum = 0;
        for (int c = 0; c < grid()->model()->columnCount(); ++c)
            sum += grid()->columnWidth(c);
        return sum;
    };
    // Column 0 takes the rest: the grid's width less 12 grid lines and 3 (no scroll bar here).
    EXPECT_EQ(sumOfWidths(), grid()->width() - 12 - 3);
    page().ResultListButton->click();
    EXPECT_EQ(grid()->columnWidth(1), 0);
    EXPECT_EQ(grid()->columnWidth(6), metrics.horizontalAdvance(QStringLiteral("KvMin=")) + 5);
    EXPECT_EQ(sumOfWidths(), grid()->width() - 12 - 3);

    // A wider window widens column 0.
    const int column0 = grid()->columnWidth(0);
    form->resize(form->width() + 100, form->height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid()->columnWidth(0) != column0; }));
    EXPECT_EQ(grid()->columnWidth(0), column0 + 100);
    EXPECT_EQ(sumOfWidths(), grid()->width() - 12 - 3);
}

TEST_F(ReviewPage, PathViewListsTheIndexCircuitToTheRoot) {
    const auto base = writeCalculated(FlowUnit::LitrePerHour);
    openOnReviewPage(base);
    const int index = readRecordAt<GeneralRecord>(ProjectFiles{base}.general(), 0).IndexCircuitSection;
    ASSERT_TRUE(index == 1 || index == 2) << "the index circuit starts at a terminal section";
    page().ResultListButton->click();

    page().DimWayCheckBox->click();
    EXPECT_TRUE(state().DimPathView);
    EXPECT_FALSE(page().SoekSpeedButton1->isEnabled());
    ASSERT_EQ(grid()->model()->rowCount(), 2 * 2 + 3); // the terminal section, then the root A
    EXPECT_EQ(cell(3, 0), index == 1 ? QStringLiteral("3-A - 2") : QStringLiteral("4-B - 2"));
    EXPECT_EQ(cell(5, 0), QStringLiteral("2 - 1"));
    expectGridShows(expectedFill(ReviewList::Result, FlowUnit::LitrePerHour, true, true));
    EXPECT_EQ(page().topRow(), 3);
    EXPECT_EQ(page().UtskriftButton->toolTip(), QStringLiteral("Utskrift av dimensionerande väg - resultat"));
    page().IndatListButton->click();
    EXPECT_EQ(page().UtskriftButton->toolTip(), QStringLiteral("Utskrift av dimensionerande väg - indata"));
    EXPECT_EQ(cell(3, 11), QString::number(index)); // the section number, not the path position

    page().DimWayCheckBox->click();
    EXPECT_FALSE(state().DimPathView);
    EXPECT_TRUE(page().SoekSpeedButton1->isEnabled());
    EXPECT_EQ(grid()->model()->rowCount(), 10);
    EXPECT_EQ(page().UtskriftButton->toolTip(), QStringLiteral("Utskrift av indata"));
}

TEST_F(ReviewPage, DoubleClickOpensTheSectionOfTheRow) {
    const auto base = writeCalculated(FlowUnit::LitrePerHour);
    openOnReviewPage(base);
    auto* startNode = edit("Startnr");
    struct Case {
        int row;
        int section;
        const char* start;
    } cases[] = {{5, 2, "4-B"}, {6, 2, "4-B"}, {3, 1, "3-A"}, {8, 3, "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        showPage(MainWindow::ReviewPage);
        doubleClickRow(c.row);
        EXPECT_EQ(form->PageControl1->currentIndex(), MainWindow::SectionPage);
        EXPECT_EQ(state().CurrentSection, c.section);
        EXPECT_EQ(startNode->text(), QString::fromUtf8(c.start));
        EXPECT_FALSE(state().SectionInputChanged);
    }

    // Path view: the row's section, found without reading a node text back out of a cell.
    showPage(MainWindow::ReviewPage);
    page().DimWayCheckBox->click();
    const int index = readRecordAt<GeneralRecord>(ProjectFiles{base}.general(), 0).IndexCircuitSection;
    doubleClickRow(4);
    EXPECT_EQ(form->PageControl1->currentIndex(), MainWindow::SectionPage);
    EXPECT_EQ(state().CurrentSection, index);
    EXPECT_EQ(startNode->text(), index == 1 ? QStringLiteral("3-A") : QStringLiteral("4-B"));
    EXPECT_TRUE(state().DimPathView);
}

TEST_F(ReviewPage, DoubleClickBeyondTheSectionsOpensNothing) {
    openOnReviewPage(writeCalculated(FlowUnit::LitrePerHour));
    state().CurrentSection = 3;
    doubleClickRow(9); // the empty last row
    EXPECT_EQ(form->PageControl1->currentIndex(), MainWindow::ReviewPage);
    EXPECT_EQ(state().CurrentSection, 3);

    // A section number above the section count opens nothing either.
    state().SectionCount = 2;
    doubleClickRow(7);
    EXPECT_EQ(form->PageControl1->currentIndex(), MainWindow::ReviewPage);
    EXPECT_EQ(state().CurrentSection, 3);
    state().SectionCount = 3;

    // The valve list takes no double-click.
    page().VentilFortButton->setChecked(true);
    doubleClickRow(5);
    EXPECT_EQ(form->PageControl1->currentIndex(), MainWindow::ReviewPage);
    EXPECT_EQ(state().CurrentSection, 3);
}

TEST_F(ReviewPage, ClickShowsTheInfoLineOfTheInputList) {
    openOnReviewPage(writeCalculated(FlowUnit::LitrePerHour));
    clickRow(3);
    EXPECT_EQ(page().Info->text(), QStringLiteral("Vattenvolym = 12 liter  Info = Radiator i hallen"));
    clickRow(4); // the second row has no "info": the line is cleared
    EXPECT_EQ(page().Info->text(), QString());
    clickRow(3);
    page().ResultListButton->click();
    clickRow(5); // the result list leaves the line as it was
    EXPECT_EQ(page().Info->text(), QStringLiteral("Vattenvolym = 12 liter  Info = Radiator i hallen"));
}

TEST_F(ReviewPage, InvalidResultsDisableThePathAndMaterialViews) {
    const auto base = writeCalculated(FlowUnit::LitrePerHour);
    openOnReviewPage(base);
    page().DimWayCheckBox->click();
    page().MtrlCheckBoxVal->setChecked(true);
    ASSERT_TRUE(state().DimPathView);

    // The results go out of date; entering the page again refills the list.
    GeneralRecord g = readRecordAt<GeneralRecord>(ProjectFiles{base}.general(), 0);
    g.ResultsValid = 0;
    writeRecordAt(ProjectFiles{base}.general(), 0, g);
    showPage(MainWindow::FilePage);
    showPage(MainWindow::ReviewPage);

    EXPECT_EQ(memoLines(),
              (std::vector<std::string>{"Beräkning ej utförd efter ändrade indata", "Utskrift felaktig"}));
    for (QCheckBox* box : {page().DimWayCheckBox, page().MtrlCheckBoxVal}) {
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    }
    EXPECT_FALSE(state().DimPathView);
    // The full list, with the stored values.
    EXPECT_EQ(grid()->model()->rowCount(), 10);
    EXPECT_EQ(cell(3, 0), QStringLiteral("3-A - 2"));
    EXPECT_EQ(page().UtskriftButton->toolTip(), QStringLiteral("Utskrift av indata"));
}

TEST_F(ReviewPage, UncalculatedProjectShowsItsInputWithoutPathView) {
    openOnReviewPage(writeCalculated(FlowUnit::LitrePerHour, false));
    EXPECT_EQ(cell(3, 0), QStringLiteral("3-A - 2"));
    EXPECT_EQ(cell(3, 3), QStringLiteral("25"));
    EXPECT_FALSE(page().DimWayCheckBox->isEnabled());
    EXPECT_FALSE(page().MtrlCheckBoxVal->isEnabled());
    EXPECT_EQ(memoLines().back(), "Utskrift felaktig");
}

TEST_F(ReviewPage, TopRowIsRememberedWhenTheGridLosesTheFocus) {
    openOnReviewPage(writeChain());
    ASSERT_EQ(grid()->model()->rowCount(), 2 * 61 + 2);
    EXPECT_EQ(page().topRow(), 3); // raised to the first data row

    grid()->setFocus();
    page().setTopRow(41);
    ASSERT_EQ(page().topRow(), 41);
    // Showing another page takes the focus from the grid.
    showPage(MainWindow::FilePage);
    EXPECT_EQ(state().ReviewTopRow, 41);
    showPage(MainWindow::ReviewPage);
    EXPECT_EQ(page().topRow(), 41);

    // The other full list is scrolled to the remembered row too.
    state().ReviewTopRow = 21;
    page().ResultListButton->click();
    EXPECT_EQ(page().topRow(), 21);
}

TEST_F(ReviewPage, SearchScrollsToTheSectionFound) {
    openOnReviewPage(writeChain());
    auto search = [&](const char* number, const char* start, const char* end, bool ok) {
        dialogs.next([=](QDialog& d) {
            auto& dialog = static_cast<ui::SectionSearchDialog&>(d);
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sök sträcka"));
            EXPECT_EQ(dialog.StrackNr->currentText(), QString()) << "the boxes start empty";
            EXPECT_EQ(dialog.StartNr->currentText(), QString());
            dialog.StrackNr->setEditText(QString::fromUtf8(number));
            dialog.StartNr->setEditText(QString::fromUtf8(start));
            dialog.SlutNr->setEditText(QString::fromUtf8(end));
            return ok;
        });
        page().SoekSpeedButton1->click();
    };
    form->StrackInMatning->KodBox->show();
    ASSERT_FALSE(form->StrackInMatning->KodBox->isHidden());
    search("30", "", "", true);
    EXPECT_TRUE(form->StrackInMatning->KodBox->isHidden());
    EXPECT_EQ(page().topRow(), 2 * 30 + 1);
    search("", "21", "20", true); // section 40
    EXPECT_EQ(page().topRow(), 2 * 40 + 1);
    search("5", "", "", false); // cancelled: the list stays
    EXPECT_EQ(page().topRow(), 2 * 40 + 1);
    EXPECT_TRUE(prompter.messages().empty());
}

TEST_F(ReviewPage, WithoutProjectOnlyTheHeaders) {
    start();
    showActive();
    showPage(MainWindow::ReviewPage);
    EXPECT_TRUE(page().IndatListButton->isChecked());
    EXPECT_EQ(grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Längd\n\nm"));
    EXPECT_EQ(grid()->model()->rowCount(), 4);
    EXPECT_EQ(rowCells(3), QStringList(12, QString()));
    EXPECT_FALSE(page().DimWayCheckBox->isEnabled());
    EXPECT_EQ(prompter.messages(),
              std::vector<QString>{QStringLiteral("Fil måste väljas före hantering av data")});
    EXPECT_EQ(prompter.beeps(), 1);

    prompter.clear();
    page().SoekSpeedButton1->click();
    EXPECT_EQ(prompter.messages(),
              std::vector<QString>{QStringLiteral("Fil måste väljas före hantering av data")});
    EXPECT_EQ(prompter.beeps(), 1);
}

TEST_F(ReviewPage, ClosingTheProjectEmptiesTheList) {
    const auto base = writeCalculated(FlowUnit::LitrePerHour);
    openOnReviewPage(base);
    ASSERT_EQ(grid()->model()->rowCount(), 10);
    files.nextOpen(path(ProjectFiles{base}.general()));
    prompter.answer(QStringLiteral("Radera ") + path(ProjectFiles{base}.general()) + QStringLiteral("?"),
                    true);
    form->Filhantering->RaderaFilButton->click();
    EXPECT_FALSE(state().FileOpenFlag);
    EXPECT_EQ(grid()->model()->rowCount(), 4);
    EXPECT_EQ(rowCells(3), QStringList(12, QString()));
    doubleClickRow(3);
    EXPECT_EQ(form->PageControl1->currentIndex(), MainWindow::ReviewPage);
}

// --- Reading every cell, following the file, the keys of the grid ---

TEST_F(ReviewPage, EveryCellTextFitsItsColumnAtTheSmallestWindow) {
    // Results written as the calculation would leave them, with texts wider than the sample
    // texts of the column rule.
    GeneralRecord g = defaultGeneral();
    g.ResultsValid = 1;
    SectionRecord wide = makeSection("Källare-12", "Vind-1", "Ror", 1234.5f, 0.4734577f);
    wide.ThrottleValve = "radvent";
    wide.ThrottleValveKind = "FastKv";
    wide.ThrottleKvFixed = 0.7f;
    wide.ThrottleValveDimension = 10;
    wide.PipeDimension = 25;
    wide.CalcFlow = 11.0f;           // 11 m³/h · 1000 = "11000" l/h
    wide.FrictionDrop = 123456.0f;   // 123456 / 1000 = "123.5K"
    wide.RequiredPressure = 1.23e6f; // 1.23e6 / 1e6 = "1.2M"
    wide.ThrottlePressure = 250000.0f;
    wide.ThrottleKvSetting = 0.7f;
    wide.ThrottleKvMin = 0.05f;
    wide.ValveStatus = "Kv < min";
    wide.ControlValve = "Styrventil123";
    wide.ControlValveKvs = 2.5f;
    wide.ControlValveDimension = 15;
    wide.Velocity = 12.34f; // from 1 m/s up one decimal: "12.3"
    const std::filesystem::path base = projects / "Wide";
    writeProject(base, g, {wide, makeSection("Vind-1", "Ute", "Ror", 1.0f, 0.01f)});
    start();
    // The smallest window the program allows; the pages' own layouts would keep it wider.
    form->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    form->centralWidget()->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    form->resize(740, 514);
    showActive();
    ASSERT_EQ(form->size(), QSize(740, 514));
    openProject(ProjectFiles{base}.general());
    showPage(MainWindow::ReviewPage);

    // The item delegate keeps PM_FocusFrameHMargin + 1 free on each side; the grid line takes 1.
    const int margin =
        2 * (grid()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid()) + 1) + 1;
    const QFontMetrics metrics(grid()->font());
    auto expectAllFit = [&](const char* list, std::initializer_list<const char*> samples) {
        SCOPED_TRACE(list);
        QStringList shown;
        for (int r = reports::FirstDataRow; r < grid()->model()->rowCount(); ++r)
            for (int c = 0; c < grid()->model()->columnCount(); ++c) {
                const QString text = cell(r, c);
                shown << text;
                if (text.isEmpty() || grid()->columnWidth(c) == 0)
                    continue;
                EXPECT_LE(metrics.horizontalAdvance(text), grid()->columnWidth(c) - margin)
                    << "row " << r << " column " << c << ": " << text.toStdString();
            }
        for (const char* sample : samples)
            EXPECT_TRUE(shown.contains(QString::fromUtf8(sample))) << sample;
    };
    page().IndatListButton->click();
    expectAllFit("input", {"1234.5", "ror-0", "radvent"});
    page().ResultListButton->click();
    expectAllFit("result", {"11000", "radvent(Kv=0.70)-10", "123.5K", "1.2M", "250.0K", "12.3"});
    // The column the rule leaves hidden stays hidden.
    EXPECT_EQ(grid()->columnWidth(1), 0);
}

TEST_F(ReviewPage, PageKeysScrollTheGridInsteadOfBrowsingSections) {
    openOnReviewPage(writeChain());
    const int shownSection = state().CurrentSection;
    grid()->setFocus();
    grid()->setCurrentIndex(grid()->model()->index(reports::FirstDataRow, 1));
    QTest::keyClick(grid(), Qt::Key_PageDown);
    const int down = grid()->currentIndex().row();
    EXPECT_GT(down, reports::FirstDataRow + 2) << "a page further down";
    QTest::keyClick(grid(), Qt::Key_PageUp);
    EXPECT_LT(grid()->currentIndex().row(), down);
    EXPECT_EQ(form->PageControl1->currentIndex(), MainWindow::ReviewPage);
    EXPECT_EQ(state().CurrentSection, shownSection);
    EXPECT_TRUE(prompter.log.empty());
}

TEST_F(ReviewPage, ErrorSearchThatReordersTheFileLeavesTheListAndTheSectionPageFollowingIt) {
    // The root section first: the order check moves it behind the section that continues into it.
    const std::filesystem::path base = projects / "Order";
    writeProject(base, defaultGeneral(),
                 {makeSection("2", "1", "Ror", 5.0f), makeSection("3", "2", "Ror", 5.0f, 0.01f)});
    openOnReviewPage(base);
    ASSERT_EQ(state().CurrentSection, 2); // the project opened on its last section, 3 - 2
    ASSERT_EQ(cell(3, 0), QStringLiteral("2 - 1"));

    form->SearchFelSpeedButton->click();
    ASSERT_EQ(readRecordAt<SectionRecord>(ProjectFiles{base}.sections(), 1).StartNode, "3") << "reordered";
    EXPECT_EQ(state().CurrentSection, 1) << "the section page follows its section, 3 - 2";

    // A double-click opens the section its row shows.
    for (int row : {3, 5}) {
        SCOPED_TRACE(row);
        showPage(MainWindow::ReviewPage);
        const QString shown = cell(row, 0);
        doubleClickRow(row);
        ASSERT_EQ(form->PageControl1->currentIndex(), MainWindow::SectionPage);
        EXPECT_EQ(edit("Startnr")->text() + QStringLiteral(" - ") + edit("Slutnr")->text(), shown);
    }
}

TEST_F(ReviewPage, ErrorSearchFollowsASectionWhoseNodesHoldSwedishLetters) {
    // The start nodes are compared as stored (Windows-1252) against the page's text (UTF-8).
    const std::filesystem::path base = projects / "Letters";
    writeProject(base, defaultGeneral(),
                 {makeSection("Å2", "Ä1", "Ror", 5.0f), makeSection("Ö3", "Å2", "Ror", 5.0f, 0.01f)});
    openOnReviewPage(base);
    ASSERT_EQ(state().CurrentSection, 2); // the project opened on its last section, Ö3 - Å2

    form->SearchFelSpeedButton->click();
    ASSERT_EQ(readRecordAt<SectionRecord>(ProjectFiles{base}.sections(), 1).StartNode, "Ö3") << "reordered";
    EXPECT_EQ(state().CurrentSection, 1) << "the section page follows its section, Ö3 - Å2";
    showPage(MainWindow::SectionPage);
    EXPECT_EQ(edit("Startnr")->text(), QStringLiteral("Ö3"));
}

TEST_F(ReviewPage, CalculationThatReordersTheFileKeepsTheSectionPageOnItsSection) {
    // The network of the fixture with its root section A moved to the front.
    std::vector<SectionRecord> sections = threeSectionNetwork();
    std::rotate(sections.begin(), sections.begin() + 2, sections.end());
    const std::filesystem::path base = projects / "Rotated";
    writeProject(base, defaultGeneral(), sections);
    start({path(ProjectFiles{base}.general())});
    showActive();
    state().CurrentSection = 1;
    showPage(MainWindow::SectionPage);
    ASSERT_EQ(edit("Startnr")->text(), QStringLiteral("2"));
    showPage(MainWindow::CalcPage);
    form->Kalkyl->Beraekna->click();
    const auto stored = readAllRecords<SectionRecord>(ProjectFiles{base}.sections());
    ASSERT_EQ(stored.back().StartNode, "2") << "the root section is last now";
    EXPECT_EQ(state().CurrentSection, 3);
    showPage(MainWindow::SectionPage);
    EXPECT_EQ(edit("Startnr")->text(), QStringLiteral("2"));
    EXPECT_EQ(edit("Slutnr")->text(), QStringLiteral("1"));
}

} // namespace
} // namespace vesklar::test

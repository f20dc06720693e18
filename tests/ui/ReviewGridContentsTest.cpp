// The review page's lists and material view, cell for cell and column for column, against the
// record taken of them on the example project and on a 1000-section project. The record lives in
// tests/data/review_grids; VESKLAR_WRITE_REVIEW_GRIDS=1 writes it anew from the grids shown.
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableView>
#include <fstream>
#include <sstream>

#include "ProjectTable.h"
#include "RegisterTable.h"
#include "support/TextFiles.h"
#include "ui/MainWindowFixture.h"
#include "ui/main/CalculationPage.h"
#include "ui/main/GranskaPage.h"

namespace vesklar::test {
namespace {

using ui::MainWindow;

const std::filesystem::path SourceDir{VESKLAR_SOURCE_DIR};

// Every text and width a grid shows: its column widths, header texts, row count and cells, one
// line each, the hidden header rows included.
std::string describe(const QTableView* grid) {
    std::ostringstream out;
    const QAbstractItemModel* model = grid->model();
    out << "columns " << model->columnCount() << " rows " << model->rowCount() << '\n';
    out << "widths";
    for (int c = 0; c < model->columnCount(); ++c)
        out << ' ' << grid->columnWidth(c);
    out << '\n';
    for (int c = 0; c < model->columnCount(); ++c)
        out << "header " << c << ": "
            << model->headerData(c, Qt::Horizontal)
                   .toString()
                   .replace(QLatin1Char('\n'), QLatin1Char('|'))
                   .toStdString()
            << '\n';
    for (int r = 0; r < model->rowCount(); ++r) {
        out << r << (grid->isRowHidden(r) ? " hidden" : "") << ':';
        for (int c = 0; c < model->columnCount(); ++c)
            out << '\t' << model->index(r, c).data().toString().toStdString();
        out << '\n';
    }
    out << "base " << grid->palette().color(QPalette::Base).name().toStdString() << '\n';
    return out.str();
}

class ReviewGridContents : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        for (const auto& entry : std::filesystem::directory_iterator(SourceDir / "data/registers"))
            tools::writeRegister(tools::parseRegisterTable(readTextFile(entry.path()), entry.path().string()),
                                 programDir.path());
    }

    // The example project as it is shipped.
    std::filesystem::path writeExample() {
        const auto villa =
            tools::parseProjectTable(readTextFile(SourceDir / "examples/Villa.txt"), "Villa.txt");
        const auto base = projects / "Villa";
        writeProject(base, villa.general, villa.sections);
        return base;
    }

    // 1000 sections on the example's registers: node i drains into node i / 2, stored feeders
    // first; the outer half are radiators with their own valves, some with control and shut-off
    // valves and info texts, so every kind of cell and valve row is shown.
    std::filesystem::path writeThousand() {
        const auto villa =
            tools::parseProjectTable(readTextFile(SourceDir / "examples/Villa.txt"), "Villa.txt");
        constexpr int N = 1000;
        std::vector<SectionRecord> sections;
        for (int node = N; node >= 1; --node) {
            const bool terminal = 2 * node > N;
            SectionRecord s = makeSection(std::to_string(node), std::to_string(node / 2),
                                          terminal ? "Koppar" : "Stal", 2.0f + static_cast<float>(node % 13),
                                          terminal ? 0.01f + 0.001f * static_cast<float>(node % 40) : 0.0f);
            if (terminal)
                s.ThrottleValve = node % 3 == 0 ? "Radvent" : "Injust";
            if (node % 97 == 0)
                s.ControlValve = "Styrvent";
            if (node % 50 == 0)
                s.ShutOffValve = "Kulvent";
            if (node % 9 == 0)
                s.InfoText = "Radiator " + std::to_string(node);
            if (node % 11 == 0)
                s.ExtraPressureDrop = 2500;
            sections.push_back(s);
        }
        const auto base = projects / "Stor";
        writeProject(base, villa.general, sections);
        return base;
    }

    void openCalculated(const std::filesystem::path& base) {
        start({path(ProjectFiles{base}.general())});
        form->resize(1024, 768);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        showPage(MainWindow::CalcPage);
        form->Kalkyl->Beraekna->click();
        prompter.clear();
        showPage(MainWindow::ReviewPage);
        QCoreApplication::processEvents();
    }

    // Every view of the review page in turn.
    std::string describeViews() {
        ui::GranskaPage& page = *form->Granska;
        std::ostringstream out;
        auto take = [&](const char* name, const QTableView* grid) {
            QCoreApplication::processEvents();
            out << "## " << name << '\n' << describe(grid);
        };
        page.IndatListButton->click();
        take("input list", page.StringGrid1);
        page.ResultListButton->click();
        take("result list", page.StringGrid1);
        page.DimWayCheckBox->setChecked(true);
        take("result list, dimensioning path", page.StringGrid1);
        page.IndatListButton->click();
        take("input list, dimensioning path", page.StringGrid1);
        page.DimWayCheckBox->setChecked(false);
        page.VentilFortButton->click();
        take("valve list", page.StringGrid1);
        page.SortCheckBox->setChecked(true);
        take("valve list, sorted", page.StringGrid1);
        page.SortCheckBox->setChecked(false);
        page.MtrlCheckBoxVal->setChecked(true);
        take("material view", page.StringGrid2);
        page.MtrlCheckBoxVal->setChecked(false);
        return out.str();
    }

    void expectRecorded(const std::string& name, const std::string& shown) {
        const auto file = SourceDir / "tests/data/review_grids" / (name + ".txt");
        if (qEnvironmentVariableIsSet("VESKLAR_WRITE_REVIEW_GRIDS")) {
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << shown;
            return;
        }
        const std::string recorded = readTextFile(file);
        ASSERT_FALSE(recorded.empty()) << file;
        // Line by line, so that a difference names its view and row.
        std::istringstream a(shown), b(recorded);
        std::string view, lineA, lineB;
        int line = 0;
        while (true) {
            const bool moreA = static_cast<bool>(std::getline(a, lineA));
            const bool moreB = static_cast<bool>(std::getline(b, lineB));
            ++line;
            if (!moreA || !moreB) {
                EXPECT_EQ(moreA, moreB) << "line " << line << " of " << name;
                break;
            }
            if (lineB.starts_with("## "))
                view = lineB;
            EXPECT_EQ(lineA, lineB) << name << ", " << view << ", line " << line;
        }
    }
};

TEST_F(ReviewGridContents, ExampleProjectShowsTheRecordedCellsAndWidths) {
    openCalculated(writeExample());
    ASSERT_TRUE(form->Granska->MtrlCheckBoxVal->isEnabled()) << "the example calculates";
    expectRecorded("example", describeViews());
}

TEST_F(ReviewGridContents, ThousandSectionsShowTheRecordedCellsAndWidths) {
    openCalculated(writeThousand());
    ASSERT_TRUE(form->Granska->MtrlCheckBoxVal->isEnabled()) << "the network calculates";
    expectRecorded("thousand", describeViews());
}

} // namespace
} // namespace vesklar::test

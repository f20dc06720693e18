// The proportional layout of the main window: the pure layout arithmetic, then the window at the
// smallest, a middle and a full-screen size.

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTableWidget>

#include "ui/common/FittingLabel.h"
#include "ui/CutTexts.h"
#include "ui/main/GeneralDataPage.h"
#include "ui/main/ProportionalLayout.h"
#include "ui/main/ReviewListsPage.h"
#include "ui/main/SectionInputPage.h"
#include "ui/MainWindowFixture.h"

namespace vesklar::test {
namespace {

using ui::layout::Bounds;

TEST(LayoutScaling, FontsAreCutTowardsZero) {
    // 0.016 × 514 = 8.22, × 600 = 9.6, × 1080 = 17.28; 0.02 × 410 = 8.2, × 390 = 7.8.
    const struct {
        int height, pageControl, page;
    } cases[] = {{514, 8, 10}, {600, 9, 12}, {1080, 17, 21}, {410, 6, 8}, {390, 6, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(ui::layout::pageControlFontSize(c.height), c.pageControl) << c.height;
        EXPECT_EQ(ui::layout::pageFontSize(c.height), c.page) << c.height;
    }
    // Row height Trunc(17 × size / 8): 17 × 9 / 8 = 19.1, 17 × 7 / 8 = 14.9.
    EXPECT_EQ(ui::layout::gridRowHeight(8), 17);
    EXPECT_EQ(ui::layout::gridRowHeight(9), 19);
    EXPECT_EQ(ui::layout::gridRowHeight(7), 14);
}

TEST(LayoutScaling, TabsTakeTheirCaptionWidthWhenTheShareIsTooNarrow) {
    // Six pages on 726 pixels: 726 / 6 − 1 = 120.
    EXPECT_EQ(ui::layout::tabWidth(726, {60, 90, 120, 50, 50, 80}), 120);
    EXPECT_EQ(ui::layout::tabWidth(726, {60, 90, 121, 50, 50, 80}), 0);
    // 1000 / 6 = 166 cut, − 1 = 165.
    EXPECT_EQ(ui::layout::tabWidth(1000, {60, 90, 121, 50, 50, 80}), 165);
    EXPECT_EQ(ui::layout::tabWidth(1000, {}), 0);
}

const ui::layout::FontMetrics metrics{.editHeight = 21, .labelHeight = 13, .textWidth = {}};

Bounds at(const ui::layout::PageLayout& page, const char* name) {
    const Bounds* b = page.find(name);
    EXPECT_NE(b, nullptr) << name;
    return b ? *b : Bounds{};
}

TEST(LayoutScaling, FilePageAtTheDesignSize) {
    // Page 718 × 410: gap 0.06 × 410 = 24.6 → 24.
    const auto page = ui::layout::filePage(718, 410, metrics);
    EXPECT_EQ(page.gap, 24);
    // Left 8 + 0.5 × 718 + 24 = 391; 0.34 × 718 = 244.1; 0.12 × 410 = 49.2.
    EXPECT_EQ(at(page, "AnvGroupBox"), (Bounds{391, 8, 244, 49}));
    // Below the users group: 8 + 49 + 24 = 81; 0.22 × 718 = 157.96; 0.4 × 410 = 164.
    EXPECT_EQ(at(page, "GroupBox6"), (Bounds{8, 81, 157, 164}));
    EXPECT_EQ(at(page, "GroupBox12"), (Bounds{189, 81, 157, 164})); // 8 + 157 + 24
    EXPECT_EQ(at(page, "MaterialData"), (Bounds{370, 81, 157, 164})); // 189 + 157 + 24
    // 81 + 164 + 24 = 269; 0.21 × 410 = 86.1.
    EXPECT_EQ(at(page, "TextStorlekGroupBox"), (Bounds{8, 269, 157, 86}));
    EXPECT_EQ(at(page, "RadioGroupSprak"), (Bounds{189, 269, 157, 86}));
    // Buttons: left 0.08 × 157 = 12.56, width 0.84 × 157 = 131.88, height 0.2 × 164 = 32.8, tops
    // 0.17, 0.45 and 0.72 × 164 = 27.88, 73.8, 118.08.
    EXPECT_EQ(at(page, "NyFilButton"), (Bounds{12, 27, 131, 32}));
    EXPECT_EQ(at(page, "SaveAsButton"), (Bounds{12, 73, 131, 32}));
    EXPECT_EQ(at(page, "KonverteringsButton"), (Bounds{12, 118, 131, 32}));
    // Users box at 0.36 × 49 = 17.64, 0.47 × 244 = 114.68 wide; "Ny" 5 further, 0.14 × 244 = 34.16;
    // "Redigera" 8 + 114 + 5 + 34 + 5 = 166, 0.26 × 244 = 63.44.
    EXPECT_EQ(at(page, "UserComboBox"), (Bounds{8, 17, 114, 21}));
    EXPECT_EQ(at(page, "NyAnvButton"), (Bounds{127, 17, 34, 21}));
    EXPECT_EQ(at(page, "RedigeraUserButton"), (Bounds{166, 17, 63, 21}));
}

TEST(LayoutScaling, GeneralPageAtTheDesignSize) {
    const auto page = ui::layout::generalPage(718, 410, metrics);
    // 0.8 × 718 = 574.4, 0.18 × 410 = 73.8.
    EXPECT_EQ(at(page, "GroupBox1"), (Bounds{8, 8, 574, 73}));
    EXPECT_EQ(at(page, "GroupBox2"), (Bounds{8, 105, 244, 49})); // 8 + 73 + 24
    // Right of the signature: 8 + 244 + 24 = 276, 0.18 × 718 = 129.24; the revision at 0.64 × 718.
    EXPECT_EQ(at(page, "GroupBox3"), (Bounds{276, 105, 129, 49}));
    EXPECT_EQ(at(page, "GroupBox4"), (Bounds{459, 105, 129, 49}));
    // 105 + 49 + 24 = 178; 0.14 × 718 = 100.52, 0.26 × 410 = 106.6; water 2.9 × 106 = 307.4.
    EXPECT_EQ(at(page, "EnhetsVal"), (Bounds{8, 178, 100, 106}));
    EXPECT_EQ(at(page, "Vattendata"), (Bounds{132, 178, 307, 106}));
    // 178 + 106 + 24 = 308; 2.15 × 49 = 105.35; basic throttling 2.91 × 49 = 142.59.
    EXPECT_EQ(at(page, "MinstaFlow"), (Bounds{8, 308, 105, 49}));
    EXPECT_EQ(at(page, "GroupBox5"), (Bounds{137, 308, 105, 49}));
    EXPECT_EQ(at(page, "Grundstrypning"), (Bounds{266, 308, 142, 49}));
    EXPECT_EQ(at(page, "KopplingsVentil"), (Bounds{432, 308, 142, 49}));
    // Edits that fill their group: width − 16; at 0.25 and 0.6 × 73 = 18.25, 43.8 in the plant group.
    EXPECT_EQ(at(page, "Anl"), (Bounds{8, 18, 558, 21}));
    EXPECT_EQ(at(page, "Anl1"), (Bounds{8, 43, 558, 21}));
    EXPECT_EQ(at(page, "Sign"), (Bounds{8, 19, 228, 21})); // 0.4 × 49 = 19.6
}

TEST(LayoutScaling, WaterDataCaptionsTakeTheirTextWidth) {
    ui::layout::FontMetrics sevenPerChar = metrics;
    sevenPerChar.textWidth = [](const std::string& text) { return 7 * static_cast<int>(text.size()); };
    const auto page = ui::layout::generalPage(718, 410, sevenPerChar);
    // The group is 307 × 106: columns split at 0.36 × 307 = 110.52, rows at 0.2 × 106 = 21.2, 0.45 × 106
    // = 47.7, 23 high (0.22 × 106 = 23.32). "Tillopp" 49 + 2 wide; its edit from 8 + 51 + 5 = 64 to 110 − 5.
    EXPECT_EQ(at(page, "TilloppsTempLabel"), (Bounds{8, 21, 51, 23}));
    EXPECT_EQ(at(page, "TilloppsTemp"), (Bounds{64, 21, 41, 23}));
    EXPECT_EQ(at(page, "ReturTemp"), (Bounds{8 + 37 + 5, 47, 55, 23})); // "Retur" 35 + 2
    // "Densitet kg/m3" 98 + 2 from 110; its edit from 215 to 307 − 8 = 299.
    EXPECT_EQ(at(page, "DensitetenLabel"), (Bounds{110, 21, 100, 23}));
    EXPECT_EQ(at(page, "Densiteten"), (Bounds{215, 21, 84, 23}));
}

TEST(LayoutScaling, SectionPagePanelsAtTheDesignSize) {
    const auto page = ui::layout::sectionPage(718, 410, metrics);
    // 0.19 × 718 = 136.42, 0.8 × 718 = 574.4; the 8 pixels left over split around the gap.
    EXPECT_EQ(at(page, "Panel3"), (Bounds{0, 0, 136, 410}));
    EXPECT_EQ(at(page, "Panel2"), (Bounds{140, 0, 574, 410}));
    // Gap 0.019 × 410 = 7.79; left 0.05 × 136 = 6.8; 0.9 × 136 = 122.4; 0.19 × 410 = 77.9.
    EXPECT_EQ(at(page, "GroupBox8"), (Bounds{6, 7, 122, 77}));
    EXPECT_EQ(at(page, "GroupBox9"), (Bounds{6, 91, 122, 69})); // 7 + 77 + 7; 0.17 × 410 = 69.7
    // The new-section panel at 0.86 × 410 = 352.6, 0.1 × 410 = 41 high.
    EXPECT_EQ(at(page, "Panel5"), (Bounds{6, 352, 122, 41}));
    // Copy group 122 × 77 at 7 + 77 + 7 + 69 + 7 = 167: buttons at 0.08 × 122 = 9.76, 0.84 × 122 = 102.48
    // wide, 0.22 × 77 = 16.94 high, tops 0.2 × 77 = 15.4 and 0.74 × 77 = 56.98.
    EXPECT_EQ(at(page, "GroupBox10"), (Bounds{6, 167, 122, 77}));
    EXPECT_EQ(at(page, "StrackSoek"), (Bounds{9, 15, 102, 16}));
    EXPECT_EQ(at(page, "SubRutinButton"), (Bounds{9, 56, 102, 16}));
}

// Three pixels a character (code points, so "ö" counts once): every caption then fits the
// column Trunc(85 × s / 8), and the edits take their fractions.
int threePerChar(const std::string& text) {
    return 3 * static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

TEST(LayoutScaling, SectionRightPanelRowsFollowThePanelSize) {
    ui::layout::FontMetrics m = metrics;
    m.textWidth = threePerChar;
    // Pages of the smallest window (740 × 514 gives a page 718 × 421), the size the pages were drawn
    // for (718 × 410) and a full screen (1920 × 1080 gives 1898 × 975). The right panel is 0.8 of the
    // page wide and as high: 0.8 × 718 = 574.4, 0.8 × 1898 = 1518.4.
    const struct {
        int w, h;
        int fontSize, rowHeight, rowGap, labelWidth;
    } cases[] = {
        // 0.02 × 421 = 8.42; 0.053 × 421 = 22.31; 22 / 4 = 5.5; 85 × 8 / 8 = 85.
        {718, 421, 8, 22, 5, 85},
        // 0.02 × 410 = 8.2; 0.053 × 410 = 21.73; 21 / 4 = 5.25.
        {718, 410, 8, 21, 5, 85},
        // 0.02 × 975 = 19.5; 0.053 × 975 = 51.68; 51 / 4 = 12.75; 85 × 19 / 8 = 201.9.
        {1898, 975, 19, 51, 12, 201},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const auto page = ui::layout::sectionPage(c.w, c.h, m);
        const Bounds p2 = at(page, "Panel2");
        const int w2 = p2.width;
        const auto rows = ui::layout::sectionRows(p2.height, m);
        EXPECT_EQ(rows.fontSize, c.fontSize);
        EXPECT_EQ(rows.rowHeight, c.rowHeight);
        EXPECT_EQ(rows.rowGap, c.rowGap);
        EXPECT_EQ(rows.labelWidth, c.labelWidth);
        // The edit column 30 right of the label column at 8.
        const int E = 8 + c.labelWidth + 30;
        EXPECT_EQ(rows.editLeft, E);
        const int r = c.rowHeight;
        const int step = r + c.rowGap;
        const auto rowTop = [&](int row) { return 6 + row * step; };
        EXPECT_EQ(at(page, "StartnrLabel"), (Bounds{8, 6, c.labelWidth, r}));
        // 0.13 × 574.4 → 74, 0.13 × 1518 = 197.34.
        const int nodes = static_cast<int>(0.13 * w2);
        EXPECT_EQ(at(page, "Startnr"), (Bounds{E, 6, nodes, r}));
        EXPECT_EQ(at(page, "Slutnr"), (Bounds{E + nodes + 20, 6, nodes, r}));
        EXPECT_EQ(at(page, "OvergKod"), (Bounds{E, rowTop(1), static_cast<int>(0.05 * w2), r}));
        // Pipe material 0.15 × 574 = 86.1, its dimension q to its right, 0.1 × 574 = 57.4.
        const int pipe = static_cast<int>(0.15 * w2);
        EXPECT_EQ(at(page, "RorMaterialBox"), (Bounds{E, rowTop(2), pipe, r}));
        EXPECT_EQ(at(page, "RorDimValBox"), (Bounds{E + pipe + c.rowGap, rowTop(2), static_cast<int>(0.1 * w2), r}));
        // Length, flow and bends 0.07 × 574 = 40.18.
        const int length = static_cast<int>(0.07 * w2);
        EXPECT_EQ(at(page, "Langd"), (Bounds{E, rowTop(3), length, r}));
        EXPECT_EQ(at(page, "Flode"), (Bounds{E, rowTop(4), length, r}));
        EXPECT_EQ(at(page, "RedFakt").width, length);
        // The unit label as wide as its longest text, "Flöde         l/h": 17 × 3 + 2.
        EXPECT_EQ(at(page, "LabelFlode"), (Bounds{E + length + 5, rowTop(4), std::max(r, 53), r}));
        EXPECT_EQ(at(page, "VentilValBox"), (Bounds{E, rowTop(5), pipe, r}));
        // The throttle valve's panel 0.27 × 574 = 154.98, as high as its spin edit + 6.
        EXPECT_EQ(at(page, "VentilPanel"),
                  (Bounds{E + pipe + c.rowGap, rowTop(5) - 3, static_cast<int>(0.27 * w2), r + 6}));
        // Spin edits 5 × the font size wide: 40 and 95.
        EXPECT_EQ(at(page, "RelativVentStorlek"), (Bounds{0, 3, 5 * c.fontSize, r}));
        EXPECT_EQ(at(page, "Auktoritet").width, 5 * c.fontSize);
        // The Kvs box Trunc(65 × s / 8): 65 and 65 × 19 / 8 = 154.4.
        EXPECT_EQ(at(page, "KvsVal").width, 65 * c.fontSize / 8);
        EXPECT_EQ(at(page, "StyrValBox"), (Bounds{E, rowTop(6), pipe, r}));
        EXPECT_EQ(at(page, "AventilValBox"), (Bounds{E, rowTop(7), pipe, r}));
        EXPECT_EQ(at(page, "Bojar"), (Bounds{E, rowTop(8), length, r}));
        // The resistance group at left 8, 0.15 × 421 = 63.15, × 410 = 61.5, × 975 = 146.25 high, its
        // edits at 0.22 and 0.6 of that, in line with the edit column.
        const int groupHeight = static_cast<int>(0.15 * c.h);
        const Bounds group = at(page, "GroupBox7");
        EXPECT_EQ(group, (Bounds{8, rowTop(9), E - 8 + length + 8, groupHeight}));
        EXPECT_EQ(at(page, "SpecMotst"), (Bounds{E - 8, static_cast<int>(0.22 * groupHeight), length, r}));
        EXPECT_EQ(at(page, "KSI"), (Bounds{E - 8, static_cast<int>(0.6 * groupHeight), length, r}));
        // The info text 0.56 × w2 right of the group, level with its foot; its caption 0.24 × w2.
        const Bounds info = at(page, "StrakInfo");
        EXPECT_EQ(info, (Bounds{group.right() + c.rowGap, group.bottom() - r, static_cast<int>(0.56 * w2), r}));
        EXPECT_EQ(at(page, "InfoStracka"), (Bounds{info.left, info.top - 13 - 2, static_cast<int>(0.24 * w2), 13}));
        const Bounds volume = at(page, "VattenVolym");
        EXPECT_EQ(volume, (Bounds{E, group.bottom() + c.rowGap, length, r}));
        // The memo fills the rest of the panel.
        EXPECT_EQ(at(page, "Memo2"), (Bounds{8, volume.bottom() + c.rowGap, w2 - 16,
                                             p2.height - volume.bottom() - c.rowGap - 6}));
    }
}

TEST(LayoutScaling, SectionRightPanelWidensWhatItsTextsNeed) {
    // Seven pixels a character at the size the pages were drawn for: "Rörmaterial / dimension" (23)
    // widens the label column from 85 to 23 × 7 + 2 = 163; the edit column then starts at
    // 8 + 163 + 30 = 201.
    ui::layout::FontMetrics m = metrics;
    m.textWidth = [](const std::string& text) { return 7 * threePerChar(text) / 3; };
    const auto page = ui::layout::sectionPage(718, 410, m);
    const auto rows = ui::layout::sectionRows(410, m);
    EXPECT_EQ(rows.labelWidth, 163);
    EXPECT_EQ(at(page, "Startnr").left, 201);
    // The flow shows up to 7 characters: 49 + an edit's 8 outgrow 0.07 × 574 = 40.
    EXPECT_EQ(at(page, "Flode").width, 57);
    EXPECT_EQ(at(page, "RedFakt").width, 57);
    // The offset spin edit needs "-3" 14 + 24 = 38 < 5 × 8; the authority "100" 21 + 24 = 45 > 40.
    EXPECT_EQ(at(page, "RelativVentStorlek").width, 40);
    EXPECT_EQ(at(page, "Auktoritet").width, 45);
    // The Kvs box "000,00" 42 + 26 = 68 > 65.
    EXPECT_EQ(at(page, "KvsVal").width, 68);
    // The control valve's panel takes what it shows: "Kvs" 23, 5, 68, 5, the authority panel
    // ("Auktoritet %" 86 + 5 + 45 = 136), 5.
    EXPECT_EQ(at(page, "AuktoritetsPanel").width, 136);
    EXPECT_EQ(at(page, "StyrPanel").width, 23 + 5 + 68 + 5 + 136 + 5);
}

bool overlap(const Bounds& a, const Bounds& b) {
    return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

TEST(LayoutScaling, ControlsStayInsideTheirParentAndApartAtEverySize) {
    // Page sizes of the smallest window, the size the pages were drawn for and a full screen.
    const std::pair<int, int> sizes[] = {{732, 380}, {718, 410}, {718, 421}, {1912, 960}, {1898, 975}};
    using Layout = ui::layout::PageLayout (*)(int, int, const ui::layout::FontMetrics&);
    const std::pair<const char*, Layout> pages[] = {
        {"file", ui::layout::filePage}, {"general", ui::layout::generalPage}, {"section", ui::layout::sectionPage}};
    for (const auto& [w, h] : sizes)
        for (const auto& [name, make] : pages) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(w) + "x" + std::to_string(h));
            const auto page = make(w, h, metrics);
            for (std::size_t i = 0; i < page.controls.size(); ++i) {
                const auto& c = page.controls[i];
                const Bounds parent = c.parent.empty() ? Bounds{0, 0, w, h} : at(page, c.parent.c_str());
                EXPECT_GE(c.bounds.left, 0) << c.name;
                EXPECT_GE(c.bounds.top, 0) << c.name;
                EXPECT_LE(c.bounds.right(), parent.width) << c.name;
                EXPECT_LE(c.bounds.bottom(), parent.height) << c.name;
                for (std::size_t j = i + 1; j < page.controls.size(); ++j) {
                    if (page.controls[j].parent == c.parent) {
                        EXPECT_FALSE(overlap(c.bounds, page.controls[j].bounds))
                            << c.name << " and " << page.controls[j].name;
                    }
                }
            }
        }
}

class LayoutScalingWindow : public MainWindowFixture {
protected:
    // Every label, button and check box of the page at least as wide as its text, and no two
    // visible controls of one parent overlapping.
    void expectReadable(QWidget* page) {
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(page))
                continue;
            QString text;
            int extra = 0;
            if (auto* label = qobject_cast<QLabel*>(w))
                text = label->text();
            else if (auto* box = qobject_cast<QCheckBox*>(w)) {
                text = box->text();
                extra = 16; // the box itself
            } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
                text = radio->text();
                extra = 16;
            } else if (auto* button = qobject_cast<QPushButton*>(w))
                text = button->text();
            text.remove(QLatin1Char('&'));
            if (!text.isEmpty()) {
                EXPECT_GE(w->width(), w->fontMetrics().horizontalAdvance(text) + extra)
                    << w->objectName().toStdString() << " \"" << text.toStdString() << "\"";
            }
            // An edit (also the text field of a choice box or spin edit) shows its whole text
            // inside its frame and its margins of 2 a side.
            if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->text().isEmpty()) {
                const QFontMetrics fm = edit->fontMetrics();
                const int frame = edit->hasFrame() ? edit->minimumSizeHint().width() - fm.maxWidth() : 0;
                EXPECT_GE(edit->width(), fm.horizontalAdvance(edit->text()) + frame + 4)
                    << edit->objectName().toStdString() << " \"" << edit->text().toStdString() << "\"";
            }
        }
        QList<QWidget*> parents = page->findChildren<QWidget*>();
        parents << page;
        for (QWidget* parent : parents) {
            QList<QWidget*> shown;
            for (QObject* o : parent->children())
                if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisibleTo(page) && !w->isWindow())
                    shown << w;
            for (int i = 0; i < shown.size(); ++i)
                for (int j = i + 1; j < shown.size(); ++j) {
                    EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                        << shown[i]->objectName().toStdString() << " and " << shown[j]->objectName().toStdString();
                }
        }
    }
};

TEST_F(LayoutScalingWindow, PagesAreReadableFromTheSmallestWindowToAFullScreen) {
    start();
    showActive();
    const QSize sizes[] = {{ui::layout::MinimumWindowWidth, ui::layout::MinimumWindowHeight}, {1000, 700}, {1920, 1080}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        form->resize(size);
        QApplication::processEvents();
        ASSERT_EQ(form->size(), size);
        // The page control's font follows the window's height: 0.016 × 514 = 8.2 → 8.
        EXPECT_EQ(form->PageControl1->font().pointSize(), static_cast<int>(0.016 * size.height()));
        for (int p : {ui::MainWindow::FilePage, ui::MainWindow::GeneralPage, ui::MainWindow::SectionPage}) {
            showPage(p);
            QApplication::processEvents();
            QWidget* page = form->PageControl1->currentWidget();
            SCOPED_TRACE(page->objectName().toStdString());
            // The section page's font follows its right panel, as high as the page.
            EXPECT_EQ(page->font().pointSize(), std::max(static_cast<int>(0.02 * page->height()), 1));
            expectReadable(page);
        }
        // The review grids' rows follow the page control's font.
        EXPECT_EQ(form->Granska->StringGrid1->verticalHeader()->defaultSectionSize(),
                  17 * form->PageControl1->font().pointSize() / 8);
    }
    // The window cannot be made smaller than its minimum.
    form->resize(600, 400);
    QApplication::processEvents();
    EXPECT_EQ(form->size(), QSize(ui::layout::MinimumWindowWidth, ui::layout::MinimumWindowHeight));
}

TEST_F(LayoutScalingWindow, SectionPageShowsEveryCaptionAndValueWhole) {
    start();
    showActive();
    showPage(ui::MainWindow::SectionPage);
    ui::SectionInputPage* page = form->StrackInMatning;
    // The longest values the page shows: node numbers of 10, numbers of 7 characters (the length
    // 5), the widest offset and authority, and the sample registers' names.
    for (const auto& [edit, text] : {std::pair{page->Startnr, "1234567890"}, {page->Slutnr, "1234567890"},
                                     {page->OvergKod, "4"}, {page->Langd, "123.5"}, {page->Flode, "12345.6"},
                                     {page->RedFakt, "1.00"}, {page->Bojar, "12.0"}, {page->SpecMotst, "1234567"},
                                     {page->KSI, "12.5"}, {page->VattenVolym, "1234567"}})
        edit->setText(QString::fromLatin1(text));
    for (const auto& [box, text] : {std::pair{page->RorMaterialBox, "Koppar"}, {page->RorDimValBox, "125"},
                                    {page->VentilValBox, "Injust"}, {page->StyrValBox, "Styrvent"},
                                    {page->AventilValBox, "Kulvent"}, {page->KvsVal, "100.00"}})
        box->setEditText(QString::fromLatin1(text));
    page->RelativVentStorlek->setValue(-3);
    page->Auktoritet->setValue(100);
    page->VentilPanel->show();
    page->StyrPanel->show();
    page->AuktoritetsPanel->show();
    // The smallest window, the client area the window was drawn for (below the minimum, which Qt
    // counts without the frame, so it is lowered here) and a full screen.
    form->setMinimumSize(ui::layout::DesignClientWidth, ui::layout::DesignClientHeight);
    const QSize sizes[] = {{ui::layout::MinimumWindowWidth, ui::layout::MinimumWindowHeight},
                           {ui::layout::DesignClientWidth, ui::layout::DesignClientHeight},
                           {1920, 1080}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        form->resize(size);
        QApplication::processEvents();
        ASSERT_EQ(form->size(), size);
        // The page's font from its right panel's height, the row height 0.053 of it.
        const int h2 = page->Panel2->height();
        EXPECT_EQ(page->font().pointSize(), static_cast<int>(0.02 * h2));
        EXPECT_EQ(page->Langd->height(), static_cast<int>(0.053 * h2));
        EXPECT_EQ(page->RorMaterialBox->width(), static_cast<int>(0.15 * page->Panel2->width()));
        expectReadable(page);
        // The code buttons open clear of every row's controls.
        page->VentilPanel->hide();
        page->StyrPanel->hide();
        page->KodBox->show();
        expectReadable(page);
        page->KodBox->hide();
        page->VentilPanel->show();
        page->StyrPanel->show();
    }
}

TEST_F(LayoutScalingWindow, TabsShareTheWidthUnlessACaptionIsLonger) {
    start();
    showActive();
    QTabBar* bar = form->PageControl1->tabBar();
    const auto shareOfEach = [&] {
        for (int i = 1; i < bar->count(); ++i)
            if (bar->tabRect(i).width() != bar->tabRect(0).width())
                return false;
        return true;
    };
    // A full screen: 1898 / 6 − 1 = 315 holds every caption, so the tabs share the width.
    form->resize(1920, 1080);
    QApplication::processEvents();
    EXPECT_TRUE(shareOfEach());
    // A caption with the tab's padding, in the tabs' own font.
    const auto needs = [&](const QString& caption) {
        QStyleOptionTab option;
        option.initFrom(bar);
        return bar->fontMetrics().horizontalAdvance(caption) +
               bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, bar);
    };
    // A long caption still within the share keeps the equal tabs.
    const QString longCaption = QStringLiteral("Allmänna indata, vatten");
    form->PageControl1->setTabText(1, longCaption);
    form->resize(1920, 1079);
    QApplication::processEvents();
    ASSERT_LT(needs(longCaption), form->PageControl1->width() / bar->count() - 1);
    EXPECT_TRUE(shareOfEach());
    // The narrowest window: 718 / 6 − 1 = 118 is too narrow for it, so each tab takes its caption.
    form->resize(ui::layout::MinimumWindowWidth, ui::layout::MinimumWindowHeight);
    QApplication::processEvents();
    ASSERT_GT(needs(longCaption), form->PageControl1->width() / bar->count() - 1);
    EXPECT_FALSE(shareOfEach());
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i))) << i;
}

TEST_F(LayoutScalingWindow, EveryTabCaptionFitsItsTabInTheFontItIsDrawnIn) {
    start();
    showActive();
    // The tabs are drawn in the page control's font, which grows with the window: at 1000 × 700
    // an equal share of 1000 / 6 − 1 = 165 is too narrow for "Generella ändringar" at 11 points
    // with the tab's own padding, so every tab takes its caption's width.
    const QSize sizes[] = {{ui::layout::MinimumWindowWidth, ui::layout::MinimumWindowHeight},
                           {1000, 700},
                           {1024, 768},
                           {1920, 1080}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        form->resize(size);
        QApplication::processEvents();
        QTabBar* bar = form->PageControl1->tabBar();
        EXPECT_EQ(bar->font().pointSize(), static_cast<int>(0.016 * size.height()));
        const std::vector<CutText> cuts = cutTexts(bar);
        EXPECT_TRUE(cuts.empty()) << describe(cuts);
        // No tab is pushed out of sight either.
        EXPECT_LE(bar->tabRect(bar->count() - 1).right(), bar->width());
    }
}

TEST_F(LayoutScalingWindow, ReviewPageAndItsGridsTakeThePageControlsFont) {
    start();
    showActive();
    showPage(ui::MainWindow::ReviewPage);
    // 0.016 × 514 = 8.2, × 700 = 11.2, × 768 = 12.3, × 1080 = 17.3; rows Trunc(17 × size / 8):
    // 17, 23, 25, 36.
    const struct {
        int height, size, row;
    } cases[] = {{514, 8, 17}, {700, 11, 23}, {768, 12, 25}, {1080, 17, 36}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        form->resize(1000, c.height);
        QApplication::processEvents();
        ASSERT_EQ(form->PageControl1->font().pointSize(), c.size);
        EXPECT_EQ(form->Granska->font().pointSize(), c.size);
        for (QTableView* grid : {form->Granska->StringGrid1, form->Granska->StringGrid2}) {
            EXPECT_EQ(grid->font().pointSize(), c.size) << grid->objectName().toStdString();
            EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), c.row)
                << grid->objectName().toStdString();
        }
    }
}

TEST_F(LayoutScalingWindow, LongProjectPathShowsWholeAboveThePages) {
    const std::filesystem::path folder = projects / "Kunder 2026" / "Ekbacken radiatorsystem etapp 2";
    std::filesystem::create_directories(folder);
    const ProjectFiles project =
        writeProject(folder / "Ekbacken hus 14-22", defaultGeneral(), {makeSection("1", "R")});
    start({path(project.general())});
    showActive();
    auto* label = qobject_cast<ui::FittingLabel*>(form->VisaFilNamn);
    ASSERT_NE(label, nullptr);
    for (const QSize& size : {QSize(740, 514), QSize(1000, 700), QSize(1920, 1080)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        form->resize(size);
        QApplication::processEvents();
        ASSERT_EQ(label->text(), path(folder / "Ekbacken hus 14-22"));
        const std::vector<CutText> cuts = cutTexts(label);
        EXPECT_TRUE(cuts.empty()) << describe(cuts);
        EXPECT_GE(label->font().pointSize(), 6);
        EXPECT_LE(label->font().pointSize(), form->font().pointSize());
    }
    // With room enough the path keeps the window's own font.
    EXPECT_EQ(label->font().pointSize(), form->font().pointSize());
}

TEST_F(LayoutScalingWindow, FilePageGroupsFollowTheirFractions) {
    start();
    showActive();
    form->resize(1000, 700);
    showPage(ui::MainWindow::FilePage);
    QApplication::processEvents();
    QWidget* page = form->Filhantering;
    const int w = page->width();
    const int h = page->height();
    // 0.22 × W wide and 0.4 × H high, as the layout function gives it.
    EXPECT_EQ(form->Filhantering->GroupBox6->width(), static_cast<int>(0.22 * w));
    EXPECT_EQ(form->Filhantering->GroupBox6->height(), static_cast<int>(0.4 * h));
    EXPECT_EQ(form->Filhantering->NyFilButton->width(), static_cast<int>(0.84 * form->Filhantering->GroupBox6->width()));
}

} // namespace
} // namespace vesklar::test

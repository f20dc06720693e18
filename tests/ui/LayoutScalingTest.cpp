// The proportional layout of the main window: the pure layout arithmetic, then the window at the
// smallest, a middle and a full-screen size.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>

#include "ui/MainWindowFixture.h"
#include "ui/main/AllmIndataPage.h"
#include "ui/main/GranskaPage.h"
#include "ui/main/Omskalning.h"
#include "ui/main/StrackInMatningPage.h"

namespace vesklar::test {
namespace {

using ui::layout::Bounds;

TEST(LayoutScaling, FontsAreCutTowardsZero) {
    // 0.016 × 514 = 8.22, × 600 = 9.6, × 1080 = 17.28; 0.02 × 410 = 8.2, × 390 = 7.8.
    const struct {
        // Each case is a window height, the page-control size (0.016 × height, cut) and the page
        // size (0.02 × height, cut). For example, 410 gives 6.56 → 6 and 8.2 → 8, and 390 gives
        // 6.24 → 6 and 7.8 → 7.
        int height, pageControl, page;
    } cases[] = {{514, 8, 10}, {600, 9, 12}, {1080, 17, 21}, {410, 6, 8}, {390, 6, 7}};
    // Streaming the height into both expectations names the failing case in the test output.
    for (const auto& c : cases) {
        EXPECT_EQ(ui::layout::pageControlFontSize(c.height), c.pageControl) << c.height;
        EXPECT_EQ(ui::layout::pageFontSize(c.height), c.page) << c.height;
    }
    // Row height Trunc(17 × size / 8): 17 × 9 / 8 = 19.1, 17 × 7 / 8 = 14.9.
    EXPECT_EQ(ui::layout::gridRowHeight(8), 17);
    // 17 × 9 = 153, and 153 / 8 = 19.125, which is cut to 19.
    EXPECT_EQ(ui::layout::gridRowHeight(9), 19);
    // 14.9 would round to 15, so the expected 14 shows that the height is cut rather than rounded.
    EXPECT_EQ(ui::layout::gridRowHeight(7), 14);
}

// tabWidth gives the even share of the width less one when every caption fits that share, and 0
// when any caption is wider than the share.
TEST(LayoutScaling, TabsTakeTheirCaptionWidthWhenTheShareIsTooNarrow) {
    // Six pages on 726 pixels: 726 / 6 − 1 = 120.
    EXPECT_EQ(ui::layout::tabWidth(726, {60, 90, 120, 50, 50, 80}), 120);
    // One caption of 121 exceeds the 120 share, so the result falls to 0. The 120 caption above
    // shows that a caption exactly as wide as the share still fits.
    EXPECT_EQ(ui::layout::tabWidth(726, {60, 90, 121, 50, 50, 80}), 0);
    // 1000 / 6 = 166 cut, − 1 = 165.
    EXPECT_EQ(ui::layout::tabWidth(1000, {60, 90, 121, 50, 50, 80}), 165);
    // With no pages the result is 0.
    EXPECT_EQ(ui::layout::tabWidth(1000, {}), 0);
}

// These metrics are shared by the layout tests. Edits are 21 high and labels 13 high. No
// text-width function is set here; WaterDataCaptionsTakeTheirTextWidth sets one.
const ui::layout::FontMetrics metrics{.editHeight = 21, .labelHeight = 13, .textWidth = {}};

// Looks a control up by name. A missing name fails the test and reports that name. An empty Bounds
// is returned instead of dereferencing null, so the comparisons that follow fail against zeros
// instead of crashing.
Bounds at(const ui::layout::PageLayout& page, const char* name) {
    const Bounds* b = page.find(name);
    EXPECT_NE(b, nullptr) << name;
    return b ? *b : Bounds{};
}

TEST(LayoutScaling, FilePageAtTheDesignSize) {
    // Page 718 × 410: gap 0.06 × 410 = 24.6 → 24.
    const auto page = ui::layout::filePage(718, 410, metrics);
    // This one gap separates the groups both across and down the page in the expectations below.
    EXPECT_EQ(page.gap, 24);
    // Left 8 + 0.5 × 718 + 24 = 391; 0.34 × 718 = 244.1; 0.12 × 410 = 49.2.
    EXPECT_EQ(at(page, "AnvGroupBox"), (Bounds{391, 8, 244, 49}));
    // Below the users group: 8 + 49 + 24 = 81; 0.22 × 718 = 157.96; 0.4 × 410 = 164.
    EXPECT_EQ(at(page, "GroupBox6"), (Bounds{8, 81, 157, 164}));
    EXPECT_EQ(at(page, "GroupBox12"), (Bounds{189, 81, 157, 164})); // 8 + 157 + 24
    EXPECT_EQ(at(page, "MaterialData"), (Bounds{370, 81, 157, 164})); // 189 + 157 + 24
    // 81 + 164 + 24 = 269; 0.21 × 410 = 86.1.
    EXPECT_EQ(at(page, "TextStorlekGroupBox"), (Bounds{8, 269, 157, 86}));
    // The language group takes the second column, like GroupBox12 at 189, and is the same 157 × 86
    // as the text-size group.
    EXPECT_EQ(at(page, "RadioGroupSprak"), (Bounds{189, 269, 157, 86}));
    // Buttons: left 0.08 × 157 = 12.56, width 0.84 × 157 = 131.88, height 0.2 × 164 = 32.8, tops
    // 0.17, 0.45 and 0.72 × 164 = 27.88, 73.8, 118.08.
    EXPECT_EQ(at(page, "NyFilButton"), (Bounds{12, 27, 131, 32}));
    // The buttons are placed relative to GroupBox6, not to the page: 73 is 73.8 cut, and 118 is
    // 118.08 cut.
    EXPECT_EQ(at(page, "SaveAsButton"), (Bounds{12, 73, 131, 32}));
    EXPECT_EQ(at(page, "KonverteringsButton"), (Bounds{12, 118, 131, 32}));
    // Users box at 0.36 × 49 = 17.64, 0.47 × 244 = 114.68 wide; "Ny" 5 further, 0.14 × 244 = 34.16;
    // "Redigera" 8 + 114 + 5 + 34 + 5 = 166, 0.26 × 244 = 63.44.
    EXPECT_EQ(at(page, "UserComboBox"), (Bounds{8, 17, 114, 21}));
    // 8 + 114 + 5 = 127 puts the button just right of the combo box.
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
    // The revision group's left is 0.64 × 718 = 459.52, cut to 459. It has the same size as the
    // signature's right neighbour.
    EXPECT_EQ(at(page, "GroupBox4"), (Bounds{459, 105, 129, 49}));
    // 105 + 49 + 24 = 178; 0.14 × 718 = 100.52, 0.26 × 410 = 106.6; water 2.9 × 106 = 307.4.
    EXPECT_EQ(at(page, "EnhetsVal"), (Bounds{8, 178, 100, 106}));
    // The water group's left is 8 + 100 + 24 = 132. Its width comes from the units group's height
    // (2.9 × 106), not from the page width.
    EXPECT_EQ(at(page, "Vattendata"), (Bounds{132, 178, 307, 106}));
    // 178 + 106 + 24 = 308; 2.15 × 49 = 105.35; basic throttling 2.91 × 49 = 142.59.
    EXPECT_EQ(at(page, "MinstaFlow"), (Bounds{8, 308, 105, 49}));
    // 8 + 105 + 24 = 137.
    EXPECT_EQ(at(page, "GroupBox5"), (Bounds{137, 308, 105, 49}));
    // 137 + 105 + 24 = 266.
    EXPECT_EQ(at(page, "Grundstrypning"), (Bounds{266, 308, 142, 49}));
    // 266 + 142 + 24 = 432, the same width as the basic-throttling group.
    EXPECT_EQ(at(page, "KopplingsVentil"), (Bounds{432, 308, 142, 49}));
    // Edits that fill their group: width − 16; at 0.25 and 0.6 × 73 = 18.25, 43.8 in the plant group.
    EXPECT_EQ(at(page, "Anl"), (Bounds{8, 18, 558, 21}));
    EXPECT_EQ(at(page, "Anl1"), (Bounds{8, 43, 558, 21}));
    // The signature group is 244 wide, so the edit is 244 − 16 = 228.
    EXPECT_EQ(at(page, "Sign"), (Bounds{8, 19, 228, 21})); // 0.4 × 49 = 19.6
}

TEST(LayoutScaling, WaterDataCaptionsTakeTheirTextWidth) {
    ui::layout::FontMetrics sevenPerChar = metrics;
    // Seven pixels per character makes every caption width easy to check by hand.
    sevenPerChar.textWidth = [](const std::string& text) { return 7 * static_cast<int>(text.size()); };
    const auto page = ui::layout::generalPage(718, 410, sevenPerChar);
    // The group is 307 × 106: columns split at 0.36 × 307 = 110.52, rows at 0.2 × 106 = 21.2, 0.45 × 106
    // = 47.7, 23 high (0.22 × 106 = 23.32). "Tillopp" 49 + 2 wide; its edit from 8 + 51 + 5 = 64 to 110 − 5.
    EXPECT_EQ(at(page, "TilloppsTempLabel"), (Bounds{8, 21, 51, 23}));
    EXPECT_EQ(at(page, "TilloppsTemp"), (Bounds{64, 21, 41, 23}));
    // The edit runs from 8 + 37 + 5 = 50 up to 110 − 5 = 105, which makes it 55 wide.
    EXPECT_EQ(at(page, "ReturTemp"), (Bounds{8 + 37 + 5, 47, 55, 23})); // "Retur" 35 + 2
    // "Densitet kg/m3" 98 + 2 from 110; its edit from 215 to 307 − 8 = 299.
    EXPECT_EQ(at(page, "DensitetenLabel"), (Bounds{110, 21, 100, 23}));
    // 110 + 100 + 5 = 215 is the left edge, and 299 − 215 = 84 is the width.
    EXPECT_EQ(at(page, "Densiteten"), (Bounds{215, 21, 84, 23}));
}

TEST(LayoutScaling, SectionPagePanelsAtTheDesignSize) {
    const auto page = ui::layout::sectionPage(718, 410, metrics);
    // 0.19 × 718 = 136.42, 0.8 × 718 = 574.4; the 8 pixels left over split around the gap.
    EXPECT_EQ(at(page, "Panel3"), (Bounds{0, 0, 136, 410}));
    // 718 − 136 − 574 = 8 pixels are spare. Half of them go before the gap, so the panel starts at
    // 136 + 4 = 140 and ends 4 short of the page's right edge.
    EXPECT_EQ(at(page, "Panel2"), (Bounds{140, 0, 574, 410}));
    // Gap 0.019 × 410 = 7.79; left 0.05 × 136 = 6.8; 0.9 × 136 = 122.4; 0.19 × 410 = 77.9.
    EXPECT_EQ(at(page, "GroupBox8"), (Bounds{6, 7, 122, 77}));
    EXPECT_EQ(at(page, "GroupBox9"), (Bounds{6, 91, 122, 69})); // 7 + 77 + 7; 0.17 × 410 = 69.7
    // The new-section panel at 0.86 × 410 = 352.6, 0.1 × 410 = 41 high.
    EXPECT_EQ(at(page, "Panel5"), (Bounds{6, 352, 122, 41}));
    // Copy group 122 × 77 at 7 + 77 + 7 + 69 + 7 = 167: buttons at 0.08 × 122 = 9.76, 0.84 × 122 = 102.48
    // wide, 0.22 × 77 = 16.94 high, tops 0.2 × 77 = 15.4 and 0.74 × 77 = 56.98.
    EXPECT_EQ(at(page, "GroupBox10"), (Bounds{6, 167, 122, 77}));
    // The coordinates are inside GroupBox10: the left 9 is 9.76 cut, and 102 and 16 are the cut
    // width and height.
    EXPECT_EQ(at(page, "StrackSoek"), (Bounds{9, 15, 102, 16}));
    EXPECT_EQ(at(page, "SubRutinButton"), (Bounds{9, 56, 102, 16}));
}

// Uses strict comparisons on both axes, so two boxes that only share an edge value do not count as
// overlapping.
bool overlap(const Bounds& a, const Bounds& b) {
    return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

// Runs all three pages at three page sizes. Every control must stay inside its parent, and no two
// controls with the same parent may overlap.
TEST(LayoutScaling, ControlsStayInsideTheirParentAndApartAtEverySize) {
    // Page sizes of the smallest window, the design and a full screen.
    const std::pair<int, int> sizes[] = {{732, 380}, {718, 410}, {1912, 960}};
    using Layout = ui::layout::PageLayout (*)(int, int, const ui::layout::FontMetrics&);
    const std::pair<const char*, Layout> pages[] = {
        {"file", ui::layout::filePage}, {"general", ui::layout::generalPage}, {"section", ui::layout::sectionPage}};
    for (const auto& [w, h] : sizes)
        for (const auto& [name, make] : pages) {
            // Names the page and size in each failure, since the same control names recur across
            // sizes.
            SCOPED_TRACE(std::string(name) + " " + std::to_string(w) + "x" + std::to_string(h));
            const auto page = make(w, h, metrics);
            for (std::size_t i = 0; i < page.controls.size(); ++i) {
                const auto& c = page.controls[i];
                // An empty parent means the page itself. A parent's own left and top never enter
                // the check, because child bounds are relative to the parent.
                const Bounds parent = c.parent.empty() ? Bounds{0, 0, w, h} : at(page, c.parent.c_str());
                EXPECT_GE(c.bounds.left, 0) << c.name;
                EXPECT_GE(c.bounds.top, 0) << c.name;
                // Compared with the parent's width and height, not its right and bottom, because
                // the child's coordinates start at the parent's origin.
                EXPECT_LE(c.bounds.right(), parent.width) << c.name;
                EXPECT_LE(c.bounds.bottom(), parent.height) << c.name;
                // Each pair is checked once (j > i). Only siblings are compared, since controls
                // with different parents are measured from different origins.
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
            // Controls hidden under the page are skipped in both checks.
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
            // An '&' marks a mnemonic and is not drawn, so it must not count towards the text
            // width.
            text.remove(QLatin1Char('&'));
            // Widgets of other types keep an empty text and are not measured.
            if (!text.isEmpty()) {
                EXPECT_GE(w->width(), w->fontMetrics().horizontalAdvance(text) + extra)
                    << w->objectName().toStdString() << " \"" << text.toStdString() << "\"";
            }
        }
        // The page is added to its descendants so that its direct children are checked against
        // each other too.
        QList<QWidget*> parents = page->findChildren<QWidget*>();
        parents << page;
        for (QWidget* parent : parents) {
            QList<QWidget*> shown;
            // Only direct children are compared, because geometry() is relative to each widget's
            // own parent.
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
    // The smallest window the form allows, a middle size and a full screen.
    const QSize sizes[] = {{ui::layout::MinimumWindowWidth, ui::layout::MinimumWindowHeight}, {1000, 700}, {1920, 1080}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        form->resize(size);
        QApplication::processEvents();
        // If the window refused the size, every number derived below would be wrong, so the loop
        // stops here.
        ASSERT_EQ(form->size(), size);
        // The page control's font follows the window's height: 0.016 × 514 = 8.2 → 8.
        EXPECT_EQ(form->PageControl1->font().pointSize(), static_cast<int>(0.016 * size.height()));
        for (int p : {ui::TForm1::FilePage, ui::TForm1::GeneralPage, ui::TForm1::SectionPage}) {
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
    // The request of 600 × 400 is below the minimum and clamps to it in both directions.
    EXPECT_EQ(form->size(), QSize(ui::layout::MinimumWindowWidth, ui::layout::MinimumWindowHeight));
}

TEST_F(LayoutScalingWindow, FilePageGroupsFollowTheirFractions) {
    start();
    showActive();
    form->resize(1000, 700);
    showPage(ui::TForm1::FilePage);
    QApplication::processEvents();
    QWidget* page = form->Filhantering;
    const int w = page->width();
    const int h = page->height();
    // 0.22 × W wide and 0.4 × H high, as the layout function gives it.
    EXPECT_EQ(form->Filhantering->GroupBox6->width(), static_cast<int>(0.22 * w));
    EXPECT_EQ(form->Filhantering->GroupBox6->height(), static_cast<int>(0.4 * h));
    // Uses the group's actual width, so this checks the button fraction on its own, apart from the
    // group's fraction.
    EXPECT_EQ(form->Filhantering->NyFilButton->width(), static_cast<int>(0.84 * form->Filhantering->GroupBox6->width()));
}

} // namespace
} // namespace vesklar::test

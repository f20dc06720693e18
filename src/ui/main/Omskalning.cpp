/*
 * Turns a page's current width and height into the bounds of its named controls, as fixed
 * fractions of that size, and also derives font sizes, a grid row height and a tab width. Each
 * page function fills a Builder with controls in order, and each child's bounds are relative to
 * the parent group named with it. Later controls are chained off copies of earlier bounds, and
 * `cut` truncates every fraction. Text widths and control heights come from the FontMetrics passed
 * in, so the result is the same for the same size and font.
 */
#include "ui/main/Omskalning.h"

#include <algorithm>

namespace vesklar::ui::layout {
namespace {

// Margin of a group's first control and of the page's first group, as drawn.
constexpr int Margin = 8;
// Space between side-by-side controls inside a group.
constexpr int InnerGap = 5;

// Collects the placed controls in the order they are put. The reference `put` returns points into
// the vector and is valid only until the next `put`, so callers copy it into a `const Bounds` at
// once.
struct Builder {
    PageLayout out;
    // An empty parent means the control sits directly on the page.
    const Bounds& put(std::string name, Bounds b, std::string parent = {}) {
        out.controls.push_back({std::move(name), std::move(parent), b});
        return out.controls.back().bounds;
    }
};

// The three buttons (or two) of a button group of the file page, on the group's new size.
void groupButtons(Builder& b, const std::string& group, const Bounds& g, const std::vector<std::string>& buttons) {
    // Buttons beyond three are ignored, and a two-button group leaves the lowest slot empty. For a
    // group 100 high the tops are 17, 45 and 72, each button 20 high.
    static constexpr double Tops[] = {0.17, 0.45, 0.72};
    for (std::size_t i = 0; i < buttons.size() && i < 3; ++i)
        b.put(buttons[i], {cut(0.08, g.width), cut(Tops[i], g.height), cut(0.84, g.width), cut(0.2, g.height)},
              group);
}

} // namespace

// This truncates rather than rounds, so cut(0.06, 750) is 45, and cut(0.5, -3) is -1 rather than
// -2.
int cut(double f, int x) {
    // A cast cuts towards zero, as Trunc does.
    return static_cast<int>(f * x);
}

// This finds the first control with that name, or returns nullptr. The pointer stays valid only
// while `controls` is unchanged.
const Bounds* PageLayout::find(const std::string& name) const {
    const auto it = std::find_if(controls.begin(), controls.end(), [&](const Placed& p) { return p.name == name; });
    return it == controls.end() ? nullptr : &it->bounds;
}

// For example, a window 800 high gives 12.
int pageControlFontSize(int windowHeight) {
    return cut(0.016, windowHeight);
}

// For example, a page 600 high gives 12.
int pageFontSize(int pageHeight) {
    return cut(0.02, pageHeight);
}

// Integer arithmetic: a font of 12 gives 204 / 8 = 25.
int gridRowHeight(int fontSize) {
    return 17 * fontSize / 8;
}

// The gap between groups is 6% of the page height. With W=1000 and H=700 the gap is 42, and the
// users group starts at 8 + 500 + 42 = 550, is 340 wide and 84 high.
PageLayout filePage(int W, int H, const FontMetrics& metrics) {
    Builder b;
    const int g = cut(0.06, H);
    b.out.gap = g;
    const int groupLeft = Margin;
    const Bounds anv = b.put("AnvGroupBox", {groupLeft + cut(0.5, W) + g, Margin, cut(0.34, W), cut(0.12, H)});
    // GroupBox12 and MaterialData copy this group's top and size, giving three equal columns.
    const Bounds g6 = b.put("GroupBox6", {groupLeft, anv.bottom() + g, cut(0.22, W), cut(0.4, H)});
    const Bounds g12 = b.put("GroupBox12", {g6.right() + g, g6.top, g6.width, g6.height});
    const Bounds md = b.put("MaterialData", {g12.right() + g, g6.top, g6.width, g6.height});
    const Bounds ts = b.put("TextStorlekGroupBox", {g6.left, g12.bottom() + g, g6.width, cut(0.21, H)});
    b.put("RadioGroupSprak", {g12.left, ts.top, g12.width, ts.height});
    // Spans the page less both margins, clamped to 0 on a page narrower than 16.
    b.put("Pixels", {Margin, ts.bottom() + g, std::max(W - 2 * Margin, 0), metrics.labelHeight});

    // Inside the users group: the box, then "Ny" and "Redigera", all as high as the box.
    const Bounds box =
        b.put("UserComboBox", {Margin, cut(0.36, anv.height), cut(0.47, anv.width), metrics.editHeight}, "AnvGroupBox");
    // Ny and Redigera follow the box left to right, each InnerGap past the previous right edge, in
    // the users group's coordinates.
    const Bounds ny = b.put("NyAnvButton", {box.right() + InnerGap, box.top, cut(0.14, anv.width), box.height},
                            "AnvGroupBox");
    b.put("RedigeraUserButton", {ny.right() + InnerGap, box.top, cut(0.26, anv.width), box.height}, "AnvGroupBox");

    groupButtons(b, "GroupBox6", g6, {"NyFilButton", "SaveAsButton", "KopieraInFil"});
    // Only two buttons here, so the third slot stays empty.
    groupButtons(b, "GroupBox12", g12, {"RaderBiblButton", "RaderaFilButton"});
    groupButtons(b, "MaterialData", md, {"MaterialButton", "UppdateraMaterial", "KonverteringsButton"});
    return b.out;
}

// An edit that fills its group: the group's width − 16, below the group's caption.
void fillingEdit(Builder& b, const std::string& name, const std::string& group, const Bounds& g, double top,
                 const FontMetrics& metrics) {
    // The width is clamped to 0 for groups narrower than 16. `top` is a fraction of the group's
    // height, e.g. 0.4 of 84 gives 33.
    b.put(name, {Margin, cut(top, g.height), std::max(g.width - 16, 0), metrics.editHeight}, group);
}

// The water data: two columns of three rows, each a caption as wide as its text and an edit taking
// the rest of its column.
void waterData(Builder& b, const Bounds& g, const FontMetrics& metrics) {
    // The row tops are fractions of the group height, shared by both columns.
    static constexpr double Tops[] = {0.2, 0.45, 0.7};
    const int rowHeight = cut(0.22, g.height);
    const int split = cut(0.36, g.width);
    const auto row = [&](int left, int right, int index, const std::string& edit, const std::string& caption) {
        const int top = cut(Tops[index], g.height);
        // Without a measuring function the caption is just 2 wide and the edit takes the rest.
        const int captionWidth = (metrics.textWidth ? metrics.textWidth(caption) : 0) + 2;
        // The caption's name is the edit's name plus "Label", so it can be found by name when
        // placed.
        const Bounds label = b.put(edit + "Label", {left, top, captionWidth, rowHeight}, "Vattendata");
        // A caption wider than its column leaves the edit 0 wide.
        b.put(edit, {label.right() + InnerGap, top, std::max(right - label.right() - InnerGap, 0), rowHeight},
              "Vattendata");
    };
    row(Margin, split - InnerGap, 0, "TilloppsTemp", "Tillopp");
    row(Margin, split - InnerGap, 1, "ReturTemp", "Retur");
    // The check box takes the left column's third row, which has no caption.
    b.put("CheckBox4", {Margin, cut(Tops[2], g.height), split - InnerGap - Margin, rowHeight}, "Vattendata");
    const int right = g.width - Margin;
    row(split, right, 0, "Densiteten", "Densitet kg/m3");
    row(split, right, 1, "Viskositeten", "Kin. visk. m2/s * E-6");
    row(split, right, 2, "Varmekapaciteten", "Värmekap. J/kg * C");
}

// Rows are stacked top to bottom with a gap of 6% of the height. With H=700, GroupBox2 is 84 high,
// MinstaFlow is cut(2.15, 84) = 180 wide and Grundstrypning is cut(2.91, 84) = 244 wide.
PageLayout generalPage(int W, int H, const FontMetrics& metrics) {
    Builder b;
    const int g = cut(0.06, H);
    b.out.gap = g;
    const Bounds g1 = b.put("GroupBox1", {Margin, Margin, cut(0.8, W), cut(0.18, H)});
    const Bounds g2 = b.put("GroupBox2", {Margin, g1.bottom() + g, cut(0.34, W), cut(0.12, H)});
    const Bounds g3 = b.put("GroupBox3", {g2.right() + g, g2.top, cut(0.18, W), g2.height});
    // Pinned at 64% of the width rather than after GroupBox3, with GroupBox3's size.
    b.put("GroupBox4", {cut(0.64, W), g2.top, g3.width, g3.height});
    const Bounds units = b.put("EnhetsVal", {Margin, g2.bottom() + g, cut(0.14, W), cut(0.26, H)});
    // The width is 2.9 times its own height, not a fraction of the page width.
    const Bounds water = b.put("Vattendata", {units.right() + g, units.top, cut(2.9, units.height), units.height});
    const Bounds minFlow = b.put("MinstaFlow", {Margin, water.bottom() + g, cut(2.15, g2.height), g2.height});
    const Bounds end = b.put("GroupBox5", {minFlow.right() + g, minFlow.top, minFlow.width, minFlow.height});
    const Bounds basic =
        b.put("Grundstrypning", {end.right() + g, minFlow.top, cut(2.91, minFlow.height), minFlow.height});
    const Bounds coupling = b.put("KopplingsVentil", {basic.right() + g, minFlow.top, basic.width, basic.height});

    fillingEdit(b, "Anl", "GroupBox1", g1, 0.25, metrics);
    fillingEdit(b, "Anl1", "GroupBox1", g1, 0.6, metrics);
    fillingEdit(b, "Sign", "GroupBox2", g2, 0.4, metrics);
    fillingEdit(b, "Datum", "GroupBox3", g3, 0.4, metrics);
    // This uses GroupBox3's bounds, which only works because GroupBox4 was given GroupBox3's width
    // and height.
    fillingEdit(b, "RevDatum", "GroupBox4", g3, 0.4, metrics);
    fillingEdit(b, "MinFlow", "MinstaFlow", minFlow, 0.4, metrics);
    fillingEdit(b, "Sluttryck", "GroupBox5", end, 0.4, metrics);
    fillingEdit(b, "Grundstryp", "Grundstrypning", basic, 0.4, metrics);
    fillingEdit(b, "KopplLednVentil", "KopplingsVentil", coupling, 0.4, metrics);
    static constexpr double UnitTops[] = {0.25, 0.5, 0.75};
    const char* unitButtons[] = {"WattButton", "LiterButton", "LiterSekButton"};
    // Each radio button is a label line plus 4 high.
    for (int i = 0; i < 3; ++i)
        b.put(unitButtons[i],
              {Margin, cut(UnitTops[i], units.height), std::max(units.width - 16, 0), metrics.labelHeight + 4},
              "EnhetsVal");
    waterData(b, water, metrics);
    return b.out;
}

PageLayout sectionPage(int W, int H, const FontMetrics& metrics) {
    Builder b;
    // With W=1000 the panels are 190 and 800 wide, so Panel2 starts 5 past Panel3's right edge.
    const int leftWidth = cut(0.19, W);
    const int rightWidth = cut(0.8, W);
    const Bounds p3 = b.put("Panel3", {0, 0, leftWidth, H});
    // The hundredth the two fractions leave free goes between the panels.
    b.put("Panel2", {p3.right() + (W - leftWidth - rightWidth) / 2, 0, rightWidth, p3.height});

    const int w3 = p3.width;
    const int h3 = p3.height;
    // The groups in the left panel are spaced by 1.9% of its height, each below the previous one.
    const int g3 = cut(0.019, h3);
    const int left = cut(0.05, w3);
    const Bounds g8 = b.put("GroupBox8", {left, g3, cut(0.9, w3), cut(0.19, h3)}, "Panel3");
    const Bounds g9 = b.put("GroupBox9", {left, g8.bottom() + g3, g8.width, cut(0.17, h3)}, "Panel3");
    const Bounds g10 = b.put("GroupBox10", {left, g9.bottom() + g3, g8.width, g8.height}, "Panel3");
    const Bounds g11 = b.put("GroupBox11", {left, g10.bottom() + g3, g8.width, cut(0.13, h3)}, "Panel3");
    b.put("VisaRadiatorCheckBox", {left, g11.bottom() + g3, cut(0.9, w3), metrics.labelHeight + 4}, "Panel3");
    // This is fixed at 86% of the panel height, not chained after the check box.
    b.put("Panel5", {left, cut(0.86, h3), cut(0.9, w3), cut(0.1, h3)}, "Panel3");

    // Inside the groups: a line each for the number and the count, the browse buttons' strip,
    // three copy buttons, one delete button.
    const int inner = std::max(g8.width - 16, 0);
    b.put("StrackNr", {Margin, cut(0.3, g8.height), inner, metrics.labelHeight}, "GroupBox8");
    const Bounds maxCaption = b.put(
        "MaxLabel",
        {Margin, cut(0.62, g8.height), (metrics.textWidth ? metrics.textWidth("Max") : 0) + 2, metrics.labelHeight},
        "GroupBox8");
    // This fills what is left of the inner width after the "Max" caption and the gap, clamped at
    // 0.
    b.put("MaxAntal",
          {maxCaption.right() + InnerGap, maxCaption.top, std::max(inner - maxCaption.width - InnerGap, 0),
           metrics.labelHeight},
          "GroupBox8");
    b.put("Blaeddra", {Margin, cut(0.3, g9.height), inner, cut(0.6, g9.height)}, "GroupBox9");
    static constexpr double CopyTops[] = {0.2, 0.47, 0.74};
    const char* copyButtons[] = {"StrackSoek", "KopiaStracka", "SubRutinButton"};
    for (int i = 0; i < 3; ++i)
        b.put(copyButtons[i],
              {cut(0.08, g10.width), cut(CopyTops[i], g10.height), cut(0.84, g10.width), cut(0.22, g10.height)},
              "GroupBox10");
    b.put("RaderaButton", {cut(0.08, g11.width), cut(0.35, g11.height), cut(0.84, g11.width), cut(0.45, g11.height)},
          "GroupBox11");
    return b.out;
}

// Every tab gets an equal share of the control width less 1, or 0 if any caption is wider than
// that share. For example, 600 wide with 4 tabs gives 149, but a 160-wide caption gives 0. An
// empty list also gives 0.
int tabWidth(int controlWidth, const std::vector<int>& captionWidths) {
    if (captionWidths.empty())
        return 0;
    const int share = controlWidth / static_cast<int>(captionWidths.size()) - 1;
    const bool tooNarrow =
        std::any_of(captionWidths.begin(), captionWidths.end(), [&](int caption) { return caption > share; });
    return tooNarrow ? 0 : share;
}

} // namespace vesklar::ui::layout

#include "ui/main/ProportionalLayout.h"

#include <algorithm>
#include <tuple>

namespace vesklar::ui::layout {
namespace {

// Margin of a group's first control and of the page's first group, as drawn.
constexpr int Margin = 8;
// Space between side-by-side controls inside a group.
constexpr int InnerGap = 5;

struct Builder {
    PageLayout out;
    const Bounds& put(std::string name, Bounds b, std::string parent = {}) {
        out.controls.push_back({std::move(name), std::move(parent), b});
        return out.controls.back().bounds;
    }
};

// The three buttons (or two) of a button group of the file page, on the group's new size.
void groupButtons(Builder& b, const std::string& group, const Bounds& g, const std::vector<std::string>& buttons) {
    static constexpr double Tops[] = {0.17, 0.45, 0.72};
    for (std::size_t i = 0; i < buttons.size() && i < 3; ++i)
        b.put(buttons[i], {cut(0.08, g.width), cut(Tops[i], g.height), cut(0.84, g.width), cut(0.2, g.height)},
              group);
}

} // namespace

int cut(double f, int x) {
    // A cast cuts towards zero, as Trunc does.
    return static_cast<int>(f * x);
}

const Bounds* PageLayout::find(const std::string& name) const {
    const auto it = std::find_if(controls.begin(), controls.end(), [&](const Placed& p) { return p.name == name; });
    return it == controls.end() ? nullptr : &it->bounds;
}

int pageControlFontSize(int windowHeight) {
    return cut(0.016, windowHeight);
}

int pageFontSize(int pageHeight) {
    return cut(0.02, pageHeight);
}

int gridRowHeight(int fontSize) {
    return 17 * fontSize / 8;
}

PageLayout filePage(int W, int H, const FontMetrics& metrics) {
    Builder b;
    const int g = cut(0.06, H);
    b.out.gap = g;
    const int groupLeft = Margin;
    const Bounds anv = b.put("AnvGroupBox", {groupLeft + cut(0.5, W) + g, Margin, cut(0.34, W), cut(0.12, H)});
    const Bounds g6 = b.put("GroupBox6", {groupLeft, anv.bottom() + g, cut(0.22, W), cut(0.4, H)});
    const Bounds g12 = b.put("GroupBox12", {g6.right() + g, g6.top, g6.width, g6.height});
    const Bounds md = b.put("MaterialData", {g12.right() + g, g6.top, g6.width, g6.height});
    const Bounds ts = b.put("TextStorlekGroupBox", {g6.left, g12.bottom() + g, g6.width, cut(0.21, H)});
    b.put("RadioGroupSprak", {g12.left, ts.top, g12.width, ts.height});
    b.put("Pixels", {Margin, ts.bottom() + g, std::max(W - 2 * Margin, 0), metrics.labelHeight});

    // Inside the users group: the box, then "Ny" and "Redigera", all as high as the box.
    const Bounds box =
        b.put("UserComboBox", {Margin, cut(0.36, anv.height), cut(0.47, anv.width), metrics.editHeight}, "AnvGroupBox");
    const Bounds ny = b.put("NyAnvButton", {box.right() + InnerGap, box.top, cut(0.14, anv.width), box.height},
                            "AnvGroupBox");
    b.put("RedigeraUserButton", {ny.right() + InnerGap, box.top, cut(0.26, anv.width), box.height}, "AnvGroupBox");

    groupButtons(b, "GroupBox6", g6, {"NyFilButton", "SaveAsButton", "KopieraInFil"});
    groupButtons(b, "GroupBox12", g12, {"RaderBiblButton", "RaderaFilButton"});
    groupButtons(b, "MaterialData", md, {"MaterialButton", "UppdateraMaterial", "KonverteringsButton"});
    return b.out;
}

// An edit that fills its group: the group's width − 16, below the group's caption.
void fillingEdit(Builder& b, const std::string& name, const std::string& group, const Bounds& g, double top,
                 const FontMetrics& metrics) {
    b.put(name, {Margin, cut(top, g.height), std::max(g.width - 16, 0), metrics.editHeight}, group);
}

// The water data: two columns of three rows, each a caption as wide as its text and an edit taking
// the rest of its column.
void waterData(Builder& b, const Bounds& g, const FontMetrics& metrics) {
    static constexpr double Tops[] = {0.2, 0.45, 0.7};
    const int rowHeight = cut(0.22, g.height);
    const int split = cut(0.36, g.width);
    const auto row = [&](int left, int right, int index, const std::string& edit, const std::string& caption) {
        const int top = cut(Tops[index], g.height);
        const int captionWidth = (metrics.textWidth ? metrics.textWidth(caption) : 0) + 2;
        const Bounds label = b.put(edit + "Label", {left, top, captionWidth, rowHeight}, "Vattendata");
        b.put(edit, {label.right() + InnerGap, top, std::max(right - label.right() - InnerGap, 0), rowHeight},
              "Vattendata");
    };
    row(Margin, split - InnerGap, 0, "TilloppsTemp", "Tillopp");
    row(Margin, split - InnerGap, 1, "ReturTemp", "Retur");
    b.put("CheckBox4", {Margin, cut(Tops[2], g.height), split - InnerGap - Margin, rowHeight}, "Vattendata");
    const int right = g.width - Margin;
    row(split, right, 0, "Densiteten", "Densitet kg/m3");
    row(split, right, 1, "Viskositeten", "Kin. visk. m2/s * E-6");
    row(split, right, 2, "Varmekapaciteten", "Värmekap. J/kg * C");
}

PageLayout generalPage(int W, int H, const FontMetrics& metrics) {
    Builder b;
    const int g = cut(0.06, H);
    b.out.gap = g;
    const Bounds g1 = b.put("GroupBox1", {Margin, Margin, cut(0.8, W), cut(0.18, H)});
    const Bounds g2 = b.put("GroupBox2", {Margin, g1.bottom() + g, cut(0.34, W), cut(0.12, H)});
    const Bounds g3 = b.put("GroupBox3", {g2.right() + g, g2.top, cut(0.18, W), g2.height});
    b.put("GroupBox4", {cut(0.64, W), g2.top, g3.width, g3.height});
    const Bounds units = b.put("EnhetsVal", {Margin, g2.bottom() + g, cut(0.14, W), cut(0.26, H)});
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
    fillingEdit(b, "RevDatum", "GroupBox4", g3, 0.4, metrics);
    fillingEdit(b, "MinFlow", "MinstaFlow", minFlow, 0.4, metrics);
    fillingEdit(b, "Sluttryck", "GroupBox5", end, 0.4, metrics);
    fillingEdit(b, "Grundstryp", "Grundstrypning", basic, 0.4, metrics);
    fillingEdit(b, "KopplLednVentil", "KopplingsVentil", coupling, 0.4, metrics);
    static constexpr double UnitTops[] = {0.25, 0.5, 0.75};
    const char* unitButtons[] = {"WattButton", "LiterButton", "LiterSekButton"};
    for (int i = 0; i < 3; ++i)
        b.put(unitButtons[i],
              {Margin, cut(UnitTops[i], units.height), std::max(units.width - 16, 0), metrics.labelHeight + 4},
              "EnhetsVal");
    waterData(b, water, metrics);
    return b.out;
}

namespace {

int widthOf(const FontMetrics& metrics, const std::string& text) {
    return metrics.textWidth ? metrics.textWidth(text) : 0;
}

// A label sized to its caption, as the window library's labels size themselves.
int captionWidth(const FontMetrics& metrics, const std::string& text) {
    return widthOf(metrics, text) + 2;
}

// The row captions standing in the label column, the resistance group's included.
constexpr const char* ColumnCaptions[] = {
    caption::Nodes,        caption::TransitionCode, caption::Pipe,      caption::Length,
    caption::Flow,         caption::ThrottleValve,  caption::ControlValve, caption::ShutOffValve,
    caption::Bends,        caption::ExtraDrop,      caption::ZetaSum,   caption::ExtraVolume};

// The right panel's rows: a caption in the label column, the row's controls from the edit column.
// Fractions give the widths; a width never falls below what the control's longest shown value
// needs, so no number is shown cut at the smallest window.
void rightPanel(Builder& b, const Bounds panel, const FontMetrics& metrics) {
    const int w2 = panel.width;
    const int h2 = panel.height;
    const SectionRows rows = sectionRows(h2, metrics);
    const int r = rows.rowHeight;
    const int q = rows.rowGap;
    const int s = rows.fontSize;
    const int E = rows.editLeft;
    const auto edit = [&](double f, const char* longest) {
        return std::max(cut(f, w2), widthOf(metrics, longest) + metrics.editChrome);
    };
    const auto box = [&](double f, const char* longest) {
        return std::max(cut(f, w2), widthOf(metrics, longest) + metrics.comboChrome);
    };
    const auto spin = [&](const char* longest) {
        return std::max(5 * s, widthOf(metrics, longest) + metrics.spinChrome);
    };
    const std::string P = "Panel2";
    int top = 6;
    const auto row = [&](const char* name, const char* text) {
        b.put(std::string(name) + "Label", {Margin, top, std::max(rows.labelWidth, captionWidth(metrics, text)), r}, P);
    };
    const auto next = [&] { top += r + q; };

    row("Startnr", caption::Nodes);
    const Bounds start = b.put("Startnr", {E, top, edit(0.13, "0000000000"), r}, P);
    b.put("Slutnr", {start.right() + 20, top, start.width, r}, P);
    next();

    row("OvergKod", caption::TransitionCode);
    const Bounds code = b.put("OvergKod", {E, top, edit(0.05, "00"), r}, P);
    next();

    row("RorMaterialBox", caption::Pipe);
    // Register names keep their fraction: the sample registers' names fit it at the smallest window.
    const Bounds pipe = b.put("RorMaterialBox", {E, top, cut(0.15, w2), r}, P);
    const Bounds dim = b.put("RorDimValBox", {pipe.right() + q, top, box(0.1, "0000"), r}, P);
    // The code buttons open over the empty space right of the code, material and length rows.
    const Bounds codes = b.put("KodBox", {dim.right() + q, code.top, cut(0.3, w2), 3 * r + 2 * q}, P);
    const int codeButton = std::max((codes.width - 2 * Margin - 4 * InnerGap) / 5, 0);
    for (int i = 0; i < 5; ++i)
        b.put("Kod" + std::to_string(i) + "Btn",
              {Margin + i * (codeButton + InnerGap), cut(0.4, codes.height), codeButton, r}, "KodBox");
    next();

    // Loaded numbers show at most 7 characters (5 for the length).
    row("Langd", caption::Length);
    const Bounds length = b.put("Langd", {E, top, edit(0.07, "00000"), r}, P);
    next();

    row("Flode", caption::Flow);
    const int flowWidth = std::max(length.width, edit(0.07, "0000000"));
    const Bounds flow = b.put("Flode", {E, top, flowWidth, r}, P);
    int unitWidth = r;
    for (const char* text : caption::FlowUnit)
        unitWidth = std::max(unitWidth, captionWidth(metrics, text));
    const Bounds unit = b.put("LabelFlode", {flow.right() + InnerGap, top, unitWidth, r}, P);
    const Bounds factorCaption =
        b.put("RedFaktLabel", {unit.right() + InnerGap, top, captionWidth(metrics, caption::FlowFactor), r}, P);
    const Bounds factor = b.put("RedFakt", {factorCaption.right() + InnerGap, top, flow.width, r}, P);
    // Hidden; kept clear of the flow factor.
    b.put("RadiatorVal", {std::max(cut(0.5, w2), factor.right() + InnerGap), top, cut(0.13, w2), r}, P);
    next();

    // The throttle valve's panel stands 3 pixels out above and below its row.
    row("VentilValBox", caption::ThrottleValve);
    const Bounds throttle = b.put("VentilValBox", {E, top, pipe.width, r}, P);
    const int offsetWidth = spin("-3");
    const int checkWidth = widthOf(metrics, caption::BasicThrottling) + metrics.checkChrome;
    b.put("VentilPanel",
        {throttle.right() + q, top - 3, std::max(cut(0.27, w2), offsetWidth + 2 * InnerGap + checkWidth), r + 6}, P);
    const Bounds offset = b.put("RelativVentStorlek", {0, 3, offsetWidth, r}, "VentilPanel");
    b.put("GrundStrypCheck", {offset.right() + InnerGap, 3, checkWidth, r}, "VentilPanel");
    next();

    // The control valve's panel takes the width of what it shows: the Kvs box with its caption and
    // the authority panel. Its 6 extra pixels hang below the row, where nothing stands beside it.
    row("StyrValBox", caption::ControlValve);
    const Bounds control = b.put("StyrValBox", {E, top, pipe.width, r}, P);
    const int kvsCaption = captionWidth(metrics, caption::Kvs);
    const int kvsWidth = std::max(65 * s / 8, widthOf(metrics, "000,00") + metrics.comboChrome);
    const int authorityCaption = captionWidth(metrics, caption::Authority);
    const int authorityWidth = spin("100");
    const int authorityPanel = authorityCaption + InnerGap + authorityWidth;
    const int controlPanel = kvsCaption + InnerGap + kvsWidth + InnerGap + authorityPanel + InnerGap;
    b.put("StyrPanel", {control.right() + q, top, controlPanel, r + 6}, P);
    const Bounds kvsLabel = b.put("KvsValLabel", {0, 0, kvsCaption, r}, "StyrPanel");
    const Bounds kvs = b.put("KvsVal", {kvsLabel.right() + InnerGap, 0, kvsWidth, r}, "StyrPanel");
    b.put("AuktoritetsPanel", {kvs.right() + InnerGap, 0, authorityPanel, r}, "StyrPanel");
    const Bounds authorityLabel = b.put("AuktoritetLabel", {0, 0, authorityCaption, r}, "AuktoritetsPanel");
    b.put("Auktoritet", {authorityLabel.right() + InnerGap, 0, authorityWidth, r}, "AuktoritetsPanel");
    next();

    row("AventilValBox", caption::ShutOffValve);
    b.put("AventilValBox", {E, top, pipe.width, r}, P);
    next();

    row("Bojar", caption::Bends);
    b.put("Bojar", {E, top, length.width, r}, P);
    next();

    // The resistance group: its edits line up with the panel's edit column.
    const int numberWidth = std::max(length.width, edit(0.07, "0000000"));
    const Bounds resistance =
        b.put("GroupBox7", {Margin, top, E - Margin + numberWidth + Margin, cut(0.15, h2)}, P);
    const int inner = E - Margin;
    for (const auto& [name, text, f] : {std::tuple{"SpecMotst", caption::ExtraDrop, 0.22},
                                        std::tuple{"KSI", caption::ZetaSum, 0.6}}) {
        const int t = cut(f, resistance.height);
        b.put(std::string(name) + "Label", {Margin, t, captionWidth(metrics, text), r}, "GroupBox7");
        b.put(name, {inner, t, numberWidth, r}, "GroupBox7");
    }
    // The info text right of the group, level with its foot, its caption just above it.
    const int infoLeft = resistance.right() + q;
    const int infoWidth = std::max(std::min(cut(0.56, w2), w2 - Margin - infoLeft), 0);
    const Bounds info = b.put("StrakInfo", {infoLeft, resistance.bottom() - r, infoWidth, r}, P);
    b.put("InfoStracka",
          {infoLeft, info.top - metrics.labelHeight - 2, std::max(cut(0.24, w2), captionWidth(metrics, caption::Info)),
           metrics.labelHeight},
          P);
    top = resistance.bottom() + q;

    row("VattenVolym", caption::ExtraVolume);
    const Bounds volume = b.put("VattenVolym", {E, top, numberWidth, r}, P);
    top = volume.bottom() + q;

    b.put("Memo2", {Margin, top, std::max(w2 - 2 * Margin, 0), std::max(h2 - top - 6, 0)}, P);
}

} // namespace

SectionRows sectionRows(int h2, const FontMetrics& metrics) {
    SectionRows rows;
    rows.fontSize = pageFontSize(h2);
    rows.rowHeight = cut(0.053, h2);
    rows.rowGap = rows.rowHeight / 4;
    const int s = rows.fontSize;
    rows.labelWidth = 85 * s / 8;
    if (rows.labelWidth < 9 * s)
        rows.labelWidth = 9 * s + 5;
    // The column also takes its widest caption, as a label sizes itself to its text.
    for (const char* text : ColumnCaptions)
        rows.labelWidth = std::max(rows.labelWidth, captionWidth(metrics, text));
    rows.editLeft = Margin + rows.labelWidth + 30;
    return rows;
}

PageLayout sectionPage(int W, int H, const FontMetrics& metrics) {
    Builder b;
    const int leftWidth = cut(0.19, W);
    const int rightWidth = cut(0.8, W);
    const Bounds p3 = b.put("Panel3", {0, 0, leftWidth, H});
    // The hundredth the two fractions leave free goes between the panels.
    b.put("Panel2", {p3.right() + (W - leftWidth - rightWidth) / 2, 0, rightWidth, p3.height});

    const int w3 = p3.width;
    const int h3 = p3.height;
    const int g3 = cut(0.019, h3);
    const int left = cut(0.05, w3);
    const Bounds g8 = b.put("GroupBox8", {left, g3, cut(0.9, w3), cut(0.19, h3)}, "Panel3");
    const Bounds g9 = b.put("GroupBox9", {left, g8.bottom() + g3, g8.width, cut(0.17, h3)}, "Panel3");
    const Bounds g10 = b.put("GroupBox10", {left, g9.bottom() + g3, g8.width, g8.height}, "Panel3");
    const Bounds g11 = b.put("GroupBox11", {left, g10.bottom() + g3, g8.width, cut(0.13, h3)}, "Panel3");
    b.put("VisaRadiatorCheckBox", {left, g11.bottom() + g3, cut(0.9, w3), metrics.labelHeight + 4}, "Panel3");
    b.put("Panel5", {left, cut(0.86, h3), cut(0.9, w3), cut(0.1, h3)}, "Panel3");

    // Inside the groups: a line each for the number and the count, the browse buttons' strip,
    // three copy buttons, one delete button.
    const int inner = std::max(g8.width - 16, 0);
    b.put("StrackNr", {Margin, cut(0.3, g8.height), inner, metrics.labelHeight}, "GroupBox8");
    const Bounds maxCaption = b.put(
        "MaxLabel",
        {Margin, cut(0.62, g8.height), (metrics.textWidth ? metrics.textWidth("Max") : 0) + 2, metrics.labelHeight},
        "GroupBox8");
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
    rightPanel(b, b.out.controls[1].bounds, metrics);
    return b.out;
}

int tabWidth(int controlWidth, const std::vector<int>& captionWidths) {
    if (captionWidths.empty())
        return 0;
    const int share = controlWidth / static_cast<int>(captionWidths.size()) - 1;
    const bool tooNarrow =
        std::any_of(captionWidths.begin(), captionWidths.end(), [&](int caption) { return caption > share; });
    return tooNarrow ? 0 : share;
}

} // namespace vesklar::ui::layout

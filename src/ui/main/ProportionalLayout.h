#pragma once

// The proportional layout of the main window's pages: every bound a fixed fraction of the current
// page or group size, cut towards zero. Pure arithmetic on sizes and font metrics, so the window
// only applies what these functions return.

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vesklar::ui::layout {

// The smallest outer size of the main window and the client area it was drawn for.
inline constexpr int MinimumWindowWidth = 740;
inline constexpr int MinimumWindowHeight = 514;
inline constexpr int DesignClientWidth = 726;
inline constexpr int DesignClientHeight = 459;

struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool operator==(const Bounds&) const = default;
};

// Trunc(f × x): every computed pixel value is cut towards zero, never rounded.
int cut(double f, int x);

// One control placed, by its objectName, inside the widget named by parent ("" = the page).
struct Placed {
    std::string name;
    std::string parent;
    Bounds bounds;
};

// Parents come before the controls inside them.
struct PageLayout {
    std::vector<Placed> controls;
    int gap = 0;
    // nullptr when the page does not place that control.
    const Bounds* find(const std::string& name) const;
};

// Font sizes (points at 96 pixels per inch).
int pageControlFontSize(int windowHeight); // the page control, the review page and its grids
int pageFontSize(int pageHeight);          // file and general page; the section page from its right panel
int gridRowHeight(int fontSize);           // default row height of the review grids

// Heights the layout takes from the controls' fonts.
struct FontMetrics {
    int editHeight = 21;  // an edit or choice box
    int labelHeight = 13; // one line of text
    // Width of a caption in the page's font; without one every caption counts as 0 wide.
    std::function<int(const std::string&)> textWidth;
    // What a control adds around its text: an edit's frame and margins, a choice box's frame and
    // arrow, a spin edit's frame and buttons, a check box's indicator and spacing.
    int editChrome = 8;
    int comboChrome = 26;
    int spinChrome = 24;
    int checkChrome = 20;
};

// Captions of the section page's right panel, shared by the page and the layout that measures them.
namespace caption {
inline constexpr const char* Nodes = "Start- / Slutnr";
inline constexpr const char* TransitionCode = "Övergångskod";
inline constexpr const char* Pipe = "Rörmaterial / dimension";
inline constexpr const char* Length = "Längd m";
inline constexpr const char* Flow = "Flöde";
inline constexpr const char* FlowFactor = "Flödesfaktor";
inline constexpr const char* ThrottleValve = "Injusteringsventil";
inline constexpr const char* ControlValve = "Styrventil";
inline constexpr const char* ShutOffValve = "Avstängningsventil";
inline constexpr const char* Bends = "Antal böjar";
inline constexpr const char* Resistance = "Motstånd";
inline constexpr const char* ExtraDrop = "Extra tryckfall Pa";
inline constexpr const char* ZetaSum = "Summa engångsmotstånd";
inline constexpr const char* ExtraVolume = "Extra vattenvolym l";
inline constexpr const char* Info = "Info";
inline constexpr const char* BasicThrottling = "Grundstrypning";
inline constexpr const char* Kvs = "Kvs";
inline constexpr const char* Authority = "Auktoritet %";
// The flow label beside the flow edit, by flow unit (W, l/h, l/s).
inline constexpr std::array<const char*, 3> FlowUnit = {"Effekt      Watt", "Flöde         l/h",
                                                         "Flöde         l/s"};
} // namespace caption

PageLayout filePage(int width, int height, const FontMetrics& metrics);
PageLayout generalPage(int width, int height, const FontMetrics& metrics);

// The section page: its two panels, the left panel's groups and the right panel's rows. The
// metrics are those of the page's font, which follows the right panel's height.
PageLayout sectionPage(int width, int height, const FontMetrics& metrics);

// Row height, row gap, label column and edit column of the section page's right panel.
struct SectionRows {
    int fontSize = 0;
    int rowHeight = 0;
    int rowGap = 0;
    int labelWidth = 0;
    int editLeft = 0;
};
SectionRows sectionRows(int panelHeight, const FontMetrics& metrics);

// Tab width of the page control: an equal share, or 0 (each tab as wide as its caption) when a
// caption does not fit the share.
int tabWidth(int controlWidth, const std::vector<int>& captionWidths);

} // namespace vesklar::ui::layout

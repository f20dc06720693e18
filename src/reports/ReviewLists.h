#pragma once

// What the review page's grid shows: the input list and the result list of a project, in full
// or along the dimensioning path, two grid rows per section, with their header rows, the two
// summary lines, the info line of a clicked section, the search target, the print hint, the
// remembered top row and the column widths. The window measures texts with its font and puts
// the result into its grid; every decision is taken here. The project files are read once per
// fill; clicks and searches work on what that fill read.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/NumberText.h"
#include "model/Records.h"

namespace vesklar::reports {

inline constexpr int ReviewColumns = 12;
inline constexpr int ReviewFixedRows = 3; // header rows 0 to 2
inline constexpr int FirstDataRow = ReviewFixedRows;

using ReviewRow = std::array<std::string, ReviewColumns>;
using ReviewHeader = std::array<ReviewRow, ReviewFixedRows>;

// Width in pixels of a text in the grid's font.
using TextWidth = std::function<int(const std::string&)>;

// The view chosen by the page's radio buttons.
enum class ReviewList { None, Input, Result, Valve };

// formatFixed's text, the same byte for byte, made without the general conversion for the values
// a list shows (up to four decimals, below 2^52 units of the last decimal) where they are no
// near-tie: a list formats thousands of them per fill.
std::string reviewFixedText(double value, int decimals, bool decimalPointFlag);
// formatWhole's and pressureText's texts likewise, whole numbers written as integers.
std::string reviewWholeText(double value);
std::string reviewPressureText(double pascal, bool decimalPointFlag);

// The three header rows of the input list and of the result list; both empty for the others
// (the valve list has its own).
ReviewHeader inputListHeader(FlowUnit unit);
ReviewHeader resultListHeader(FlowUnit unit);
ReviewHeader reviewHeader(ReviewList list, FlowUnit unit);

// What a fill takes from the main window.
struct ReviewSettings {
    ReviewList list = ReviewList::Input; // None: the section rows stay empty
    bool dimPathView = false;            // DimPathView
    FlowUnit flowUnit = FlowUnit::Watt;  // the general page's choice
    bool decimalPointFlag = true;
    // The general page's supply and return temperature and heat capacity, as shown; a text that
    // is no number ends the fill with a ConversionError.
    std::string supplyTempText = "60";
    std::string returnTempText = "40";
    std::string heatCapacityText = "4182";
    int column0Width = 0; // width of column 0 before the fill: a wider node text is split
    TextWidth textWidth;  // the grid's font; without one every text counts as fitting
};

// The cells of one section: its first and second grid row.
struct SectionRows {
    ReviewRow first;
    ReviewRow second;
};

SectionRows inputListRows(int section, const SectionRecord& record, const ReviewSettings& settings,
                          double supplyTemp, double returnTemp, double heatCapacity);
SectionRows resultListRows(const SectionRecord& record, const ReviewSettings& settings);

// The whole content of the grid after a fill.
struct ReviewGrid {
    ReviewList list = ReviewList::None;
    // Header rows included; rows.size() is the grid's row count. The window may move the cells out:
    // the lookups below use only rowSection and records.
    std::vector<ReviewRow> rows;
    std::vector<int> rowSection;     // per grid row: the section (record number) it shows, 0 for none
    std::array<std::string, 2> memo; // the two lines of Memo1
    // Results valid: the path-view and material check boxes are enabled (checked state kept);
    // otherwise both are unchecked and disabled.
    bool resultsValid = false;
    // The path view as it was filled: off whenever the results are not valid, since the path
    // check box is then unchecked. The window sets DimPathView from it.
    bool dimPathView = false;
    std::vector<SectionRecord> records; // the section file as read, record 0 included

    int rowCount() const { return static_cast<int>(rows.size()); }

    // The section shown at a grid row (double-click): nullopt for the header rows, the empty last
    // row and rows beyond the grid. Never 0, never a node text read back from a cell.
    std::optional<int> sectionAtRow(int row) const;

    // Text of the info line after a click on a row: nullopt when the click does nothing (a list
    // other than the input list); empty when the row's info cell is empty.
    std::optional<std::string> infoLine(int row) const;

    // Top row after a confirmed search: the first row of the section numbered numberText when that
    // text is not empty, else of the first section with the given start and end node. nullopt
    // when there is no such section (the list stays where it was). A number text that is no whole
    // number is a ConversionError.
    std::optional<int> searchTopRow(const std::string& numberText, const std::string& startNode,
                                    const std::string& endNode) const;
};

// The fill over records already read (record 0 included) and the general record.
ReviewGrid fillReviewGrid(const GeneralRecord& general, std::vector<SectionRecord> records,
                          const ReviewSettings& settings, const std::filesystem::path& sectionFile = {});

// The fill of the project at projectPath (its path without extension): reads the general and the
// section file once. A missing or unreadable file, a section file without records, or (in the
// path view with valid results) an index circuit beyond the file is an IoError.
ReviewGrid fillReviewGrid(const std::filesystem::path& projectPath, const ReviewSettings& settings);

// The info line of a section: its extra water volume and its info text, at most 255 characters.
std::string infoLineText(const SectionRecord& record);

// Hint of the print button for the view shown; empty when no list is chosen.
std::string printHint(ReviewList list, bool dimPathView, bool materialView);

// ReviewTopRow after the grid lost the focus: the grid's top row while the input or result list
// is shown in full, else the remembered row unchanged.
int reviewTopRowOnExit(ReviewList list, bool dimPathView, int gridTopRow, int reviewTopRow);

// Top row after a fill of the input or result list: the first data row in the path view, else
// the remembered row, raised to the first data row and kept inside the grid.
int topRowAfterFill(bool dimPathView, int reviewTopRow, int rowCount);

// Size of the grid as the window has it when the widths are fitted.
struct GridGeometry {
    int width = 0;                  // client width of the grid
    int lineWidth = 1;              // grid line width
    bool verticalScrollBar = false; // the grid currently shows a vertical scroll bar
    int scrollBarWidth = 0;         // the system's vertical scroll-bar width
};

struct ColumnWidths {
    std::array<int, ReviewColumns> widths{}; // columns beyond the list's column count are 0
    int columnCount = ReviewColumns;
    // Widen the main window by this much ("STRACKA NR" must fit column 0); only where column 0
    // takes the rest (input and result lists).
    int windowWidening = 0;
};

// Per column: the width its widest cell text needs, the cell's margins included.
using CellWidths = std::array<int, ReviewColumns>;

// Column widths of the review grid for the list shown, from its header rows: fixed columns
// from sample texts, one column taking the rest of the grid's width (never below 0). No shown
// column is narrower than its widest cell, so no text is ever cut; a column the rule hides
// stays hidden.
ColumnWidths reviewColumnWidths(ReviewList list, const ReviewHeader& header, const GridGeometry& grid,
                                const TextWidth& textWidth, const CellWidths& cells = {});

// Width of each of the two equal columns of a two-column grid (the dimension grids of the
// general changes); never below 0.
int halfColumnWidth(const GridGeometry& grid);

} // namespace vesklar::reports

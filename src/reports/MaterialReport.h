#pragma once

// The project's material quantities: the rows of the review page's material view and the
// printed material quantities report. Both list one group per pipe or valve type, headed by the
// type's name, with a line for every size whose quantity is not 0.

#include <filesystem>
#include <string>
#include <vector>

#include "model/Records.h"
#include "reports/ReportFrame.h"
#include "reports/ReportPrinter.h"

namespace vesklar::reports {

// "Dim 20" or, with a Kv, "Dim 20, Kvs=2.50".
std::string materialSizeText(const MaterialQuantityRecord& record, bool decimalPointFlag);
// The quantity with one decimal, without its unit: "12.5".
std::string materialQuantityNumber(const MaterialQuantityRecord& record, bool decimalPointFlag);
// The quantity followed by a blank and its unit: "12.5 m", "1.0 st".
std::string materialQuantityText(const MaterialQuantityRecord& record, bool decimalPointFlag);

// One row of the material view: column 0 and column 1.
struct MaterialGridRow {
    std::string material;
    std::string quantity;
    bool operator==(const MaterialGridRow&) const = default;
};

// Every row of the material view, the header row "Material" / "Mängd" first. A name row per
// type (a separator row before every name but the first), then its sizes with a quantity. A
// leading name without any quantity is overwritten by the next name.
std::vector<MaterialGridRow> materialGridRows(const std::vector<MaterialQuantityRecord>& records,
                                              bool decimalPointFlag);

// Width of the material view and of its two columns, from the review grid's width.
struct MaterialGridWidths {
    int grid = 0;
    int column0 = 0;
    int column1 = 0;
};

// On every layout: the view is 0.37 of the review grid's width, column 1 a third of that, and
// column 0 the rest of the room inside the view (its frame and scroll bar, `chrome`, taken
// off). Column 1 is widened to hold its widest text (drawn 4 pixels inside its right edge) when
// it would not; column 0 then gives way.
MaterialGridWidths materialGridWidths(int reviewGridWidth, int chrome, int widestQuantity);

// When the view is built: column 0 three default column widths, column 1 what the view's width
// leaves less two grid lines and 20 pixels; column 1 widened to its widest text as above.
MaterialGridWidths materialGridBuildWidths(int gridWidth, int defaultColumnWidth, int lineWidth,
                                           int widestQuantity);

// Everything the report reads, read before the job begins.
struct MaterialData {
    GeneralRecord general;
    std::vector<MaterialQuantityRecord> records;
};

// Reads the general record and every material row of the project at basePath. A missing or
// unreadable file is an IoError; an empty material file gives no rows.
MaterialData readMaterialData(const std::filesystem::path& basePath);

// Prints the material quantities report of the project at projectPath (its path without
// extension) as one job, always in Swedish. Throws PrintError when no project is given or the job
// cannot start, IoError when a file is missing or unreadable (then nothing is printed); a job
// that fails half-way is aborted. Returns the file the job was written to, empty when it went to
// a printer.
std::filesystem::path PrintMaterial(const std::filesystem::path& projectPath, const PrintSettings& settings,
                                    ReportPrinter& printer);

} // namespace vesklar::reports

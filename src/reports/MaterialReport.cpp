/*
 * Lists the project's material quantities in two forms: as rows and column widths for the review
 * page's material view, and as a printed report. Both forms build their text with the same size
 * and quantity helpers, so the view and the paper show the same numbers. Both walk the records in
 * file order and start a new group whenever Name differs from the record before, so a type whose
 * records are not next to each other appears as two groups. The printed report reads all its data
 * before the job opens, so a read error prints nothing.
 */
#include "reports/MaterialReport.h"

#include <algorithm>

#include "model/NumberText.h"
#include "model/Paths.h"
#include "model/RecordFile.h"
#include "reports/ReportTexts.h"

namespace vesklar::reports {
namespace {

// Number texts of the report are at most 10 characters; only decimals ever go.
constexpr std::size_t NumberWidth = 10;
// Column 1 of the view draws its text this far inside the cell's right edge.
constexpr int QuantityInset = 4;

// Size texts start at 21 mm. Quantity numbers are right-aligned against a fixed end measured from
// 45 mm, and their unit follows.
constexpr double SizeMm = 21;
constexpr double QuantityMm = 45;

// Widest text plus the inset on both sides, for example 60 gives 68. When nothing was measured it
// returns 0, so the caller's max keeps its own width.
int quantityColumnFor(int widestQuantity) {
    return widestQuantity > 0 ? widestQuantity + 2 * QuantityInset : 0;
}

} // namespace

// Only a Kv of exactly 0 leaves out the Kvs part.
std::string materialSizeText(const MaterialQuantityRecord& r, bool dp) {
    std::string text = "Dim " + std::to_string(r.Dimension);
    if (r.Kv != 0.0f)
        text += ", Kvs=" + cutCell(formatFixed(r.Kv, 2, dp), NumberWidth);
    return text;
}

std::string materialQuantityNumber(const MaterialQuantityRecord& r, bool dp) {
    return cutCell(formatFixed(r.Quantity, 1, dp), NumberWidth);
}

std::string materialQuantityText(const MaterialQuantityRecord& r, bool dp) {
    return materialQuantityNumber(r, dp) + " " + r.UnitText;
}

// Row 1 starts as an empty placeholder. current is the last row holding a quantity, or 1 while
// none has been written. With A (quantity 0) then B (5), B replaces A in row 1 and B's size goes
// to row 2. With A (5) then B (3), the rows are A, A's size, separator, B, B's size. No records
// leaves only the header and the empty row.
std::vector<MaterialGridRow> materialGridRows(const std::vector<MaterialQuantityRecord>& records, bool dp) {
    std::vector<MaterialGridRow> rows{{"Material", "Mängd"}, {}};
    std::size_t current = 1;
    std::string previous;
    for (const MaterialQuantityRecord& r : records) {
        if (r.Name != previous) {
            // Only a quantity row moves the current row on: a name still at row 1 is replaced.
            if (current == 1) {
                rows[1] = {r.Name, ""};
            } else {
                rows.push_back({});
                rows.push_back({r.Name, ""});
                current = rows.size() - 1;
            }
            previous = r.Name;
        }
        // A size whose quantity is exactly 0 gets no row, but its name row stays unless the
        // placeholder rule above replaces it.
        if (r.Quantity != 0.0f) {
            rows.push_back({"   " + materialSizeText(r, dp), materialQuantityText(r, dp)});
            current = rows.size() - 1;
        }
    }
    return rows;
}

// Example: a review grid of 1000 gives a grid of 370 and a third of 122. If the widest quantity is
// 150, column 1 becomes 158, and with chrome 20 column 0 is 370 - 20 - 158 = 192. The int casts
// truncate.
MaterialGridWidths materialGridWidths(int reviewGridWidth, int chrome, int widestQuantity) {
    MaterialGridWidths w;
    w.grid = std::max(0, static_cast<int>(0.37 * reviewGridWidth));
    w.column1 = std::max(static_cast<int>(0.33 * w.grid), quantityColumnFor(widestQuantity));
    w.column0 = std::max(0, w.grid - chrome - w.column1);
    return w;
}

// Example: a grid of 400, a default column of 64 and a line of 1 give column 0 = 192, room = 378
// and column 1 = 186. If 200 is needed, column 1 becomes 200 and column 0 shrinks to 178. Column 0
// never grows past three default widths.
MaterialGridWidths materialGridBuildWidths(int gridWidth, int defaultColumnWidth, int lineWidth,
                                           int widestQuantity) {
    MaterialGridWidths w;
    w.grid = gridWidth;
    w.column0 = 3 * defaultColumnWidth;
    const int room = gridWidth - 2 * lineWidth - 20;
    w.column1 = std::max(0, room - w.column0);
    const int needed = quantityColumnFor(widestQuantity);
    if (w.column1 < needed) {
        w.column1 = needed;
        w.column0 = std::clamp(room - needed, 0, w.column0);
    }
    return w;
}

MaterialData readMaterialData(const std::filesystem::path& basePath) {
    ProjectFiles files{basePath};
    MaterialData data;
    data.records = readAllRecords<MaterialQuantityRecord>(files.materials());
    data.general = readRecordAt<GeneralRecord>(files.general(), 0);
    return data;
}

std::filesystem::path PrintMaterial(const std::filesystem::path& projectPath, const PrintSettings& settings,
                                    ReportPrinter& printer) {
    // Throws PrintError for an empty project path before any file is read.
    const std::filesystem::path base = reportBasePath(projectPath);
    const MaterialData data = readMaterialData(base);
    const bool dp = settings.decimalPointFlag;

    // Building the frame checks the printer's page size, so a printer with no printable area
    // throws before the job starts.
    ReportFrame frame(printer, settings);
    const PageHead head = ownCaptionsPageHead("MATERIALMÄNGD", 112, 180);

    // The job is ended only by job.end() below; an exception thrown earlier leaves the job to the
    // guard.
    PrintJobGuard job(printer, reportJob(base, ReportKind::Material));
    frame.startFirstPage();
    frame.printFirstPageHead(head, data.general, base);

    ReportPageState& st = frame.state();
    const int nameX = frame.x(CaptionMm);
    const int sizeX = frame.x(SizeMm);
    // Quantities end where ten capital X from 45 mm end; their units follow.
    const int quantityEnd = frame.x(QuantityMm) + printer.textWidth("XXXXXXXXXX");
    const int textHeight = printer.textHeight("X");

    // The product line and the page number, then the type that goes on, if any.
    auto continuationPage = [&](const std::string& name) {
        frame.startContinuationPage(head);
        printer.textOut(nameX, st.LineHeight, productLine());
        frame.text(nameX, name);
    };
    // A line whose bottom would pass the page goes to the next page.
    auto fits = [&] { return st.Y + textHeight <= st.VertRes; };

    std::string previous;
    for (const MaterialQuantityRecord& r : data.records) {
        // Moving down two lines leaves a blank line before every group, including the first one
        // under the head.
        if (r.Name != previous) {
            frame.down(2 * st.LineHeight);
            if (fits())
                frame.text(nameX, r.Name);
            else
                continuationPage(r.Name); // the name heads the new page
            previous = r.Name;
        }
        if (r.Quantity != 0.0f) {
            frame.lineDown();
            if (!fits()) {
                continuationPage(r.Name);
                // After a page break the size line goes one line below the repeated name.
                frame.lineDown();
            }
            frame.text(sizeX, materialSizeText(r, dp));
            const std::string number = materialQuantityNumber(r, dp);
            frame.text(quantityEnd - printer.textWidth(number), number + " " + r.UnitText);
        }
        // Checked after every record: within three lines of the bottom, the next page begins with
        // the current type's name, so the sizes that follow keep their heading.
        if (st.Y >= st.VertRes - 3 * st.LineHeight)
            continuationPage(r.Name);
    }

    job.end();
    return printer.writtenFile();
}

} // namespace vesklar::reports

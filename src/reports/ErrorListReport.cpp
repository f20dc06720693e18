/*
 * Prints the error list. The vector overload only wraps its rows in an accessor for the streaming
 * overload. That overload reads the project's general record for the page head and opens one job
 * under a PrintJobGuard. It writes three columns per row and starts a continuation page with the
 * caption line again when the page is nearly full.
 */
#include "reports/ErrorListReport.h"

#include "model/Paths.h"
#include "model/RecordFile.h"

namespace vesklar::reports {
namespace {

// Its page number position, 171 mm, matches the fourth entry of ErrorListColumnsMm.
const PageHead ErrorListHead{
    .productLine = listProductLine(),
    .title = "FELMEDDELANDE",
    .pageCaption = "sida ",
    .plantCaption = "Anläggning : ",
    .signatureCaption = "Sign : ",
    .dateCaption = "Datum : ",
    .revisedCaption = "Reviderat dat. : ",
    .pathCaption = "Sökväg : ",
    .titleMm = 106,
    .valueMm = 49,
    .pageNumberMm = 171,
};

// The caption line at Y; Y stays.
void PrintErrorListHeader(ReportFrame& frame) {
    const auto& x = frame.state().ColumnX;
    frame.text(x[0], "Sträcka");
    frame.text(x[1], "Start nr - Slut nr");
    frame.text(x[2], "Felmeddelande");
}

} // namespace

std::filesystem::path PrintErrorList(const std::filesystem::path& projectPath,
                                     const std::vector<ErrorListRow>& rows, const PrintSettings& settings,
                                     ReportPrinter& printer) {
    return PrintErrorList(
        projectPath, rows.size(), [&rows](std::size_t r) { return rows[r]; }, settings, printer);
}

std::filesystem::path PrintErrorList(const std::filesystem::path& projectPath, std::size_t rowCount,
                                     const std::function<ErrorListRow(std::size_t)>& rowAt,
                                     const PrintSettings& settings, ReportPrinter& printer) {
    const std::filesystem::path base = reportBasePath(projectPath);
    // Read before the job begins, so a missing or unreadable general file throws with nothing
    // printed.
    const GeneralRecord general = readRecordAt<GeneralRecord>(ProjectFiles{base}.general(), 0);

    ReportFrame frame(printer, settings);
    frame.setColumns(ErrorListColumnsMm);
    PrintJobGuard job(printer, reportJob(base, ReportKind::ErrorList));
    frame.startFirstPage();
    frame.printFirstPageHead(ErrorListHead, general, base);

    ReportPageState& st = frame.state();
    PrintErrorListHeader(frame);
    frame.lineDown();
    for (std::size_t r = 0; r < rowCount; ++r) {
        const ErrorListRow row = rowAt(r);
        frame.text(st.ColumnX[0], row.section);
        frame.text(st.ColumnX[1], row.nodes);
        frame.text(st.ColumnX[2], row.message);
        // With VertRes 1000 and LineHeight 30, a row that leaves Y at 910 or more starts a new
        // page, unless it was the last row.
        frame.lineDown();
        // A page of its own only for a row that follows.
        if (st.Y >= st.VertRes - 3 * st.LineHeight && r + 1 < rowCount) {
            frame.startContinuationPage(ErrorListHead);
            PrintErrorListHeader(frame);
            frame.lineDown();
        }
    }
    job.end();
    return printer.writtenFile();
}

} // namespace vesklar::reports

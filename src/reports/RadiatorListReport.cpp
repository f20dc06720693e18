/*
 * Prints a radiator list from rows that the caller has already formatted as text. Only the
 * project's general record is read from disk, and it is read before the job opens. The columns
 * come from RadiatorListColumnsMm, and the column header is printed again under the page number on
 * every continuation page.
 */
#include "reports/RadiatorListReport.h"

#include "model/Paths.h"
#include "model/RecordFile.h"

namespace vesklar::reports {
namespace {

// Indices into ColumnX as set from RadiatorListColumnsMm: 0 is 17 mm, 1 is 70 mm, 3 is 115 mm and
// 4 is 150 mm. Entries 2 and 5 repeat the title and page-number positions, which the page head
// takes from its own fields.
constexpr std::size_t RoomColumn = 0, TypeColumn = 1, OutputColumn = 3, StartColumn = 4;

// Printed at the current Y without moving it; the caller moves down afterwards.
void PrintRadiatorListHeader(ReportFrame& frame) {
    const auto& x = frame.state().ColumnX;
    frame.text(x[RoomColumn], "Rumsnr namn");
    frame.text(x[TypeColumn], "Radiatortyp");
    frame.text(x[OutputColumn], "Effekt W");
    frame.text(x[StartColumn], "Ansl. Start nr");
}

} // namespace

std::filesystem::path PrintRadiatorList(const std::filesystem::path& projectPath,
                                        const PrintSettings& settings, const std::string& heatLossPath,
                                        const std::vector<RadiatorListRow>& rows, ReportPrinter& printer) {
    const std::filesystem::path base = reportBasePath(projectPath);
    const GeneralRecord general = readRecordAt<GeneralRecord>(ProjectFiles{base}.general(), 0);

    ReportFrame frame(printer, settings);
    frame.setColumns(RadiatorListColumnsMm);
    const PageHead head{
        .productLine = listProductLine(),
        .title = "RADIATORFÖRTECKNING",
        .pageCaption = "sida ",
        .plantCaption = "Anläggning : ",
        .signatureCaption = "Sign : ",
        .dateCaption = "Datum : ",
        .revisedCaption = "Reviderat dat. : ",
        .pathCaption = "Sökväg : ",
        .titleMm = 106,
        .valueMm = 70,
        .pageNumberMm = 171,
        .blankLineBeforeSignature = true,
        .linesAfterPath = 1,
    };

    PrintJobGuard job(printer, reportJob(base, ReportKind::RadiatorList));
    frame.startFirstPage();
    frame.printFirstPageHead(head, general, base);
    ReportPageState& st = frame.state();
    // Printed as it stands, at the report's size: only the project's own path is fitted.
    frame.text(st.ColumnX[RoomColumn], "Transmissions fil: ");
    frame.text(st.ColumnX[TypeColumn], heatLossPath);
    frame.down(2 * st.LineHeight);
    PrintRadiatorListHeader(frame);
    frame.lineDown();

    // With no rows, the page holds only the head, the file line and the column header.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        frame.lineDown();
        frame.text(st.ColumnX[RoomColumn], rows[r].room);
        frame.text(st.ColumnX[TypeColumn], rows[r].radiatorType);
        frame.text(st.ColumnX[OutputColumn], rows[r].heatOutput);
        frame.text(st.ColumnX[StartColumn], rows[r].sectionStart);
        // The page break waits until another row is due, so the last row never opens an empty
        // page.
        if (r + 1 < rows.size() && st.Y >= st.VertRes - 3 * st.LineHeight) {
            frame.startContinuationPage(head);
            PrintRadiatorListHeader(frame);
            frame.lineDown();
        }
    }

    job.end();
    return printer.writtenFile();
}

} // namespace vesklar::reports

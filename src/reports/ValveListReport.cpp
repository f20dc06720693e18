/*
 * Prints the valve list as one print job. PrintValveList reads the list from the section file,
 * sorted when asked, and hands the rows to PrintValveListRows. That function opens the job and
 * prints the page head from the general record, then the two-line column header, then one row per
 * list row. When a page fills and more rows follow, it starts a continuation page that repeats the
 * head and the column header.
 */
#include "reports/ValveListReport.h"

#include "model/Paths.h"
#include "model/RecordFile.h"

namespace vesklar::reports {
namespace {

// Index into ColumnX of each list column; 106 mm (index 4) belongs to the page head only.
constexpr std::array<std::size_t, ValveListColumns> CellPosition{0, 1, 2, 3, 5, 6, 7, 8};
// The remark is column 7 and is printed at ColumnX[8]; it is the only column whose font is fitted
// to the room that is left.
constexpr std::size_t RemarkColumn = ValveListColumns - 1;

void PrintValveListHeader(ReportFrame& frame) {
    // Only l/s shows "l/s" in the unit line; W and l/h both show "l/h".
    const bool perSecond = frame.settings().flowUnit == FlowUnit::LitrePerSecond;
    const std::array<std::array<const char*, ValveListColumns>, 2> lines{{
        {"Sträcka", "Ventiltyp", "Flöde", "Kv", "Diff.tryck", "Mätventil", "Styrventil", "Anmärkning"},
        {"Start Nr", "", perSecond ? "l/s" : "l/h", "Injust.", "Pa", "Fast Kv", "Kvs", ""},
    }};
    const auto& x = frame.state().ColumnX;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        // The helper moves down only between its two lines, so each caller's lineDown after the
        // header steps below the second line.
        if (line > 0)
            frame.lineDown();
        for (std::size_t c = 0; c < ValveListColumns; ++c)
            frame.text(x[CellPosition[c]], lines[line][c]);
    }
}

} // namespace

std::filesystem::path PrintValveList(const std::filesystem::path& projectPath, const PrintSettings& settings,
                                     bool sorted, ReportPrinter& printer) {
    const std::filesystem::path base = reportBasePath(projectPath);
    // The list is read before the job starts, so a missing or unreadable section file throws
    // before anything is printed.
    return PrintValveListRows(projectPath,
                              readValveList(base, {settings.flowUnit, settings.decimalPointFlag, sorted}),
                              settings, printer);
}

std::filesystem::path PrintValveListRows(const std::filesystem::path& projectPath,
                                         const std::vector<ValveListRow>& rows, const PrintSettings& settings,
                                         ReportPrinter& printer) {
    const std::filesystem::path base = reportBasePath(projectPath);
    const GeneralRecord general = readRecordAt<GeneralRecord>(ProjectFiles{base}.general(), 0);

    ReportFrame frame(printer, settings);
    frame.setColumns(ValveListColumnsMm);
    const PageHead head = ownCaptionsPageHead("INJUSTERINGSLISTA", 106, 171);

    PrintJobGuard job(printer, reportJob(base, ReportKind::ValveList));
    frame.startFirstPage();
    frame.printFirstPageHead(head, general, base);
    PrintValveListHeader(frame);
    frame.lineDown();

    ReportPageState& st = frame.state();
    // Every row's remark is fitted from this x to the page width, HorzRes.
    const int remarkX = st.ColumnX[CellPosition[RemarkColumn]];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ValveListRow& row = rows[i];
        // Each row first moves down one RowPitch, so the first row sits one pitch below the
        // header.
        frame.down(st.RowPitch);
        for (std::size_t c = 0; c < RemarkColumn; ++c)
            frame.text(st.ColumnX[CellPosition[c]], row[c]);
        FitFontSize(printer, remarkX, st.HorzRes, frame.fontSize(), row[RemarkColumn], ReportFontName);
        frame.text(remarkX, row[RemarkColumn]);
        // This puts the report font back at textSize, so the fitted remark size does not carry
        // over to the next row's other columns.
        printer.setFont(ReportFontName, settings.textSize);
        // A page break happens only when another row follows and Y is within three line heights of
        // the bottom. For example, with VertRes 3300 and LineHeight 50 it breaks once Y reaches
        // 3150. The last row therefore never leaves an empty continuation page.
        if (i + 1 < rows.size() && st.Y >= st.VertRes - 3 * st.LineHeight) {
            frame.startContinuationPage(head);
            PrintValveListHeader(frame);
            frame.lineDown();
        }
    }

    job.end();
    return printer.writtenFile();
}

} // namespace vesklar::reports

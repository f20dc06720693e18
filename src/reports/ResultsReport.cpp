/*
 * Builds and prints the results report. The project's files are read and every row's texts are
 * worked out before the print job begins, so a missing file or an unknown index circuit fails with
 * nothing printed. PrintResults then lays the rows out on the frame's column grid, starts
 * continuation pages by the frame's Y, and ends with a summary. resultRowTexts gives each section
 * a main line of nine cells plus up to three further lines of column-placed texts, which
 * printPlaced puts down at the current Y.
 */
#include "reports/ResultsReport.h"

#include "calc/Hydraulics.h"
#include "model/NumberText.h"
#include "model/Paths.h"
#include "model/RecordFile.h"
#include "model/Win1252.h"
#include "reports/ReportTexts.h"

namespace vesklar::reports {
namespace {

// These are indices into the frame's ColumnX, set from ResultsColumnsMm; column 0 holds the
// section text.
constexpr std::size_t MaterialColumn = 1, FlowColumn = 2, VelocityColumn = 3, SingleColumn = 4,
                      GradientColumn = 5, FrictionColumn = 6, SpecialColumn = 7, TotalColumn = 8,
                      ThrottleColumn = 9;

std::string lower(const std::string& text) {
    return win1252::toLower(text);
}

std::string dimension(std::int16_t value) {
    return std::to_string(value);
}

std::string fixed2(float value, bool decimalPointFlag) {
    return formatFixed(value, 2, decimalPointFlag);
}

// Only l/s prints l/s; Watt and l/h both print l/h.
bool litresPerSecond(const PrintSettings& settings) {
    return settings.flowUnit == FlowUnit::LitrePerSecond;
}

std::string flowCell(float q, const PrintSettings& settings) {
    return cutCell(litresPerSecond(settings) ? flowTextLitresPerSecond(q, settings.decimalPointFlag)
                                             : flowTextLitresPerHour(q));
}

std::string velocityCell(float v, bool decimalPointFlag) {
    // Below 1 m/s the value gets two decimals, else one: 0.456 gives "0.46" and 2.34 gives "2.3".
    return cutCell(formatFixed(v, v < 1.0f ? 2 : 1, decimalPointFlag));
}

std::string gradientCell(float r, bool decimalPointFlag) {
    return cutCell(r > 1.0f ? formatWhole(r) : formatFixed(r, 1, decimalPointFlag));
}

std::string pressureCell(float p, bool decimalPointFlag) {
    return cutCell(pressureText(p, decimalPointFlag));
}

void addThrottleValveTexts(const SectionRecord& s, bool dp, std::vector<PlacedText>& out) {
    const std::string& kind = s.ThrottleValveKind;
    // Other kinds add no text, though the row still gets its second line because the throttle
    // valve name is set.
    if (kind != "Stryp" && kind != "Diff" && kind != "FastKv")
        return;
    const std::string name = lower(s.ThrottleValve);
    if (kind == "FastKv")
        out.push_back({MaterialColumn, name + "(Kv=" + fixed2(s.ThrottleKvFixed, dp) + ")-" +
                                           dimension(s.ThrottleValveDimension)});
    else
        out.push_back({MaterialColumn, name + "-" + dimension(s.ThrottleValveDimension)});
    // A Diff valve also shows the pressure it holds and the record's FlowStatus in the flow
    // column.
    if (kind == "Diff") {
        out.push_back(
            {FlowColumn, "Difftryck=" + formatWhole(controlledDiffPressure(s)) + " " + s.FlowStatus});
    }
    const std::string setting = "Kv=" + fixed2(s.ThrottleKvSetting, dp);
    // Without a status, the Kv setting goes to the total column. With one, the setting moves to
    // the special column so that the status can take the throttle column and the minimum Kv the
    // gradient column.
    if (s.ValveStatus.empty()) {
        out.push_back({TotalColumn, setting});
    } else {
        out.push_back({SpecialColumn, setting});
        out.push_back({ThrottleColumn, s.ValveStatus});
        out.push_back({GradientColumn, "KvMin=" + fixed2(s.ThrottleKvMin, dp)});
    }
}

std::vector<PlacedText> controlValveLine(const SectionRecord& s, bool dp) {
    // The drop across the control valve at CalcFlow and its Kvs is both printed and used for the
    // authority.
    float drop = calc::ValvePressureDrop(s.CalcFlow, s.ControlValveKvs);
    std::string authority = "Auktoritet=" + authorityText(drop, s.RequiredPressure);
    // When ControlValveKvsWanted is 0, the record's Authority value is added in parentheses before
    // the drop.
    if (s.ControlValveKvsWanted == 0.0f)
        authority += " (" + dimension(s.Authority) + "%)   TryckFall=";
    else
        authority += "  TryckFall=";
    authority += formatWhole(drop) + " Pa";
    return {{MaterialColumn, lower(s.ControlValve) + "-" + dimension(s.ControlValveDimension)},
            {FlowColumn, "Kvs=" + fixed2(s.ControlValveKvs, dp)},
            {SingleColumn, authority}};
}

void printColumnHeader(ReportFrame& frame, const ReportCaptions& c) {
    const auto& x = frame.state().ColumnX;
    // Three caption lines by ten columns; the third line holds the units, with the flow unit
    // following the print settings. Y is left on the third line, so callers move down before the
    // first row.
    const std::string lines[3][10] = {
        {c.Section, c.MaterialDim, c.Flow, c.Velocity, c.SingleLoss, c.RValue, c.Pipe, c.Special, c.Total,
         c.Throttle},
        {c.StartNo, c.ThrottleValve, "", "", c.SingleLoss2, c.RValue2, c.Resistance, c.Resistance, c.Head,
         ""},
        {c.EndNo, c.ShutOffValve, litresPerSecond(frame.settings()) ? "l/s" : "l/h", "m/s", "Pa", "Pa/m",
         "Pa", "Pa", "Pa", "Pa"},
    };
    for (int line = 0; line < 3; ++line) {
        if (line > 0)
            frame.lineDown();
        for (std::size_t col = 0; col < 10; ++col)
            frame.text(x[col], lines[line][col]);
    }
}

} // namespace

void printPlaced(ReportFrame& frame, const std::vector<PlacedText>& texts) {
    for (const auto& t : texts)
        frame.text(frame.state().ColumnX[t.column], t.text);
}

ResultRowTexts resultRowTexts(const SectionRecord& s, const PrintSettings& settings) {
    const bool dp = settings.decimalPointFlag;
    ResultRowTexts row;
    row.sectionText = s.StartNode + " - " + s.EndNode;
    row.startPart = s.StartNode + " - ";
    row.endPart = " - " + s.EndNode;

    // Material and dimension are cut to 15 characters by win1252::fit; the other cells pass
    // through cutCell at its default width of 6.
    row.cells[MaterialColumn] = win1252::fit(lower(s.PipeMaterial) + "-" + dimension(s.PipeDimension), 15);
    row.cells[FlowColumn] = flowCell(s.CalcFlow, settings);
    row.cells[VelocityColumn] = velocityCell(s.Velocity, dp);
    row.cells[SingleColumn] = pressureCell(s.SingleResistanceDrop, dp);
    row.cells[GradientColumn] = gradientCell(s.FrictionGradient, dp);
    row.cells[FrictionColumn] = pressureCell(s.FrictionDrop, dp);
    row.cells[SpecialColumn] = pressureCell(s.ExtraPressureDrop + s.ValvePressureDrop, dp);
    row.cells[TotalColumn] = pressureCell(s.RequiredPressure, dp);
    // The throttle column shows a pressure only for a section with a throttle valve or for a
    // terminal section.
    if (!s.ThrottleValve.empty() || s.TerminalFlag == 1)
        row.cells[ThrottleColumn] = pressureCell(s.ThrottlePressure, dp);

    // valveLine forces the second line even when valveTexts stays empty, for example a status on a
    // section that has no throttle valve and is not terminal.
    row.valveLine = !s.ValveStatus.empty() || !s.ThrottleValve.empty();
    if (!s.ThrottleValve.empty())
        addThrottleValveTexts(s, dp, row.valveTexts);
    // A terminal section without a throttle valve shows its status in the throttle column.
    if (s.TerminalFlag == 1 && s.ThrottleValve.empty())
        row.valveTexts.push_back({ThrottleColumn, s.ValveStatus});

    if (!s.ShutOffValve.empty())
        row.shutOffLine.push_back(
            {MaterialColumn, s.ShutOffValve + "-" + dimension(s.ShutOffValveDimension)});
    if (!s.ControlValve.empty())
        row.controlLine = controlValveLine(s, dp);
    return row;
}

std::vector<std::size_t> dimensioningPathRows(const GeneralRecord& general,
                                              const std::vector<SectionRecord>& records) {
    std::vector<std::size_t> rows;
    // Record 0 never starts the path, and neither does a number past the file's end.
    const int first = general.IndexCircuitSection;
    if (first < 1 || static_cast<std::size_t>(first) >= records.size())
        return rows;
    std::size_t current = static_cast<std::size_t>(first);
    rows.push_back(current);
    // Only later records are searched. With records 5 (A–B), 7 (B–C) and 9 (C–D), starting at 5
    // gives 5, 7, 9; a continuation placed earlier in the file than the current record is not
    // found.
    for (std::size_t k = current + 1; k < records.size(); ++k) {
        if (records[k].StartNode == records[current].EndNode) {
            current = k;
            rows.push_back(k);
        }
    }
    return rows;
}

std::vector<std::size_t> sectionRows(const GeneralRecord& general, const std::vector<SectionRecord>& records,
                                     bool dimPathView, const std::filesystem::path& sectionFile) {
    if (dimPathView) {
        std::vector<std::size_t> rows = dimensioningPathRows(general, records);
        if (rows.empty())
            throw IoError(sectionFile.string(), "dimensionerande sträcka " +
                                                    std::to_string(general.IndexCircuitSection) +
                                                    " finns inte i sträckfilen");
        return rows;
    }
    std::vector<std::size_t> rows;
    for (std::size_t k = 1; k < records.size(); ++k)
        rows.push_back(k);
    return rows;
}

ResultsData readReportFiles(const std::filesystem::path& basePath) {
    ProjectFiles files{basePath};
    // A missing or empty file is said in words rather than by the system's error text.
    auto mustExist = [](const std::filesystem::path& file) {
        // exists is asked with an error_code, so a path it cannot check counts as missing instead
        // of throwing the system's error.
        std::error_code ec;
        if (!std::filesystem::exists(file, ec))
            throw IoError(file.string(), "filen finns inte");
    };
    auto empty = [](const std::filesystem::path& file) { return IoError(file.string(), "filen är tom"); };
    ResultsData data;
    mustExist(files.general());
    // Only the general file's first record: whatever follows it is not read.
    auto general = RecordFile::open(files.general(), GeneralRecord::Size, RecordFile::Mode::ReadOnly);
    // A general file with no record is reported as empty; the section file is read whole and
    // checked the same way.
    if (general.countAtOpen() == 0)
        throw empty(files.general());
    data.general = general.readRecord<GeneralRecord>();
    mustExist(files.sections());
    data.records = readAllRecords<SectionRecord>(files.sections());
    if (data.records.empty())
        throw empty(files.sections());
    return data;
}

ResultsData readResultsData(const std::filesystem::path& basePath, bool dimPathView) {
    ResultsData data = readReportFiles(basePath);
    data.rows = sectionRows(data.general, data.records, dimPathView, ProjectFiles{basePath}.sections());
    return data;
}

std::vector<std::vector<PlacedText>> resultsSummary(const GeneralRecord& general, const SectionRecord& root,
                                                    const ReportCaptions& c, const PrintSettings& settings) {
    const bool dp = settings.decimalPointFlag;
    // With ResultsValid at 0 no values are printed, only two warning lines.
    if (general.ResultsValid == 0)
        return {{{0, "Ingen beräkning är utförd efter ändrade indata"}},
                {{0, "Felaktigt beräkningsresultat"}}};
    // l/s is always printed with 4 decimals; l/h is printed whole and cut to a cell's width.
    const std::string flow = litresPerSecond(settings)
                                 ? flowTextLitresPerSecond4(root.CalcFlow, dp) + " l/s"
                                 : cutCell(flowTextLitresPerHour(root.CalcFlow)) + " l/h";
    return {
        {{0, c.Flow + " = " + flow},
         {FlowColumn, c.TotalHead + " = " + cutCell(formatWhole(root.RequiredPressure)) + " Pa"},
         {FrictionColumn, c.EndPressure + " = " + cutCell(formatWhole(general.EndPressure)) + " Pa"}},
        {{0, c.NetworkVolume + " = " + networkVolumeText(general.NetworkVolume, dp) + " liter"}},
        {{0, c.DimensionedPart + " = " + general.IndexCircuitText}},
    };
}

std::filesystem::path PrintResults(const std::filesystem::path& projectPath, const PrintSettings& settings,
                                   bool dimPathView, ReportPrinter& printer) {
    // Everything that can throw before printing (the base path, the files, the rows and their
    // texts) is done before the job guard is made, so a failure leaves no job behind.
    const ReportCaptions captions = SetPrintLanguage(settings.language);
    const std::filesystem::path base = reportBasePath(projectPath);
    const ResultsData data = readResultsData(base, dimPathView);
    std::vector<ResultRowTexts> rows;
    rows.reserve(data.rows.size());
    for (std::size_t k : data.rows)
        rows.push_back(resultRowTexts(data.records[k], settings));
    // The summary takes the file's last record as the network's root.
    const auto summary = resultsSummary(data.general, data.records.back(), captions, settings);

    ReportFrame frame(printer, settings);
    frame.setColumns(ResultsColumnsMm);
    const PageHead head = bilingualPageHead(captions, captions.ResultTitle, dimPathView, 106, 45);

    // From here on, a throw aborts the job through the guard's destructor; startFirstPage must
    // come after beginJob.
    PrintJobGuard job(printer, reportJob(base, ReportKind::Results));
    frame.startFirstPage();
    frame.printFirstPageHead(head, data.general, base);
    printColumnHeader(frame, captions);
    frame.lineDown();

    ReportPageState& st = frame.state();
    const int textHeight = printer.textHeight("X");
    // This is column 0's width less one "X" as a gap. A section text wider than that is printed in
    // two parts: the start on the main line, the end on the second line.
    const int sectionWidth = st.ColumnX[1] - st.ColumnX[0] - printer.textWidth("X");
    auto continuationPage = [&] {
        frame.startContinuationPage(head);
        printColumnHeader(frame, captions);
        frame.lineDown();
    };

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ResultRowTexts& row = rows[i];
        const bool split = printer.textWidth(row.sectionText) > sectionWidth;
        const bool secondLine = split || row.valveLine;
        // Each row starts one row pitch below the last line printed.
        frame.down(st.RowPitch);
        frame.text(st.ColumnX[0], split ? row.startPart : row.sectionText);
        for (std::size_t col = 1; col < 10; ++col)
            frame.text(st.ColumnX[col], row.cells[col]);
        if (secondLine) {
            frame.lineDown();
            // Without a split, the second line leaves column 0 empty and shows only the valve
            // texts.
            frame.text(st.ColumnX[0], split ? row.endPart : "");
            printPlaced(frame, row.valveTexts);
        }
        if (!row.shutOffLine.empty()) {
            frame.lineDown();
            printPlaced(frame, row.shutOffLine);
        }
        if (!row.controlLine.empty()) {
            frame.lineDown();
            printPlaced(frame, row.controlLine);
        }
        // Below this line a further row of up to four lines might not fit (the row pitch is at
        // least one line height).
        if (i + 1 < rows.size() && st.Y >= st.VertRes - 4 * st.RowPitch - textHeight)
            continuationPage();
    }

    // The summary goes to a new page when it begins low, or when its text, taller than the line
    // height, would reach below the page.
    const int summaryBottom = st.Y + (1 + static_cast<int>(summary.size())) * st.LineHeight + textHeight;
    // For example, with VertRes 3000, LineHeight 50, text height 60 and 3 summary lines, a summary
    // at Y 2600 stays on the page (2600 ≤ 2650 and 2860 ≤ 3000), while one at Y 2700 moves to a
    // new page.
    if (st.Y > st.VertRes - 7 * st.LineHeight || summaryBottom > st.VertRes) {
        // This page gets no page head, column captions or printed number, though PageNumber still
        // counts it.
        printer.newPage();
        st.Y = st.LineHeight;
        ++st.PageNumber;
    }
    frame.down(2 * st.LineHeight);
    for (std::size_t line = 0; line < summary.size(); ++line) {
        if (line > 0)
            frame.lineDown();
        printPlaced(frame, summary[line]);
    }

    // The job must be ended before writtenFile is asked, since it reports the last finished job.
    job.end();
    return printer.writtenFile();
}

} // namespace vesklar::reports

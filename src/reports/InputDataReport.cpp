/*
 * Builds the input data report. Every section's cell texts are prepared by inputEntryTexts before
 * the job starts, so a read or conversion error throws before anything is printed. Entries are
 * printed below the general block and a three-line column header. Each has a main line, a second
 * line when due, and further lines for control valve, extra volume and info text. A node text too
 * wide for its column is split over two lines. Page breaks are tested before an entry against its
 * own height, and after it against four row pitches.
 */
#include "reports/InputDataReport.h"

#include <cmath>
#include <cstdio>

#include "model/Errors.h"
#include "model/NumberText.h"
#include "model/Paths.h"
#include "model/Win1252.h"
#include "reports/ReportTexts.h"

namespace vesklar::reports {
namespace {

// Indexes into InputColumnsMm and the nine cells of each header and main line, in printing order.
constexpr std::size_t NodeColumn = 0, MaterialColumn = 1, LengthColumn = 2, FlowColumn = 3,
                      TransitionColumn = 4, PressureColumn = 5, CoefficientColumn = 6, BendsColumn = 7,
                      ValveColumn = 8;

std::string lower(const std::string& text) {
    return win1252::toLower(text);
}

std::string fixedCell(float value, int decimals, bool decimalPointFlag) {
    return cutCell(formatFixed(value, decimals, decimalPointFlag));
}

// A whole number right-aligned in two characters.
std::string transitionText(std::int16_t code) {
    char buf[16];
    // "%2d" pads 5 to " 5"; wider numbers are not cut here but by cutCell. The buffer holds any
    // int16.
    std::snprintf(buf, sizeof buf, "%2d", static_cast<int>(code));
    return cutCell(buf);
}

std::string temperatureText(float value, bool decimalPointFlag) {
    // Each temperature is cut to four characters before the two are joined with " - ".
    return cutCell(formatGeneral(value, decimalPointFlag), 4);
}

// The first header line prints at the current Y and each further one after a lineDown, so Y ends
// on the third line. In watt mode the flow column is captioned Effect with unit " W ".
void printColumnHeader(ReportFrame& frame, const ReportCaptions& c) {
    const FlowUnit unit = frame.settings().flowUnit;
    const bool watt = unit == FlowUnit::Watt;
    const std::string flowUnitText = watt ? " W " : unit == FlowUnit::LitrePerHour ? "l/h" : "l/s";
    const std::string lines[3][9] = {
        {c.Section, c.MaterialDim, c.Length, watt ? c.Effect : c.Flow, c.Transition, c.Special, "KSI",
         c.Bends, c.ThrottleValve},
        {c.StartNo, c.ShutOffValve, "", "", c.Code, c.Resistance, c.SingleLoss, "", "Rel.dim"},
        {c.EndNo, "", "m", flowUnitText, "", "Pa", c.Coeff, "st", c.BasicThrottling},
    };
    const auto& x = frame.state().ColumnX;
    for (int line = 0; line < 3; ++line) {
        if (line > 0)
            frame.lineDown();
        for (std::size_t col = 0; col < 9; ++col)
            frame.text(x[col], lines[line][col]);
    }
}

} // namespace

// The caption and value pairs of the general block, in printed order; MinFlow and BasicThrottling
// print as whole numbers.
std::array<CaptionedValue, 7> inputGeneralBlock(const GeneralRecord& g, const ReportCaptions& c,
                                                bool decimalPointFlag) {
    const bool dp = decimalPointFlag;
    return {{
        {c.SystemTemp,
         temperatureText(g.SupplyTemp, dp) + " - " + temperatureText(g.ReturnTemp, dp) + " " + c.DegreesC},
        {c.Density, formatGeneral(g.Density, dp) + " Kg/m3"},
        {c.Viscosity, formatFixed(g.Viscosity, 4, dp) + " mm2/s"},
        {c.HeatCapacity, formatGeneral(g.HeatCapacity, dp) + " J/kg*" + c.DegreesC},
        {c.MinFlow, std::to_string(g.MinFlow) + " l/h"},
        {c.BasicThrottling, std::to_string(g.BasicThrottling) + " Pa"},
        {c.EndPressure, formatGeneral(g.EndPressure, dp) + " Pa"},
    }};
}

// Litres per second has its own formatter; watt and litres per hour compute q and share
// kiloMegaText. Flow 0.25 gives q 250 for l/h. Supply 80, return 60, flow 0.1 and heat capacity
// 4180 give 20 × 0.1 × 4180 / 3.6 ≈ 2322 W. fabs makes the order of the two temperatures
// irrelevant.
std::string inputFlowText(float flow, const GeneralRecord& g, const PrintSettings& settings) {
    const bool dp = settings.decimalPointFlag;
    float q = 0;
    switch (settings.flowUnit) {
    case FlowUnit::LitrePerSecond:
        return cutCell(flowTextLitresPerSecond(flow, dp));
    case FlowUnit::Watt:
        // Heat output in W with water taken at 1000 kg/m³, from the stored water data.
        requireWattConversion(g.SupplyTemp, g.ReturnTemp, g.HeatCapacity);
        q = static_cast<float>(std::fabs(static_cast<double>(g.SupplyTemp) - g.ReturnTemp) * flow *
                               g.HeatCapacity / 3.6);
        break;
    case FlowUnit::LitrePerHour:
        q = static_cast<float>(static_cast<double>(flow) * 1000.0);
        break;
    }
    return cutCell(kiloMegaText(q, dp));
}

InputEntryTexts inputEntryTexts(const SectionRecord& s, const GeneralRecord& general, const ReportCaptions& c,
                                const PrintSettings& settings) {
    const bool dp = settings.decimalPointFlag;
    InputEntryTexts e;
    e.nodeText = s.StartNode + " - " + s.EndNode;
    // startPart and endPart replace nodeText on the first and second line when the report finds it
    // too wide.
    e.startPart = s.StartNode + " - ";
    e.endPart = " - " + s.EndNode;

    e.mainLine[MaterialColumn] = lower(s.PipeMaterial) + "-" + std::to_string(s.FixedDimension);
    e.mainLine[LengthColumn] = fixedCell(s.Length, 1, dp);
    e.mainLine[FlowColumn] = inputFlowText(s.Flow, general, settings);
    e.mainLine[TransitionColumn] = transitionText(s.TransitionCode);
    e.mainLine[PressureColumn] = cutCell(pressureText(s.ExtraPressureDrop, dp));
    e.mainLine[CoefficientColumn] = fixedCell(s.ZetaSum, 1, dp);
    e.mainLine[BendsColumn] = fixedCell(s.Bends, 1, dp);
    // A terminal section without throttle valve shows what the balancing wrote about it.
    if (!s.ThrottleValve.empty())
        e.mainLine[ValveColumn] = lower(s.ThrottleValve);
    else if (s.TerminalFlag == 1)
        e.mainLine[ValveColumn] = s.ValveStatus;

    // FlowFactor is compared exactly with 1.0f; any other value, for example 1.5, adds "*1.50"
    // under the flow column.
    e.secondLineDue = !s.ThrottleValve.empty() || !s.ShutOffValve.empty() || s.FlowFactor != 1.0f;
    if (s.FlowFactor != 1.0f)
        e.secondLine.push_back({FlowColumn, "*" + fixedCell(s.FlowFactor, 2, dp)});
    // Always added, but printed only when the second line is due or the node text is split.
    // ValveSizeOffset 2 with basic throttling set shows "2-G".
    e.secondLine.push_back(
        {ValveColumn, std::to_string(s.ValveSizeOffset) + (s.BasicThrottlingFlag != 0 ? "-G" : "")});
    if (!s.ShutOffValve.empty())
        e.secondLine.push_back({MaterialColumn, s.ShutOffValve});

    if (!s.ControlValve.empty()) {
        // A wanted Kvs of zero means the valve was sized by authority, so its percentage is shown;
        // otherwise only "Auktoritet= -".
        const bool byAuthority = s.ControlValveKvsWanted == 0.0f;
        e.furtherLines.push_back(
            {{MaterialColumn, lower(s.ControlValve) + "-" + std::to_string(s.ControlValveDimension)},
             {LengthColumn, "Kvs=" + formatFixed(s.ControlValveKvsWanted, 2, dp)},
             {FlowColumn,
              byAuthority ? "Auktoritet=" + std::to_string(s.Authority) + "%" : "Auktoritet= -"}});
    }
    if (s.ExtraVolume != 0)
        e.furtherLines.push_back(
            {{MaterialColumn, c.WaterVolume + " = " + std::to_string(s.ExtraVolume) + " liter"}});
    if (!s.InfoText.empty())
        e.furtherLines.push_back({{MaterialColumn, s.InfoText}});
    return e;
}

ResultsData readInputData(const std::filesystem::path& basePath, bool dimPathView) {
    ResultsData data = readReportFiles(basePath);
    const auto sectionFile = ProjectFiles{basePath}.sections();
    // Fewer than two records counts as no sections and throws IoError naming the section file.
    if (data.records.size() < 2)
        throw IoError(sectionFile.string(), "sträckfilen innehåller inga sträckor");
    // A path whose index circuit was deleted since the calculation has no entries.
    data.rows = dimPathView ? dimensioningPathRows(data.general, data.records)
                            : sectionRows(data.general, data.records, false, sectionFile);
    return data;
}

std::filesystem::path PrintInputData(const std::filesystem::path& projectPath, const PrintSettings& settings,
                                     bool dimPathView, ReportPrinter& printer) {
    const ReportCaptions captions = SetPrintLanguage(settings.language);
    const std::filesystem::path base = reportBasePath(projectPath);
    const ResultsData data = readInputData(base, dimPathView);
    const auto generalBlock = inputGeneralBlock(data.general, captions, settings.decimalPointFlag);
    std::vector<InputEntryTexts> entries;
    entries.reserve(data.rows.size());
    for (std::size_t k : data.rows)
        entries.push_back(inputEntryTexts(data.records[k], data.general, captions, settings));

    ReportFrame frame(printer, settings);
    frame.setColumns(InputColumnsMm);
    const PageHead head = bilingualPageHead(captions, captions.InputTitle, dimPathView, 112, 49);

    PrintJobGuard job(printer, reportJob(base, ReportKind::InputData));
    frame.startFirstPage();
    frame.printFirstPageHead(head, data.general, base);
    ReportPageState& st = frame.state();
    for (const auto& line : generalBlock) {
        frame.text(st.ColumnX[NodeColumn], line.caption);
        frame.text(st.ColumnX[MaterialColumn], line.value);
        frame.lineDown();
    }
    frame.lineDown();
    printColumnHeader(frame, captions);
    frame.lineDown();

    const int textHeight = printer.textHeight("X");
    // The node column's width less one character, which split is measured against.
    const int nodeWidth = st.ColumnX[MaterialColumn] - st.ColumnX[NodeColumn] - printer.textWidth("X");
    // A page that holds an entry, or the head of the first page, leaves more room on a new page.
    bool newPageGivesRoom = true;
    auto continuationPage = [&] {
        frame.startContinuationPage(head);
        printColumnHeader(frame, captions);
        frame.lineDown();
        newPageGivesRoom = false;
    };

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const InputEntryTexts& e = entries[i];
        const bool split = printer.textWidth(e.nodeText) > nodeWidth;
        // The page test below leaves room for four row pitches; an entry of five lines, or text
        // taller than the line height, can still need more.
        const int bottom = st.Y + st.RowPitch + (e.lineCount(split) - 1) * st.LineHeight + textHeight;
        if (bottom > st.VertRes && newPageGivesRoom)
            continuationPage();

        frame.down(st.RowPitch);
        frame.text(st.ColumnX[NodeColumn], split ? e.startPart : e.nodeText);
        for (std::size_t col = 1; col < e.mainLine.size(); ++col)
            frame.text(st.ColumnX[col], e.mainLine[col]);
        // A split node text forces the second line, so the end part has a line even when nothing
        // else is due there.
        if (e.secondLineDue || split) {
            frame.lineDown();
            frame.text(st.ColumnX[NodeColumn], split ? e.endPart : "");
            printPlaced(frame, e.secondLine);
        }
        for (const auto& line : e.furtherLines) {
            frame.lineDown();
            printPlaced(frame, line);
        }
        newPageGivesRoom = true;

        // Breaks only when entries remain. VertRes 1000, RowPitch 40 and textHeight 25 move on
        // once Y reaches 815.
        if (i + 1 < entries.size() && st.Y >= st.VertRes - 4 * st.RowPitch - textHeight)
            continuationPage();
    }

    job.end();
    return printer.writtenFile();
}

} // namespace vesklar::reports

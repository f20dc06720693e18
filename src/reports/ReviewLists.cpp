/*
 * Builds the review page's grid content for the input and result lists, and answers the clicks,
 * searches and sizing that work on it. fillReviewGrid parses the temperature texts, sets the two
 * memo lines from the general record's valid flag, and sizes rows and rowSection. It copies the
 * header into rows 0 to 2 and writes each listed section into grid rows FirstDataRow + 2i and the
 * row after. rowSection maps every grid row to a record number, 0 for none; sectionAtRow, infoLine
 * and searchTopRow read only rowSection and records, so they keep working after the window moves
 * the cells out. Numbers become text through reviewFixedText and reviewWholeText, which write
 * digits directly and hand out-of-range values and near-ties to formatFixed and formatWhole.
 */
#include "reports/ReviewLists.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>

#include "calc/Hydraulics.h"
#include "model/Errors.h"
#include "model/Paths.h"
#include "model/Win1252.h"
#include "reports/ReportTexts.h"
#include "reports/ResultsReport.h"

namespace vesklar::reports {
namespace {

// Columns of the input list.
constexpr std::size_t InMaterial = 2, InFlow = 3, InCode = 4, InExtraDrop = 5, InZeta = 6, InBends = 7,
                      InInfo = 8, InThrottle = 9, InControl = 10, InSection = 11;
// Columns of the result list.
constexpr std::size_t ResMaterial = 2, ResFlow = 3, ResVelocity = 4, ResSingle = 5, ResGradient = 6,
                      ResFriction = 7, ResSpecial = 8, ResTotal = 9, ResThrottle = 10, ResControl = 11;

std::string lower(const std::string& text) {
    return win1252::toLower(text);
}

std::string fixed(double value, int decimals, bool dp) {
    return reviewFixedText(value, decimals, dp);
}

// The columns both lists begin with: the node text, in the first row, or split over both rows
// when too wide for column 0; the length; the pipe material and the given dimension.
void writeFirstColumns(const SectionRecord& s, std::int16_t dimension, const ReviewSettings& settings,
                       ReviewRow& r1, ReviewRow& r2) {
    std::string whole = s.StartNode + " - " + s.EndNode;
    // Without a textWidth function the whole text stays in row 1, however long. With one, it is
    // split only when its measured width exceeds column0Width: the start node ends with " -" in
    // row 1 and the end node begins with "- " in row 2.
    if (settings.textWidth && settings.textWidth(whole) > settings.column0Width) {
        r1[0] = s.StartNode + " -";
        r2[0] = "- " + s.EndNode;
    } else {
        r1[0] = std::move(whole);
    }
    r1[1] = fixed(s.Length, 1, settings.decimalPointFlag);
    // The dimension comes from the caller: the input list passes the fixed dimension, the result
    // list the computed pipe dimension.
    r1[2] = lower(s.PipeMaterial) + "-" + std::to_string(dimension);
}

// Throttle pressure of a terminal section without throttle valve: whole, at most five
// significant digits.
std::string fiveDigitPressure(float pascal, bool dp) {
    // Rounded before the range test, so a value whose five-digit rounding reaches 100000 is
    // written by exponentText even if it started below. A value like 98765.4 is written whole as
    // "98765".
    const double rounded = roundSignificant(pascal, 5);
    if (std::fabs(rounded) >= 100000.0)
        return exponentText(rounded, 5, dp);
    return reviewWholeText(rounded);
}

// A section with extra water volume or an info text has an info line.
bool hasInfoLine(const SectionRecord& s) {
    // Both the input list's "info" cell and a click's info line use this test, so the two always
    // agree.
    return s.ExtraVolume != 0 || !s.InfoText.empty();
}

bool hasValveBlock(const std::string& kind) {
    // Only these three kinds get the Kv cells in the second row; for any other kind
    // writeThrottleValve stops after the name cell.
    return kind == "Stryp" || kind == "Diff" || kind == "FastKv";
}

void writeThrottleValve(const SectionRecord& s, bool dp, ReviewRow& r2) {
    const std::string name = lower(s.ThrottleValve);
    const std::string dimension = std::to_string(s.ThrottleValveDimension);
    // A fixed-Kv valve shows its fixed Kv inside the name, e.g. name "abc", Kv 2.5 and dimension
    // 15 give "abc(Kv=2.50)-15" with the decimal point flag set.
    if (s.ThrottleValveKind == "FastKv")
        r2[ResMaterial] = name + "(Kv=" + fixed(s.ThrottleKvFixed, 2, dp) + ")-" + dimension;
    else
        r2[ResMaterial] = name + "-" + dimension;
    // Only a Diff valve fills the flow, velocity and single-resistance cells of row 2, with its
    // controlled differential pressure and the flow status.
    if (s.ThrottleValveKind == "Diff") {
        r2[ResFlow] = "Difftryck=";
        r2[ResVelocity] = reviewWholeText(controlledDiffPressure(s));
        r2[ResSingle] = s.FlowStatus;
    }
    if (!hasValveBlock(s.ThrottleValveKind))
        return;
    const std::string setting = fixed(s.ThrottleKvSetting, 2, dp);
    // With a valve status, the setting moves two columns left to make room for KvMin and the
    // status. Without one, "Kv=" and the setting sit in the total and throttle columns.
    if (!s.ValveStatus.empty()) {
        r2[ResGradient] = "KvMin=";
        r2[ResFriction] = fixed(s.ThrottleKvMin, 2, dp);
        r2[ResSpecial] = "Kv=";
        r2[ResTotal] = setting;
        r2[ResThrottle] = s.ValveStatus;
    } else {
        r2[ResTotal] = "Kv=";
        r2[ResThrottle] = setting;
    }
}

std::string gradientText(float r, bool dp) {
    // Above 100 the text is whole, above 1 it has one decimal, else two: 250.4 gives "250", 12.34
    // gives "12.3", and 0.456 gives "0.46".
    if (r > 100.0f)
        return reviewWholeText(r);
    return fixed(r, r > 1.0f ? 1 : 2, dp);
}

} // namespace

std::string reviewFixedText(double value, int decimals, bool decimalPointFlag) {
    // Powers of ten for zero to four decimals. More decimals, negative decimals or a non-finite
    // value go to formatFixed.
    static constexpr std::array<double, 5> Scale{1, 10, 100, 1000, 10000};
    if (decimals < 0 || decimals >= static_cast<int>(Scale.size()) || !std::isfinite(value))
        return formatFixed(value, decimals, decimalPointFlag);
    // The magnitude counted in units of the last decimal; the sign is added after the digits.
    const double scaled = std::fabs(value) * Scale[static_cast<std::size_t>(decimals)];
    // From 2^52 on, a double has no fraction bits left to decide the rounding, so such values use
    // the general conversion; a NaN would also fail this test.
    if (!(scaled < 0x1p52))
        return formatFixed(value, decimals, decimalPointFlag);
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole; // exact below 2^52
    // The product is within scaled * 2^-53 of the exact one: only a fraction that close to one half
    // may round the other way in the exact conversion.
    if (std::fabs(fraction - 0.5) <= scaled * 0x1p-51)
        return formatFixed(value, decimals, decimalPointFlag);
    // Rounds the magnitude half up; a fraction near 0.5 never reaches this line, since the test
    // above sends it to formatFixed. E.g. 2.346 with 2 decimals: scaled 234.6, whole 234, fraction
    // 0.6, units 235.
    auto units = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    // Units stay below 2^52, at most 16 digits, so the buffer also has room for the point, up to
    // four leading zeros and the sign.
    char digits[24];
    char* end = digits + sizeof digits;
    char* at = end;
    // Digits are written from the right, and the loop runs on after units reach zero until
    // decimals + 1 digits exist, with the separator placed before the units digit. E.g. 0.05 with
    // 2 decimals gives units 5 and then "0.05"; 7 with 0 decimals gives "7".
    for (int written = 0; units != 0 || written <= decimals; ++written) {
        if (written == decimals && decimals > 0)
            *--at = decimalPointFlag ? '.' : ',';
        *--at = static_cast<char>('0' + units % 10);
        units /= 10;
    }
    // As the conversion writes it, a negative value that rounds to zero keeps its sign.
    if (std::signbit(value))
        *--at = '-';
    return std::string(at, end);
}

std::string reviewWholeText(double value) {
    // The cast to long long is made only below 2^62, inside its range; a larger or non-finite
    // result goes to formatWhole with the unrounded value.
    const double rounded = roundHalfEven(value);
    if (std::isfinite(rounded) && std::fabs(rounded) < 0x1p62)
        return std::to_string(static_cast<long long>(rounded)); // -0 is 0, as formatWhole writes it
    return formatWhole(value);
}

std::string reviewPressureText(double pascal, bool decimalPointFlag) {
    // Below 100 000 Pa the text is the whole number alone.
    return pascal < 100000.0 ? reviewWholeText(pascal) : pressureText(pascal, decimalPointFlag);
}

ReviewHeader inputListHeader(FlowUnit unit) {
    ReviewHeader h;
    // The flow column is titled "Effekt" only when flows are shown in watts.
    h[0] = {"Sträcka", "Längd",           "Material-Dim", unit == FlowUnit::Watt ? "Effekt" : "Flöde",
            "kod",     "Spec.",           "KSI",          "Böjar",
            "Info",    "Strypventiltyp-", "Styrventil",   ""};
    h[1][0] = "Start nr";
    h[1][2] = "Avst.ventil";
    h[1][5] = "Motst";
    h[1][7] = "st";
    h[1][9] = "-Relativ Dim";
    h[1][10] = "KVs/Auktoritet";
    h[2][0] = "Slut nr";
    h[2][1] = "m";
    // The unit under the flow column matches the conversion writeInputListRows picks for the same
    // FlowUnit.
    h[2][3] = unit == FlowUnit::Watt ? "  W   " : unit == FlowUnit::LitrePerHour ? " l/h " : " l/s ";
    h[2][5] = "Pa";
    h[2][9] = "-Grundstrypn";
    return h;
}

ReviewHeader resultListHeader(FlowUnit unit) {
    ReviewHeader h;
    h[0] = {"Sträcka", "Längd", "Material-Dim", "Flöde",  "Hast",  "Stöt.",
            "R",       "Rör",   "Spec.",        "Tot dp", "Stryp", "Pa-KVs/Auktoritet"};
    h[1] = {"Start nr", "", "Strypventil", "", "", "Motst", "", "Motst", "Motst", "", "", "Styrventil-Dim"};
    // The result list has no watt unit: any FlowUnit but LitrePerSecond is shown in litres per
    // hour, as writeResultListRows formats it.
    h[2] = {"Slut nr", "m",  "",     unit == FlowUnit::LitrePerSecond ? " l/s " : " l/h ",
            "m/s",     "Pa", "Pa/m", "Pa",
            "Pa",      "Pa", "Pa",   ""};
    return h;
}

ReviewHeader reviewHeader(ReviewList list, FlowUnit unit) {
    switch (list) {
    case ReviewList::Input:
        return inputListHeader(unit);
    case ReviewList::Result:
        return resultListHeader(unit);
    // Both None and Valve land here and get three empty rows.
    default:
        return ReviewHeader();
    }
}

namespace {

// The cells of a section written into its two rows, which are empty.
void writeInputListRows(int section, const SectionRecord& s, const ReviewSettings& settings,
                        double supplyTemp, double returnTemp, double heatCapacity, ReviewRow& r1,
                        ReviewRow& r2) {
    const bool dp = settings.decimalPointFlag;
    writeFirstColumns(s, s.FixedDimension, settings, r1, r2);
    // The shut-off valve goes under the material, in the second row.
    r2[InMaterial] = s.ShutOffValve;
    switch (settings.flowUnit) {
    case FlowUnit::Watt:
        // The absolute difference lets supply and return be given in either order. E.g. 60 and 40
        // degrees, flow 0.5 and heat capacity 4182 give 20 * 0.5 * 4182 / 3.6 = 11616.67, written
        // "11617".
        r1[InFlow] = reviewWholeText(std::fabs(supplyTemp - returnTemp) * s.Flow * heatCapacity / 3.6);
        break;
    case FlowUnit::LitrePerHour:
        r1[InFlow] = flowTextLitresPerHour(s.Flow);
        break;
    case FlowUnit::LitrePerSecond:
        r1[InFlow] = gridFlowTextLitresPerSecond(s.Flow, dp);
        break;
    }
    // Only a factor other than exactly 1 is shown, beneath the flow; 1.25 becomes "*1.25".
    if (s.FlowFactor != 1.0f)
        r2[InFlow] = "*" + fixed(s.FlowFactor, 2, dp);
    r1[InCode] = std::to_string(s.TransitionCode);
    r1[InExtraDrop] = reviewPressureText(s.ExtraPressureDrop, dp);
    r1[InZeta] = fixed(s.ZetaSum, 2, dp);
    r1[InBends] = formatGeneral(s.Bends, dp);
    if (hasInfoLine(s))
        r1[InInfo] = "info";
    if (!s.ThrottleValve.empty()) {
        r1[InThrottle] = lower(s.ThrottleValve);
        // An offset of 1 with basic throttling set gives "1 -G".
        r2[InThrottle] = std::to_string(s.ValveSizeOffset) + (s.BasicThrottlingFlag != 0 ? " -G" : "");
    } else {
        // Without a throttle valve, the cell shows the valve status instead.
        r1[InThrottle] = s.ValveStatus;
    }
    if (!s.ControlValve.empty()) {
        r1[InControl] = s.ControlValve;
        // A wanted Kvs other than 0 shows "-" for the authority. With 0, the stored percentage is
        // shown, e.g. "0.00/ 25%".
        r2[InControl] = fixed(s.ControlValveKvsWanted, 2, dp) + "/ " +
                        (s.ControlValveKvsWanted != 0.0f ? "-" : std::to_string(s.Authority) + "%");
    }
    // Both rows carry the record number in the last column.
    r1[InSection] = r2[InSection] = std::to_string(section);
}

void writeResultListRows(const SectionRecord& s, const ReviewSettings& settings, ReviewRow& r1,
                         ReviewRow& r2) {
    const bool dp = settings.decimalPointFlag;
    writeFirstColumns(s, s.PipeDimension, settings, r1, r2);
    // Any unit other than litres per second, watt included, is shown in litres per hour.
    r1[ResFlow] = settings.flowUnit == FlowUnit::LitrePerSecond ? gridFlowTextLitresPerSecond(s.CalcFlow, dp)
                                                                : flowTextLitresPerHour(s.CalcFlow);
    // E.g. 0.85 gives "0.85" and 1.234 gives "1.2".
    r1[ResVelocity] = fixed(s.Velocity, s.Velocity >= 1.0f ? 1 : 2, dp);
    r1[ResSingle] = reviewPressureText(s.SingleResistanceDrop, dp);
    r1[ResGradient] = gradientText(s.FrictionGradient, dp);
    r1[ResFriction] = reviewPressureText(s.FrictionDrop, dp);
    // The special column is the valve drop and the extra drop added together.
    r1[ResSpecial] = reviewPressureText(s.ValvePressureDrop + s.ExtraPressureDrop, dp);
    r1[ResTotal] = reviewPressureText(s.RequiredPressure, dp);
    if (!s.ThrottleValve.empty()) {
        r1[ResThrottle] = reviewPressureText(s.ThrottlePressure, dp);
        writeThrottleValve(s, dp, r2);
    } else {
        // A section without a throttle valve shows a throttle pressure only when it is terminal,
        // and then in the five-digit form.
        if (s.TerminalFlag != 0)
            r1[ResThrottle] = fiveDigitPressure(s.ThrottlePressure, dp);
        r2[ResThrottle] = s.ValveStatus;
    }
    if (!s.ControlValve.empty()) {
        // The valve's drop at its chosen Kvs, not the section's stored valve drop. The whole text
        // is kept: a cut before "%" would show a wrong authority.
        const float dpc = calc::ValvePressureDrop(s.CalcFlow, s.ControlValveKvs);
        r1[ResControl] = reviewWholeText(dpc) + "-" + fixed(s.ControlValveKvs, 2, dp) + "/ " +
                         authorityText(dpc, s.RequiredPressure);
        r2[ResControl] = s.ControlValve + "-" + std::to_string(s.ControlValveDimension);
    }
}

} // namespace

SectionRows inputListRows(int section, const SectionRecord& s, const ReviewSettings& settings,
                          double supplyTemp, double returnTemp, double heatCapacity) {
    SectionRows rows;
    writeInputListRows(section, s, settings, supplyTemp, returnTemp, heatCapacity, rows.first, rows.second);
    return rows;
}

SectionRows resultListRows(const SectionRecord& s, const ReviewSettings& settings) {
    SectionRows rows;
    writeResultListRows(s, settings, rows.first, rows.second);
    return rows;
}

ReviewGrid fillReviewGrid(const GeneralRecord& general, std::vector<SectionRecord> records,
                          const ReviewSettings& settings, const std::filesystem::path& sectionFile) {
    // Parsed for every list, though only the input list in watts uses the values. A text that is
    // no number stops the fill before any grid is built.
    const double supplyTemp = parseNumber(settings.supplyTempText);
    const double returnTemp = parseNumber(settings.returnTempText);
    const double heatCapacity = parseNumber(settings.heatCapacityText);

    ReviewGrid grid;
    grid.list = settings.list;
    grid.resultsValid = general.ResultsValid == 1;
    // The path view is kept only when the results are valid.
    grid.dimPathView = settings.dimPathView && grid.resultsValid;
    if (grid.resultsValid) {
        grid.memo = {"Dimensionerande sträcka  " + general.IndexCircuitText,
                     "Vattenvolym i rörsystem = " +
                         networkVolumeText(general.NetworkVolume, settings.decimalPointFlag) + " liter"};
    } else {
        grid.memo = {"Beräkning ej utförd efter ändrade indata", "Utskrift felaktig"};
    }

    const std::vector<std::size_t> listed = sectionRows(general, records, grid.dimPathView, sectionFile);
    // The full view ends with one empty row; the path view does not.
    const std::size_t rowCount =
        grid.dimPathView ? 2 * listed.size() + 3 : 2 * std::max<std::size_t>(records.size(), 1) + 2;
    grid.rows.assign(rowCount, ReviewRow{});
    // 0 marks the header rows and any row without a section; sectionAtRow and infoLine rely on it.
    grid.rowSection.assign(rowCount, 0);
    const ReviewHeader header = reviewHeader(settings.list, settings.flowUnit);
    std::copy(header.begin(), header.end(), grid.rows.begin());

    for (std::size_t i = 0; i < listed.size(); ++i) {
        const std::size_t k = listed[i];
        const std::size_t r1 = FirstDataRow + 2 * i;
        grid.rowSection[r1] = grid.rowSection[r1 + 1] = static_cast<int>(k);
        // rowSection is filled before this test, so the lookups work even for a list whose cells
        // stay empty.
        if (settings.list != ReviewList::Input && settings.list != ReviewList::Result)
            continue;
        // Written in place into the grid's empty rows.
        if (settings.list == ReviewList::Input)
            writeInputListRows(static_cast<int>(k), records[k], settings, supplyTemp, returnTemp,
                               heatCapacity, grid.rows[r1], grid.rows[r1 + 1]);
        else
            writeResultListRows(records[k], settings, grid.rows[r1], grid.rows[r1 + 1]);
    }
    // Moved only after the rows are written, since the writes read the records through this
    // vector; the lookups index it by record number.
    grid.records = std::move(records);
    return grid;
}

ReviewGrid fillReviewGrid(const std::filesystem::path& projectPath, const ReviewSettings& settings) {
    const ProjectFiles files{projectPath};
    ResultsData data = readResultsData(projectPath, false);
    // The section file's path is passed on for the selection of listed sections.
    return fillReviewGrid(data.general, std::move(data.records), settings, files.sections());
}

std::optional<int> ReviewGrid::sectionAtRow(int row) const {
    // Header rows and the trailing empty row hold 0, so they give nullopt, as do rows outside the
    // grid.
    if (row < 0 || row >= static_cast<int>(rowSection.size()) ||
        rowSection[static_cast<std::size_t>(row)] == 0)
        return std::nullopt;
    return rowSection[static_cast<std::size_t>(row)];
}

std::optional<std::string> ReviewGrid::infoLine(int row) const {
    // Only the input list answers; a header row or a row past the grid also gives nullopt.
    if (list != ReviewList::Input || row < FirstDataRow || row >= static_cast<int>(rowSection.size()))
        return std::nullopt;
    const auto r = static_cast<std::size_t>(row);
    // The "info" cell is in a section's first row only.
    if (rowSection[r] == 0 || (r - FirstDataRow) % 2 != 0)
        return std::string();
    // rowSection holds record numbers, so it indexes records directly.
    const SectionRecord& s = records[static_cast<std::size_t>(rowSection[r])];
    return hasInfoLine(s) ? infoLineText(s) : std::string();
}

std::optional<int> ReviewGrid::searchTopRow(const std::string& numberText, const std::string& startNode,
                                            const std::string& endNode) const {
    int section = 0;
    if (!numberText.empty()) {
        // The bounds leave range checking to the test below, where only 1 to records.size() - 1
        // count; record 0 is never a section.
        const long n = parseWhole(numberText, LONG_MIN, LONG_MAX);
        if (n < 1 || n >= static_cast<long>(records.size()))
            return std::nullopt;
        section = static_cast<int>(n);
    } else if (!startNode.empty() && !endNode.empty()) {
        // The first record matching both nodes wins, since the loop stops once section is set.
        for (std::size_t k = 1; k < records.size() && section == 0; ++k)
            if (records[k].StartNode == startNode && records[k].EndNode == endNode)
                section = static_cast<int>(k);
    }
    if (section == 0)
        return std::nullopt;
    // A section's first grid row is the first that holds its number. A section not shown in the
    // path view gives nullopt.
    const auto found = std::find(rowSection.begin(), rowSection.end(), section);
    if (found == rowSection.end())
        return std::nullopt;
    return static_cast<int>(found - rowSection.begin());
}

std::string infoLineText(const SectionRecord& s) {
    std::string text;
    if (s.ExtraVolume != 0)
        text = "Vattenvolym = " + std::to_string(s.ExtraVolume) + " liter";
    if (!s.InfoText.empty())
        text += "  Info = " + s.InfoText;
    return win1252::fit(text, 255);
}

std::string printHint(ReviewList list, bool dimPathView, bool materialView) {
    // The material view takes precedence over the list choice.
    if (materialView)
        return "Utskrift av materialmängd";
    switch (list) {
    case ReviewList::Input:
        return dimPathView ? "Utskrift av dimensionerande väg - indata" : "Utskrift av indata";
    case ReviewList::Result:
        return dimPathView ? "Utskrift av dimensionerande väg - resultat" : "Utskrift av resultat";
    case ReviewList::Valve:
        return "Utskrift av ventilförteckning";
    case ReviewList::None:
        break;
    }
    return {};
}

int reviewTopRowOnExit(ReviewList list, bool dimPathView, int gridTopRow, int reviewTopRow) {
    // Only the full input or result list follows the grid's scroll position; the path view and the
    // valve list keep the remembered row.
    const bool fullList = (list == ReviewList::Input || list == ReviewList::Result) && !dimPathView;
    return fullList ? gridTopRow : reviewTopRow;
}

int topRowAfterFill(bool dimPathView, int reviewTopRow, int rowCount) {
    if (dimPathView)
        return FirstDataRow;
    // E.g. a remembered row 40 in a 25-row grid gives 24, and a remembered 0 gives row 3. In a
    // grid with fewer than 4 rows, the result is still FirstDataRow.
    return std::max(FirstDataRow, std::min(reviewTopRow, rowCount - 1));
}

ColumnWidths reviewColumnWidths(ReviewList list, const ReviewHeader& header, const GridGeometry& grid,
                                const TextWidth& tw, const CellWidths& cells) {
    ColumnWidths out;
    auto& w = out.widths;
    int rest = 0; // the column that takes the rest
    switch (list) {
    case ReviewList::Input:
        // Column 0 starts at 0 because it takes the rest. Column 11 starts at 0 and stays hidden,
        // since the loop below widens only widths above 0.
        w = {0,
             tw(header[0][1]) + 10,
             tw("Material-Dim") + 30,
             tw("XX.XXXX") + 10,
             tw(header[0][4]) + 10,
             tw("250000") + 10,
             tw("10,00") + 10,
             tw(header[0][7]) + 10,
             tw(header[0][8]) + 10,
             tw(header[0][9]) + 10,
             tw(header[1][10]) + 10,
             0};
        break;
    case ReviewList::Result:
        // Column 1, the length, starts at 0 and so stays hidden in the result list.
        w = {0,
             0,
             tw("Material-Dim") + 30,
             tw("XX.XXXX") + 10,
             tw(header[0][4]) + 10,
             tw(header[1][5]) + 10,
             tw("KvMin=") + 5,
             tw("Motst.") + 5,
             tw("250000") + 10,
             tw("200000") + 10,
             tw("200000") + 10,
             tw(header[0][11]) + 10};
        break;
    case ReviewList::Valve:
        // The valve list has 8 columns, and column 7, the remark, takes the rest.
        out.columnCount = 8;
        rest = 7;
        w = {tw("ASDFGHASDF") + 10, tw("ABCDEFGHQWER") + 10, tw(header[0][2]) + 20, tw(header[1][3]) + 10,
             tw(header[0][4]) + 10, tw(header[0][5]) + 10,   tw(header[0][6]) + 10, 0};
        break;
    case ReviewList::None:
        return out;
    }
    // The sample texts give the starting width; a wider cell widens its column.
    for (int c = 0; c < out.columnCount; ++c) {
        auto& width = w[static_cast<std::size_t>(c)];
        if (c != rest && width > 0)
            width = std::max(width, cells[static_cast<std::size_t>(c)]);
    }
    int others = 0;
    for (int c = 0; c < out.columnCount; ++c)
        others += c == rest ? 0 : w[static_cast<std::size_t>(c)];
    const int margin = grid.verticalScrollBar ? grid.scrollBarWidth + 3 : 3;
    // E.g. width 1000, other columns 800, 12 columns with line width 1 and no scroll bar give 1000
    // - 800 - 12 - 3 = 185.
    const int restWidth = grid.width - others - out.columnCount * grid.lineWidth - margin;
    w[static_cast<std::size_t>(rest)] = std::max({restWidth, 0, cells[static_cast<std::size_t>(rest)]});
    // "STRACKA NR" must fit into column 0. Only a column 0 that takes the rest grows with the
    // window (widening for the valve list's fixed column 0 would repeat on every resize), and one
    // that its widest cell already makes wide enough needs no wider window.
    const int needed = tw("STRACKA NR") + 10;
    if (rest == 0 && w[0] < needed)
        out.windowWidening = needed - restWidth;
    return out;
}

int halfColumnWidth(const GridGeometry& grid) {
    // Integer division truncates towards zero, as the widths are cut.
    const int width =
        grid.verticalScrollBar ? (grid.width - (grid.scrollBarWidth + 3) - 3) / 2 : grid.width / 2 - 3;
    // E.g. width 500 gives 247 without a scroll bar, and (500 - 20 - 3) / 2 = 238 with a 17-pixel
    // one; a negative result from a very narrow grid becomes 0.
    return std::max(width, 0);
}

} // namespace vesklar::reports

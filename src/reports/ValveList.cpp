#include "reports/ValveList.h"

#include <cmath>
#include <utility>

#include "calc/Hydraulics.h"
#include "model/Paths.h"
#include "model/RecordFile.h"
#include "model/Win1252.h"
#include "reports/ReportTexts.h"

namespace vesklar::reports {
namespace {

constexpr std::size_t Node = 0, Valve = 1, Flow = 2, Kv = 3, DiffPressure = 4, FixedKv = 5, Kvs = 6,
                      Remark = 7;

bool perSecond(FlowUnit unit) {
    return unit == FlowUnit::LitrePerSecond;
}

std::string parenthesised(const std::string& text) {
    return "(" + text + ")";
}

// The value rounded once, to the given decimals or, where that would keep more digits, to the
// given number of significant digits.
std::string limitedText(double value, int significantDigits, int decimals, bool dp) {
    if (value != 0.0 && std::isfinite(value)) {
        const int integerDigits = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
        if (integerDigits + decimals > significantDigits)
            value = roundSignificant(value, significantDigits);
    }
    return formatFixed(value, decimals, dp);
}

// "Går ej": the valve cannot throttle enough even fully closed. The remark gives its smallest
// Kv and the flow it passes there under the same pressure drop; without a usable setting there
// is no such flow, and only the smallest Kv is given.
std::string cannotThrottleRemark(const SectionRecord& s, FlowUnit unit, bool dp) {
    std::string remark = "min.Kv=" + limitedText(s.ThrottleKvMin, 3, 2, dp);
    const double q = 1000.0 * static_cast<double>(s.CalcFlow) * s.ThrottleKvMin / s.ThrottleKvSetting;
    if (!(s.ThrottleKvSetting > 0.0f) || !std::isfinite(q))
        return remark;
    remark += ", Q=";
    if (perSecond(unit))
        remark += limitedText(q / 3600.0, 5, 4, dp) + " l/s";
    else
        remark += limitedText(q, 5, 0, dp) + " l/h";
    return remark;
}

// A node text of up to 15 bytes as one number that compares as the text does: its bytes from the
// most significant end, zeros after them, its length last (so "1" comes before "1" followed by a
// NUL byte).
__extension__ typedef unsigned __int128 PackedKey;

std::vector<PackedKey> packed(const std::vector<std::string>& keys) {
    std::vector<PackedKey> out;
    out.reserve(keys.size());
    for (const std::string& key : keys) {
        PackedKey value = 0;
        for (std::size_t i = 0; i < sizeof(PackedKey) - 1; ++i)
            value = (value << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
        out.push_back((value << 8) | key.size());
    }
    return out;
}

// The exchange sort over the keys, from the greatest to the smallest: every row i against every
// row j, exchanged when i's key is greater. Gives, for each place, the row that ends there; the
// rows themselves are moved once afterwards, as the exchanges would have left them.
//
// The first pass leaves a smallest key in row 0, and every later pass i leaves one in row i: it
// is there once j has passed row i − 1, where the pass before left one. A smallest key is
// greater than none, so the rows below i are never exchanged and those comparisons are left out.
template <class Key> std::vector<std::size_t> exchangeOrder(std::vector<Key> keys) {
    const std::size_t n = keys.size();
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < (i == 0 ? n : i); ++j)
            if (keys[i] > keys[j]) {
                std::swap(keys[i], keys[j]);
                std::swap(order[i], order[j]);
            }
    return order;
}

} // namespace

ReviewHeader valveListHeader(FlowUnit unit) {
    ReviewHeader h;
    const std::array<const char*, ValveListColumns> row0{
        "Sträcka", "Ventiltyp", "Flöde", "Kv", "Diff.Tryck", "Mätventil", "Styrventil", "Anmärkning"};
    const std::array<const char*, ValveListColumns> row1{
        "StartNr", "", perSecond(unit) ? "l/s" : "l/h", "Injust.", "Pa", "Fast Kv", "Kvs", ""};
    for (std::size_t c = 0; c < ValveListColumns; ++c) {
        h[0][c] = row0[c];
        h[1][c] = row1[c];
    }
    return h;
}

ValveListRow shutOffValveRow(const SectionRecord& s) {
    ValveListRow row{};
    row[Node] = s.StartNode;
    row[Valve] = s.ShutOffValve;
    return row;
}

ValveListRow throttleValveRow(const SectionRecord& s, FlowUnit unit, bool dp) {
    ValveListRow row{};
    row[Node] = s.StartNode;
    row[Valve] = s.ThrottleValve + "-" + std::to_string(s.ThrottleValveDimension);
    row[Flow] =
        perSecond(unit) ? gridFlowTextLitresPerSecond(s.CalcFlow, dp) : flowTextLitresPerHour(s.CalcFlow);
    row[Kv] = formatFixed(s.ThrottleKvSetting, 2, dp);
    // At its most closed setting.
    if (std::fabs(static_cast<double>(s.ThrottleKvMin) - s.ThrottleKvSetting) < 0.001)
        row[Kv] += "*";
    if (s.ThrottleValveKind == "Diff")
        row[DiffPressure] = formatWhole(controlledDiffPressure(s));
    if (s.ThrottleValveKind == "FastKv")
        row[FixedKv] = formatFixed(s.ThrottleKvFixed, 2, dp);
    row[Remark] = s.ValveStatus;
    if (s.ValveStatus == "Går ej") {
        row[Flow] = parenthesised(row[Flow]);
        row[Kv] = parenthesised(row[Kv]);
        row[Remark] = cannotThrottleRemark(s, unit, dp);
    }
    return row;
}

ValveListRow controlValveRow(const SectionRecord& s, FlowUnit unit, bool dp) {
    ValveListRow row{};
    row[Node] = s.StartNode;
    row[Valve] = s.ControlValve + "-" + std::to_string(s.ControlValveDimension);
    row[Flow] =
        perSecond(unit) ? gridFlowTextLitresPerSecond(s.CalcFlow, 2, dp) : flowTextLitresPerHour(s.CalcFlow);
    row[Kvs] = formatFixed(s.ControlValveKvs, 2, dp);
    const float dpc = calc::ValvePressureDrop(s.CalcFlow, s.ControlValveKvs);
    row[Remark] =
        "Aukt. " + authorityNumber(dpc, s.RequiredPressure) + " (" + std::to_string(s.Authority) + "%)";
    return row;
}

std::vector<ValveListRow> valveListRows(const std::vector<SectionRecord>& records, FlowUnit unit, bool dp) {
    // The grid's own count: header rows 0 to 2, data from row 3, one data row to begin with. A
    // row is added before a section when the next row would lie outside, and after each throttle
    // or control valve row once the list is past its first row; the rows beyond the last one
    // written are empty.
    int rowCount = ReviewFixedRows + 1;
    int next = ReviewFixedRows;
    std::vector<ValveListRow> rows;
    rows.reserve(3 * records.size() + 1);
    auto put = [&](ValveListRow row, bool addsRow) {
        rows.push_back(std::move(row));
        ++next;
        if (addsRow && next > ReviewFixedRows + 1)
            ++rowCount;
    };
    for (std::size_t k = 1; k < records.size(); ++k) {
        const SectionRecord& s = records[k];
        if (next == rowCount)
            ++rowCount;
        if (!s.ShutOffValve.empty())
            put(shutOffValveRow(s), false);
        if (!s.ThrottleValve.empty())
            put(throttleValveRow(s, unit, dp), true);
        if (!s.ControlValve.empty())
            put(controlValveRow(s, unit, dp), true);
    }
    rows.resize(static_cast<std::size_t>(rowCount - ReviewFixedRows));
    return rows;
}

void sortValveList(std::vector<ValveListRow>& rows) {
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    bool shortKeys = true;
    for (const ValveListRow& row : rows) {
        keys.push_back(win1252::encode(row[Node]));
        shortKeys = shortKeys && keys.back().size() < sizeof(PackedKey);
    }
    const std::vector<std::size_t> order =
        shortKeys ? exchangeOrder(packed(keys)) : exchangeOrder(std::move(keys));
    // Each row moved once to its place, cycle by cycle, without a second list.
    std::vector<bool> placed(rows.size(), false);
    for (std::size_t start = 0; start < rows.size(); ++start) {
        if (placed[start])
            continue;
        ValveListRow first = std::move(rows[start]);
        std::size_t to = start;
        while (order[to] != start) {
            rows[to] = std::move(rows[order[to]]);
            placed[to] = true;
            to = order[to];
        }
        rows[to] = std::move(first);
        placed[to] = true;
    }
}

std::vector<ValveListRow> buildValveList(const std::vector<SectionRecord>& records,
                                         const ValveListSettings& settings) {
    std::vector<ValveListRow> rows = valveListRows(records, settings.flowUnit, settings.decimalPointFlag);
    if (settings.sorted)
        sortValveList(rows);
    return rows;
}

std::vector<ValveListRow> readValveList(const std::filesystem::path& projectPath,
                                        const ValveListSettings& settings) {
    const ProjectFiles files{projectPath};
    return buildValveList(readAllRecords<SectionRecord>(files.sections()), settings);
}

} // namespace vesklar::reports

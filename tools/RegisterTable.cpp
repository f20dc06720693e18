/*
 * Turns a readable register table into RegisterRecord rows and writes them as one register file.
 * parseRegisterTable reads key lines until "columns =", then maps each row's cells onto record
 * fields through the column setter map, checking single values as it goes. It then checks the
 * table as a whole: type, kind, row count, name, info lines and rising dimensions. Kind and info
 * text end up only in the first row. writeRegister picks the file extension from the type and
 * writes the rows in order.
 */
#include "RegisterTable.h"

#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "TableText.h"
#include "model/NumberText.h"
#include "model/Paths.h"
#include "model/RecordFile.h"
#include "model/Win1252.h"

namespace vesklar::tools {
namespace {

using Setter = std::function<void(RegisterRecord&, double)>;

// Built once on first use. Its keys are also the only accepted column names. Each setter narrows
// the parsed double to the field's own type.
const std::map<std::string, Setter>& columnSetters() {
    static const std::map<std::string, Setter> setters = {
        {"Dimension", [](RegisterRecord& r, double v) { r.Dimension = static_cast<std::int16_t>(v); }},
        {"InnerDiameter", [](RegisterRecord& r, double v) { r.InnerDiameter = static_cast<float>(v); }},
        {"Kvs", [](RegisterRecord& r, double v) { r.Kvs = static_cast<float>(v); }},
        {"KvMin", [](RegisterRecord& r, double v) { r.KvMin = static_cast<float>(v); }},
        {"KvMax", [](RegisterRecord& r, double v) { r.KvMax = static_cast<float>(v); }},
        {"KvDrop", [](RegisterRecord& r, double v) { r.KvDrop = static_cast<float>(v); }},
        {"FlowMin", [](RegisterRecord& r, double v) { r.FlowMin = static_cast<float>(v); }},
        {"FlowMax", [](RegisterRecord& r, double v) { r.FlowMax = static_cast<float>(v); }},
        {"DiffPressureMin", [](RegisterRecord& r, double v) { r.DiffPressureMin = static_cast<float>(v); }},
        {"DiffPressureMax", [](RegisterRecord& r, double v) { r.DiffPressureMax = static_cast<float>(v); }},
        {"KvFixed", [](RegisterRecord& r, double v) { r.KvFixed = static_cast<float>(v); }},
        {"MaxGradient", [](RegisterRecord& r, double v) { r.MaxGradient = static_cast<float>(v); }},
        {"Roughness", [](RegisterRecord& r, double v) { r.Roughness = static_cast<float>(v); }},
        {"BendZeta", [](RegisterRecord& r, double v) { r.BendZeta = static_cast<float>(v); }},
    };
    return setters;
}

// Scales by 100 and compares with the nearest whole number. For example, 2.5 gives 250 and passes,
// while 1.234 gives 123.4 and fails. The 1e-6 tolerance absorbs binary rounding, as in 0.29 * 100
// = 28.999999999999996.
bool hasAtMostTwoDecimals(double v) {
    double scaled = v * 100.0;
    return std::fabs(scaled - std::nearbyint(scaled)) < 1e-6;
}

} // namespace

RegisterTable parseRegisterTable(const std::string& text, const std::string& sourceName) {
    RegisterTable table;
    std::string typeText, kind, info1, info2;
    std::vector<std::string> columns;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Captures lineNo by reference, so the message names the line being read when the error is
    // thrown.
    auto fail = [&](const std::string& what) -> TableError {
        return TableError(sourceName + ":" + std::to_string(lineNo) + ": " + what);
    };
    while (std::getline(in, line)) {
        ++lineNo;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#')
            continue;
        // Key lines are recognised only until columns are set. After that, a line with '=' is
        // treated as a row and fails as "no number", so a second "columns =" line is rejected that
        // way.
        if (auto eq = t.find('='); eq != std::string::npos && columns.empty()) {
            std::string key = trim(t.substr(0, eq));
            std::string value = trim(t.substr(eq + 1));
            if (key == "name")
                table.name = value;
            else if (key == "type")
                typeText = value;
            else if (key == "kind")
                kind = value;
            else if (key == "info1")
                info1 = value;
            else if (key == "info2")
                info2 = value;
            else if (key == "columns") {
                std::istringstream cs(value);
                for (std::string c; cs >> c;) {
                    if (!columnSetters().count(c))
                        throw fail("unknown column '" + c + "'");
                    columns.push_back(c);
                }
                // Also rejects a "columns =" line with no names on it.
                if (columns.empty() || columns.front() != "Dimension")
                    throw fail("the first column must be Dimension");
            } else
                throw fail("unknown key '" + key + "'");
            continue;
        }
        if (columns.empty())
            throw fail("row before 'columns ='");
        std::vector<std::string> cells = splitCells(t);
        // Every row must fill every column. There are no empty cells, because cells are split on
        // blanks.
        if (cells.size() != columns.size())
            throw fail("expected " + std::to_string(columns.size()) + " values");
        RegisterRecord row;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            double v = 0;
            try {
                v = parseNumber(cells[i]);
            } catch (const std::exception&) {
                throw fail("'" + cells[i] + "' is no number");
            }
            if (columns[i] == "Dimension" && (v != std::floor(v) || v < -32768 || v > 32767))
                throw fail("dimension must be a whole number");
            // This uses the kind read so far. Because keys come before columns, kind is already
            // known here unless it was never given.
            if (columns[i] == "Kvs" && kind == KindControl && !hasAtMostTwoDecimals(v))
                throw fail("control-valve Kvs takes at most two decimals");
            columnSetters().at(columns[i])(row, v);
        }
        table.rows.push_back(row);
    }

    // Type and kind are checked only after all rows are read, so these errors carry the source
    // name but no line number.
    if (typeText == "pipe")
        table.type = RegisterType::Pipe;
    else if (typeText == "valve")
        table.type = RegisterType::Valve;
    else
        throw TableError(sourceName + ": type must be 'pipe' or 'valve'");
    if (table.rows.empty())
        throw TableError(sourceName + ": no rows");

    std::size_t capacity = PipeNameCapacity;
    if (table.type == RegisterType::Valve) {
        if (kind != KindThrottle && kind != KindDiff && kind != KindFixedKv && kind != KindControl &&
            kind != KindShutOff)
            throw TableError(sourceName + ": unknown valve kind '" + kind + "'");
        // Applies only to valve registers. Pipe registers have no row limit here.
        if (table.rows.size() > MaxValveRegisterRows)
            throw TableError(sourceName + ": a valve register holds at most 20 rows");
        // The name's allowed length depends on the register: pipe, control valve or other valve.
        capacity = kind == KindControl ? ControlValveNameCapacity : ValveNameCapacity;
    } else if (!kind.empty()) {
        throw TableError(sourceName + ": a pipe register has no kind");
    }
    // The name becomes the file name in writeRegister, so it must be a plain file name. It must
    // also fit its Windows-1252 capacity.
    if (!isSafeFileName(table.name) || !win1252::representable(table.name) ||
        win1252::length(table.name) > capacity)
        throw TableError(sourceName + ": the name must be a plain file name of at most " +
                         std::to_string(capacity) + " characters");
    if (!win1252::representable(info1) || !win1252::representable(info2) || win1252::length(info1) > 80 ||
        win1252::length(info2) > 80)
        throw TableError(sourceName + ": info lines hold at most 80 Windows-1252 characters");

    // Control valves list several Kvs per size; every other register has one row per size.
    bool allowEqual = table.type == RegisterType::Valve && kind == KindControl;
    // Rows must be sorted by dimension. For control valves, 15, 15, 20 passes because sizes may
    // repeat. For other registers, 15, 15 fails.
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const auto& r = table.rows[i];
        if (i > 0) {
            auto prev = table.rows[i - 1].Dimension;
            if (r.Dimension < prev || (!allowEqual && r.Dimension == prev))
                throw TableError(sourceName + ": dimensions must rise");
        }
        // Written as !(x > 0) so that a NaN value is rejected as well.
        if (table.type == RegisterType::Pipe && !(r.InnerDiameter > 0))
            throw TableError(sourceName + ": a pipe needs an inner diameter above 0");
        if (kind == KindThrottle || kind == KindDiff || kind == KindFixedKv)
            if (!(r.KvMin > 0 && r.KvMin < r.KvMax))
                throw TableError(sourceName + ": throttle valves need 0 < KvMin < KvMax");
        if (kind == KindControl && (r.Dimension == 0 || !(r.Kvs > 0)))
            throw TableError(sourceName + ": control valves need a dimension and a Kvs above 0");
    }

    // Info lines and valve kind are stored only in the first row, after all checks pass.
    auto& first = table.rows.front();
    first.InfoLine1 = info1;
    first.InfoLine2 = info2;
    first.ValveKind = kind;
    return table;
}

std::filesystem::path writeRegister(const RegisterTable& table, const std::filesystem::path& programDir) {
    // For example, name "Stal" with type Pipe gives programDir/Stal.rrm.
    auto file = programDir / (table.name + (table.type == RegisterType::Pipe ? ".rrm" : ".rvm"));
    writeAllRecords(file, table.rows);
    return file;
}

} // namespace vesklar::tools

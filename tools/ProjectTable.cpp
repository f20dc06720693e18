/*
 * Reads a project table into a general record and a list of section records, then writes them as
 * project files. Lines before the 'columns =' line are key = value settings, collected by
 * GeneralKeys. That line names the section columns and runs buildGeneral, so every setting must
 * come before it. Each later line is one section row, whose cells go through the per-column
 * setters in columnSetters. Value checks throw ValueError without a position; the caller rethrows
 * it as a TableError naming source, line and key or column, and checkNetwork then checks the
 * finished list.
 */
#include "ProjectTable.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "TableText.h"
#include "calc/WaterProperties.h"
#include "model/NumberText.h"
#include "model/RecordFile.h"
#include "model/Registers.h"
#include "model/Win1252.h"

namespace vesklar::tools {
namespace {

// The largest float, held as a double. It marks an open upper bound, both in the range test and in
// choosing the "at least" wording of the message.
constexpr double Unbounded = std::numeric_limits<float>::max();

// A value that is wrong on its own; the caller adds where it stands.
struct ValueError {
    std::string what;
};

// The length is measured by win1252::length against the capacity, after checking that every
// character can be encoded.
std::string textValue(const std::string& value, std::size_t capacity) {
    if (!win1252::representable(value))
        throw ValueError{"'" + value + "' holds characters Windows-1252 cannot write"};
    if (win1252::length(value) > capacity)
        throw ValueError{"'" + value + "' is longer than " + std::to_string(capacity) + " characters"};
    return value;
}

// A register name: empty, or a plain file name that fits its field.
std::string registerName(const std::string& value, std::size_t capacity) {
    if (!value.empty() && !isSafeFileName(value))
        throw ValueError{"'" + value + "' is no plain register name"};
    return textValue(value, capacity);
}

// Both bounds are inclusive. With min 0 and max Unbounded, a value of -1 gets the "must be at
// least" message, while text that does not parse gets "no number".
double realValue(const std::string& value, double min, double max) {
    double v = 0;
    try {
        v = parseNumber(value);
    } catch (const std::exception&) {
        throw ValueError{"'" + value + "' is no number"};
    }
    if (v < min || v > max)
        throw ValueError{"'" + value + "' must be " +
                         (max == Unbounded
                              ? "at least " + formatGeneral(min, true)
                              : "from " + formatGeneral(min, true) + " to " + formatGeneral(max, true))};
    return v;
}

// Every exception from parseWhole, whatever its cause, is reported with the one message naming the
// range.
long wholeValue(const std::string& value, long min, long max) {
    try {
        return parseWhole(value, min, max);
    } catch (const std::exception&) {
        throw ValueError{"'" + value + "' is no whole number from " + std::to_string(min) + " to " +
                         std::to_string(max)};
    }
}

// Cells of a row: "-" stands for an empty text.
std::string cellText(const std::string& cell) {
    // Cells are split at blanks, so an empty text has to be written as a placeholder.
    return cell == "-" ? std::string() : cell;
}

using CellSetter = std::function<void(SectionRecord&, const std::string&, const GeneralRecord&)>;

// Generic over the field type and the owning class, so one maker serves every integer field. The
// range is checked before the narrowing cast, so the bounds given must fit T.
template <class T, class Of> CellSetter wholeCell(T Of::*field, long min, long max) {
    return [=](SectionRecord& s, const std::string& cell, const GeneralRecord&) {
        s.*field = static_cast<T>(wholeValue(cell, min, max));
    };
}

// Real fields accept any non-negative number.
CellSetter realCell(float SectionRecord::*field) {
    return [=](SectionRecord& s, const std::string& cell, const GeneralRecord&) {
        s.*field = static_cast<float>(realValue(cell, 0, Unbounded));
    };
}

// Node cells skip cellText: a '-' is refused instead of becoming empty, and a node text holds at
// most 10 characters.
CellSetter nodeCell(std::string SectionRecord::*field) {
    return [=](SectionRecord& s, const std::string& cell, const GeneralRecord&) {
        if (cell == "-")
            throw ValueError{"a node number cannot be empty"};
        s.*field = textValue(cell, 10);
    };
}

// Only PipeMaterial is built with required set to true. For the valve columns a '-' gives an empty
// name, which registerName accepts.
CellSetter nameCell(std::string SectionRecord::*field, std::size_t capacity, bool required) {
    return [=](SectionRecord& s, const std::string& cell, const GeneralRecord&) {
        if (required && cell == "-")
            throw ValueError{"the pipe material cannot be empty"};
        s.*field = registerName(cellText(cell), capacity);
    };
}

// Built once, on the first call, and shared by later calls. Its keys are exactly the column names
// a 'columns =' line may use.
const std::map<std::string, CellSetter>& columnSetters() {
    static const std::map<std::string, CellSetter> setters = {
        {"StartNode", nodeCell(&SectionRecord::StartNode)},
        {"EndNode", nodeCell(&SectionRecord::EndNode)},
        {"PipeMaterial", nameCell(&SectionRecord::PipeMaterial, PipeNameCapacity, true)},
        {"ThrottleValve", nameCell(&SectionRecord::ThrottleValve, ValveNameCapacity, false)},
        {"ShutOffValve", nameCell(&SectionRecord::ShutOffValve, ValveNameCapacity, false)},
        {"ControlValve", nameCell(&SectionRecord::ControlValve, ControlValveNameCapacity, false)},
        {"FixedDimension", wholeCell(&SectionRecord::FixedDimension, 0, 32767)},
        {"ValveSizeOffset", wholeCell(&SectionRecord::ValveSizeOffset, -3, 1)},
        {"TransitionCode", wholeCell(&SectionRecord::TransitionCode, 0, 4)},
        {"ExtraVolume", wholeCell(&SectionRecord::ExtraVolume, 0, 32767)},
        {"Authority", wholeCell(&SectionRecord::Authority, 0, 100)},
        {"BasicThrottlingFlag", wholeCell(&SectionRecord::BasicThrottlingFlag, 0, 1)},
        {"Length", realCell(&SectionRecord::Length)},
        {"FlowFactor", realCell(&SectionRecord::FlowFactor)},
        {"Bends", realCell(&SectionRecord::Bends)},
        {"ZetaSum", realCell(&SectionRecord::ZetaSum)},
        {"ExtraPressureDrop", realCell(&SectionRecord::ExtraPressureDrop)},
        {"ControlValveKvsWanted", realCell(&SectionRecord::ControlValveKvsWanted)},
        {"HeatOutput",
         [](SectionRecord& s, const std::string& cell, const GeneralRecord& g) {
             // The heat output is not stored as such. It is turned into a flow in m³/h from the
             // general record's supply and return temperatures and heat capacity, which is why the
             // general record must be built before any row is read.
             double watts = realValue(cell, 0, Unbounded);
             s.Flow = static_cast<float>(
                 flowToCubicMetresPerHour(watts, FlowUnit::Watt, g.SupplyTemp, g.ReturnTemp, g.HeatCapacity));
         }},
        {"InfoText", [](SectionRecord& s, const std::string& cell,
                        const GeneralRecord&) { s.InfoText = textValue(cellText(cell), 50); }},
    };
    return setters;
}

// Checked when the 'columns =' line is read, before any row.
const std::vector<std::string> RequiredColumns = {"StartNode", "EndNode", "PipeMaterial", "Length",
                                                  "HeatOutput"};

// The key = value lines, each with the line it stands on.
class GeneralKeys {
public:
    using Fail = std::function<TableError(int, const std::string&)>;
    explicit GeneralKeys(Fail fail) : fail_(std::move(fail)) {}

    // Accepts only the listed keys, each at most once. The value and its line are kept so that
    // errors found later, during buildGeneral or while reading authority, still point at the key's
    // line.
    void add(const std::string& key, const std::string& value, int line) {
        static const std::set<std::string> known = {
            "plant1",          "plant2",  "signature", "created",  "revised",   "defaultvalve",
            "basicthrottling", "minflow", "textsize",  "rowpitch", "supply",    "return",
            "endpressure",     "unit",    "authority", "density",  "viscosity", "heatcapacity"};
        if (!known.count(key))
            throw fail_(line, "unknown key '" + key + "'");
        if (values_.count(key))
            throw fail_(line, "'" + key + "' given twice");
        values_[key] = {value, line};
    }

    bool has(const std::string& key) const { return values_.count(key) != 0; }

    // Reads a key through a parser, or gives the default when the key is absent.
    template <class T, class Parse> T get(const std::string& key, T fallback, Parse parse) const {
        // An absent key returns the fallback without calling the parser, so defaults are never
        // range-checked.
        auto it = values_.find(key);
        if (it == values_.end())
            return fallback;
        try {
            return parse(it->second.first);
        } catch (const ValueError& e) {
            // fail_ only builds the TableError and this line throws it, with the key put before
            // the value's own message.
            throw fail_(it->second.second, key + ": " + e.what);
        }
    }

    // Zero stands for an absent key, which lets std::max pick the latest line among keys that may
    // be missing.
    int line(const std::string& key) const { return has(key) ? values_.at(key).second : 0; }

private:
    Fail fail_;
    std::map<std::string, std::pair<std::string, int>> values_;
};

// The general record of a new project, with what the table gives.
GeneralRecord buildGeneral(const GeneralKeys& keys,
                           const std::function<TableError(int, const std::string&)>& fail) {
    // Each helper binds a capacity or a range and returns the parser that get calls.
    auto text = [](std::size_t capacity) {
        return [=](const std::string& v) { return textValue(v, capacity); };
    };
    auto whole = [](long min, long max) {
        return [=](const std::string& v) { return static_cast<std::int16_t>(wholeValue(v, min, max)); };
    };
    auto real = [](double min, double max) {
        return [=](const std::string& v) { return static_cast<float>(realValue(v, min, max)); };
    };

    GeneralRecord g;
    g.FileVersion = GeneralRecord::CurrentFileVersion;
    g.PlantName1 = keys.get("plant1", std::string(), text(60));
    g.PlantName2 = keys.get("plant2", std::string(), text(60));
    g.Signature = keys.get("signature", std::string(), text(30));
    g.CreatedDate = keys.get("created", std::string(), text(10));
    g.RevisedDate = keys.get("revised", std::string(), text(10));
    g.TerminalValveDefault = keys.get("defaultvalve", std::string("Injust"), [](const std::string& v) {
        return registerName(v, DefaultValveNameCapacity);
    });
    g.BasicThrottling = keys.get("basicthrottling", std::int16_t{1500}, whole(0, 32767));
    g.MinFlow = keys.get("minflow", std::int16_t{10}, whole(0, 32767));
    g.PrintTextSize = keys.get("textsize", std::int16_t{10}, whole(8, 12));
    g.PrintRowPitch = keys.get("rowpitch", std::int16_t{15}, whole(10, 20));
    g.SupplyTemp = keys.get("supply", 60.0f, real(-50, 200));
    g.ReturnTemp = keys.get("return", 40.0f, real(-50, 200));
    if (g.SupplyTemp == g.ReturnTemp)
        throw fail(keys.line("return"), "supply and return temperatures must differ");
    g.EndPressure = keys.get("endpressure", 0.0f, real(0, Unbounded));

    // The unit is kept as three flags, of which exactly one ends up true.
    std::string unit = keys.get("unit", std::string("W"), [](const std::string& v) {
        if (v != "W" && v != "l/h" && v != "l/s")
            throw ValueError{"'" + v + "' is none of W, l/h, l/s"};
        return v;
    });
    g.UnitWatt = unit == "W";
    g.UnitLitrePerHour = unit == "l/h";
    g.UnitLitrePerSecond = unit == "l/s";

    // Own water data are all or nothing; the bools add up to the number of the three keys present.
    int own = keys.has("density") + keys.has("viscosity") + keys.has("heatcapacity");
    if (own == 3) {
        g.OwnWaterData = 1;
        g.Density = keys.get("density", 0.0f, real(1, Unbounded));
        g.Viscosity = keys.get("viscosity", 0.0f, real(1e-6, Unbounded));
        g.HeatCapacity = keys.get("heatcapacity", 0.0f, real(1, Unbounded));
    } else if (own == 0) {
        // Without own data, density, viscosity and heat capacity come from pure water properties
        // for the supply and return temperatures.
        auto water = calc::pureWaterProperties(g.SupplyTemp, g.ReturnTemp);
        g.Density = water.density;
        g.Viscosity = water.viscosity;
        g.HeatCapacity = water.heatCapacity;
    } else {
        // The error points at the latest line among the keys that were given.
        int line = std::max({keys.line("density"), keys.line("viscosity"), keys.line("heatcapacity")});
        throw fail(line, "own water data need density, viscosity and heatcapacity together");
    }
    return g;
}

// One root, and every section reaches it.
void checkNetwork(const std::vector<SectionRecord>& sections, const std::vector<int>& lines,
                  const std::function<TableError(int, const std::string&)>& fail) {
    // Maps each start node to its section index, so a section's end node found here names the
    // section that continues it.
    std::map<std::string, std::size_t> byStart;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const auto& s = sections[i];
        if (s.StartNode == s.EndNode)
            throw fail(lines[i], "start and end node are the same");
        // emplace fails on a repeated start node, so at most one section leaves each node.
        if (!byStart.emplace(s.StartNode, i).second)
            throw fail(lines[i], "start node '" + s.StartNode + "' is already used on line " +
                                     std::to_string(lines[byStart[s.StartNode]]));
    }
    // The root is the single section whose end node starts no section. For rows 1→2 and 2→3 the
    // map holds nodes 1 and 2, so the second row, ending at 3, is the root.
    int root = -1;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (byStart.count(sections[i].EndNode))
            continue;
        if (root >= 0)
            throw fail(lines[i], "a second section without continuation (the first is on line " +
                                     std::to_string(lines[static_cast<std::size_t>(root)]) + ")");
        root = static_cast<int>(i);
    }
    // sections is never empty here, because the caller rejects a table without sections before
    // calling.
    if (root < 0)
        throw fail(lines.front(), "no section without continuation: the network has no root");
    // Following end nodes from each section must end at the root. A walk longer than the number of
    // sections can only be going round a cycle, and a single root does not rule out such a cycle
    // elsewhere.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        std::size_t current = i;
        for (std::size_t steps = 0;; ++steps) {
            auto next = byStart.find(sections[current].EndNode);
            if (next == byStart.end())
                break;
            if (steps > sections.size())
                throw fail(lines[i], "the section leads into a loop");
            current = next->second;
        }
    }
}

} // namespace

ProjectTable parseProjectTable(const std::string& text, const std::string& sourceName) {
    // fail only builds the TableError; each caller throws it.
    auto fail = [&](int line, const std::string& what) {
        return TableError(sourceName + ":" + std::to_string(line) + ": " + what);
    };
    ProjectTable table;
    GeneralKeys keys(fail);
    std::vector<std::string> columns;
    // Default authority for new sections, used until the 'authority' key is read at the columns
    // line.
    std::int16_t authority = 50;
    std::vector<int> rowLines;

    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#')
            continue;
        // Until the columns line is seen, every line must be a key = value setting.
        if (columns.empty()) {
            auto eq = t.find('=');
            if (eq == std::string::npos)
                throw fail(lineNo, "row before 'columns ='");
            std::string key = trim(t.substr(0, eq));
            std::string value = trim(t.substr(eq + 1));
            if (key != "columns") {
                keys.add(key, value, lineNo);
                continue;
            }
            columns = splitCells(value);
            std::set<std::string> seen;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (!columnSetters().count(columns[i]))
                    throw fail(lineNo, "unknown column '" + columns[i] + "'");
                if (!seen.insert(columns[i]).second)
                    throw fail(lineNo, "column '" + columns[i] + "' given twice");
                // InfoText must be last because it takes the rest of the row, blanks included.
                if (columns[i] == "InfoText" && i + 1 != columns.size())
                    throw fail(lineNo, "InfoText must be the last column");
            }
            for (const auto& required : RequiredColumns)
                if (!seen.count(required))
                    throw fail(lineNo, "column '" + required + "' is missing");
            // General settings are read here, once, so any key line after this point would be
            // parsed as a row.
            table.general = buildGeneral(keys, fail);
            authority = keys.get("authority", std::int16_t{50}, [](const std::string& v) {
                return static_cast<std::int16_t>(wholeValue(v, 0, 100));
            });
            continue;
        }

        // The info text takes the rest of the line, blanks included.
        bool withInfo = columns.back() == "InfoText";
        // plain is the number of blank-separated cells; the info text, when its column exists, is
        // whatever remains.
        std::size_t plain = withInfo ? columns.size() - 1 : columns.size();
        std::vector<std::string> cells;
        std::size_t pos = 0;
        // With columns StartNode EndNode PipeMaterial Length HeatOutput InfoText, the row "1 2
        // Stal 10 1800 Kök 1" gives five cells and the info text "Kök 1".
        while (cells.size() < plain) {
            auto b = t.find_first_not_of(" \t", pos);
            if (b == std::string::npos)
                break;
            auto e = t.find_first_of(" \t", b);
            cells.push_back(t.substr(b, e == std::string::npos ? std::string::npos : e - b));
            pos = e == std::string::npos ? t.size() : e;
        }
        std::string rest = trim(t.substr(pos));
        // Too few cells fail. Leftover text fails as well when no InfoText column takes it.
        if (cells.size() != plain || (!withInfo && !rest.empty()))
            throw fail(lineNo, "expected " + std::to_string(plain) + " values" +
                                   (withInfo ? " before the info text" : ""));
        if (withInfo)
            cells.push_back(rest.empty() ? "-" : rest);

        // Checked before the row is built, so the row that would exceed MaxSections is the one
        // that fails.
        if (table.sections.size() == static_cast<std::size_t>(MaxSections))
            throw fail(lineNo, "a project holds at most " + std::to_string(MaxSections) + " sections");
        // Columns not named in the header keep the values SectionRecord::blank gives, with the
        // table's authority passed in.
        SectionRecord s = SectionRecord::blank("", authority);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            try {
                // Setters run in column order and read the general record already built at the
                // columns line.
                columnSetters().at(columns[i])(s, cells[i], table.general);
            } catch (const ValueError& e) {
                throw fail(lineNo, columns[i] + ": " + e.what);
            }
        }
        table.sections.push_back(std::move(s));
        rowLines.push_back(lineNo);
    }

    // For these two errors lineNo is the last line counted in the text.
    if (columns.empty())
        throw fail(lineNo, "no 'columns =' line");
    if (table.sections.empty())
        throw fail(lineNo, "no sections");
    // The network shape is checked only after all rows are read, because a row may continue into a
    // section written further down.
    checkNetwork(table.sections, rowLines, fail);
    return table;
}

// The sections file starts with a default SectionRecord, so table row n becomes record n. The
// general file holds the single general record.
ProjectFiles writeProject(const ProjectTable& table, const std::filesystem::path& base) {
    ProjectFiles files{base};
    std::vector<SectionRecord> records;
    records.reserve(table.sections.size() + 1);
    records.push_back(SectionRecord{});
    records.insert(records.end(), table.sections.begin(), table.sections.end());
    writeAllRecords(files.general(), std::vector<GeneralRecord>{table.general});
    writeAllRecords(files.sections(), records);
    return files;
}

} // namespace vesklar::tools

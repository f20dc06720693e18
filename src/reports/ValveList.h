#pragma once

// The valve list: the balancing list a fitter takes on site. One row per valve of the project
// (shut-off, throttle, control, in this order per section), with the throttle valves' presetting
// Kv, the control valves' Kvs and authority and the shut-off valves' type. The review page shows
// it, the valve list report prints it; both build it here from the section file as it is.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "model/NumberText.h"
#include "model/Records.h"
#include "reports/ReviewLists.h"

namespace vesklar::reports {

inline constexpr int ValveListColumns = 8;

using ValveListRow = std::array<std::string, ValveListColumns>;

// The three header rows in the review grid's shape; columns 8 to 11 stay empty.
ReviewHeader valveListHeader(FlowUnit unit);

// What the list takes from the main window.
struct ValveListSettings {
    FlowUnit flowUnit = FlowUnit::Watt; // l/s shows l/s; W and l/h show l/h
    bool decimalPointFlag = true;
    bool sorted = false; // "Sorterad"
};

ValveListRow shutOffValveRow(const SectionRecord& section);
ValveListRow throttleValveRow(const SectionRecord& section, FlowUnit unit, bool decimalPointFlag);
ValveListRow controlValveRow(const SectionRecord& section, FlowUnit unit, bool decimalPointFlag);

// The data rows of the list over the section file's records (record 0 included, never listed),
// in file order: the valve rows, then one empty row where the grid's row count leaves one.
// A list without any valve is one empty row.
std::vector<ValveListRow> valveListRows(const std::vector<SectionRecord>& records, FlowUnit unit,
                                        bool decimalPointFlag);

// Sorts the rows in place by the start node (column 0) from the greatest to the smallest, the
// texts compared as their stored Windows-1252 bytes ("9" before "2" before "10"). The exchange
// pattern is kept as it is: rows of equal start node end in the order it leaves, which the
// printed and the shown list must share.
void sortValveList(std::vector<ValveListRow>& rows);

// The list over records already read, sorted when asked.
std::vector<ValveListRow> buildValveList(const std::vector<SectionRecord>& records,
                                         const ValveListSettings& settings);

// The list of the project at projectPath (its path without extension), from its section file as
// it is now. A missing or unreadable section file is an IoError.
std::vector<ValveListRow> readValveList(const std::filesystem::path& projectPath,
                                        const ValveListSettings& settings);

} // namespace vesklar::reports

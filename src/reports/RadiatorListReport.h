#pragma once

// The radiator list report: the rooms and radiators the radiator list window shows, with the
// heat-loss file they were read from.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "reports/ReportFrame.h"
#include "reports/ReportPrinter.h"

namespace vesklar::reports {

// Text positions in millimetres: captions, values and type, title, heat output, start node, page.
inline constexpr std::array<double, 6> RadiatorListColumnsMm{17, 70, 106, 115, 150, 171};

// The printed cells of one row of the list: room, radiator type, heat output and start node.
struct RadiatorListRow {
    std::string room;
    std::string radiatorType;
    std::string heatOutput;
    std::string sectionStart;
};

// Prints the rows below the page head of the project at projectPath as one job; heatLossPath is
// the file the list was read from (empty when none was opened). Throws PrintError when no
// project is given or the job cannot start, IoError when the general file cannot be read (then
// nothing is printed). Returns the file the job was written to, empty when it went to a printer.
std::filesystem::path PrintRadiatorList(const std::filesystem::path& projectPath,
                                        const PrintSettings& settings, const std::string& heatLossPath,
                                        const std::vector<RadiatorListRow>& rows, ReportPrinter& printer);

} // namespace vesklar::reports

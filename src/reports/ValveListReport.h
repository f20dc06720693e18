#pragma once

// The valve list report ("INJUSTERINGSLISTA"): the valve list below the page head, one printed
// row per list row, the remark fitted to the space left of the page's right edge.

#include <array>
#include <filesystem>

#include "reports/ReportFrame.h"
#include "reports/ReportPrinter.h"

namespace vesklar::reports {

// Text positions in millimetres; the page head uses 17, 49, 106 and 171, the table every one
// but 106.
inline constexpr std::array<double, 9> ValveListColumnsMm{17, 49, 76, 95, 106, 112, 131, 151, 171};

// Prints the valve list of the project at projectPath (its path without extension) as one job,
// built from its section file as it is now, sorted when "Sorterad" is ticked: the same list the
// review page shows after the same build. Throws PrintError when no project is given or the job
// cannot start, IoError when a file is missing or unreadable (then nothing is printed); a job
// that fails half-way is aborted. Returns the file the job was written to, empty when it went
// to a printer.
std::filesystem::path PrintValveList(const std::filesystem::path& projectPath, const PrintSettings& settings,
                                     bool sorted, ReportPrinter& printer);

} // namespace vesklar::reports

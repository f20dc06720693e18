#pragma once

// The error list report ("FELMEDDELANDE"): the rows of the error list window as they stand, below
// the page head and one caption line of its own.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "reports/ReportFrame.h"
#include "reports/ReportPrinter.h"

namespace vesklar::reports {

// Text positions in millimetres: the three columns, and the page number at 171.
inline constexpr std::array<double, 4> ErrorListColumnsMm{17, 49, 106, 171};

// One row of the error list window: section number, start and end node, message.
struct ErrorListRow {
    std::string section;
    std::string nodes;
    std::string message;
};

// Prints the given rows for the project at projectPath (its path without extension) as one job,
// always in Swedish and at the report font size whatever the row pitch. Only the general input
// file is read, for the page head. Throws PrintError when no project is given or the job cannot
// start, IoError when the general file is missing or unreadable (then nothing is printed); a job
// that fails half-way is aborted. Returns the file the job was written to, empty when it went to
// a printer.
std::filesystem::path PrintErrorList(const std::filesystem::path& projectPath,
                                     const std::vector<ErrorListRow>& rows, const PrintSettings& settings,
                                     ReportPrinter& printer);
// The same for rows fetched one at a time, so that a list of millions of rows is never held whole.
std::filesystem::path PrintErrorList(const std::filesystem::path& projectPath, std::size_t rowCount,
                                     const std::function<ErrorListRow(std::size_t)>& rowAt,
                                     const PrintSettings& settings, ReportPrinter& printer);

} // namespace vesklar::reports

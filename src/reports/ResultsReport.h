#pragma once

// The results report: one row per section with its flow, velocity and pressure drops, the
// section's valves on the lines below, and a summary of the network. In full or along the
// dimensioning path (from the index circuit's terminal section to the root).

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "model/Records.h"
#include "reports/ReportFrame.h"
#include "reports/ReportPrinter.h"

namespace vesklar::reports {

// Text positions in millimetres; the page head uses 17, 45, 106 and 180.
inline constexpr std::array<double, 10> ResultsColumnsMm{17, 45, 76, 91, 106, 121, 135, 150, 165, 180};

// A text and the index of the column it is printed at.
struct PlacedText {
    std::size_t column = 0;
    std::string text;
    bool operator==(const PlacedText&) const = default;
};

// Prints each text at its column, at the frame's current Y.
void printPlaced(ReportFrame& frame, const std::vector<PlacedText>& texts);

// What one section prints, worked out before the job begins.
struct ResultRowTexts {
    std::string sectionText;             // start + " - " + end
    std::string startPart;               // start + " - ": main line when the section text is too wide
    std::string endPart;                 // " - " + end: second line then
    std::array<std::string, 10> cells;   // columns 1 to 9 of the main line (0 is the section text)
    bool valveLine = false;              // a second line is due whatever the section text's width
    std::vector<PlacedText> valveTexts;  // second line, from column 1 on
    std::vector<PlacedText> shutOffLine; // empty: no line
    std::vector<PlacedText> controlLine; // empty: no line
};

ResultRowTexts resultRowTexts(const SectionRecord& section, const PrintSettings& settings);

// Everything the report reads, read before the job begins.
struct ResultsData {
    GeneralRecord general;
    std::vector<SectionRecord> records; // the section file, record 0 included
    std::vector<std::size_t> rows;      // record numbers printed, in order
};

// Record numbers of the dimensioning path, from the index circuit's terminal section to the root:
// each is the next record whose start node is the previous one's end node, and the path ends where
// no later record continues it. Empty when the index circuit names no section of the file.
std::vector<std::size_t> dimensioningPathRows(const GeneralRecord& general,
                                              const std::vector<SectionRecord>& records);

// Record numbers of the rows, record 0 never among them: every section in file order, or the
// dimensioning path. An index circuit that names no section of the file is an IoError on
// sectionFile.
std::vector<std::size_t> sectionRows(const GeneralRecord& general, const std::vector<SectionRecord>& records,
                                     bool dimPathView, const std::filesystem::path& sectionFile);

// Reads the general record and the whole section file of the project at basePath, rows left
// empty. A missing, empty or unreadable file is an IoError.
ResultsData readReportFiles(const std::filesystem::path& basePath);

// readReportFiles with the rows of sectionRows.
ResultsData readResultsData(const std::filesystem::path& basePath, bool dimPathView);

// The lines of the summary below the table.
std::vector<std::vector<PlacedText>> resultsSummary(const GeneralRecord& general, const SectionRecord& root,
                                                    const ReportCaptions& captions,
                                                    const PrintSettings& settings);

// Prints the results report of the project at projectPath (its path without extension) as one
// job. Throws PrintError when no project is given or the job cannot start, IoError when a file is
// missing or unreadable (then nothing is printed); a job that fails half-way is aborted.
// Returns the file the job was written to, empty when it went to a printer.
std::filesystem::path PrintResults(const std::filesystem::path& projectPath, const PrintSettings& settings,
                                   bool dimPathView, ReportPrinter& printer);

} // namespace vesklar::reports

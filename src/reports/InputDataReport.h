#pragma once

// The input data report: the project's water data, then one entry per section with what was
// entered for it (nodes, pipe, length, flow, losses, valves, extra volume, info text). In full or
// along the dimensioning path.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "model/Records.h"
#include "reports/ReportFrame.h"
#include "reports/ReportPrinter.h"
#include "reports/ResultsReport.h"

namespace vesklar::reports {

// Text positions in millimetres; the page head uses 17, 49, 112 and 180.
inline constexpr std::array<double, 9> InputColumnsMm{17, 49, 78, 95, 112, 129, 145, 160, 180};

// One line of the general block: caption at 17 mm, value at 49 mm.
struct CaptionedValue {
    std::string caption;
    std::string value;
    bool operator==(const CaptionedValue&) const = default;
};

std::array<CaptionedValue, 7> inputGeneralBlock(const GeneralRecord& general, const ReportCaptions& captions,
                                                bool decimalPointFlag);

// The flow column of an entry in the chosen unit: l/s as the results report; W and l/h as a
// whole number shortened with "K" or "M". W needs different stored temperatures and a heat
// capacity above 0 (else a CalcError).
std::string inputFlowText(float flow, const GeneralRecord& general, const PrintSettings& settings);

// What one section prints, worked out before the job begins.
struct InputEntryTexts {
    std::string nodeText;                // start + " - " + end
    std::string startPart;               // start + " - ": main line when the node text is too wide
    std::string endPart;                 // " - " + end: second line then
    std::array<std::string, 9> mainLine; // columns 1 to 8 (0 is the node text)
    bool secondLineDue = false;          // a valve or a flow factor asks for it, whatever the width
    std::vector<PlacedText> secondLine;  // from column 1 on
    std::vector<std::vector<PlacedText>> furtherLines; // control valve, volume, info, as present

    // Lines the entry takes, the main line included.
    int lineCount(bool split) const {
        return 1 + ((secondLineDue || split) ? 1 : 0) + static_cast<int>(furtherLines.size());
    }
};

InputEntryTexts inputEntryTexts(const SectionRecord& section, const GeneralRecord& general,
                                const ReportCaptions& captions, const PrintSettings& settings);

// The general record and the section file with the record numbers of the entries: every section,
// or the dimensioning path (no entries when the index circuit names no section). A missing or
// empty file and a section file without sections are an IoError.
ResultsData readInputData(const std::filesystem::path& basePath, bool dimPathView);

// Prints the input data report of the project at projectPath (its path without extension) as one
// job. Throws PrintError when no project is given or the job cannot start, IoError when a file is
// missing or holds no section, CalcError when flows in W cannot be converted (then nothing is
// printed); a job that fails half-way is aborted. Returns the file the job was written to, empty
// when it went to a printer.
std::filesystem::path PrintInputData(const std::filesystem::path& projectPath, const PrintSettings& settings,
                                     bool dimPathView, ReportPrinter& printer);

} // namespace vesklar::reports

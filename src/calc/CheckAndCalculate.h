#pragma once

// One calculation of a stored project as the calculation button runs it, without a window: the
// section limit, the cut of a blank last section, the input check, the calculation and the error
// list, reported through hooks. Printing the chosen reports is the window's part.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calc/NetworkCalculation.h"
#include "model/Records.h"

namespace vesklar::calc {

inline const std::string StatusFaultsFound = "Fel funna            ";

struct CalculationRunHooks {
    std::function<void(const std::string&)> status; // the calculation page's status label
    std::function<void()> closeErrorList;
    std::function<void()> showErrorList;
};

enum class CalculationOutcome { TooManySections, FaultsFound, Calculated, CalculatedWithWarnings };

struct CalculationRunResult {
    CalculationOutcome outcome;
    int sectionCount; // as the section file holds it after the run
};

// inputs.status is replaced by hooks.status. Throws IoError / CalcError when a file or the
// calculation fails; the results then stay marked not valid.
CalculationRunResult runCalculationSteps(CalcInputs inputs, const std::string& defaultValve,
                                         const CalculationRunHooks& hooks);

// The same run without the section limit (never TooManySections).
CalculationRunResult checkAndCalculate(CalcInputs inputs, const std::string& defaultValve,
                                       const CalculationRunHooks& hooks);

// Cuts the last section off the section file when its start and end node are both empty and the
// project has at least two sections (the only section of a project is never cut: no section could
// be entered again). Returns true when it cut.
bool cutBlankLastSection(const std::filesystem::path& sectionFile);

// Records in the error file; a missing file holds none.
int errorRecordCount(const std::filesystem::path& errorFile);

// The section an error record names: its number when that section (1..N) still has the record's
// start and end node, else the first section with those nodes.
std::optional<int> findErrorSection(const std::vector<SectionRecord>& sections, const ErrorRecord& error);

struct ErrorSectionSearch {
    std::optional<int> section;
    int sectionCount = 0; // N, as the file holds it
};
// The same search in the stored section file: only the node texts are read, no record is decoded.
ErrorSectionSearch findErrorSection(const std::filesystem::path& sectionFile, const ErrorRecord& error);

} // namespace vesklar::calc

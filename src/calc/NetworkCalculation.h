#pragma once

// The network calculation of one project, without a window: it loads the project's records once,
// runs the passes in their fixed order and writes the results back once.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "calc/CalcState.h"
#include "model/RecordFile.h"

namespace vesklar::calc {

struct CalcInputs {
    std::filesystem::path projectPath; // ProjectPath, no extension
    std::filesystem::path programDir;
    int basicThrottlingText =
        1500; // whole value of the general page's Grundstryp text, for the control-valve re-choice
    bool decimalPointFlag = true;
    std::function<void(const std::string&)> status;
    // Renames each file the run rewrites whole into place (the project's lock follows its general
    // file); a plain rename where none is given.
    AroundRename aroundRename;
};

// Status texts of the run, with the trailing blanks the status label shows.
inline const std::string StatusCalculating = "Beräkning pågår      ";
inline const std::string StatusCalculated = "Beräkning klar       ";

// Marks the stored results not valid, runs the passes and puts the sections, the warnings (the
// error file) and the material quantities in place together, then the general record (results
// valid). A failed run throws IoError or CalcError and leaves the section file as it was, the
// error file emptied and the results marked not valid.
void RunCalculation(const CalcInputs& inputs);

struct CheckedProject;

// The general file as a run reads it, once: its first record, as stored and decoded. Whatever
// follows the record is never read.
struct StoredGeneral {
    std::array<std::uint8_t, GeneralRecord::Size> bytes{};
    GeneralRecord record;
    // The file holds more than its record: the record is then written in place, never the file.
    bool followedByMore = false;

    // A file too short for one record is an IoError, as reading that record is.
    static StoredGeneral read(const std::filesystem::path& file);
    // Until a calculation has succeeded the stored results count as not valid: the flag is cleared
    // in the file, in place and on the disk, unless it is clear already.
    void markResultsNotValid(const std::filesystem::path& file);
};

// The calculation of sections a check has just made ready in memory (checked holds no error
// records): the section, error and material files are replaced together, once, each only when its
// bytes change, and the general record follows with the results marked valid. `general` is the
// general file as stored, its results already marked not valid. A calculation that fails still
// puts the check's changes in place. Returns the number of warnings.
int CalculateChecked(const CalcInputs& inputs, const StoredGeneral& general, CheckedProject& checked);

// The passes in their fixed order over a loaded state.
void RunPasses(CalcState& state, const CalcInputs& inputs);

} // namespace vesklar::calc

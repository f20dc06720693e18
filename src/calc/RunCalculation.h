#pragma once

// The network calculation of one project, without a window: it loads the project's records once,
// runs the passes in their fixed order and writes the results back once.

#include <filesystem>
#include <functional>
#include <string>

#include "calc/CalcState.h"

namespace vesklar::calc {

struct CalcInputs {
    std::filesystem::path projectPath; // ProjectPath, no extension
    std::filesystem::path programDir;
    int basicThrottlingText =
        1500; // whole value of the general page's Grundstryp text, for the control-valve re-choice
    bool decimalPointFlag = true;
    std::function<void(const std::string&)> status;
};

// Status texts of the run, with the trailing blanks the status label shows.
inline const std::string StatusCalculating = "Beräkning pågår      ";
inline const std::string StatusCalculated = "Beräkning klar       ";

// Marks the stored results not valid, empties the error file, runs the passes and writes the
// sections, the warnings and the general record (results valid) back. A failed run throws
// IoError or CalcError and leaves the section file as it was and the results marked not valid.
void RunCalculation(const CalcInputs& inputs);

// The passes in their fixed order over a loaded state.
void RunPasses(CalcState& state, const CalcInputs& inputs);

} // namespace vesklar::calc

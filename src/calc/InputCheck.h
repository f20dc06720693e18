#pragma once

// The check of a project's section network before a calculation and on an error search: missing
// registers, numbering faults, sections without continuation, terminal sections and their default
// valve, and then the order check. Faults are written as error records into the project's error file.

#include <filesystem>
#include <functional>
#include <string>

namespace vesklar::calc {

struct InputCheckCallbacks {
    std::function<void(const std::string&)> status; // the calculation page's status label
    std::function<void()> closeErrorList;           // the error list window
};

// Empties the error file, then checks the section file of the project and writes an error record
// for every fault found. defaultValve is the text of the general page's default valve of
// connection pipes. Returns the number of error records written.
int KontrolleraIndata(const std::filesystem::path& projectPath, const std::filesystem::path& programDir,
                      const std::string& defaultValve, const InputCheckCallbacks& callbacks);

} // namespace vesklar::calc

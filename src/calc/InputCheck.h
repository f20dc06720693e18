#pragma once

// The check of a project's section network before a calculation and on an error search: missing
// registers, numbering faults, sections without continuation, terminal sections and their default
// valve, and then the order check. Faults are written as error records into the project's error file.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "calc/CalcState.h"
#include "calc/ProjectCommit.h"
#include "calc/StoredSections.h"

namespace vesklar::calc {

struct InputCheckCallbacks {
    std::function<void(const std::string&)> status; // the calculation page's status label
    std::function<void()> closeErrorList;           // the error list window
};

// What a check leaves for the project's files, not yet written: the sections in their new order
// with their marks, and the error records.
struct CheckedProject {
    // The sections as stored, nothing changed yet.
    CheckedProject(const RunFilePaths& projectFiles, const std::filesystem::path& programDir)
        : files(projectFiles), sections(StoredSections::read(files.sections)), errors(files.errors),
          registers(programDir) {}

    RunFilePaths files;
    StoredSections sections;
    bool sectionsChanged = false;
    NewErrorFile errors;
    // The register folder's list, for the calculation to use again.
    RegisterFolder registers;
    // The sections' node numbers as numberNodes gives them, when the check made them for the
    // sections as they now stand.
    std::optional<NodeIds> ids;

    // Replaces together the section file, only when the check changed a record, and the error
    // file, only when its bytes change.
    void commit();
};

// Checks the project's section file in memory; writes nothing. With cutBlankLast, a last section
// whose start and end node are both empty is cut first (never the only section).
CheckedProject checkProject(const RunFilePaths& files, const std::filesystem::path& programDir,
                            const std::string& defaultValve, const InputCheckCallbacks& callbacks,
                            bool cutBlankLast = false);

// Empties the error file, then checks the section file of the project and writes an error record
// for every fault found. defaultValve is the text of the general page's default valve of
// connection pipes. Returns the number of error records written. Files whose bytes would not
// change are not written.
int KontrolleraIndata(const std::filesystem::path& projectPath, const std::filesystem::path& programDir,
                      const std::string& defaultValve, const InputCheckCallbacks& callbacks);

} // namespace vesklar::calc

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "model/GeneralFile.h"
#include "model/NumberText.h"
#include "model/Paths.h"

namespace vesklar::ui {

// The program-wide state of the main window: the open project, the shown section and the flags
// that say what is saved and whether the stored results still belong to the input.
struct ProgramState {
    std::filesystem::path ProgramDir;
    std::filesystem::path UsersFilePath;
    std::filesystem::path ProjectPath; // base path without extension; empty = no project

    int CurrentSection = 1;
    int SectionCount = 1;
    int FileVersion = 0;

    bool FileOpenFlag = false;
    // Input not yet saved, one flag per owner: the section page's shown section, the general
    // page, and the print settings of the file page (saved with the general record).
    bool SectionInputChanged = false;
    bool GeneralInputChanged = false;
    bool PrintSettingsChanged = false;
    bool CalcValidFlag = false;
    bool RevisionStampPending = false;
    bool NewProjectFlag = false;
    bool NumberCheckPending = false;
    bool NumberCheckOk = true;
    bool DecimalPointFlag = true;

    // The water data as they were when their group was last entered.
    float StoredSupplyTemp = 0;
    float StoredReturnTemp = 0;
    std::string StoredDensityText;
    std::string StoredViscosityText;
    std::string StoredHeatCapacityText;

    // The result of the last section search: whether it found a section, and the start and end
    // node searched for.
    bool SearchDialogOk = false;
    std::string SearchStart;
    std::string SearchEnd;

    // The section last copied with "En sträcka".
    int CopySourceIndex = 0;
    std::string CopySourceStart;
    std::string CopySourceEnd;

    // The review page: the dimensioning-path view is on; the top row of the full lists.
    bool DimPathView = false;
    int ReviewTopRow = 0;

    ProjectFiles project() const { return ProjectFiles{ProjectPath}; }
    std::string decimal(std::string_view text) const { return DecimalFormat(text, DecimalPointFlag); }
};

} // namespace vesklar::ui

#pragma once

#include <filesystem>

#include "model/Records.h"

namespace vesklar::ui {

// Record 0 of a general file read as far as the file goes, zero beyond: an empty or short file
// reads with version 0. A missing file is an IoError.
GeneralRecord readGeneralLenient(const std::filesystem::path& file);

// Stores the results-valid flag into record 0 of the general file, the other fields as read.
void storeResultsValid(const std::filesystem::path& file, bool valid);

} // namespace vesklar::ui

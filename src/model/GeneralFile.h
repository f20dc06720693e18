#pragma once

// The general file as opening a project reads it: leniently, and checked for its file version.

#include <filesystem>
#include <string>

#include "model/Records.h"

namespace vesklar {

// The program version the file version belongs to (its whole-number part). The build reads it
// from this line.
inline constexpr const char* ProgramVersion = "2.22";

// Record 0 of a general file read as far as the file goes, zero beyond: an empty or short file
// reads with version 0. A missing file is an IoError.
GeneralRecord readGeneralLenient(const std::filesystem::path& file);

// Stores the results-valid flag into record 0 of the general file, the other fields as read.
void storeResultsValid(const std::filesystem::path& file, bool valid);

// What a project of another file version is refused with.
std::string fileVersionRefusalText(int fileVersion);

} // namespace vesklar

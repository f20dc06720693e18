#pragma once

// Renaming a file into place durably.

#include <filesystem>
#include <functional>

#include "model/Errors.h"

namespace vesklar {

// How a file is renamed (then its folder synced); tests pass one that fails at a chosen step.
// Throws IoError.
using RenameFile = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;
void renameFile(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace vesklar

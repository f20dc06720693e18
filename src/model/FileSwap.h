#pragma once

// Puts a set of new files in the place of a set of old ones, so that a failure at any step
// leaves the old set as it was.

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/Errors.h"

namespace vesklar {

// A file that is not where it belongs: its own name and the name it lies under now.
struct StrandedFile {
    std::filesystem::path name;
    std::filesystem::path liesAs;
};

// A swap that failed, and the old files that could not be put back.
class FileSwapError : public IoError {
public:
    FileSwapError(const IoError& cause, std::vector<StrandedFile> stranded)
        : IoError(cause), stranded_(std::move(stranded)) {}
    const std::vector<StrandedFile>& stranded() const { return stranded_; }

private:
    std::vector<StrandedFile> stranded_;
};

// How a file is renamed (then its folder synced); tests pass one that fails at a chosen step.
// Throws IoError.
using RenameFile = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;
void renameFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The old files step aside under unique names, the staged files (temporary name, final name) take
// their final names, and the old files are then removed. When a step fails the staged files and
// those already placed are removed, the old files come back, and a FileSwapError names any old
// file that could not come back. Returns the set-aside files that could not be removed after a
// swap that succeeded.
std::vector<StrandedFile>
swapInFiles(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& staged,
            const std::vector<std::filesystem::path>& old, const RenameFile& rename = renameFile);

} // namespace vesklar

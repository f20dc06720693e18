#pragma once

// One project, one writer: the copy of the program that opens, creates, replaces or deletes a
// project holds its lock for as long as it does so, and every other copy is refused it. Only a
// holder finishes or takes back an interrupted save and removes what a killed run left, so a
// clean-up never touches a save that is still running.

#include <filesystem>
#include <optional>

#include "model/FileLock.h"

namespace vesklar {

// The lock file of the project with this base path: hidden, beside it. The name is taken without
// regard to case, as the project's general file is found: "net.rd1" may open "Net.rd1".
std::filesystem::path projectLockPath(const std::filesystem::path& base);

class ProjectLock {
public:
    // The lock of the project at `base`; nullopt when another copy of the program holds it.
    // IoError when it can be neither made nor opened (a folder that cannot be written needs none).
    static std::optional<ProjectLock> tryTake(const std::filesystem::path& base);

    // The project's base path as it was given.
    const std::filesystem::path& base() const { return base_; }
    // Whether this lock also keeps the project at `base`, however that path is spelled.
    bool covers(const std::filesystem::path& base) const { return lock_.isAt(projectLockPath(base)); }

private:
    ProjectLock(std::filesystem::path base, FileLock lock) : base_(std::move(base)), lock_(std::move(lock)) {}
    std::filesystem::path base_;
    FileLock lock_;
};

} // namespace vesklar

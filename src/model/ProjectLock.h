#pragma once

// One project, one writer: the copy of the program that opens, creates, replaces or deletes a
// project holds its lock for as long as it does so, and every other copy is refused it. Only a
// holder finishes or takes back an interrupted save and removes what a killed run left, so a
// clean-up never touches a save that is still running.
//
// The lock is two locks, each kept where the other cannot be had: one on a hidden lock file beside
// the project, which also keeps a project that has no files yet; and one on the project's general
// file itself, which every name of the project reaches (links of every kind, another folder's
// spelling) and which needs no new file on a full disk or in a folder that cannot be written. A
// general file that a save or a calculation renames into place is locked before it takes the name.

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "model/FileLock.h"

namespace vesklar {

// The lock file of the project with this base path: hidden, beside it. The name is taken without
// regard to case, as the project's general file is found: "net.rd1" may open "Net.rd1".
std::filesystem::path projectLockPath(const std::filesystem::path& base);

class ProjectLock {
public:
    // The lock of the project at `base`; nullopt when another copy of the program holds it. Parts
    // that this process holds already (the same project by another name) are shared.
    static std::optional<ProjectLock> tryTake(const std::filesystem::path& base);

    // The project's base path as it was given.
    const std::filesystem::path& base() const { return base_; }

    // Renames `staged` over `target` by `rename`. Where the target is the project's general file,
    // the staged file is locked before, so that the project stays held once it has the name, and
    // the file it replaced is let go after: a file kept open once it is removed would stay as a
    // hidden file on FUSE and network mounts.
    void replace(const std::filesystem::path& staged, const std::filesystem::path& target,
                 const std::function<void()>& rename) const;

private:
    ProjectLock(std::filesystem::path base, FileLock lockFile, FileLock general);
    bool isGeneralFile(const std::filesystem::path& target) const;

    std::filesystem::path base_;
    FileLock lockFile_;
    // The general file, and while a replacement is renamed in, the one about to take its place.
    // Following the file is part of holding the project, not a change of what is held.
    mutable std::vector<FileLock> general_;
};

} // namespace vesklar

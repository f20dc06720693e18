/*
 * Takes a project's two locks in order, the hidden lock file first and then the general file,
 * refusing the project as soon as another process holds either. replace keeps the general file
 * locked across a rename: the incoming file is locked beforehand and, once the rename has run or
 * failed, only locks on whatever file sits at the target are kept.
 */
#include "model/ProjectLock.h"

#include "model/Paths.h"
#include "model/Win1252.h"

namespace vesklar {
namespace fs = std::filesystem;

fs::path projectLockPath(const fs::path& base) {
    // "dir/Net" and "dir/NET" both give "dir/.net.lock", so differently cased names of one project
    // share one lock file.
    return base.parent_path() / ("." + win1252::toLower(base.filename().string()) + ".lock");
}

ProjectLock::ProjectLock(fs::path base, FileLock lockFile, FileLock general)
    : base_(std::move(base)), lockFile_(std::move(lockFile)) {
    // general_ only ever holds locks that hold something, which isGeneralFile relies on.
    if (general.holds())
        general_.push_back(std::move(general));
}

std::optional<ProjectLock> ProjectLock::tryTake(const fs::path& base) {
    auto lockFile = FileLock::tryTake(projectLockPath(base));
    if (!lockFile)
        return std::nullopt;
    FileLock general;
    if (const auto file = resolveProjectFile(base, ".rd1")) {
        auto taken = FileLock::tryTakeFile(*file);
        if (!taken)
            return std::nullopt;
        general = std::move(*taken);
    }
    return ProjectLock(base, std::move(*lockFile), std::move(general));
}

bool ProjectLock::isGeneralFile(const fs::path& target) const {
    for (const auto& lock : general_)
        if (lock.holdsFileAt(target))
            return true;
    // A project without a general file yet (or one that could not be locked): by its name.
    const std::string stem = base_.filename().string();
    const std::string name = target.filename().string();
    // Fallback by name: "Net.RD1" beside base "dir/Net" qualifies, with sameFolder accepting any
    // spelling of that folder.
    return name.size() == stem.size() + 4 && name.starts_with(stem) &&
           win1252::toLower(name.substr(stem.size())) == ".rd1" && sameFolder(target, base_);
}

void ProjectLock::replace(const fs::path& staged, const fs::path& target, const std::function<void()>& rename) const {
    if (!isGeneralFile(target)) {
        rename();
        return;
    }
    // Locked before the rename, so that once the target name reaches the staged file it is already
    // held.
    if (auto lock = FileLock::tryTakeFile(staged); lock && lock->holds())
        general_.push_back(std::move(*lock));
    // Whether the rename was made or not, what is at the name is the general file.
    const auto keepOnlyTheGeneralFile = [&] {
        std::erase_if(general_, [&](const FileLock& lock) { return !lock.holdsFileAt(target); });
    };
    try {
        rename();
    } catch (...) {
        // After a failed rename the staged file's lock is dropped and the old general file's lock
        // kept; after a successful one, the reverse.
        keepOnlyTheGeneralFile();
        throw;
    }
    keepOnlyTheGeneralFile();
}

} // namespace vesklar

#include "model/ProjectLock.h"

#include "model/Win1252.h"

namespace vesklar {

std::filesystem::path projectLockPath(const std::filesystem::path& base) {
    return base.parent_path() / ("." + win1252::toLower(base.filename().string()) + ".lock");
}

std::optional<ProjectLock> ProjectLock::tryTake(const std::filesystem::path& base) {
    auto lock = FileLock::tryTake(projectLockPath(base));
    if (!lock)
        return std::nullopt;
    return ProjectLock(base, std::move(*lock));
}

} // namespace vesklar

#include "model/FileDeletion.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "model/Errors.h"
#include "model/FileLock.h"
#include "model/ProjectLock.h"
#include "model/Win1252.h"

namespace vesklar {
namespace fs = std::filesystem;
namespace {

// A project's lock file as a window leaves it: an empty regular file (never a link) named as
// projectLockPath names it. A user's own file of another name, case or content is none.
bool isProjectLockFile(const fs::path& path) {
    const std::string name = path.filename().string();
    const std::string suffix = ".lock";
    if (name.size() <= 1 + suffix.size() || name[0] != '.' || !name.ends_with(suffix))
        return false;
    const std::string project = name.substr(1, name.size() - 1 - suffix.size());
    if (projectLockPath(project).filename() != name)
        return false;
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

// The lock files of projects in the folder, when it holds nothing else; nullopt when it holds
// anything else or cannot be read through.
std::optional<std::vector<fs::path>> onlyProjectLockFiles(const fs::path& folder) {
    std::vector<fs::path> locks;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!isProjectLockFile(it->path()))
            return std::nullopt;
        locks.push_back(it->path());
    }
    if (ec)
        return std::nullopt;
    return locks;
}

} // namespace

std::vector<fs::path> projectFilesOf(const fs::path& base) {
    const fs::path folder = base.parent_path().empty() ? fs::path(".") : base.parent_path();
    const std::string stem = base.filename().string();
    std::vector<fs::path> found;
    if (stem.empty())
        return found;
    for (const char* extension : ProjectExtensions) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.size() == stem.size() + std::strlen(extension) && name.compare(0, stem.size(), stem) == 0 &&
                win1252::toLower(name.substr(stem.size())) == extension && !it->is_directory(ec))
                found.push_back(base.parent_path() / name);
        }
    }
    return found;
}

FolderRemoval checkFolderRemoval(const fs::path& folder, const std::vector<fs::path>& protectedFolders) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(fs::symlink_status(folder, ec)))
        return {FolderRemoval::NoFolder};
    if (fs::equivalent(folder, "/", ec))
        return {FolderRemoval::FileSystemRoot};
    for (std::size_t i = 0; i < protectedFolders.size(); ++i) {
        std::error_code same;
        if (!protectedFolders[i].empty() && fs::equivalent(folder, protectedFolders[i], same))
            return {FolderRemoval::Protected, i};
    }
    if (!onlyProjectLockFiles(folder))
        return {FolderRemoval::NotEmpty};
    return {FolderRemoval::Allowed};
}

bool removeEmptyFolder(const fs::path& folder) {
    // Anything else in the folder keeps every lock file too: rmdir refuses it below.
    const auto locks = onlyProjectLockFiles(folder);
    if (locks) {
        std::vector<FileLock> taken;
        for (const fs::path& path : *locks) {
            // Looked at again: what became a link or got content since the listing stays.
            if (!isProjectLockFile(path))
                return false;
            std::optional<FileLock> lock;
            try {
                lock = FileLock::tryTake(path);
            } catch (const IoError&) {
            }
            if (!lock || !lock->holds())
                return false;
            taken.push_back(std::move(*lock));
        }
    } // each lock let go: its file removed
    // rmdir removes nothing but an empty folder, whatever happened since the check.
    if (::rmdir(folder.c_str()) != 0)
        throw IoError(folder.string(), std::strerror(errno));
    return true;
}

} // namespace vesklar

#include "model/FileDeletion.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

#include "model/Errors.h"
#include "model/Win1252.h"

namespace vesklar {
namespace fs = std::filesystem;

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
    if (!fs::is_empty(folder, ec) || ec)
        return {FolderRemoval::NotEmpty};
    return {FolderRemoval::Allowed};
}

void removeEmptyFolder(const fs::path& folder) {
    // rmdir removes nothing but an empty folder, whatever happened since the check.
    if (::rmdir(folder.c_str()) != 0)
        throw IoError(folder.string(), std::strerror(errno));
}

} // namespace vesklar

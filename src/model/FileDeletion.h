#pragma once

// What may be deleted: the files of one project, and an empty folder that nothing still uses. A
// folder that holds nothing but the lock files that killed copies of the program left of its
// projects counts as empty: the user sees nothing in it.

#include <array>
#include <cstddef>
#include <filesystem>
#include <vector>

namespace vesklar {

// Every file a project consists of, by extension as this program writes them.
inline constexpr std::array<const char*, 6> ProjectExtensions = {".rd1", ".rd2", ".rf",
                                                                 ".rmd", ".rs",  ".rtl"};

// The files of a project in its folder: the base name exactly, an extension of the project's in any
// case (files copied from Windows), in the order of the extensions. Never "base.*": another
// program's "Net.pdf" and the backup ".Bak" stay.
std::vector<std::filesystem::path> projectFilesOf(const std::filesystem::path& base);

struct FolderRemoval {
    enum Verdict {
        Allowed,
        NoFolder,       // missing, or no folder (a file, a link)
        FileSystemRoot, // "/"
        Protected,      // one of the folders the caller keeps (home, program, open project)
        NotEmpty,       // anything but the lock files of projects (hidden, empty, named for a project)
    };
    Verdict verdict = Allowed;
    std::size_t protectedIndex = 0; // which of the kept folders, for Protected
};

// Whether the folder may be removed. A folder is compared with the kept ones as the same folder on
// disk, whatever path names it. Whether another copy of the program holds a lock file there is told
// only by taking its lock, which removes the file: that is left to the removal.
FolderRemoval checkFolderRemoval(const std::filesystem::path& folder,
                                 const std::vector<std::filesystem::path>& protectedFolders);

// Removes an empty folder, never what it holds but the lock files of its projects that no copy of
// the program holds: each is taken, which removes it, and then the folder. False, with the folder
// kept, when one of them is held by another copy or cannot be taken (those taken are gone, as with
// any taker). IoError naming the folder when it cannot be removed, as when it holds anything else.
[[nodiscard]] bool removeEmptyFolder(const std::filesystem::path& folder);

} // namespace vesklar

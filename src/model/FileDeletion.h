#pragma once

// What may be deleted: the files of one project, and an empty folder that nothing still uses.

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
        NotEmpty,
    };
    Verdict verdict = Allowed;
    std::size_t protectedIndex = 0; // which of the kept folders, for Protected
};

// Whether the folder may be removed. A folder is compared with the kept ones as the same folder on
// disk, whatever path names it.
FolderRemoval checkFolderRemoval(const std::filesystem::path& folder,
                                 const std::vector<std::filesystem::path>& protectedFolders);

// Removes an empty folder, never what it holds. IoError naming the folder when it cannot.
void removeEmptyFolder(const std::filesystem::path& folder);

} // namespace vesklar

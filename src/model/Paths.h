#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesklar {

// An existing file by its exact name, else by the one name in its folder that matches without
// regard to case (files copied from Windows). nullopt when there is none, or several.
std::optional<std::filesystem::path> resolveExisting(const std::filesystem::path& path);

// The existing file (as resolveExisting finds it), or the path as given for a file to create.
std::filesystem::path resolveOrNew(const std::filesystem::path& path);

// A file of the project with the given base path: the base's name exactly as given, the extension
// in any case (files copied from Windows), so "Net" never finds a file of the project "NET".
// nullopt when there is none, or several.
std::optional<std::filesystem::path> resolveProjectFile(const std::filesystem::path& base,
                                                        const std::string& extension);

// resolveProjectFile for several extensions together: the folder is looked through once, for
// all the files missing under their exact names. One result per extension, in their order.
std::vector<std::optional<std::filesystem::path>>
resolveProjectFiles(const std::filesystem::path& base, const std::vector<std::string>& extensions);

// Each regular file of the folder (a symbolic link to one counts) whose name `wanted` accepts, in
// the order the folder lists them; the type is asked only of accepted names. A folder that cannot
// be read holds none.
void forEachRegularFile(const std::filesystem::path& folder,
                        const std::function<bool(std::string_view)>& wanted,
                        const std::function<void(std::string_view)>& found);

// Something stands at the path that is no regular file (a folder, a FIFO, a device, a symbolic
// link that leads nowhere or in a loop): no project file may be read or made there.
bool occupiedByNonFile(const std::filesystem::path& path);

// Whether the folders that hold the two paths are one folder on the disk, however each is
// spelled (links, "..", "."); false when either is missing.
bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

// A name read from a project or typed in a box may name a file only when it holds no path
// separator or NUL and is not "." or "..".
bool isSafeFileName(const std::string& name);

// The files of a project: its base path plus an extension.
struct ProjectFiles {
    std::filesystem::path base; // ProjectPath: the project's path without extension

    std::filesystem::path withExtension(const std::string& ext) const;
    std::filesystem::path general() const { return withExtension(".rd1"); }
    std::filesystem::path sections() const { return withExtension(".rd2"); }
    std::filesystem::path errors() const { return withExtension(".rf"); }
    std::filesystem::path materials() const { return withExtension(".rmd"); }
    std::filesystem::path backup() const { return withExtension(".Bak"); }
    std::filesystem::path staging() const { return withExtension(".rs"); }
    std::filesystem::path radiatorLinks() const { return withExtension(".rtl"); }
};

// The files a check and a calculation read and replace, each as withExtension finds it, found
// together once: withExtension looks again at every asking. Without `calculation` only the section
// and error files are found (what a check alone uses); the others stay empty.
struct RunFilePaths {
    explicit RunFilePaths(const ProjectFiles& files, bool calculation = true);
    std::filesystem::path general;
    std::filesystem::path sections;
    std::filesystem::path errors;
    std::filesystem::path materials;
};

// Sections of a project: the records of its section file minus record 0, at least 1.
int sectionCount(const std::filesystem::path& sectionFile);

} // namespace vesklar

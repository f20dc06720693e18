/*
 * Finds project files on disk whose names may differ in case, and answers what stands at a path.
 * Lookups try the exact name first and scan a folder only for what is still missing; a case-blind
 * match counts only when it is the single match, so two spellings of one name find nothing.
 * forEachRegularFile is the folder pass resolveProjectFiles uses, and ProjectFiles and
 * RunFilePaths fall back to base plus extension for files still to be made.
 */
#include "model/Paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include "model/RecordFile.h"
#include "model/Records.h"
#include "model/Win1252.h"

namespace vesklar {

std::optional<std::filesystem::path> resolveExisting(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec))
        return path;
    // A bare file name is looked up in the current folder.
    auto dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::string wanted = win1252::toLower(path.filename().string());
    std::optional<std::filesystem::path> found;
    // An error while listing ends the scan with whatever match was found so far.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        if (win1252::toLower(it->path().filename().string()) != wanted)
            continue;
        if (found)
            return std::nullopt; // ambiguous
        // The caller's folder spelling is kept with the name as the disk has it: "net.rd1" found
        // as "Net.RD1" returns "Net.RD1".
        found = path.parent_path() / it->path().filename();
    }
    return found;
}

std::filesystem::path resolveOrNew(const std::filesystem::path& path) {
    auto found = resolveExisting(path);
    return found ? *found : path;
}

std::optional<std::filesystem::path> resolveProjectFile(const std::filesystem::path& base,
                                                        const std::string& extension) {
    return resolveProjectFiles(base, {extension}).front();
}

std::vector<std::optional<std::filesystem::path>>
resolveProjectFiles(const std::filesystem::path& base, const std::vector<std::string>& extensions) {
    std::vector<std::optional<std::filesystem::path>> found(extensions.size());
    std::vector<std::size_t> missing; // the extensions not found under their exact names
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        std::filesystem::path exact = base;
        exact += extensions[i];
        std::error_code ec;
        if (std::filesystem::is_regular_file(exact, ec))
            found[i] = std::move(exact);
        else
            missing.push_back(i);
    }
    if (missing.empty())
        return found;
    const std::string stem = base.filename().string();
    std::vector<std::string> wanted;
    for (std::size_t i : missing)
        wanted.push_back(win1252::toLower(extensions[i]));
    // Whether a name is the base's name exactly with missing extension m in any case.
    auto matches = [&](std::string_view name, std::size_t m) {
        const std::string_view rest = name.substr(stem.size());
        return rest.size() == extensions[missing[m]].size() && win1252::toLower(rest) == wanted[m];
    };
    // The stem must match exactly and be followed by something, so "Net" accepts "Net.RD1" but
    // never "NET.rd1" or "Net" itself.
    auto ofBase = [&](std::string_view name) {
        return name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0;
    };
    // Files found per missing extension: a second one makes the name ambiguous.
    std::vector<int> count(missing.size(), 0);
    std::vector<std::filesystem::path> first(missing.size());
    forEachRegularFile(
        base.parent_path().empty() ? std::filesystem::path(".") : base.parent_path(),
        [&](std::string_view name) {
            // Only names of this project matching some missing extension pass, so fstatat runs for
            // those alone; matches may take a substring safely because ofBase came first.
            if (!ofBase(name))
                return false;
            for (std::size_t m = 0; m < missing.size(); ++m)
                if (matches(name, m))
                    return true;
            return false;
        },
        [&](std::string_view name) {
            // The name is copied into a path here because the dirent storage behind the view is
            // reused by the next readdir.
            for (std::size_t m = 0; m < missing.size(); ++m)
                if (matches(name, m) && ++count[m] == 1)
                    first[m] = base.parent_path() / name;
        });
    // Two files such as "Net.RD1" and "Net.Rd1" for one extension leave its count at 2 and its
    // result empty.
    for (std::size_t m = 0; m < missing.size(); ++m)
        if (count[m] == 1)
            found[missing[m]] = std::move(first[m]);
    return found;
}

void forEachRegularFile(const std::filesystem::path& folder,
                        const std::function<bool(std::string_view)>& wanted,
                        const std::function<void(std::string_view)>& found) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == ".." || !wanted(name))
            continue;
        bool regular = entry->d_type == DT_REG;
        // Links and file systems that report no type need a stat; flag 0 follows the link, so a
        // link to a regular file counts and a broken one does not.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            regular = ::fstatat(fd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular)
            found(name);
    }
    ::closedir(dir);
}

bool occupiedByNonFile(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status looks at the entry itself: nothing at the path, or an error asking, means
    // nothing occupies it.
    const auto own = std::filesystem::symlink_status(path, ec);
    if (ec || own.type() == std::filesystem::file_type::not_found)
        return false;
    // status follows a link; a dangling or looping link yields an error or a type that is no
    // regular file, and either counts as occupied.
    const auto target = std::filesystem::status(path, ec);
    return ec || !std::filesystem::is_regular_file(target);
}

bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto folderOf = [](const std::filesystem::path& p) {
        return p.parent_path().empty() ? std::filesystem::path(".") : p.parent_path();
    };
    struct stat sa {};
    struct stat sb {};
    // Device and inode numbers identify the folder, so "a/../b/x" and "b/y" compare as one folder;
    // a failed stat on either side gives false.
    return ::stat(folderOf(a).c_str(), &sa) == 0 && ::stat(folderOf(b).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool isSafeFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    // The explicit length 3 puts the NUL into the set; a plain literal would end at it.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::filesystem::path ProjectFiles::withExtension(const std::string& ext) const {
    if (auto found = resolveProjectFile(base, ext))
        return *found;
    // Nothing found: the extension is appended, not substituted, so base "a.b" gives "a.b.rd1".
    std::filesystem::path p = base;
    p += ext;
    return p;
}

RunFilePaths::RunFilePaths(const ProjectFiles& files, bool calculation) {
    std::vector<std::string> extensions{".rd2", ".rf"};
    // The pointers follow the extensions in the same order; both lists must grow together or a
    // path lands in the wrong field.
    std::vector<std::filesystem::path*> paths{&sections, &errors};
    if (calculation) {
        extensions.insert(extensions.end(), {".rd1", ".rmd"});
        paths.insert(paths.end(), {&general, &materials});
    }
    auto found = resolveProjectFiles(files.base, extensions);
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        if (found[i]) {
            *paths[i] = std::move(*found[i]);
        } else {
            *paths[i] = files.base;
            *paths[i] += extensions[i];
        }
    }
}

int sectionCount(const std::filesystem::path& sectionFile) {
    auto file = RecordFile::open(sectionFile, SectionRecord::Size, RecordFile::Mode::ReadOnly);
    auto n = file.count();
    // Record 0 is no section: 5 records give 4, and 0 or 1 records still give 1.
    return n < 2 ? 1 : static_cast<int>(n - 1);
}

} // namespace vesklar

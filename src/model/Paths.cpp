#include "model/Paths.h"

#include "model/RecordFile.h"
#include "model/Records.h"
#include "model/Win1252.h"

namespace vesklar {

std::optional<std::filesystem::path> resolveExisting(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec))
        return path;
    auto dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::string wanted = win1252::toLower(path.filename().string());
    std::optional<std::filesystem::path> found;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        if (win1252::toLower(it->path().filename().string()) != wanted)
            continue;
        if (found)
            return std::nullopt; // ambiguous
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
    std::filesystem::path exact = base;
    exact += extension;
    std::error_code ec;
    if (std::filesystem::is_regular_file(exact, ec))
        return exact;
    auto dir = base.parent_path().empty() ? std::filesystem::path(".") : base.parent_path();
    const std::string stem = base.filename().string();
    const std::string wanted = win1252::toLower(extension);
    std::optional<std::filesystem::path> found;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != stem.size() + extension.size() || name.compare(0, stem.size(), stem) != 0 ||
            win1252::toLower(name.substr(stem.size())) != wanted)
            continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        if (found)
            return std::nullopt; // ambiguous
        found = base.parent_path() / name;
    }
    return found;
}

bool occupiedByNonFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto own = std::filesystem::symlink_status(path, ec);
    if (ec || own.type() == std::filesystem::file_type::not_found)
        return false;
    const auto target = std::filesystem::status(path, ec);
    return ec || !std::filesystem::is_regular_file(target);
}

bool isSafeFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::filesystem::path ProjectFiles::withExtension(const std::string& ext) const {
    if (auto found = resolveProjectFile(base, ext))
        return *found;
    std::filesystem::path p = base;
    p += ext;
    return p;
}

int sectionCount(const std::filesystem::path& sectionFile) {
    auto file = RecordFile::open(sectionFile, SectionRecord::Size, RecordFile::Mode::ReadOnly);
    auto n = file.count();
    return n < 2 ? 1 : static_cast<int>(n - 1);
}

} // namespace vesklar

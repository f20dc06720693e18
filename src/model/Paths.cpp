#include "model/Paths.h"

#include "model/Records.h"
#include "model/RecordFile.h"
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

bool isSafeFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::filesystem::path ProjectFiles::withExtension(const std::string& ext) const {
    std::filesystem::path p = base;
    p += ext;
    return resolveOrNew(p);
}

int sectionCount(const std::filesystem::path& sectionFile) {
    auto file = RecordFile::open(sectionFile, SectionRecord::Size, RecordFile::Mode::ReadOnly);
    auto n = file.count();
    return n < 2 ? 1 : static_cast<int>(n - 1);
}

} // namespace vesklar

#include "model/FileSwap.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "model/Durability.h"

namespace vesklar {
namespace {

// A new empty file of a unique hidden name beside the given one, for it to be renamed onto:
// a set-aside name can never be a file of the user's.
std::filesystem::path uniqueAsideName(const std::filesystem::path& file) {
    auto dir = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    std::string tmpl = (dir / ("." + file.filename().string() + ".oldXXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        throw IoError(file.string(), std::strerror(errno));
    ::close(fd);
    return std::filesystem::path(name.data());
}

} // namespace

void renameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (ec)
        throw IoError(to.string(), ec.message());
    syncFolderOf(to);
}

std::vector<StrandedFile>
swapInFiles(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& staged,
            const std::vector<std::filesystem::path>& old, const RenameFile& rename) {
    std::vector<StrandedFile> setAside;
    std::vector<std::filesystem::path> placed;
    std::filesystem::path placeholder;
    try {
        for (const auto& file : old) {
            placeholder = uniqueAsideName(file);
            rename(file, placeholder);
            setAside.push_back({file, placeholder});
            placeholder.clear();
        }
        for (const auto& [temp, final] : staged) {
            rename(temp, final);
            placed.push_back(final);
        }
    } catch (const IoError& cause) {
        std::error_code ec;
        if (!placeholder.empty())
            std::filesystem::remove(placeholder, ec);
        for (const auto& file : placed)
            std::filesystem::remove(file, ec);
        for (const auto& [temp, final] : staged)
            std::filesystem::remove(temp, ec);
        std::vector<StrandedFile> stranded;
        for (const auto& aside : setAside) {
            try {
                rename(aside.liesAs, aside.name);
            } catch (const IoError&) {
                stranded.push_back(aside);
            }
        }
        throw FileSwapError(cause, std::move(stranded));
    }
    std::vector<StrandedFile> left;
    for (const auto& aside : setAside) {
        std::error_code ec;
        if (!std::filesystem::remove(aside.liesAs, ec) || ec)
            left.push_back(aside);
    }
    return left;
}

} // namespace vesklar

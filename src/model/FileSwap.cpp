/*
 * Renames a file into place, reporting a failed rename as an IoError named by the target.
 */
#include "model/FileSwap.h"

#include "model/Durability.h"

namespace vesklar {

void renameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (ec)
        throw IoError(to.string(), ec.message());
    // Reached only after a successful rename.
    syncFolderOf(to);
}

} // namespace vesklar

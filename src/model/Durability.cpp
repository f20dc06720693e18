/*
 * Wraps fsync for open files and folders and reports each successful sync to one process-wide
 * observer that observeSyncs replaces.
 */
#include "model/Durability.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "model/Errors.h"

namespace vesklar {
namespace {

SyncObserver& observer() {
    // Starts empty, so notify does nothing until an observer is set.
    static SyncObserver current;
    return current;
}

void notify(const std::filesystem::path& synced, bool isFolder) {
    if (observer())
        observer()(synced, isFolder);
}

} // namespace

bool syncDescriptor(int fd, const std::filesystem::path& name) {
    if (::fsync(fd) != 0)
        return false;
    notify(name, false);
    return true;
}

void syncFolder(const std::filesystem::path& folder) {
    // An empty path, as for a bare file name's parent, means the current folder.
    const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw IoError(dir.string(), std::strerror(errno));
    const bool synced = ::fsync(fd) == 0;
    // errno is saved before close, which may change it.
    const int syncErrno = errno;
    ::close(fd);
    // Some file systems (network shares, FUSE) have no folder sync; what they hold is theirs.
    if (!synced && syncErrno != EINVAL && syncErrno != ENOTSUP)
        throw IoError(dir.string(), std::strerror(syncErrno));
    if (synced)
        notify(dir, true);
}

void syncFolderOf(const std::filesystem::path& file) {
    syncFolder(file.parent_path());
}

SyncObserver observeSyncs(SyncObserver next) {
    // The swap installs the new observer and hands back the previous one in one step.
    std::swap(observer(), next);
    return next;
}

} // namespace vesklar

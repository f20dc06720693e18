#include "model/FileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/Errors.h"
#include "model/Paths.h"

namespace vesklar {
namespace fs = std::filesystem;
namespace {

// A holder that lets go removes the file, and the next holder makes a new one: a few rounds of
// that between two of our steps is all a busy folder can give.
constexpr int MaxRounds = 1000;

// Whether the open file is still the one at the path (not removed or replaced since).
bool stillAt(int fd, const fs::path& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

} // namespace

std::optional<FileLock> FileLock::tryTake(const fs::path& path) {
    return acquire(path, false);
}

FileLock FileLock::take(const fs::path& path) {
    return std::move(*acquire(path, true));
}

std::optional<FileLock> FileLock::acquire(const fs::path& path, bool wait) {
    for (int round = 0; round < MaxRounds; ++round) {
        // Never through a symbolic link: the file is removed again on release.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            // A folder that cannot be written: a lock file that is there still counts.
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0 && errno == ENOENT)
                return FileLock(path, -1);
        }
        if (fd < 0) {
            if (errno == ENOENT || errno == ENOTDIR) // no folder: nothing there to keep apart
                return FileLock(path, -1);
            throw IoError(path.string(), std::strerror(errno));
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            throw IoError(path.string(), "ingen vanlig fil");
        }
        if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
            const int error = errno;
            const bool stillThere = stillAt(fd, path);
            ::close(fd);
            if (error == EWOULDBLOCK && stillThere)
                return std::nullopt;
            if (error == EWOULDBLOCK || error == EINTR)
                continue; // its holder let go meanwhile
            throw IoError(path.string(), std::strerror(error));
        }
        // Taken, but perhaps of a file that its last holder removed before we had it.
        if (stillAt(fd, path))
            return FileLock(path, fd);
        ::close(fd);
    }
    throw IoError(path.string(), "låset kunde inte tas");
}

FileLock::FileLock(FileLock&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_) {
    other.fd_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileLock::~FileLock() {
    release();
}

void FileLock::release() noexcept {
    if (fd_ < 0)
        return;
    // Removed while still held, so nobody takes a lock on a file that is about to go. In a folder
    // that cannot be written the file stays, as it was found.
    if (stillAt(fd_, path_))
        ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

bool FileLock::isAt(const fs::path& path) const {
    return path.filename() == path_.filename() && sameFolder(path, path_);
}

} // namespace vesklar

#include "model/FileLock.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

#include "model/Errors.h"

namespace vesklar {
namespace fs = std::filesystem;

struct FileLock::Held {
    Held(int fd, const struct stat& st, int folder, std::string name)
        : fd(fd), device(st.st_dev), inode(st.st_ino), folder(folder), name(std::move(name)) {}
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    bool is(const struct stat& st) const { return st.st_dev == device && st.st_ino == inode; }

    int fd;
    dev_t device;
    ino_t inode;
    // A lock file's folder, followed wherever it is moved, and the file's name there; -1 for a
    // file locked itself, which is never removed.
    int folder;
    std::string name;
};

namespace {

// A holder that lets go removes the file, and the next holder makes a new one: a few rounds of
// that between two of our steps is all a busy folder can give.
constexpr int MaxRounds = 1000;

// The locks this process holds, one entry per locked file. A lock on a file is kept per open
// descriptor, so a second descriptor of this process would wait on the first: every take looks
// here first.
struct Registry {
    struct Entry {
        FileLock::Held* held;
        std::weak_ptr<FileLock::Held> shared;
    };
    std::mutex mutex;
    std::vector<Entry> entries;
};

void lockBeforeFork();
void unlockAfterFork();
void forgetAfterFork();

Registry& registry() {
    // Never destroyed: a lock may be let go while the process ends.
    static Registry* const instance = [] {
        auto* r = new Registry;
        ::pthread_atfork(lockBeforeFork, unlockAfterFork, forgetAfterFork);
        return r;
    }();
    return *instance;
}

void lockBeforeFork() {
    registry().mutex.lock();
}

void unlockAfterFork() {
    registry().mutex.unlock();
}

// A forked child is another process: the descriptors it inherited would keep its parent's locks
// (and files) alive after the parent let go.
void forgetAfterFork() {
    Registry& r = registry();
    for (const auto& entry : r.entries) {
        ::close(entry.held->fd);
        entry.held->fd = -1;
        if (entry.held->folder >= 0)
            ::close(entry.held->folder);
        entry.held->folder = -1;
    }
    r.entries.clear();
    r.mutex.unlock();
}

// The lock this process holds on the file, if any. Called with the registry's mutex held.
std::shared_ptr<FileLock::Held> heldHere(const Registry& r, const struct stat& st) {
    for (const auto& entry : r.entries)
        if (entry.held->is(st))
            if (auto shared = entry.shared.lock())
                return shared;
    return nullptr;
}

std::shared_ptr<FileLock::Held> hold(Registry& r, int fd, const struct stat& st, int folder, std::string name) {
    auto held = std::make_shared<FileLock::Held>(fd, st, folder, std::move(name));
    r.entries.push_back({held.get(), held});
    return held;
}

// Whether the open file is still the one at the name in the folder (not removed or replaced since).
bool stillAt(int fd, int folder, const std::string& name) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// SMB shares turn a lock into a byte-range lock of the whole file, which the server may enforce on
// every other open: the program's own reads and writes of the file would then fail.
bool lockingBlocksReadsAndWrites(int fd) {
    constexpr std::array<long, 3> SmbFileSystems{0xFF534D42 /* cifs */, 0xFE534D42 /* smb2 */, 0x517B /* smb */};
    struct statfs fsInfo {};
    return ::fstatfs(fd, &fsInfo) == 0 &&
           std::find(SmbFileSystems.begin(), SmbFileSystems.end(), static_cast<long>(fsInfo.f_type)) !=
               SmbFileSystems.end();
}

} // namespace

FileLock::Held::~Held() {
    Registry& r = registry();
    const std::lock_guard guard(r.mutex);
    std::erase_if(r.entries, [this](const Registry::Entry& e) { return e.held == this; });
    if (fd < 0)
        return;
    if (folder >= 0) {
        // Removed while still held, so nobody takes a lock on a file that is about to go. In a
        // folder that cannot be written the file stays, as it was found; so does a file that
        // holds anything, which no copy of the program made.
        struct stat named {};
        if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && is(named) && named.st_size == 0)
            ::unlinkat(folder, name.c_str(), 0);
        ::close(folder);
    }
    ::close(fd);
}

std::optional<FileLock> FileLock::tryTake(const fs::path& path) {
    return acquire(path, false);
}

FileLock FileLock::take(const fs::path& path) {
    auto lock = acquire(path, true);
    if (!lock)
        throw IoError(path.string(), "låset kunde inte tas");
    return std::move(*lock);
}

std::optional<FileLock> FileLock::acquire(const fs::path& path, bool wait) {
    const int folder = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(),
                              O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return FileLock(); // no folder: nothing there to keep apart
    const std::string name = path.filename().string();
    Registry& r = registry();
    for (int round = 0; round < MaxRounds; ++round) {
        // Never through a symbolic link: the file is removed again on release.
        constexpr int Open = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
        int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | Open, 0644);
        const bool made = fd >= 0;
        if (fd < 0)
            fd = ::openat(folder, name.c_str(), O_RDWR | Open);
        if (fd < 0) // no room for a new file, or a folder or file that cannot be written: one there still counts
            fd = ::openat(folder, name.c_str(), O_RDONLY | Open);
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd); // something else at the name: left alone
            fd = -1;
        }
        if (fd < 0) {
            ::close(folder);
            return FileLock();
        }
        // Readable by everyone who may read the project, whatever the umask of the one who made it.
        if ((st.st_mode & 0444) != 0444 && st.st_uid == ::geteuid())
            ::fchmod(fd, (st.st_mode & 07777) | 0444);
        std::unique_lock guard(r.mutex);
        if (auto shared = heldHere(r, st)) {
            ::close(fd);
            ::close(folder);
            return FileLock(std::move(shared));
        }
        int error = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
        if (error == EWOULDBLOCK && wait) {
            guard.unlock();
            error = ::flock(fd, LOCK_EX) == 0 ? 0 : errno;
            guard.lock();
        }
        const bool stillThere = stillAt(fd, folder, name);
        if (error == 0 && stillThere)
            return FileLock(hold(r, fd, st, folder, name));
        ::close(fd);
        if (error == EWOULDBLOCK && stillThere) {
            ::close(folder);
            return std::nullopt;
        }
        // Taken or wanted of a file that its last holder removed meanwhile: once more.
        if (error == 0 || error == EWOULDBLOCK || error == EINTR)
            continue;
        // A file system without locks, or one that locks only files open for writing: the file
        // made for nothing goes again.
        if (made && stillThere)
            ::unlinkat(folder, name.c_str(), 0);
        ::close(folder);
        return FileLock();
    }
    ::close(folder);
    throw IoError(path.string(), "låset kunde inte tas");
}

std::optional<FileLock> FileLock::tryTakeFile(const fs::path& file) {
    // Open for writing where it may be: some network file systems lock only such files.
    int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return FileLock();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || lockingBlocksReadsAndWrites(fd)) {
        ::close(fd);
        return FileLock();
    }
    Registry& r = registry();
    const std::lock_guard guard(r.mutex);
    if (auto shared = heldHere(r, st)) {
        ::close(fd);
        return FileLock(std::move(shared));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return std::nullopt;
        return FileLock();
    }
    return FileLock(hold(r, fd, st, -1, {}));
}

bool FileLock::holdsFileAt(const fs::path& path) const {
    struct stat st {};
    return held_ && ::stat(path.c_str(), &st) == 0 && held_->is(st);
}

} // namespace vesklar

#pragma once

// Keeps other copies of the program out while one of them works on a file or a set of files: an
// operating-system lock (flock). The system drops the lock when its holder ends, killed or not, so
// a lock left by a killed copy never blocks the next one.
//
// A lock is a help, never a new way to fail: where it cannot be had for any reason but another
// holder (no room for its file, a folder that cannot be written, a file that cannot be opened, a
// file system without locks), the lock returned holds nothing and the work goes on as without it.
//
// Locks belong to the process that took them: a second take within the process shares the lock
// it holds (it never waits on itself), and a forked child holds none of its parent's.

#include <filesystem>
#include <memory>
#include <optional>

namespace vesklar {

class FileLock {
public:
    // A lock that holds nothing.
    FileLock() = default;

    // Takes the lock of the lock file at `path`, making the file (readable by all) when it is
    // missing; nullopt when another process holds it. The last holder to let go removes the file,
    // wherever its folder has been moved meanwhile. Where the folder is missing or no lock file
    // can be had there, the lock holds nothing.
    static std::optional<FileLock> tryTake(const std::filesystem::path& path);
    // The same, waiting for another process to let go.
    static FileLock take(const std::filesystem::path& path);
    // Takes the lock of the file itself (a link followed: whatever name reaches the file shares
    // its lock); the file is neither made nor removed. nullopt when another process holds it;
    // holds nothing when the file is missing, is no regular file or cannot be locked, and on a file
    // system whose locks would also stop the file's reads and writes through other descriptors.
    static std::optional<FileLock> tryTakeFile(const std::filesystem::path& file);

    bool holds() const { return held_ != nullptr; }
    // Whether this lock holds the file that `path` reaches (a link followed).
    bool holdsFileAt(const std::filesystem::path& path) const;

    struct Held; // what the process holds, shared by every take of one lock

private:
    explicit FileLock(std::shared_ptr<Held> held) : held_(std::move(held)) {}
    static std::optional<FileLock> acquire(const std::filesystem::path& path, bool wait);

    std::shared_ptr<Held> held_;
};

} // namespace vesklar

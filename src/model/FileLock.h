#pragma once

// Keeps other copies of the program out while one of them works on a file or a set of files: an
// operating-system lock (flock) on a small lock file. The system drops the lock when its holder
// ends, killed or not, so a lock left by a killed copy never blocks the next one; a holder that
// lets go normally removes the file too.

#include <filesystem>
#include <optional>

namespace vesklar {

class FileLock {
public:
    // Takes the lock at `path`, making the file when it is missing; nullopt when another process
    // holds it. Where the folder is missing, or cannot be written and holds no lock file, there is
    // no lock to take and none is needed, as no copy of the program can change anything there: the
    // lock returned then holds nothing. IoError when no lock can be made or opened there for
    // another reason.
    static std::optional<FileLock> tryTake(const std::filesystem::path& path);
    // The same, waiting for another holder to let go.
    static FileLock take(const std::filesystem::path& path);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Whether this is the lock at `path`, however the path spells its folder.
    bool isAt(const std::filesystem::path& path) const;
    const std::filesystem::path& path() const { return path_; }
    // False where tryTake found no lock to take (see there).
    bool holds() const { return fd_ >= 0; }

private:
    FileLock(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    static std::optional<FileLock> acquire(const std::filesystem::path& path, bool wait);
    void release() noexcept;

    std::filesystem::path path_;
    int fd_ = -1;
};

} // namespace vesklar

#pragma once

// A small tmpfs mounted in a fresh temporary folder while the object lives, for tests of a full
// disk: its inodes (nr_inodes) and its blocks (size) can be used up, by files of its own beside
// the folder the test works in, and given back. Mounting needs root: where it cannot be done
// unavailable() says why, for the test to skip.

#include <sys/mount.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace vesklar::test {

class TmpfsMount {
public:
    explicit TmpfsMount(std::uintmax_t bytes = 1u << 20, std::uintmax_t inodes = 64) {
        point_ = dir_ / "tmpfs";
        std::filesystem::create_directory(point_);
        const std::string options = "size=" + std::to_string(bytes) + ",nr_inodes=" + std::to_string(inodes);
        if (::mount("tmpfs", point_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            unavailable_ = std::string("a tmpfs cannot be mounted (it needs root): ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
        std::filesystem::create_directory(point_ / "fill");
        std::filesystem::create_directory(point_ / "work");
        // Made now, while an inode is free, so that blocks can be used up after the inodes.
        { std::ofstream(point_ / "fill" / "blocks", std::ios::binary); }
    }
    ~TmpfsMount() {
        if (mounted_ && ::umount2(point_.c_str(), 0) != 0)
            ::umount2(point_.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    // Empty when mounted; else why it could not be.
    const std::string& unavailable() const { return unavailable_; }
    // The folder for the test's own files, on the mount.
    std::filesystem::path path() const { return point_ / "work"; }
    std::filesystem::path operator/(const std::string& name) const { return path() / name; }

    // Makes empty files until no inode is free; how many it made.
    std::size_t useUpInodes() {
        std::size_t made = 0;
        for (;;) {
            const auto file = point_ / "fill" / std::to_string(fillers_++);
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 && errno == ENOSPC)
                return made;
            if (fd < 0)
                throw std::runtime_error(file.string() + ": " + std::strerror(errno));
            ::close(fd);
            ++made;
        }
    }
    // Writes to a file of its own until no block is free; the bytes written.
    std::uintmax_t useUpBlocks() {
        const auto file = point_ / "fill" / "blocks";
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0)
            throw std::runtime_error(file.string() + ": " + std::strerror(errno));
        const std::vector<char> chunk(65536, 'x');
        std::uintmax_t written = 0;
        int error = 0;
        while (error == 0 || error == EINTR) {
            const ssize_t n = ::write(fd, chunk.data(), chunk.size());
            if (n > 0)
                written += static_cast<std::uintmax_t>(n);
            error = n > 0 ? 0 : n == 0 ? EIO : errno;
        }
        ::close(fd);
        if (error != ENOSPC)
            throw std::runtime_error(file.string() + ": " + std::strerror(error));
        return written;
    }
    // Removes what the two above made: the mount has room again.
    void giveBack() {
        for (std::size_t i = 0; i < fillers_; ++i)
            std::filesystem::remove(point_ / "fill" / std::to_string(i));
        fillers_ = 0;
        std::filesystem::resize_file(point_ / "fill" / "blocks", 0);
    }

private:
    TempDir dir_;
    std::filesystem::path point_;
    bool mounted_ = false;
    std::string unavailable_;
    std::size_t fillers_ = 0;
};

} // namespace vesklar::test

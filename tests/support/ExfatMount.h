#pragma once

// A small exFAT file system mounted through FUSE, as users mount a USB stick: an image file made
// by mkfs.exfat (exfatprogs), on a loop device, mounted by mount.exfat-fuse (exfat-fuse) in a fresh
// temporary folder. There a file takes no name by an exclusive rename nor by a hard link, and has
// no mode of its own. Unmounted (lazily while busy) when the object goes, the loop device with it.
// Mounting needs root, /dev/fuse and the tools: where one is missing nothing is mounted and
// unavailable() says why, for the test to skip.

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace vesklar::test {

class ExfatMount {
public:
    explicit ExfatMount(std::uintmax_t bytes = 16u << 20);
    ~ExfatMount();
    ExfatMount(const ExfatMount&) = delete;
    ExfatMount& operator=(const ExfatMount&) = delete;

    // Empty when mounted; else why it could not be.
    const std::string& unavailable() const { return unavailable_; }
    // The mounted file system's top folder.
    const std::filesystem::path& path() const { return point_; }

private:
    TempDir dir_; // the image and the mount point
    std::filesystem::path point_;
    bool mounted_ = false;
    std::string unavailable_;
};

} // namespace vesklar::test

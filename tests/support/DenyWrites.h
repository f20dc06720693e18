#pragma once

// Makes writes into a folder fail, as on a read-only share, also when the tests run as root.
//
// The folder loses its write bits, and so do the files in it unless they are to stay writable. Root ignores those bits, so a
// root process also checks files as user "nobody" until the guard ends: setfsuid changes the
// filesystem identity of the calling thread only, and drops the capability that overrides the bits.
// While the guard lives, every folder that "nobody" cannot write is read-only for this thread, and a
// file is readable only when others may read it (0644, as files are made here).

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace vesklar::test {

class DenyWrites {
public:
    enum class Files { Writable, ReadOnly };

    explicit DenyWrites(std::filesystem::path folder, Files files = Files::ReadOnly)
        : folder_(std::move(folder)) {
        // Files that stay writable are opened to everyone, so "nobody" may write them in place.
        for (const auto& e : std::filesystem::directory_iterator(folder_)) {
            struct stat st {};
            if (!e.is_regular_file() || ::stat(e.path().c_str(), &st) != 0)
                continue;
            const mode_t mode = st.st_mode & 07777;
            saved_.emplace_back(e.path(), mode);
            ::chmod(e.path().c_str(), files == Files::ReadOnly ? (mode & ~0222) : (mode | 0666));
        }
        struct stat st {};
        ::stat(folder_.c_str(), &st);
        folderMode_ = st.st_mode & 07777;
        ::chmod(folder_.c_str(), 0555);
        if (::geteuid() == 0) {
            ::setfsgid(65534);
            ::setfsuid(65534);
            dropped_ = true;
        }
    }

    ~DenyWrites() {
        if (dropped_) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
        ::chmod(folder_.c_str(), folderMode_);
        for (const auto& [path, mode] : saved_)
            ::chmod(path.c_str(), mode);
    }

    DenyWrites(const DenyWrites&) = delete;
    DenyWrites& operator=(const DenyWrites&) = delete;

private:
    std::filesystem::path folder_;
    mode_t folderMode_ = 0755;
    std::vector<std::pair<std::filesystem::path, mode_t>> saved_;
    bool dropped_ = false;
};

} // namespace vesklar::test

#pragma once

// Large files made mostly of holes, for runs that must neither read nor fill what they do not use,
// and what this process has read, written and held while it ran.

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vesklar::test {

// Extends the file to `size` bytes with a hole: nothing is written, no block is taken.
inline void extendWithHole(const std::filesystem::path& file, std::uint64_t size) {
    std::filesystem::resize_file(file, size);
}

// Writes the bytes at `offset` inside the file, the rest of it as it is.
inline void writeAt(const std::filesystem::path& file, std::uint64_t offset,
                    const std::vector<std::uint8_t>& bytes) {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// `count` bytes from `offset`, fewer where the file ends first.
inline std::vector<std::uint8_t> readAt(const std::filesystem::path& file, std::uint64_t offset,
                                        std::size_t count) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::vector<std::uint8_t> bytes(count);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// The blocks of 512 bytes the file takes on the disk.
inline std::uint64_t allocatedBlocks(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_blocks);
}

// What this process has done so far: the bytes it read and wrote through system calls (the page
// cache and holes included) and its largest resident size.
struct ProcessUse {
    std::uint64_t bytesRead = 0;
    std::uint64_t bytesWritten = 0;
    std::uint64_t peakResidentKB = 0;

    static ProcessUse now() {
        ProcessUse use;
        std::ifstream io("/proc/self/io");
        std::string key;
        std::uint64_t value = 0;
        while (io >> key >> value) {
            if (key == "rchar:")
                use.bytesRead = value;
            else if (key == "wchar:")
                use.bytesWritten = value;
        }
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        use.peakResidentKB = static_cast<std::uint64_t>(usage.ru_maxrss);
        return use;
    }
};

} // namespace vesklar::test

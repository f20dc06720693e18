#pragma once

// Large files made mostly of holes, for runs that must neither read nor fill what they do not use,
// and what this process, or a piece of work in a child process of its own, has read, written and
// held while it ran.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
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

// What a piece of work used, run in a child process: the largest resident size of a process only
// grows, so in this one an earlier test's peak would hide the work's. A child's peak starts at what
// it holds at the fork, not at this process's peak, and the work's growth is measured above that.
struct ChildUse {
    bool finished = false; // the work returned; else `told` holds what it threw
    std::uint64_t bytesRead = 0;
    std::uint64_t bytesWritten = 0;
    std::uint64_t peakGrowthKB = 0;
    std::string told; // what the work returned, for the test to check here
};

inline ChildUse useInAChild(const std::function<std::string()>& work) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {false, 0, 0, 0, "no pipe"};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return {false, 0, 0, 0, "no fork"};
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string message;
        try {
            const ProcessUse before = ProcessUse::now();
            const std::string told = work();
            const ProcessUse after = ProcessUse::now();
            message = "1 " + std::to_string(after.bytesRead - before.bytesRead) + " " +
                      std::to_string(after.bytesWritten - before.bytesWritten) + " " +
                      std::to_string(after.peakResidentKB - before.peakResidentKB) + "\n" + told;
        } catch (const std::exception& e) {
            message = std::string("0 0 0 0\n") + e.what();
        } catch (...) {
            message = "0 0 0 0\nan exception of no known type";
        }
        for (std::size_t sent = 0; sent < message.size();) {
            const ssize_t n = ::write(pipeEnds[1], message.data() + sent, message.size() - sent);
            if (n <= 0)
                ::_exit(1);
            sent += static_cast<std::size_t>(n);
        }
        ::_exit(0); // no destructor of the test's objects runs here
    }
    ::close(pipeEnds[1]);
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {false, 0, 0, 0, "the child process ended abnormally"};
    ChildUse use;
    std::istringstream in(received);
    in >> use.finished >> use.bytesRead >> use.bytesWritten >> use.peakGrowthKB;
    in.ignore(1);
    use.told.assign(std::istreambuf_iterator<char>(in), {});
    return use;
}

} // namespace vesklar::test

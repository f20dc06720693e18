#include "support/ExfatMount.h"

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

namespace vesklar::test {
namespace {

namespace fs = std::filesystem;

// The program of that name on the search path, or where root's tools lie; empty when missing.
fs::path tool(const std::string& name) {
    std::string folders = std::getenv("PATH") ? std::getenv("PATH") : "";
    folders += ":/usr/sbin:/sbin:/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// Runs the program with the arguments; true when it ended with 0. `output` takes what it wrote to
// its standard output and error.
bool run(const std::vector<std::string>& arguments, std::string& output) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        output = std::strerror(errno);
        return false;
    }
    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        // No descriptor of the test's, a lock's among them, stays open in the driver's daemon.
        ::close_range(3, ~0u, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    output.clear();
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            output.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    ::close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

ExfatMount::ExfatMount(std::uintmax_t bytes) {
    if (::geteuid() != 0) {
        unavailable_ = "mounting a file system needs root";
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        unavailable_ = std::string("/dev/fuse cannot be used: ") + std::strerror(errno);
        return;
    }
    const fs::path mkfs = tool("mkfs.exfat");
    const fs::path mountExfat = tool("mount.exfat-fuse");
    const fs::path losetup = tool("losetup");
    for (const auto& [found, what] : {std::pair{mkfs, "mkfs.exfat (exfatprogs)"},
                                      std::pair{mountExfat, "mount.exfat-fuse (exfat-fuse)"},
                                      std::pair{losetup, "losetup (mount)"}}) {
        if (found.empty()) {
            unavailable_ = std::string(what) + " is not installed";
            return;
        }
    }
    const fs::path image = dir_ / "stick.img";
    point_ = dir_ / "stick";
    fs::create_directory(point_);
    { std::ofstream(image, std::ios::binary); }
    fs::resize_file(image, bytes);
    std::string output;
    if (!run({mkfs, "-L", "STICK", image}, output)) {
        unavailable_ = "mkfs.exfat failed: " + output;
        return;
    }
    // As root the FUSE driver mounts a block device only.
    if (!run({losetup, "--find", "--show", image}, output)) {
        unavailable_ = "no loop device: " + output;
        return;
    }
    const std::string loop = output.substr(0, output.find('\n'));
    if (!run({mountExfat, loop, point_}, output)) {
        unavailable_ = "mount.exfat-fuse failed: " + output;
        run({losetup, "--detach", loop}, output);
        return;
    }
    mounted_ = true;
    // Held by the mount, the loop device now goes by itself when the mount ends.
    run({losetup, "--detach", loop}, output);
}

ExfatMount::~ExfatMount() {
    if (mounted_ && ::umount2(point_.c_str(), 0) != 0)
        ::umount2(point_.c_str(), MNT_DETACH);
}

} // namespace vesklar::test

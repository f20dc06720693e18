#pragma once

// Another copy of the program, as a child process that runs work and stops at a chosen point of
// it until the test lets it go on, or kills it there: a second window held at an exact file call
// while the test's own window runs.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "model/Durability.h"

namespace vesklar::test {

class HeldProcess {
public:
    // `work` calls `hold` where the child is to stop; what it returns is the child's exit code.
    // A child that throws ends with 100.
    using Work = std::function<int(const std::function<void()>& hold)>;

    explicit HeldProcess(const Work& work) {
        int toParent[2];
        int toChild[2];
        if (::pipe(toParent) != 0 || ::pipe(toChild) != 0)
            throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::runtime_error("fork");
        if (pid_ == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
            const int told = toParent[1];
            const int go = toChild[0];
            int code = 100;
            try {
                code = work([told, go] {
                    const char c = 'h';
                    if (::write(told, &c, 1) != 1)
                        ::_exit(101);
                    char answer = 0;
                    if (::read(go, &answer, 1) != 1)
                        ::_exit(102); // the test is gone
                });
            } catch (...) {
            }
            ::_exit(code); // no destructor of the test's objects runs here
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        told_ = toParent[0];
        go_ = toChild[1];
    }

    ~HeldProcess() {
        if (pid_ > 0)
            kill();
        ::close(told_);
        ::close(go_);
    }
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;

    // Waits until the child stands at its point; false when it ended without reaching it.
    bool held() {
        char c = 0;
        return ::read(told_, &c, 1) == 1;
    }

    // Where a child that goes on by itself comes to a stop.
    enum class Stop { AtItsPoint, Ended, WaitingForALock, StillRunning };
    // Waits until the child stands at its point, has ended, or waits for a file lock that another
    // process holds: as far as it can go while that holder stands. StillRunning when it reached
    // none of them within a minute.
    Stop stopped() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline) {
            // The system tells of no new waiter for a lock: its table of locks is read between
            // short waits on the pipe, which tells of the point and of the end at once.
            pollfd told{told_, POLLIN, 0};
            if (::poll(&told, 1, 1) > 0) {
                char c = 0;
                return ::read(told_, &c, 1) == 1 ? Stop::AtItsPoint : Stop::Ended;
            }
            if (waitsForALock())
                return Stop::WaitingForALock;
        }
        return Stop::StillRunning;
    }
    // Waits for the end of a child that does not stand at its point; its exit code, as letGo() gives it.
    int ended() { return reap(); }

    // Lets the child go on and waits for its end; its exit code, or -signal when a signal ended it.
    int letGo() {
        // A child that has ended already leaves no reader: the write must fail, not end the test.
        std::signal(SIGPIPE, SIG_IGN);
        const char c = 'g';
        [[maybe_unused]] const auto written = ::write(go_, &c, 1);
        return reap();
    }
    // Kills the child where it stands, as a user or the system can.
    void kill() {
        ::kill(pid_, SIGKILL);
        reap();
    }

private:
    // Whether the system's table of locks lists the child as blocked behind another holder: lines
    // "<n>: -> FLOCK  ADVISORY  WRITE <pid> <device:inode> <start> <end>".
    bool waitsForALock() const {
        std::ifstream locks("/proc/locks");
        std::string line;
        while (std::getline(locks, line)) {
            std::istringstream fields(line);
            std::string number, arrow, kind, mode, access;
            pid_t waiter = 0;
            if (fields >> number >> arrow >> kind >> mode >> access >> waiter && arrow == "->" &&
                waiter == pid_)
                return true;
        }
        return false;
    }

    int reap() {
        int status = 0;
        const pid_t waited = ::waitpid(pid_, &status, 0);
        pid_ = -1;
        if (waited < 0)
            return -1000;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    pid_t pid_ = -1;
    int told_ = -1;
    int go_ = -1;
};

// Calls `hold` after the n-th sync (from 1) that `matches` accepts, in the process that sets it:
// the exact file call a held copy of the program stands at.
inline SyncObserver
holdAtSync(const std::function<bool(const std::filesystem::path&, bool isFolder)>& matches, int n,
           const std::function<void()>& hold) {
    auto seen = std::make_shared<int>(0);
    return observeSyncs([=](const std::filesystem::path& synced, bool isFolder) {
        if (matches(synced, isFolder) && ++*seen == n)
            hold();
    });
}

} // namespace vesklar::test

#pragma once

// Runs work in a child process that is killed as the program can be, with no destructor or
// clean-up run after: at a write that takes a file beyond a size (the file-size limit's own
// signal), or at a chosen point (the child ends itself there).

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace vesklar::test {

// The work dies at the first write that would take a file beyond `bytes`: with 0, right after
// the first file it writes is made and before its first byte.
inline void killedWhenAFileGrowsBeyond(rlim_t bytes, const std::function<void()>& work) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            work();
        } catch (...) {
        }
        ::_exit(1); // no write went beyond the limit
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the work was not killed at a write";
}

// The work ends itself where it calls `die`, as a killed program would. False when it ran to its
// end without calling it.
inline bool diesWhereItSays(const std::function<void(const std::function<void()>& die)>& work) {
    const pid_t child = ::fork();
    EXPECT_GE(child, 0);
    if (child < 0)
        return false;
    if (child == 0) {
        try {
            work([] { ::_exit(0); });
        } catch (...) {
        }
        ::_exit(1); // the point was never reached
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the work crashed";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The same for work that must reach the point.
inline void killedWhereItDies(const std::function<void(const std::function<void()>& die)>& work) {
    ASSERT_TRUE(diesWhereItSays(work)) << "the work did not reach the point";
}

} // namespace vesklar::test

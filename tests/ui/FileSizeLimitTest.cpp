// A file-size limit (ulimit -f) never kills the program: a write beyond it fails as a write
// error, and the temporary it was writing is removed.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "model/RecordFile.h"
#include "platform/ProcessStart.h"
#include "support/TempDir.h"

namespace vesklar::test {
namespace {

namespace fs = std::filesystem;

TEST(FileSizeLimit, WriteBeyondTheLimitFailsAsAWriteErrorAndLeavesNoTemporary) {
    TempDir dir;
    const std::vector<std::uint8_t> old(100, 1);
    writeBytes(dir / "B.rd2", old);
    // In a child, as the program starts: the signal's default action would end the whole test run.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        platform::prepareProcess();
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            replaceFileContents(dir / "B.rd2", std::vector<std::uint8_t>(5000, 2));
        } catch (const IoError&) {
            ::_exit(0);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write did not fail";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"B.rd2"});
    EXPECT_EQ(readBytes(dir / "B.rd2"), old);
}

} // namespace
} // namespace vesklar::test

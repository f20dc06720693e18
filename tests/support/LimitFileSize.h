#pragma once

// Makes every write that would take a file beyond a size fail, as on a full disk: the process's
// file-size limit is lowered until the guard ends (root is bound by it too).

#include <sys/resource.h>

#include <csignal>

namespace vesklar::test {

class LimitFileSize {
public:
    explicit LimitFileSize(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~LimitFileSize() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    LimitFileSize(const LimitFileSize&) = delete;
    LimitFileSize& operator=(const LimitFileSize&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace vesklar::test

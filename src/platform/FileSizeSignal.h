#pragma once

#include <csignal>

namespace vesklar::platform {

// A write beyond the process's file-size limit (ulimit -f) then fails with an error that is
// reported like any failed write, instead of the signal ending the program mid-save.
inline void ignoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace vesklar::platform

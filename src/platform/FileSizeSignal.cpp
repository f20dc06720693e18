/*
 * Over-limit file writes then fail rather than SIGXFSZ ending the process.
 */
#include "platform/FileSizeSignal.h"

#include <csignal>

namespace vesklar::platform {

void ignoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace vesklar::platform

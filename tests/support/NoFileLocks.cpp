#include "support/NoFileLocks.h"

#include <dlfcn.h>
#include <sys/file.h>

#include <atomic>
#include <cerrno>

namespace vesklar::test {
namespace {

std::atomic<int> refusal{0}; // the errno flock answers while a guard lives; 0 without one

} // namespace

NoFileLocks::NoFileLocks(int error) {
    refusal = error;
}

NoFileLocks::~NoFileLocks() {
    refusal = 0;
}

} // namespace vesklar::test

extern "C" int flock(int fd, int operation) noexcept {
    if (const int error = vesklar::test::refusal.load(); error != 0 && (operation & LOCK_UN) == 0) {
        errno = error;
        return -1;
    }
    static const auto real = reinterpret_cast<int (*)(int, int)>(::dlsym(RTLD_NEXT, "flock"));
    return real(fd, operation);
}

#include "support/LikeFuseExfat.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace vesklar::test {
namespace {

std::atomic<int> guards{0};
std::atomic<int> refused{0};

// Whether the call is refused now; errno set when it is.
bool refuse(int error) {
    if (guards.load() == 0)
        return false;
    ++refused;
    errno = error;
    return true;
}

// The C library's own function of that name.
template <class Function> Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

LikeFuseExfat::LikeFuseExfat() {
    ++guards;
}

LikeFuseExfat::~LikeFuseExfat() {
    --guards;
}

int LikeFuseExfat::refusals() {
    return refused.load();
}

} // namespace vesklar::test

using vesklar::test::next;
using vesklar::test::refuse;

// FUSE answers EINVAL to a rename with flags where the file system has no such rename.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) noexcept {
    if (flags != 0 && refuse(EINVAL))
        return -1;
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return real(fromFolder, from, toFolder, to, flags);
}

// exFAT has no hard links.
extern "C" int link(const char* from, const char* to) noexcept {
    if (refuse(EPERM))
        return -1;
    static const auto real = next<int (*)(const char*, const char*)>("link");
    return real(from, to);
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
    if (refuse(EPERM))
        return -1;
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(fromFolder, from, toFolder, to, flags);
}

#pragma once

// While a guard lives, this process answers the two calls that give a file its name exclusively
// as an exFAT stick mounted through FUSE does: renameat2 with a flag (RENAME_NOREPLACE) fails with
// EINVAL, link and linkat fail with EPERM, wherever the names are. For tests of saves onto such a
// stick in an ordinary folder. The calls are defined in the test programs (LikeFuseExfat.cpp), so
// the program's code calls them unchanged; without a guard they go on to the C library.

namespace vesklar::test {

class LikeFuseExfat {
public:
    LikeFuseExfat();
    ~LikeFuseExfat();
    LikeFuseExfat(const LikeFuseExfat&) = delete;
    LikeFuseExfat& operator=(const LikeFuseExfat&) = delete;

    // How many calls were refused so since the program started: a test tells by it that the calls
    // it meant were made.
    static int refusals();
};

} // namespace vesklar::test

#pragma once

// While a guard lives, this process answers flock as a file system without locks does (ENOLCK),
// or as NFS does for a file open only for reading (EBADF). For tests of projects on such mounts in
// an ordinary folder. flock is defined in the test programs (NoFileLocks.cpp), so the program's
// code calls it unchanged; without a guard it goes on to the C library.

namespace vesklar::test {

class NoFileLocks {
public:
    explicit NoFileLocks(int error);
    ~NoFileLocks();
    NoFileLocks(const NoFileLocks&) = delete;
    NoFileLocks& operator=(const NoFileLocks&) = delete;
};

} // namespace vesklar::test

#pragma once

// The project's lock as a window takes it, for tests that call the save code directly; let go at
// the end of the statement that takes it.

#include <filesystem>
#include <stdexcept>

#include "model/ProjectLock.h"

namespace vesklar::test {

inline ProjectLock lockOf(const std::filesystem::path& base) {
    auto lock = ProjectLock::tryTake(base);
    if (!lock)
        throw std::runtime_error("another process holds the lock of " + base.string());
    return std::move(*lock);
}

} // namespace vesklar::test

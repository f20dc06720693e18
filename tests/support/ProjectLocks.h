#pragma once

// The project's lock as a window takes it, for tests that call the save code directly; let go at
// the end of the statement that takes it. And the same lock held by another window.

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

#include "model/ProjectLock.h"
#include "support/HeldProcess.h"

namespace vesklar::test {

inline ProjectLock lockOf(const std::filesystem::path& base) {
    auto lock = ProjectLock::tryTake(base);
    if (!lock)
        throw std::runtime_error("another process holds the lock of " + base.string());
    return std::move(*lock);
}

// Another window that holds the lock of the project at `base` until the test lets it go or kills it.
inline std::unique_ptr<HeldProcess> windowHolding(const std::filesystem::path& base) {
    auto window = std::make_unique<HeldProcess>([base](const std::function<void()>& hold) {
        const auto lock = ProjectLock::tryTake(base);
        if (!lock)
            return 1;
        hold();
        return 0;
    });
    EXPECT_TRUE(window->held()) << "the other window could not take the lock of " << base;
    return window;
}

} // namespace vesklar::test

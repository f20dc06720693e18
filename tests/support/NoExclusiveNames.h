#pragma once

// A folder where no file can take a name exclusively, neither by renameat2(RENAME_NOREPLACE) nor
// by a hard link, as on an exFAT stick mounted through FUSE: on a real such mount (ExfatMount), or
// in an ordinary folder while this process's calls answer as that mount does (LikeFuseExfat). For
// tests run once on each; where the mount cannot be made, unavailable() says why.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/ExfatMount.h"
#include "support/LikeFuseExfat.h"
#include "support/TempDir.h"

namespace vesklar::test {

class NoExclusiveNames {
public:
    enum Kind { Emulated, OnExfat };

    explicit NoExclusiveNames(Kind kind) {
        if (kind == OnExfat) {
            mount_.emplace();
            if (mount_->unavailable().empty())
                dir_.emplace(mount_->path());
        } else {
            dir_.emplace();
            calls_.emplace();
        }
    }

    // Empty when the folder is there; else why not.
    std::string unavailable() const { return mount_ ? mount_->unavailable() : std::string(); }
    // A fresh folder there.
    const std::filesystem::path& folder() const { return dir_->path(); }

    // Both places, named, for INSTANTIATE_TEST_SUITE_P.
    static auto everyKind() { return ::testing::Values(Emulated, OnExfat); }
    static std::string nameOf(const ::testing::TestParamInfo<Kind>& info) {
        return info.param == OnExfat ? "OnExfat" : "Emulated";
    }

private:
    std::optional<ExfatMount> mount_;
    std::optional<TempDir> dir_; // gone before the mount
    std::optional<LikeFuseExfat> calls_;
};

// The fixture of a test run once on each place: `place` is there, or the test is skipped.
class OnEachPlaceWithoutExclusiveNames : public ::testing::TestWithParam<NoExclusiveNames::Kind> {
protected:
    void SetUp() override {
        place.emplace(GetParam());
        if (!place->unavailable().empty())
            GTEST_SKIP() << place->unavailable();
    }
    std::optional<NoExclusiveNames> place;
};

} // namespace vesklar::test

// Every write that replaces or changes a user's file is on the disk before it returns, and every
// rename is followed by a sync of its folder.

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "model/Durability.h"
#include "model/FileSwap.h"
#include "model/GeneralFile.h"
#include "model/RadiatorFiles.h"
#include "model/RecordFile.h"
#include "model/Records.h"
#include "model/UsersFile.h"
#include "support/HeatLossFiles.h"
#include "support/TempDir.h"

using namespace vesklar;
using vesklar::test::TempDir;
namespace fs = std::filesystem;

namespace {

// The syncs made while it lives, as (path, is a folder).
class SyncLog {
public:
    // Installs an observer that records every sync and keeps the one it replaced; the destructor
    // puts that one back, so logs can nest and an observer never outlives its log.
    SyncLog() {
        previous_ = observeSyncs([this](const fs::path& p, bool folder) { syncs.emplace_back(p, folder); });
    }
    ~SyncLog() { observeSyncs(previous_); }
    // Copying is deleted because the observer captures this; a copy would leave the installed
    // observer writing into the original's vector.
    SyncLog(const SyncLog&) = delete;
    SyncLog& operator=(const SyncLog&) = delete;

    // fs::equivalent matches the same file under different spellings of its path; with the
    // error_code overload, a path that no longer exists counts as no match instead of throwing.
    bool synced(const fs::path& p, bool folder) const {
        for (const auto& [path, isFolder] : syncs)
            if (std::error_code ec; isFolder == folder && fs::equivalent(path, p, ec))
                return true;
        return false;
    }
    std::vector<std::pair<fs::path, bool>> syncs;

private:
    SyncObserver previous_;
};

} // namespace

// Each case makes its file before the SyncLog exists, so only the syncs of the write under test
// are recorded and setup writes cannot satisfy a check.
TEST(Durability, EveryWriteOfAUsersFileIsSynced) {
    struct Case {
        const char* what;
        std::function<fs::path(const TempDir&)> prepare; // makes the file; returns it
        std::function<void(const fs::path&)> write;
        bool newName; // the write makes or renames a name, so the folder is synced too
    };
    const std::vector<Case> cases = {
        {"record written in place (section page, general page)",
         [](const TempDir& d) {
             writeAllRecords(d / "Net.rd2", std::vector<SectionRecord>(3));
             return d / "Net.rd2";
         },
         [](const fs::path& f) { writeRecordAt(f, 2, SectionRecord::blank("Stal", 50)); }, false},
        {"record appended",
         [](const TempDir& d) {
             writeAllRecords(d / "Custom.rui", std::vector<UserRecord>(1));
             return d / "Custom.rui";
         },
         [](const fs::path& f) { appendRecord(f, UserRecord{}); }, false},
        {"general record's results flag",
         [](const TempDir& d) {
             writeAllRecords(d / "Net.rd1", std::vector<GeneralRecord>(1));
             return d / "Net.rd1";
         },
         [](const fs::path& f) { storeResultsValid(f, true); }, false},
        {"user added",
         [](const TempDir& d) {
             openOrCreateUsersFile(d / "Custom.rui");
             return d / "Custom.rui";
         },
         [](const fs::path& f) { addUser(f, "Eva", "/hem"); }, false},
        {"user's last folder",
         [](const TempDir& d) {
             openOrCreateUsersFile(d / "Custom.rui");
             addUser(d / "Custom.rui", "Eva", "/hem");
             return d / "Custom.rui";
         },
         [](const fs::path& f) { storeLastFolder(f, "Eva", "/projekt"); }, false},
        {"radiator written back into the heat-loss file",
         [](const TempDir& d) {
             test::writeHeatLossFile(d / "Villa.tdi", test::sampleRooms());
             return d / "Villa.tdi";
         },
         [](const fs::path& f) {
             const auto rows = loadHeatLossFile(f, "60", "40").rows;
             // An ASSERT inside this lambda returns only from the lambda, so a failed link still
             // lets the sync checks run and fail.
             ASSERT_EQ(writeRadiatorLink(f, rows.front(), "A1", 0), RadiatorLinkResult::Written);
         },
         false},
        {"link file appended to",
         [](const TempDir& d) {
             // This first call makes the link file, so the case's own write appends to an existing
             // file and needs no folder sync.
             linkFileNumber(d / "Net.rtl", d / "Net", "/hus/plan1.tdi");
             return d / "Net.rtl";
         },
         [](const fs::path& f) { linkFileNumber(f, f.parent_path() / "Net", "/hus/plan2.tdi"); }, false},
        {"link file made", [](const TempDir& d) { return d / "Net.rtl"; },
         [](const fs::path& f) { linkFileNumber(f, f.parent_path() / "Net", "/hus/plan1.tdi"); }, true},
        {"whole file replaced",
         [](const TempDir& d) {
             test::writeBytes(d / "Net.rf", {1, 2, 3});
             return d / "Net.rf";
         },
         [](const fs::path& f) {
             replaceFileContents(f, std::vector<std::uint8_t>{4, 5});
         },
         true},
        {"file renamed",
         [](const TempDir& d) {
             test::writeBytes(d / "x.pdf", {1});
             // The returned path is the rename's destination, not the file just written, so the
             // checks look at the new name.
             return d / "Net.pdf";
         },
         [](const fs::path& f) { renameFile(f.parent_path() / "x.pdf", f); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = c.prepare(dir);
        SyncLog log;
        c.write(file);
        // A rename moves bytes already on the disk: only its folder needs the sync.
        if (std::string(c.what) != "file renamed") {
            EXPECT_TRUE(log.synced(file, false)) << "file not synced";
        }
        if (c.newName) {
            EXPECT_TRUE(log.synced(dir.path(), true)) << "folder not synced after the new name";
        }
    }
}

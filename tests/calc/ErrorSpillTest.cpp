// A check that finds thousands of faults writes its error list to a staged file as it goes; that
// file takes the error file's place whole or not at all.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "calc/InputCheck.h"
#include "model/Durability.h"
#include "model/RecordFile.h"
#include "model/SaveJournal.h"
#include "support/KilledProcess.h"
#include "support/ProjectFixture.h"
#include "support/ProjectLocks.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::calc;
namespace fs = std::filesystem;

namespace {

// A chain of 4200 sections of a pipe material without a register: one fault a section, more than
// the 4096 the check keeps in memory.
constexpr int Sections = 4200;

// Builds, in a fresh temporary folder, a project whose check finds more faults than it keeps in
// memory. Before any check runs, it stores the error file's bytes, so a test can tell an untouched
// list from a replaced one.
struct SpillingProject {
    test::TempDir dir;
    fs::path programDir = dir / "program";
    fs::path base = dir / "Hus";
    ProjectFiles files{base};
    fs::path lists = dir / "lists"; // where a linked error file lies
    std::vector<std::uint8_t> oldErrors;

    // With linkedErrorFile set, the old list is written inside lists and the project's error path
    // becomes a symbolic link to it, so the spill has to replace the target and leave the link in
    // place.
    explicit SpillingProject(bool linkedErrorFile) {
        fs::create_directory(programDir);
        fs::create_directory(lists);
        // Sections are named n1 to n4200, each naming the next one and the last naming rot, so the
        // whole chain forms one path.
        std::vector<SectionRecord> chain;
        for (int i = 1; i <= Sections; ++i)
            chain.push_back(test::makeSection("n" + std::to_string(i),
                                              i == Sections ? "rot" : "n" + std::to_string(i + 1), "Saknas"));
        test::writeProject(base, test::defaultGeneral(), chain);
        // An earlier run's list of one error.
        const fs::path errorFile = linkedErrorFile ? lists / "lista.rf" : files.errors();
        // A single default ErrorRecord stands for the earlier run's list; an error file that was
        // not replaced must still equal these bytes.
        writeAllRecords(errorFile, std::vector<ErrorRecord>(1));
        if (linkedErrorFile)
            fs::create_symlink(errorFile, files.errors());
        // Reading goes through the link when there is one, so oldErrors holds the target's
        // contents.
        oldErrors = test::readBytes(files.errors());
    }
    // The tests take the returned value as the number of error records written and compare it with
    // the file size.
    int check() const { return KontrolleraIndata(base, programDir, "", {}); }
};

// Any name that begins with a dot counts as a leftover staged file; the tests expect none.
std::vector<std::string> hiddenIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().front() == '.')
            names.push_back(e.path().filename().string());
    return names;
}

} // namespace

// Both layouts are tried: the error file itself, and a symbolic link to a file in lists.
TEST(ErrorSpill, ASpilledListTakesTheErrorFilesPlaceAndALinkStaysALink) {
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked error file" : "error file");
        SpillingProject p(linked);
        const int count = p.check();
        // If fewer than Sections faults came back, this pass stops here, because the size checks
        // below would mean nothing.
        ASSERT_GE(count, Sections) << "the list was not spilled";
        EXPECT_EQ(fs::is_symlink(p.files.errors()), linked);
        // The size must be exactly count records, for example 4200 · ErrorRecord::Size, so the old
        // one-record list was replaced rather than appended to.
        EXPECT_EQ(test::readBytes(p.files.errors()).size(), static_cast<std::size_t>(count) * ErrorRecord::Size);
        EXPECT_EQ(readRecordAt<ErrorRecord>(p.files.errors(), 0).Message, "Materialtyp finns ej");
        if (linked) {
            EXPECT_EQ(fs::file_size(p.lists / "lista.rf"), static_cast<std::uintmax_t>(count) * ErrorRecord::Size);
            EXPECT_EQ(hiddenIn(p.lists), std::vector<std::string>{});
        }
        EXPECT_EQ(hiddenIn(p.dir.path()), std::vector<std::string>{});
    }
}

// Each case kills the check at one step of the spill. Opening the project afterwards must find no
// interrupted save, no leftovers, the link intact, and either the old list or a full one.
TEST(ErrorSpill, AKillAtAnyStepOfASpillingCheckLeavesNoLeftoverOnOpening) {
    struct Case {
        const char* what;
        std::function<void(const SpillingProject&)> killedCheck;
    };
    // Dies at the first sync of a file (the spilled list's) or of a folder (after its rename).
    auto diesAtSync = [](bool folder) {
        return [folder](const SpillingProject& p) {
            test::killedWhereItDies([&](const std::function<void()>& die) {
                // die is called at the first sync whose kind, file or folder, matches the case.
                observeSyncs([&](const fs::path&, bool isFolder) {
                    if (isFolder == folder)
                        die();
                });
                p.check();
            });
        };
    };
    const std::vector<Case> cases = {
        {"right after the spilled list's file is made",
         [](const SpillingProject& p) { test::killedWhenAFileGrowsBeyond(0, [&] { p.check(); }); }},
        {"inside its second block of records",
         [](const SpillingProject& p) {
             // The threshold lies 100 bytes past the 4096 records the check keeps in memory, so
             // the kill falls inside the next block written.
             test::killedWhenAFileGrowsBeyond(4096 * ErrorRecord::Size + 100, [&] { p.check(); });
         }},
        {"with the list whole and synced, before its rename", diesAtSync(false)},
        {"after its rename", diesAtSync(true)},
    };
    for (const bool linked : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (linked ? ", linked error file" : ""));
            SpillingProject p(linked);
            c.killedCheck(p);
            // The opening of the project.
            EXPECT_EQ(recoverInterruptedSave(test::lockOf(p.base)).outcome, SaveRecovery::Nothing);
            EXPECT_EQ(hiddenIn(p.dir.path()), std::vector<std::string>{});
            EXPECT_EQ(hiddenIn(p.lists), std::vector<std::string>{});
            EXPECT_EQ(fs::is_symlink(p.files.errors()), linked);
            const auto errors = test::readBytes(p.files.errors());
            // A list cut off partway, for example at 4096 records, matches neither the old bytes
            // nor the 4200-record minimum, so it fails.
            EXPECT_TRUE(errors == p.oldErrors || errors.size() >= Sections * ErrorRecord::Size)
                << errors.size() << " bytes";
        }
    }
}

/*
 * Tests RecordFile, a file of fixed-size records addressed by index, its helpers for reading and
 * writing single records and whole files, the replacement of files' whole contents, and the lookup
 * of project files by name in Paths. Each test builds files in a TempDir, often byte by byte with
 * test::writeBytes, acts through the model and then compares bytes, record counts, file modes,
 * file types and the folder's listing. Faults come from a file-size limit, folders denied writes,
 * folders, FIFOs and symbolic links in a file's name, and a forked child that shows whether an
 * open blocks.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "model/Paths.h"
#include "model/RecordFile.h"
#include "support/DenyWrites.h"
#include "support/LimitFileSize.h"
#include "support/TempDir.h"

using namespace vesklar;
using vesklar::test::TempDir;

TEST(RecordFile, WritingBeyondTheEndLeavesZeroRecordsBetween) {
    TempDir dir;
    auto path = dir / "p.rf";
    {
        // A new file positioned at record 3 before any write: writing there fills records 0 to 2
        // with zero bytes, giving a four-record file.
        auto f = RecordFile::create(path, ErrorRecord::Size);
        ErrorRecord e;
        e.Message = "Flöde saknas";
        f.seek(3);
        f.writeRecord(e);
        f.close();
    }
    auto bytes = test::readBytes(path);
    ASSERT_EQ(bytes.size(), 4 * ErrorRecord::Size);
    for (std::size_t i = 0; i < 3 * ErrorRecord::Size; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    auto all = readAllRecords<ErrorRecord>(path);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3].Message, "Flöde saknas");
    // A zeroed record reads as an empty message.
    EXPECT_EQ(all[1].Message, "");
}

TEST(RecordFile, TrailingPartialRecordIsNotCounted) {
    TempDir dir;
    auto path = dir / "p.rd2";
    // Five whole records plus 100 bytes: the partial tail is not counted.
    test::writeBytes(path, std::vector<std::uint8_t>(5 * SectionRecord::Size + 100, 0));
    auto f = RecordFile::open(path, SectionRecord::Size, RecordFile::Mode::ReadOnly);
    EXPECT_EQ(f.count(), 5u);
    // sectionCount is one less than the record count here, 4 of 5.
    EXPECT_EQ(sectionCount(path), 4);
    // Position 5 is the end: eof holds and a read there throws.
    f.seek(5);
    EXPECT_TRUE(f.eof());
    EXPECT_THROW(f.read(), IoError);
    EXPECT_EQ(readAllRecords<SectionRecord>(path).size(), 5u);
}

TEST(RecordFile, BlockReadGivesConsecutiveRecords) {
    TempDir dir;
    auto path = dir / "p.rf";
    std::vector<ErrorRecord> records(4);
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].SectionNumber = static_cast<std::int16_t>(i + 10);
    writeAllRecords(path, records);
    auto f = RecordFile::open(path, ErrorRecord::Size, RecordFile::Mode::ReadOnly);
    f.seek(1);
    // Reads records 1 and 2 as one block of raw bytes and leaves the position after them.
    auto bytes = f.read(2);
    ASSERT_EQ(bytes.size(), 2 * ErrorRecord::Size);
    EXPECT_EQ(f.position(), 3u);
    auto second = decodeRecord<ErrorRecord>(std::span<const std::uint8_t>(bytes).subspan(ErrorRecord::Size));
    // The second record of the block is record 2, whose number is 2 + 10.
    EXPECT_EQ(second.SectionNumber, 12);
    // Two records from the last one run past the end.
    EXPECT_THROW(f.read(2), IoError);
}

TEST(RecordFile, WholeFilesOfManyChunksKeepEveryByte) {
    // Read a chunk of records at a time into one buffer: files that end inside, at the end of and
    // past one chunk, each record with bytes of its own in every field and between them.
    TempDir dir;
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{1023}, std::size_t{1024},
                          std::size_t{1025}, std::size_t{2500}}) {
        SCOPED_TRACE(n);
        std::vector<std::uint8_t> stored(n * SectionRecord::Size);
        for (std::size_t i = 0; i < stored.size(); ++i)
            stored[i] = static_cast<std::uint8_t>((i * 7 + i / SectionRecord::Size) & 0xFF);
        // These offsets get the record's own small number, which differs between neighbouring
        // records.
        for (std::size_t r = 0; r < n; ++r)
            for (std::size_t off : {0, 11, 22, 33, 44, 55, 192, 207, 224, 240})
                stored[r * SectionRecord::Size + off] = static_cast<std::uint8_t>(r % 11);
        auto path = dir / ("p" + std::to_string(n) + ".rd2");
        test::writeBytes(path, stored);
        const auto records = readAllRecords<SectionRecord>(path);
        ASSERT_EQ(records.size(), n);
        for (std::size_t r = 0; r < n; ++r)
            ASSERT_TRUE(std::equal(records[r].raw.begin(), records[r].raw.end(),
                                   stored.begin() + static_cast<std::ptrdiff_t>(r * SectionRecord::Size)))
                << "record " << r;
        // Written back unchanged they give the file as it was, byte for byte.
        writeAllRecords(path, records);
        EXPECT_EQ(test::readBytes(path), stored);
    }
}

TEST(RecordFile, SectionCountIsAtLeastOne) {
    TempDir dir;
    auto path = dir / "p.rd2";
    for (std::size_t records : {0u, 1u, 2u, 3u}) {
        test::writeBytes(path, std::vector<std::uint8_t>(records * SectionRecord::Size, 0));
        // 0 or 1 records give 1; from 2 records on the count is one less, so 2 gives 1 and 3 gives
        // 2.
        EXPECT_EQ(sectionCount(path), records < 2 ? 1 : static_cast<int>(records) - 1) << records;
    }
    EXPECT_THROW(sectionCount(dir / "missing.rd2"), IoError);
}

TEST(RecordFile, MissingFileIsAnIoErrorAndReadersNeedNoWriteAccess) {
    TempDir dir;
    EXPECT_THROW(RecordFile::open(dir / "none.rd1", GeneralRecord::Size, RecordFile::Mode::ReadOnly),
                 IoError);
    auto path = dir / "p.rd1";
    GeneralRecord g;
    g.FileVersion = 2;
    writeAllRecords(path, std::vector<GeneralRecord>{g});
    ::chmod(path.c_str(), 0444);
    // The file was made read-only for everyone above, so this read proves readRecordAt opens
    // without asking for write access.
    EXPECT_EQ(readRecordAt<GeneralRecord>(path, 0).FileVersion, 2);
    // Index 1 is past the single record.
    EXPECT_THROW(readRecordAt<GeneralRecord>(path, 1), IoError);
}

TEST(RecordFile, TruncateAndInPlaceWrite) {
    TempDir dir;
    auto path = dir / "p.rd2";
    std::vector<SectionRecord> recs(4);
    for (int i = 0; i < 4; ++i)
        recs[i].StartNode = std::to_string(i);
    writeAllRecords(path, recs);
    SectionRecord changed = readRecordAt<SectionRecord>(path, 2);
    changed.Length = 12.5f;
    // Changes record 2 in place without rewriting the others.
    writeRecordAt(path, 2, changed);
    {
        // The block closes f at its end, before the file is read again.
        auto f = RecordFile::open(path, SectionRecord::Size, RecordFile::Mode::ReadWrite);
        f.seek(3);
        // Cuts the file at the position, keeping records 0 to 2.
        f.truncate();
    }
    auto all = readAllRecords<SectionRecord>(path);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].StartNode, "2");
    EXPECT_EQ(all[2].Length, 12.5f);
}

TEST(RecordFile, WholeFileRewriteLeavesNoTemporaryAndKeepsOldFileOnFailure) {
    TempDir dir;
    auto path = dir / "p.rmd";
    writeAllRecords(path, std::vector<MaterialQuantityRecord>(2));
    // Rewriting with three records replaces the two and leaves only one name in the folder, so no
    // temporary remains.
    writeAllRecords(path, std::vector<MaterialQuantityRecord>(3));
    EXPECT_EQ(readAllRecords<MaterialQuantityRecord>(path).size(), 3u);
    int files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);

    // A target that cannot be replaced (a folder of that name) fails and leaves it as it was.
    auto blocked = dir / "blocked.rmd";
    std::filesystem::create_directory(blocked);
    std::filesystem::create_directory(blocked / "inner");
    // A folder with contents in the target's name cannot be replaced; it keeps its contents, and
    // the count of two shows no temporary beside it.
    EXPECT_THROW(writeAllRecords(blocked, std::vector<MaterialQuantityRecord>(1)), IoError);
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inner"));
    files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 2);
}

namespace {

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // Sorted, so lists compare equal whatever order the folder gives.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Files replaced together: none is renamed before every one is written and on the disk, so a
// failure while writing any of them leaves all old; only a failed rename leaves those before it new.
TEST(RecordFile, FilesReplacedTogetherAreAllOldUntilEveryOneIsWritten) {
    using test::readBytes;
    const std::vector<std::uint8_t> oldFirst(100, 1), oldSecond(50, 2);
    const std::vector<std::uint8_t> newFirst(300, 3), newSecond(5000, 4);
    // firstNew tells whether the first file holds its new bytes afterwards, which happens only
    // when no fault occurs.
    enum class Fault { None, SecondTooLarge, SecondFolderReadOnly, SecondCannotTakeItsName };
    struct Case {
        const char* name;
        Fault fault;
        bool firstNew;
    };
    const Case cases[] = {
        {"both written", Fault::None, true},
        // 300 bytes may be written, 5000 may not: a full disk while the second is written.
        {"second too large for the disk", Fault::SecondTooLarge, false},
        {"second's folder refuses new files", Fault::SecondFolderReadOnly, false},
        // A folder of that name is found before anything is renamed.
        {"second cannot take its name", Fault::SecondCannotTakeItsName, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::create_directory(dir / "a");
        std::filesystem::create_directory(dir / "b");
        const auto first = dir / "a" / "p.rd2";
        const auto second = dir / "b" / "p.rmd";
        test::writeBytes(first, oldFirst);
        ::chmod(first.c_str(), 0640);
        // For this fault a non-empty folder takes the second file's name.
        if (c.fault == Fault::SecondCannotTakeItsName)
            std::filesystem::create_directories(second / "inner");
        else
            test::writeBytes(second, oldSecond);
        const std::vector<FileContents> files{{first, newFirst}, {second, newSecond}};
        if (c.fault == Fault::None) {
            replaceFilesContents(files);
        } else if (c.fault == Fault::SecondTooLarge) {
            // The size limit holds only in this scope: the first file's 300 bytes fit under 1000,
            // the second's 5000 do not.
            test::LimitFileSize limit(1000);
            EXPECT_THROW(replaceFilesContents(files), IoError);
        } else if (c.fault == Fault::SecondFolderReadOnly) {
            // Folder b refuses new names while its existing files stay writable, so nothing new
            // can be made beside the second file.
            test::DenyWrites deny(dir / "b", test::DenyWrites::Files::Writable);
            EXPECT_THROW(replaceFilesContents(files), IoError);
        } else {
            EXPECT_THROW(replaceFilesContents(files), IoError);
        }
        EXPECT_EQ(readBytes(first), c.firstNew ? newFirst : oldFirst);
        struct stat st {};
        ASSERT_EQ(::stat(first.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u); // the replacement keeps the old file's mode
        if (c.fault == Fault::SecondCannotTakeItsName)
            EXPECT_TRUE(std::filesystem::is_directory(second / "inner"));
        else
            EXPECT_EQ(readBytes(second), c.fault == Fault::None ? newSecond : oldSecond);
        // No temporary file is left behind in either folder.
        EXPECT_EQ(namesIn(dir / "a"), std::vector<std::string>{"p.rd2"});
        EXPECT_EQ(namesIn(dir / "b"), std::vector<std::string>{"p.rmd"});
    }
}

TEST(Paths, CaseInsensitiveFallbackAndUnsafeNames) {
    TempDir dir;
    test::writeBytes(dir / "STAL.RRM", {});
    // A name matching no file exactly resolves to the one file that differs only in case.
    EXPECT_EQ(resolveExisting(dir / "Stal.rrm"), dir / "STAL.RRM");
    test::writeBytes(dir / "Exakt.rrm", {});
    EXPECT_EQ(resolveExisting(dir / "Exakt.rrm"), dir / "Exakt.rrm");
    EXPECT_FALSE(resolveExisting(dir / "Koppar.rrm"));
    // Two names that differ only in case: ambiguous unless one matches exactly.
    test::writeBytes(dir / "Rör.rvm", {});
    test::writeBytes(dir / "RÖR.rvm", {});
    // Two files match apart from case, so neither is chosen.
    EXPECT_FALSE(resolveExisting(dir / "rör.rvm"));
    EXPECT_EQ(resolveExisting(dir / "RÖR.rvm"), dir / "RÖR.rvm");

    // Empty names, dot names and names with a slash or backslash are refused, as is a NUL byte
    // below; a space and å are allowed.
    for (const char* bad : {"", ".", "..", "a/b", "..\\x", "../Stal"})
        EXPECT_FALSE(isSafeFileName(bad)) << bad;
    EXPECT_FALSE(isSafeFileName(std::string("a\0b", 3)));
    EXPECT_TRUE(isSafeFileName("Stål 2"));

    ProjectFiles files{dir / "Net"};
    test::writeBytes(dir / "Net.RD1", {});
    // An existing file keeps its extension's case; a missing one is named with the extension as
    // given.
    EXPECT_EQ(files.general(), dir / "Net.RD1");
    EXPECT_EQ(files.sections(), dir / "Net.rd2"); // new files get the extension as written
}

TEST(Paths, ProjectFilesGoByTheExactNameWithAnExtensionInAnyCase) {
    TempDir dir;
    // Two projects whose names differ only in case, each with some of its files copied from Windows.
    for (const char* name : {"Net.rd1", "Net.RD2", "NET.rd1", "NET.rd2", "NET.RF", "Nät.rmd", "Net.rf.old"})
        test::writeBytes(dir / name, {});
    // Net.rf.old and the folder Net.rmd are not files of Net's project under any extension looked
    // for.
    std::filesystem::create_directory(dir / "Net.rmd");
    struct Case {
        const char* base;
        const char* extension;
        std::optional<std::string> found;
    };
    // Only the extension's case may differ: the base must match exactly, so net finds nothing and
    // Net does not take NET.RF; Nät with .RMD finds Nät.rmd.
    const std::vector<Case> cases = {
        {"Net", ".rd1", "Net.rd1"},    {"Net", ".rd2", "Net.RD2"},
        {"Net", ".rf", std::nullopt},  // NET.RF is the other project's
        {"Net", ".rmd", std::nullopt}, // a folder is no file
        {"NET", ".rf", "NET.RF"},      {"NET", ".rd2", "NET.rd2"},
        {"net", ".rd1", std::nullopt}, {"Nät", ".RMD", "Nät.rmd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + c.extension);
        const auto found = resolveProjectFile(dir / c.base, c.extension);
        if (c.found)
            EXPECT_EQ(found, dir / *c.found);
        else
            EXPECT_FALSE(found);
    }
    // Several looked for together are found as each alone, whichever are missing under their exact names.
    const std::vector<std::string> extensions{".rd1", ".rd2", ".rf", ".rmd", ".RMD", ".Rd1", ".Rf", ".rF"};
    for (const char* base : {"Net", "NET", "net", "Nät"}) {
        const auto together = resolveProjectFiles(dir / base, extensions);
        ASSERT_EQ(together.size(), extensions.size());
        // Each entry equals the single lookup of the same extension, in the same order.
        for (std::size_t i = 0; i < extensions.size(); ++i)
            EXPECT_EQ(together[i], resolveProjectFile(dir / base, extensions[i])) << base << extensions[i];
    }
    // The names the project's files get: what is there, else the extension as written.
    const ProjectFiles net{dir / "Net"};
    // RunFilePaths takes the same four paths as the ProjectFiles it is built from.
    const RunFilePaths run(net);
    EXPECT_EQ(run.general, net.general());
    EXPECT_EQ(run.sections, net.sections());
    EXPECT_EQ(run.errors, net.errors());
    EXPECT_EQ(run.materials, net.materials());
    // No Net.rf exists, so the name is made with the extension as written; Net.RD2 exists and is
    // used.
    EXPECT_EQ(net.errors(), dir / "Net.rf");
    EXPECT_EQ(net.sections(), dir / "Net.RD2");
}

TEST(Paths, AnythingButARegularFileOccupiesAName) {
    TempDir dir;
    test::writeBytes(dir / "file.rd1", {});
    std::filesystem::create_directory(dir / "folder.rd1");
    ASSERT_EQ(::mkfifo((dir / "fifo.rd1").c_str(), 0644), 0);
    // A link that names itself, so following it loops.
    std::filesystem::create_symlink(dir / "loop.rd1", dir / "loop.rd1");
    std::filesystem::create_symlink(dir / "gone", dir / "dangling.rd1");
    std::filesystem::create_symlink(dir / "file.rd1", dir / "link.rd1");
    std::filesystem::create_symlink("/dev/null", dir / "device.rd1");
    // Regular files, links to regular files and missing names are free; folders, FIFOs and links
    // that loop, dangle or lead to a device occupy the name.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"file.rd1", false}, {"link.rd1", false}, {"missing.rd1", false}, {"folder.rd1", true},
        {"fifo.rd1", true},  {"loop.rd1", true},  {"dangling.rd1", true}, {"device.rd1", true}};
    for (const auto& [name, occupied] : cases)
        EXPECT_EQ(occupiedByNonFile(dir / name), occupied) << name;
}

TEST(RecordFile, NewFileNeverEmptiesAnExistingOne) {
    TempDir dir;
    test::writeBytes(dir / "Net.rd2", std::vector<std::uint8_t>(SectionRecord::Size, 7));
    // createNew throws for an existing file and leaves its bytes untouched.
    EXPECT_THROW(RecordFile::createNew(dir / "Net.rd2", SectionRecord::Size), IoError);
    EXPECT_EQ(test::readBytes(dir / "Net.rd2"), std::vector<std::uint8_t>(SectionRecord::Size, 7));
    auto created = RecordFile::createNew(dir / "New.rd2", SectionRecord::Size);
    created.writeRecord(SectionRecord{});
    created.sync();
    created.close();
    // One record written and synced gives a file of exactly one record's size.
    EXPECT_EQ(std::filesystem::file_size(dir / "New.rd2"), SectionRecord::Size);
}

TEST(RecordFile, ReplacingThroughASymbolicLinkKeepsTheLinkAndItsFilesMode) {
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    test::writeBytes(dir / "real" / "p.rd2", {1, 2, 3});
    ::chmod((dir / "real" / "p.rd2").c_str(), 0640);
    std::filesystem::create_symlink("real/p.rd2", dir / "p.rd2");
    // The contents go to the link's target; the link itself stays.
    replaceFileContents(dir / "p.rd2", std::vector<std::uint8_t>{7, 8});
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "p.rd2"));
    EXPECT_EQ(std::filesystem::read_symlink(dir / "p.rd2"), "real/p.rd2");
    EXPECT_EQ(test::readBytes(dir / "real" / "p.rd2"), (std::vector<std::uint8_t>{7, 8}));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "real" / "p.rd2").c_str(), &st), 0);
    // 07777 also takes the set-id and sticky bits, so the mode must be exactly 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // No temporary is left beside the target.
    EXPECT_EQ(namesIn(dir / "real"), std::vector<std::string>{"p.rd2"});
}

TEST(RecordFile, NothingButARegularFileIsReplacedOrOpened) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    const std::vector<Case> cases = {
        {"link to a device", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"FIFO", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"link to a FIFO",
         [](const auto& p) {
             // An ASSERT here returns only from this lambda, not from the test.
             ASSERT_EQ(::mkfifo((p.string() + ".fifo").c_str(), 0644), 0);
             // A relative target, so the link leads to the FIFO beside it.
             std::filesystem::create_symlink(p.filename().string() + ".fifo", p);
         }},
        {"folder", [](const auto& p) { std::filesystem::create_directory(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto file = dir / "P.rd2";
        c.make(file);
        const auto before = namesIn(dir.path());
        const auto type = std::filesystem::symlink_status(file).type();
        // Each kind is refused, and neither the listing nor the name's type changes.
        EXPECT_THROW(replaceFileContents(file, std::vector<std::uint8_t>(SectionRecord::Size, 1)), IoError);
        EXPECT_EQ(namesIn(dir.path()), before);
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), type);
        // A reader in a child: if the open waited for a writer, the child would be killed.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // After 5 seconds the alarm's signal ends a child that blocked, so waitpid shows no normal
        // exit.
        if (child == 0) {
            ::alarm(5);
            // Exit 0 only when the open throws IoError, 1 when it returns; _exit leaves without
            // destructors or exit handlers, so the child's copies of the test's objects run no
            // cleanup.
            try {
                RecordFile::open(file, SectionRecord::Size, RecordFile::Mode::ReadOnly);
            } catch (const IoError&) {
                ::_exit(0);
            }
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Passes only on a normal exit with 0: a killed child or exit 1 fails.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the open blocked or succeeded";
    }
}

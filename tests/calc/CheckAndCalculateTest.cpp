#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "calc/CheckAndCalculate.h"
#include "calc/InputCheck.h"
#include "model/Durability.h"
#include "model/Errors.h"
#include "model/RecordFile.h"
#include "support/LimitFileSize.h"
#include "support/ProjectFixture.h"
#include "support/SparseFiles.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::calc;

namespace {

RegisterRecord pipeRow(std::int16_t dimension, float innerDiameter) {
    RegisterRecord r;
    r.Dimension = dimension;
    r.InnerDiameter = innerDiameter;
    r.MaxGradient = 100;
    r.Roughness = 0.00005f;
    r.BendZeta = 0.5f;
    return r;
}

// Two radiators on one riser: 3 -> 2, 4 -> 2, 2 -> 1 (root), steel pipe "Ror", no valves.
struct Project {
    test::TempDir dir;
    std::filesystem::path programDir = dir / "program";
    std::filesystem::path base = dir / "Hus";
    ProjectFiles files{base};
    std::vector<std::string> trace; // hook calls in order

    Project() {
        std::filesystem::create_directory(programDir);
        test::writeRegisterFile(programDir, "Ror.rrm", {pipeRow(15, 0.016f), pipeRow(20, 0.0217f)});
        write({test::makeSection("3", "2", "Ror", 5, 0.05f), test::makeSection("4", "2", "Ror", 5, 0.03f),
               test::makeSection("2", "1", "Ror", 10, 0)});
    }
    void write(const std::vector<SectionRecord>& sections) {
        test::writeProject(base, test::defaultGeneral(), sections);
    }
    CalculationRunResult run() {
        CalcInputs inputs;
        inputs.projectPath = base;
        inputs.programDir = programDir;
        CalculationRunHooks hooks{[this](const std::string& s) { trace.push_back("status:" + s); },
                                  [this] { trace.push_back("close"); }, [this] { trace.push_back("show"); }};
        // No throttle valve register exists, so the default valve is left empty.
        return runCalculationSteps(inputs, "", hooks);
    }
};

using Trace = std::vector<std::string>;

} // namespace

TEST(CalculationRun, CleanRunTrace) {
    Project p;
    auto result = p.run();
    EXPECT_EQ(result.outcome, CalculationOutcome::Calculated);
    EXPECT_EQ(result.sectionCount, 3);
    EXPECT_EQ(p.trace, (Trace{"close", "status:Kontrollerar sträckor", "status:Beräkning pågår      ",
                              "status:Beräkning klar       "}));
    EXPECT_EQ(readRecordAt<GeneralRecord>(p.files.general(), 0).ResultsValid, 1);
    // The root carries both radiators: 0.05 + 0.03 m³/h.
    EXPECT_FLOAT_EQ(readRecordAt<SectionRecord>(p.files.sections(), 3).CalcFlow, 0.08f);
}

TEST(CalculationRun, FaultsStopBeforeTheCalculation) {
    Project p;
    auto sections = readAllRecords<SectionRecord>(p.files.sections());
    sections[1].PipeMaterial = "Saknas";
    writeAllRecords(p.files.sections(), sections);
    auto result = p.run();
    EXPECT_EQ(result.outcome, CalculationOutcome::FaultsFound);
    EXPECT_EQ(p.trace,
              (Trace{"close", "status:Kontrollerar sträckor", "status:Fel funna            ", "show"}));
    EXPECT_EQ(errorRecordCount(p.files.errors()), 1);
    EXPECT_EQ(readRecordAt<GeneralRecord>(p.files.general(), 0).ResultsValid, 0);
}

TEST(CalculationRun, ResultsAreMarkedNotValidBeforeTheSectionFileIsRewritten) {
    // A project calculated before, whose file the cut of a blank last section and the input check
    // then change: its stored results no longer belong to the input, whatever the run's outcome.
    struct Case {
        const char* what;
        std::vector<SectionRecord> sections;
        CalculationOutcome outcome;
    };
    const std::vector<Case> cases = {
        {"faults found: 3 has no flow and the order is rewritten",
         {test::makeSection("2", "1", "Ror", 10, 0), test::makeSection("3", "2", "Ror", 5, 0)},
         CalculationOutcome::FaultsFound},
        {"blank last section cut, then a fault",
         {test::makeSection("3", "1", "Saknas", 5, 0.05f), test::makeSection("", "", "Ror")},
         CalculationOutcome::FaultsFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Project p;
        GeneralRecord g = test::defaultGeneral();
        g.ResultsValid = 1;
        test::writeProject(p.base, g, c.sections);
        const auto before = test::readBytes(p.files.sections());
        EXPECT_EQ(p.run().outcome, c.outcome);
        EXPECT_NE(test::readBytes(p.files.sections()), before);
        EXPECT_EQ(readRecordAt<GeneralRecord>(p.files.general(), 0).ResultsValid, 0);
    }
    // Too many sections: refused before anything changes.
    Project p;
    GeneralRecord g = test::defaultGeneral();
    g.ResultsValid = 1;
    std::vector<SectionRecord> many;
    for (int i = 0; i < 1001; ++i)
        many.push_back(test::makeSection(std::to_string(i + 2), std::to_string(i + 1), "Ror", 1, 0.01f));
    test::writeProject(p.base, g, many);
    EXPECT_EQ(p.run().outcome, CalculationOutcome::TooManySections);
    EXPECT_EQ(readRecordAt<GeneralRecord>(p.files.general(), 0).ResultsValid, 1);
}

TEST(CalculationRun, BlankLastSectionIsCutOnlyWithTwoOrMoreSections) {
    Project p;
    p.write({test::makeSection("3", "2", "Ror", 5, 0.05f), test::makeSection("4", "2", "Ror", 5, 0.03f),
             test::makeSection("2", "1", "Ror", 10, 0), test::makeSection("", "", "Ror")});
    auto result = p.run();
    EXPECT_EQ(result.outcome, CalculationOutcome::Calculated);
    EXPECT_EQ(result.sectionCount, 3);
    EXPECT_EQ(sectionCount(p.files.sections()), 3);

    // A blank section that is not the last stays and is reported (start equals end).
    Project q;
    q.write({test::makeSection("", "", "Ror"), test::makeSection("3", "1", "Ror", 5, 0.05f)});
    EXPECT_EQ(q.run().outcome, CalculationOutcome::FaultsFound);
    EXPECT_EQ(sectionCount(q.files.sections()), 2);

    // The only section of a project is never cut, so the project keeps a section to enter.
    Project lone;
    lone.write({test::makeSection("", "", "Ror")});
    EXPECT_FALSE(cutBlankLastSection(lone.files.sections()));
    EXPECT_EQ(lone.run().outcome, CalculationOutcome::FaultsFound);
    EXPECT_EQ(sectionCount(lone.files.sections()), 1);
    EXPECT_EQ(readAllRecords<SectionRecord>(lone.files.sections()).size(), 2u);
}

TEST(CalculationRun, SectionLimitReadFromTheFile) {
    Project p;
    std::vector<SectionRecord> many;
    for (int i = 0; i < 1001; ++i)
        many.push_back(test::makeSection(std::to_string(i + 2), std::to_string(i + 1), "Ror", 1, 0.01f));
    p.write(many);
    auto result = p.run();
    EXPECT_EQ(result.outcome, CalculationOutcome::TooManySections);
    EXPECT_TRUE(p.trace.empty());
    many.pop_back();
    p.write(many);
    // 1000 sections in a chain are calculated.
    EXPECT_EQ(p.run().outcome, CalculationOutcome::Calculated);
}

TEST(CalculationRun, FailedRunLeavesResultsInvalid) {
    Project p;
    std::filesystem::remove(p.programDir / "Ror.rrm");
    test::writeRegisterFile(p.programDir, "Ror.rrm", {pipeRow(15, 0.0f)}); // inner diameter 0
    EXPECT_THROW(p.run(), CalcError);
    EXPECT_EQ(readRecordAt<GeneralRecord>(p.files.general(), 0).ResultsValid, 0);
}

TEST(CalculationRun, ErrorRecordCountAndSectionLookup) {
    test::TempDir dir;
    EXPECT_EQ(errorRecordCount(dir / "none.rf"), 0);

    std::vector<SectionRecord> s(5);
    s[1] = test::makeSection("A", "B");
    s[2] = test::makeSection("C", "B");
    s[3] = test::makeSection("A", "B");   // doubled numbering
    s[4] = test::makeSection("Ö1", "Å2"); // stored as Windows-1252 letters
    auto error = [](int number, const char* start, const char* end) {
        ErrorRecord e;
        e.SectionNumber = static_cast<std::int16_t>(number);
        e.StartNode = start;
        e.EndNode = end;
        return e;
    };
    struct Case {
        ErrorRecord e;
        std::optional<int> expected;
    } cases[] = {
        {error(3, "A", "B"), 3},  // by number while it still has the nodes
        {error(2, "A", "B"), 1},  // renumbered: first by nodes
        {error(7, "C", "B"), 2},  // number beyond the file
        {error(0, "C", "B"), 2},  // record 0 is no section
        {error(-1, "A", "B"), 1}, // a negative number is no section
        {error(2, "X", "Y"), std::nullopt},
        {error(1, "Ö1", "Å2"), 4},
        {error(4, "O1", "A2"), std::nullopt},
    };
    // The search in the stored file finds what the search in the decoded records finds.
    const auto file = dir / "net.rd2";
    writeAllRecords(file, s);
    for (const auto& c : cases) {
        EXPECT_EQ(findErrorSection(s, c.e), c.expected) << c.e.SectionNumber << c.e.StartNode;
        const ErrorSectionSearch stored = findErrorSection(file, c.e);
        EXPECT_EQ(stored.section, c.expected) << c.e.SectionNumber << c.e.StartNode;
        EXPECT_EQ(stored.sectionCount, 4);
    }
    EXPECT_THROW(findErrorSection(dir / "none.rd2", error(1, "A", "B")), IoError);
}

namespace {

// Which file lies at a path and when it was last written: equal before and after when nothing
// wrote it.
std::pair<ino_t, std::int64_t> identity(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return {0, 0};
    return {st.st_ino, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// The root first: the check marks the radiators and moves them in front of it.
std::vector<SectionRecord> rootFirst() {
    return {test::makeSection("2", "1", "Ror", 10, 0), test::makeSection("3", "2", "Ror", 5, 0.05f),
            test::makeSection("4", "2", "Ror", 5, 0.03f)};
}

std::vector<std::filesystem::path> hiddenFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().front() == '.')
            found.push_back(e.path());
    return found;
}

} // namespace

TEST(CalculationRun, TheCheckHandsItsSectionsToTheCalculationWithoutWritingThem) {
    Project p;
    p.write(rootFirst());
    const auto stored = test::readBytes(p.files.sections());
    const auto storedIdentity = identity(p.files.sections());
    std::vector<std::uint8_t> whenCalculating;
    CalcInputs inputs;
    inputs.projectPath = p.base;
    inputs.programDir = p.programDir;
    int fileSyncs = 0;
    int folderSyncs = 0;
    const auto earlier = observeSyncs(
        [&](const std::filesystem::path&, bool isFolder) { ++(isFolder ? folderSyncs : fileSyncs); });
    CalculationRunHooks hooks{[&](const std::string& s) {
                                  if (s == StatusCalculating)
                                      whenCalculating = test::readBytes(p.files.sections());
                              },
                              {},
                              {}};
    EXPECT_EQ(runCalculationSteps(inputs, "", hooks).outcome, CalculationOutcome::Calculated);
    observeSyncs(earlier);
    // One commit: the sections, the material quantities and the general record (results valid)
    // on the disk, then their folder.
    EXPECT_EQ(fileSyncs, 3);
    EXPECT_EQ(folderSyncs, 1);
    // The reordered, marked sections were not written before the calculation began...
    EXPECT_EQ(whenCalculating, stored);
    // ...and the run put them in place once, with the results.
    EXPECT_NE(identity(p.files.sections()), storedIdentity);
    const auto sections = readAllRecords<SectionRecord>(p.files.sections());
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(sections[3].StartNode, "2");
    EXPECT_EQ(sections[1].TerminalFlag, 1);
    EXPECT_FLOAT_EQ(sections[3].CalcFlow, 0.08f);
}

TEST(CalculationRun, FilesThatWouldNotChangeAreNotWritten) {
    Project p;
    p.write(rootFirst());
    ASSERT_EQ(p.run().outcome, CalculationOutcome::Calculated);
    const std::vector<std::filesystem::path> files{p.files.sections(), p.files.errors(), p.files.materials()};
    std::vector<std::pair<ino_t, std::int64_t>> before;
    for (const auto& f : files) {
        ASSERT_TRUE(std::filesystem::exists(f)) << f;
        before.push_back(identity(f));
    }
    // Calculated again: the same sections, results, (no) warnings and quantities.
    ASSERT_EQ(p.run().outcome, CalculationOutcome::Calculated);
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(identity(files[i]), before[i]) << files[i];
    // An error search that finds the project in order and without faults writes nothing.
    EXPECT_EQ(KontrolleraIndata(p.base, p.programDir, "", {}), 0);
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(identity(files[i]), before[i]) << files[i];
    // One that finds a fault writes the error file and leaves the sections alone.
    writeRecordAt(p.files.general(), 0, test::defaultGeneral());
    std::filesystem::remove(p.programDir / "Ror.rrm");
    EXPECT_EQ(KontrolleraIndata(p.base, p.programDir, "", {}), 3);
    EXPECT_EQ(identity(files[0]), before[0]);
    EXPECT_EQ(errorRecordCount(p.files.errors()), 3);
}

TEST(CalculationRun, AFailureAtAnyStepLeavesEveryFileOldOrNew) {
    // What a whole run leaves, from a copy of the same project.
    Project reference;
    reference.write(rootFirst());
    ASSERT_EQ(reference.run().outcome, CalculationOutcome::Calculated);
    const auto newSections = test::readBytes(reference.files.sections());
    const auto newMaterials = test::readBytes(reference.files.materials());
    ASSERT_FALSE(newMaterials.empty());
    // What the check alone leaves: it stands when the calculation after it fails.
    Project checkedOnly;
    checkedOnly.write(rootFirst());
    ASSERT_EQ(KontrolleraIndata(checkedOnly.base, checkedOnly.programDir, "", {}), 0);
    const auto checkedSections = test::readBytes(checkedOnly.files.sections());

    struct Case {
        const char* what;
        std::function<void(Project&)> prepare;
        std::function<void(Project&)> run;
    };
    auto runIt = [](Project& p) { EXPECT_ANY_THROW(p.run()); };
    // A non-empty folder at a file's name: that file cannot be replaced.
    auto folderAt = [](const std::filesystem::path& file) {
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
        std::ofstream(file / "x") << "x";
    };
    const std::vector<Case> cases = {
        {"the calculation fails (the riser's pipe register has no inner diameter)",
         [](Project& p) { test::writeRegisterFile(p.programDir, "Ror.rrm", {pipeRow(15, 0.0f)}); }, runIt},
        {"the section file cannot be written (the disk is full)", [](Project&) {},
         [](Project& p) {
             const test::LimitFileSize limit(3 * SectionRecord::Size);
             EXPECT_THROW(p.run(), IoError);
         }},
        {"the material file's name is a folder (nothing is renamed)",
         [&](Project& p) { folderAt(p.files.materials()); }, runIt},
        {"the error file's name is a folder (emptied last, after the renames)",
         [&](Project& p) { folderAt(p.files.errors()); }, runIt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Project p;
        p.write(rootFirst());
        // An earlier run's files, for each to be old or new.
        const std::vector<std::uint8_t> oldMaterials(2 * MaterialQuantityRecord::Size, 7);
        replaceFileContents(p.files.materials(), oldMaterials);
        writeAllRecords(p.files.errors(), std::vector<ErrorRecord>(2));
        const auto oldErrors = test::readBytes(p.files.errors());
        const auto oldSections = test::readBytes(p.files.sections());
        c.prepare(p);
        const bool materialsFolder = std::filesystem::is_directory(p.files.materials());
        const bool errorsFolder = std::filesystem::is_directory(p.files.errors());
        c.run(p);

        EXPECT_EQ(readRecordAt<GeneralRecord>(p.files.general(), 0).ResultsValid, 0);
        const auto sections = test::readBytes(p.files.sections());
        EXPECT_TRUE(sections == oldSections || sections == newSections || sections == checkedSections);
        if (!materialsFolder) {
            const auto materials = test::readBytes(p.files.materials());
            EXPECT_TRUE(materials == oldMaterials || materials == newMaterials);
        }
        if (!errorsFolder) {
            const auto errors = test::readBytes(p.files.errors());
            EXPECT_TRUE(errors == oldErrors || errors.empty());
        }
        EXPECT_EQ(hiddenFiles(p.dir.path()), std::vector<std::filesystem::path>{});
    }
}

TEST(CalculationRun, TheGeneralFileIsReadOnceAndKeepsWhatFollowsItsRecord) {
    Project p;
    p.write(rootFirst());
    // Results marked valid by an earlier run, and bytes after the record that the run never reads.
    GeneralRecord g = test::defaultGeneral();
    g.ResultsValid = 1;
    writeAllRecords(p.files.general(), std::vector<GeneralRecord>{g});
    const std::vector<std::uint8_t> after{1, 2, 3, 4, 5};
    {
        std::ofstream out(p.files.general(), std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(after.data()), static_cast<std::streamsize>(after.size()));
    }
    // What the general file holds when the check begins: the results already not valid.
    std::vector<std::uint8_t> whenChecking;
    CalcInputs inputs;
    inputs.projectPath = p.base;
    inputs.programDir = p.programDir;
    CalculationRunHooks hooks{[&](const std::string& s) {
                                  if (s == "Kontrollerar sträckor")
                                      whenChecking = test::readBytes(p.files.general());
                              },
                              {},
                              {}};
    EXPECT_EQ(runCalculationSteps(inputs, "", hooks).outcome, CalculationOutcome::Calculated);
    ASSERT_EQ(whenChecking.size(), GeneralRecord::Size + after.size());
    EXPECT_EQ(decodeRecord<GeneralRecord>(whenChecking).ResultsValid, 0);
    EXPECT_TRUE(std::equal(after.begin(), after.end(), whenChecking.end() - 5));

    const auto bytes = test::readBytes(p.files.general());
    ASSERT_EQ(bytes.size(), GeneralRecord::Size + after.size());
    const auto stored = decodeRecord<GeneralRecord>(bytes);
    EXPECT_EQ(stored.ResultsValid, 1);
    // The index circuit's section is written: the record came from this run, not the one before.
    EXPECT_NE(stored.IndexCircuitSection, g.IndexCircuitSection);
    EXPECT_TRUE(std::equal(after.begin(), after.end(), bytes.end() - 5));

    // A general file too short for its record ends the run before anything is written.
    const auto sections = test::readBytes(p.files.sections());
    test::writeBytes(p.files.general(), std::vector<std::uint8_t>(GeneralRecord::Size - 1, 0));
    EXPECT_THROW(p.run(), IoError);
    EXPECT_EQ(test::readBytes(p.files.sections()), sections);
    EXPECT_EQ(test::readBytes(p.files.general()).size(), GeneralRecord::Size - 1);
}

TEST(CalculationRun, AGeneralFileWithALargeTailHasOnlyItsRecordReadAndWritten) {
    // A general file that is its record followed by a gigabyte of holes and a few marked bytes
    // (damaged, or made sparse): the run reads and writes the record alone, last and in place, and
    // what follows stays as it was, holes included.
    constexpr std::uint64_t Tail = std::uint64_t{1} << 30;
    const std::vector<std::uint64_t> marked{GeneralRecord::Size, GeneralRecord::Size + Tail / 2,
                                            GeneralRecord::Size + Tail - 3};
    const std::vector<std::uint8_t> mark{0x4D, 0x61, 0x72};
    // The same project with a general file of its record alone gives the record to expect.
    Project reference;
    reference.write(rootFirst());
    ASSERT_EQ(reference.run().outcome, CalculationOutcome::Calculated);
    const auto calculatedRecord = test::readBytes(reference.files.general());
    ASSERT_EQ(calculatedRecord.size(), GeneralRecord::Size);

    Project p;
    p.write(rootFirst());
    GeneralRecord g = test::defaultGeneral();
    g.ResultsValid = 1; // an earlier run's
    writeAllRecords(p.files.general(), std::vector<GeneralRecord>{g});
    const auto general = p.files.general();
    test::extendWithHole(general, GeneralRecord::Size + Tail);
    for (std::uint64_t at : marked)
        test::writeAt(general, at, mark);
    const std::uint64_t blocks = test::allocatedBlocks(general);
    auto expectTailAsItWas = [&] {
        EXPECT_EQ(std::filesystem::file_size(general), GeneralRecord::Size + Tail);
        EXPECT_LE(test::allocatedBlocks(general), blocks);
        for (std::uint64_t at : marked)
            EXPECT_EQ(test::readAt(general, at, mark.size()), mark) << at;
    };

    // The run in a process of its own, which tells its outcome and then its syncs, a line each.
    const test::ChildUse use = test::useInAChild([&] {
        std::ostringstream told;
        observeSyncs([&](const std::filesystem::path& synced, bool isFolder) {
            told << isFolder << ' ' << synced.string() << '\n';
        });
        const CalculationOutcome outcome = p.run().outcome;
        return std::to_string(static_cast<int>(outcome)) + '\n' + told.str();
    });
    ASSERT_TRUE(use.finished) << use.told;
    std::istringstream told(use.told);
    int outcome = -1;
    told >> outcome;
    EXPECT_EQ(outcome, static_cast<int>(CalculationOutcome::Calculated));
    std::vector<std::pair<std::filesystem::path, bool>> syncs;
    for (bool isFolder = false; told >> isFolder;) {
        std::string synced;
        told.ignore(1);
        std::getline(told, synced);
        syncs.emplace_back(synced, isFolder);
    }
    ASSERT_GT(use.bytesRead, 0u);
    // The other files are a few kilobytes each.
    EXPECT_LT(use.bytesRead, std::uint64_t{1} << 20);
    EXPECT_LT(use.bytesWritten, std::uint64_t{1} << 20);
    EXPECT_LT(use.peakGrowthKB, 300u * 1024);
    expectTailAsItWas();
    EXPECT_EQ(test::readAt(general, 0, GeneralRecord::Size), calculatedRecord);
    // Results not valid at the start; the sections and the material quantities on the disk, then
    // their folder; the general record, results valid, after them.
    const std::vector<std::pair<std::filesystem::path, bool>> expectedSyncs{{general, false},
                                                                            {p.files.sections(), false},
                                                                            {p.files.materials(), false},
                                                                            {p.dir.path(), true},
                                                                            {general, false}};
    EXPECT_EQ(syncs, expectedSyncs);

    // A run whose other files cannot be put in place leaves the results not valid, the tail as it was.
    std::filesystem::remove(p.files.materials());
    std::filesystem::create_directory(p.files.materials());
    std::ofstream(p.files.materials() / "x") << "x";
    EXPECT_THROW(p.run(), IoError);
    expectTailAsItWas();
    EXPECT_EQ(decodeRecord<GeneralRecord>(test::readAt(general, 0, GeneralRecord::Size)).ResultsValid, 0);
}

TEST(CalculationRun, TheProjectsFilesAreReplacedUnderTheNamesTheyHave) {
    // Files copied from Windows: the extensions in another case, each found once for the run.
    Project p;
    p.write(rootFirst());
    ASSERT_EQ(p.run().outcome, CalculationOutcome::Calculated);
    const std::vector<std::pair<std::string, std::string>> renames{
        {"Hus.rd1", "Hus.RD1"}, {"Hus.rd2", "Hus.Rd2"}, {"Hus.rf", "Hus.RF"}, {"Hus.rmd", "Hus.rMD"}};
    for (const auto& [from, to] : renames)
        std::filesystem::rename(p.dir / from, p.dir / to);
    // The sections as entered again, so that every file changes.
    std::vector<SectionRecord> entered = rootFirst();
    entered.insert(entered.begin(), SectionRecord{});
    writeAllRecords(p.dir / "Hus.Rd2", entered);
    writeAllRecords(p.dir / "Hus.rMD", std::vector<MaterialQuantityRecord>(1));
    writeAllRecords(p.dir / "Hus.RF", std::vector<ErrorRecord>(1));

    ASSERT_EQ(p.run().outcome, CalculationOutcome::Calculated);
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(p.dir.path()))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"Hus.RD1", "Hus.Rd2", "Hus.RF", "Hus.rMD", "program"}));
    EXPECT_EQ(readAllRecords<SectionRecord>(p.dir / "Hus.Rd2")[3].StartNode, "2");
    EXPECT_EQ(test::readBytes(p.dir / "Hus.RF").size(), 0u);
    EXPECT_GT(readAllRecords<MaterialQuantityRecord>(p.dir / "Hus.rMD").size(), 1u);
    EXPECT_EQ(readRecordAt<GeneralRecord>(p.dir / "Hus.RD1", 0).ResultsValid, 1);
}

TEST(CalculationRun, StrayBytesAfterTheLastSectionGoOnlyWithARewrite) {
    // Bytes of a partial record after the last whole section (damage the program did not make).
    // Where the check changes no record the section file is not written at all; where the run
    // reorders or calculates, the file is written from its whole records.
    const std::vector<std::uint8_t> stray{0xA1, 0xB2, 0xC3};
    auto failingRegister = [](Project& p) {
        test::writeRegisterFile(p.programDir, "Ror.rrm", {pipeRow(15, 0.0f)}); // inner diameter 0
    };
    auto missingRegister = [](Project& p) { std::filesystem::remove(p.programDir / "Ror.rrm"); };
    auto search = [](Project& p) { return KontrolleraIndata(p.base, p.programDir, "", {}); };
    struct Case {
        const char* what;
        bool calculatedBefore; // marked, in order and calculated: the check changes no record
        std::function<void(Project&)> prepare;
        std::function<void(Project&)> act;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"error search without faults", true, [](Project&) {}, [&](Project& p) { EXPECT_EQ(search(p), 0); },
         true},
        {"error search with faults", true, missingRegister, [&](Project& p) { EXPECT_EQ(search(p), 3); },
         true},
        {"run stopping on faults", true, missingRegister,
         [](Project& p) { EXPECT_EQ(p.run().outcome, CalculationOutcome::FaultsFound); }, true},
        {"failing calculation", true, failingRegister, [](Project& p) { EXPECT_THROW(p.run(), CalcError); },
         true},
        {"error search that reorders", false, [](Project&) {}, [&](Project& p) { EXPECT_EQ(search(p), 0); },
         false},
        {"run that reorders and calculates", false, [](Project&) {},
         [](Project& p) { EXPECT_EQ(p.run().outcome, CalculationOutcome::Calculated); }, false},
        {"calculation that changes no record", true, [](Project&) {},
         [](Project& p) { EXPECT_EQ(p.run().outcome, CalculationOutcome::Calculated); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same project without the stray bytes gives what a rewrite must give.
        Project reference;
        Project p;
        for (Project* q : {&reference, &p}) {
            q->write(rootFirst());
            if (c.calculatedBefore) {
                ASSERT_EQ(q->run().outcome, CalculationOutcome::Calculated);
            }
            c.prepare(*q);
        }
        c.act(reference);
        const auto rewritten = test::readBytes(reference.files.sections());

        auto stored = test::readBytes(p.files.sections());
        stored.insert(stored.end(), stray.begin(), stray.end());
        test::writeBytes(p.files.sections(), stored);
        const auto storedIdentity = identity(p.files.sections());
        c.act(p);
        const auto after = test::readBytes(p.files.sections());
        if (c.kept) {
            EXPECT_EQ(after.size(), stored.size());
            EXPECT_TRUE(after == stored);
            EXPECT_EQ(identity(p.files.sections()), storedIdentity);
        } else {
            ASSERT_EQ(after.size() % SectionRecord::Size, 0u);
            EXPECT_TRUE(after == rewritten);
        }
    }
}

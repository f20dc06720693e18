/*
 * Tests runCalculationSteps on a small heating project in a temporary folder. The Project fixture
 * writes a program folder with one pipe register and a three-section net, then runs the steps with
 * hooks that record each call in trace. The tests compare that trace and the returned outcome, and
 * read back the general record's ResultsValid flag and the section file. They cover a clean run,
 * stopping on faults, the 1000-section limit, cutting a blank last section, a calculation that
 * throws, and how findErrorSection maps an error record back to a section.
 */
#include <gtest/gtest.h>

#include "calc/CalculationRun.h"
#include "model/Errors.h"
#include "model/RecordFile.h"
#include "support/ProjectFixture.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::calc;

namespace {

// Builds one pipe register row in which only the dimension and the inner diameter vary. An inner
// diameter of 0 is what makes the calculation throw in FailedRunLeavesResultsInvalid.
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
    // Status calls are stored with a "status:" prefix, so they stay apart from the bare "close"
    // and "show" entries.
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
        // The three lambdas fill the hooks in order: status, close, show. A clean run records
        // close and then three statuses, and never calls show.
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
    // ResultsValid is 1 only after a run whose calculation finished.
    EXPECT_EQ(readRecordAt<GeneralRecord>(p.files.general(), 0).ResultsValid, 1);
    // The root carries both radiators: 0.05 + 0.03 m³/h.
    EXPECT_FLOAT_EQ(readRecordAt<SectionRecord>(p.files.sections(), 3).CalcFlow, 0.08f);
}

TEST(CalculationRun, FaultsStopBeforeTheCalculation) {
    Project p;
    auto sections = readAllRecords<SectionRecord>(p.files.sections());
    // sections[1] is the first real section. "Saknas" names a material with no register file,
    // which gives exactly one fault.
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
        // Marks the stored results valid, as an earlier run would have left them.
        g.ResultsValid = 1;
        test::writeProject(p.base, g, c.sections);
        const auto before = test::readBytes(p.files.sections());
        EXPECT_EQ(p.run().outcome, c.outcome);
        // The bytes must differ, so the section file was rewritten, and the flag must already be
        // 0.
        EXPECT_NE(test::readBytes(p.files.sections()), before);
        EXPECT_EQ(readRecordAt<GeneralRecord>(p.files.general(), 0).ResultsValid, 0);
    }
    // Too many sections: refused before anything changes.
    Project p;
    GeneralRecord g = test::defaultGeneral();
    g.ResultsValid = 1;
    std::vector<SectionRecord> many;
    // Builds a chain 2 -> 1, 3 -> 2, ..., 1002 -> 1001, which is 1001 sections and one over the
    // 1000 that still calculate.
    for (int i = 0; i < 1001; ++i)
        many.push_back(test::makeSection(std::to_string(i + 2), std::to_string(i + 1), "Ror", 1, 0.01f));
    test::writeProject(p.base, g, many);
    EXPECT_EQ(p.run().outcome, CalculationOutcome::TooManySections);
    // The flag stays 1 because the limit is checked before any file is written.
    EXPECT_EQ(readRecordAt<GeneralRecord>(p.files.general(), 0).ResultsValid, 1);
}

TEST(CalculationRun, BlankLastSectionIsCutOnlyWithTwoOrMoreSections) {
    Project p;
    p.write({test::makeSection("3", "2", "Ror", 5, 0.05f), test::makeSection("4", "2", "Ror", 5, 0.03f),
             test::makeSection("2", "1", "Ror", 10, 0), test::makeSection("", "", "Ror")});
    auto result = p.run();
    EXPECT_EQ(result.outcome, CalculationOutcome::Calculated);
    EXPECT_EQ(result.sectionCount, 3);
    // The blank fourth section was removed from the file itself, not just skipped in the count.
    EXPECT_EQ(sectionCount(p.files.sections()), 3);

    // A blank section that is not the last stays and is reported (start equals end).
    Project q;
    q.write({test::makeSection("", "", "Ror"), test::makeSection("3", "1", "Ror", 5, 0.05f)});
    EXPECT_EQ(q.run().outcome, CalculationOutcome::FaultsFound);
    EXPECT_EQ(sectionCount(q.files.sections()), 2);

    // The only section of a project is never cut, so the project keeps a section to enter.
    Project lone;
    lone.write({test::makeSection("", "", "Ror")});
    // Cutting returns false when the blank section is the only one.
    EXPECT_FALSE(cutBlankLastSection(lone.files.sections()));
    EXPECT_EQ(lone.run().outcome, CalculationOutcome::FaultsFound);
    EXPECT_EQ(sectionCount(lone.files.sections()), 1);
    // Two records are read back: record 0 plus the single kept section.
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
    // The empty trace shows the limit refusal comes even before the close hook.
    EXPECT_TRUE(p.trace.empty());
    many.pop_back();
    p.write(many);
    // 1000 sections in a chain are calculated.
    EXPECT_EQ(p.run().outcome, CalculationOutcome::Calculated);
}

TEST(CalculationRun, FailedRunLeavesResultsInvalid) {
    Project p;
    std::filesystem::remove(p.programDir / "Ror.rrm");
    // The row for dimension 15 now has inner diameter 0, so the calculation throws CalcError.
    test::writeRegisterFile(p.programDir, "Ror.rrm", {pipeRow(15, 0.0f)}); // inner diameter 0
    EXPECT_THROW(p.run(), CalcError);
    // The flag was cleared before the calculation started, so the failure leaves it at 0.
    EXPECT_EQ(readRecordAt<GeneralRecord>(p.files.general(), 0).ResultsValid, 0);
}

TEST(CalculationRun, ErrorRecordCountAndSectionLookup) {
    test::TempDir dir;
    EXPECT_EQ(errorRecordCount(dir / "none.rf"), 0);

    // s[0] stands for record 0 and holds no section, so sections are numbered 1 to 3. Sections 1
    // and 3 both run A -> B.
    std::vector<SectionRecord> s(4);
    s[1] = test::makeSection("A", "B");
    s[2] = test::makeSection("C", "B");
    s[3] = test::makeSection("A", "B"); // doubled numbering
    // Builds an error record from a section number and its two nodes.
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
    };
    // If a check fails, the section number and start node are printed to show which case it was.
    for (const auto& c : cases)
        EXPECT_EQ(findErrorSection(s, c.e), c.expected) << c.e.SectionNumber << c.e.StartNode;
}

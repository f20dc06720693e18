#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "calc/NetworkCalculation.h"
#include "calc/StoredValues.h"
#include "model/Errors.h"
#include "model/RecordFile.h"
#include "support/DenyWrites.h"
#include "support/ProjectFixture.h"
#include "support/TempDir.h"
#include "support/ThreeSectionNetwork.h"

using namespace vesklar;
using namespace vesklar::calc;

namespace {

// The three-section network of support/ThreeSectionNetwork.h in a temporary folder, with water
// of ρ = 1000 kg/m³, ν = 1 mm²/s and minimum flow 10 l/h.
struct Network {
    test::TempDir dir;
    std::filesystem::path programDir = dir / "program";
    std::filesystem::path project = dir / "Villa";
    ProjectFiles files{project};

    Network() {
        std::filesystem::create_directory(programDir);
        test::writeThreeSectionRegisters(programDir);
        write(test::threeSectionNetwork());
    }

    void write(const std::vector<SectionRecord>& sections, GeneralRecord g = water()) {
        test::writeProject(project, g, sections);
        // Record 0 holds no section; its bytes must survive the run.
        auto all = readAllRecords<SectionRecord>(files.sections());
        all[0].InfoText = "record 0";
        writeAllRecords(files.sections(), all);
        // A warning of an earlier run.
        ErrorRecord old;
        old.Message = "gammal varning";
        writeAllRecords(files.errors(), std::vector<ErrorRecord>{old});
    }

    static GeneralRecord water() {
        GeneralRecord g = test::defaultGeneral();
        g.PlantName1 = "Villa Vesklar";
        g.Density = 1000;
        g.Viscosity = 1.0f;
        g.MinFlow = 10;
        g.ResultsValid = 1;
        return g;
    }

    std::vector<std::string> run() {
        std::vector<std::string> status;
        CalcInputs in;
        in.projectPath = project;
        in.programDir = programDir;
        in.status = [&status](const std::string& s) { status.push_back(s); };
        RunCalculation(in);
        return status;
    }
};

void expectNear(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 2e-5 + 1e-9) << what;
}

} // namespace

TEST(RunCalculation, ThreeSectionsAgainstAHandCalculation) {
    Network n;
    auto status = n.run();
    EXPECT_EQ(status, (std::vector<std::string>{"Beräkning pågår      ", "Beräkning klar       "}));

    auto s = readAllRecords<SectionRecord>(n.files.sections());
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].InfoText, "record 0");
    const SectionRecord &b = s[1], &c = s[2], &a = s[3];

    // All three are laminar (Re < 2320), so R = 64/Re / d · v² · ρ / 2 = 32 · ν · ρ · v / d²
    // = 0.032 · v / d², and v = q / (d² · 3.1415 · 900).
    //
    // B: q = 0.025 · 2 = 0.05 m³/h. Row 15: v = 0.05 / 0.723802 = 0.069080, R = 8.63496 > 5.
    //    Row 20: v = 0.05 / 1.130940 = 0.0442110, Re = 884.2, R = 3.53688 <= 5: dimension 20.
    //    Friction drop 10 · 3.53688 = 35.3688. Single resistances v² · (2 · 0.5 + 1) · 500 = 1.95461.
    //    Throttle valve: last connection <= 0.02 is row 2 (0.016): vc = 0.0690797, r = 0.64,
    //    ζ = 0.8 · 0.36² = 0.10368, connection loss 0.10368 · 500 · vc² = 0.247381.
    //    Transition code 2 into A: r = 0.044211 / 0.053053 = 0.833333, ζ = 2.16424 · r + 0.084666
    //    = 1.888199, loss 1.888199 · 500 · 0.053053² = 2.657304.
    //    Single resistances 1.95461 + 0.247381 + 2.657304 = 4.859298. Valve drop
    //    9.81 · (100 · 0.05 / 2)² = 61.3125. Section drop 4.859298 + 35.3688 + 61.3125 = 101.5406.
    EXPECT_FLOAT_EQ(b.CalcFlow, 0.05f);
    EXPECT_FLOAT_EQ(b.Flow, 0.025f);
    EXPECT_EQ(b.PipeDimension, 20);
    EXPECT_EQ(b.InnerDiameter, 0.02f);
    expectNear(b.Velocity, 0.0442110, "B velocity");
    expectNear(b.FrictionGradient, 3.53688, "B gradient");
    expectNear(b.FrictionDrop, 35.3688, "B friction drop");
    EXPECT_EQ(b.ThrottleValveDimension, 15);
    EXPECT_EQ(b.ThrottleValveKind, "Stryp");
    EXPECT_FLOAT_EQ(b.ThrottleKvDrop, 2.0f);
    expectNear(b.SingleResistanceDrop, 4.859298, "B single resistances");
    expectNear(b.ValvePressureDrop, 61.3125, "B valve drop");
    expectNear(b.SectionPressureDrop, 101.5406, "B section drop");

    // C: q = 0.004 is below the minimum 10 / 1000 = 0.01 m³/h. Row 15: v = 0.01 / 0.723802
    //    = 0.0138159, R = 1.72699 <= 5: dimension 15. Friction drop 5 · 1.72699 = 8.63496.
    //    Single resistances v² · 0.5 · 500 = 0.0477201. Transition code 1: va = the largest
    //    velocity of the code-2 sections ending in node 2 (B, 0.044211), vb = 0.053053: r = 0.833333,
    //    ζ = 1.07167 · r - 0.153 = 0.740058, loss 0.740058 · 500 · 0.053053² = 1.041500.
    //    Single resistances 1.089220; no valves; section drop 1.089220 + 8.63496 = 9.724183.
    EXPECT_FLOAT_EQ(c.CalcFlow, 0.01f);
    EXPECT_EQ(c.PipeDimension, 15);
    expectNear(c.Velocity, 0.0138159, "C velocity");
    expectNear(c.FrictionGradient, 1.72699, "C gradient");
    expectNear(c.FrictionDrop, 8.63496, "C friction drop");
    expectNear(c.SingleResistanceDrop, 1.089220, "C single resistances");
    EXPECT_EQ(c.ValvePressureDrop, 0.0f);
    expectNear(c.SectionPressureDrop, 9.724183, "C section drop");

    // A: Flow = the feeders' sum 0.05 + 0.01 = 0.06 m³/h, times flow factor 1. Row 15:
    //    R = 10.36196 > 5; row 20: v = 0.06 / 1.130940 = 0.0530532, R = 4.24426: dimension 20.
    //    Friction drop 20 · 4.24426 = 84.8851. Single resistances v² · 4 · 0.5 · 500 = 2.814643.
    //    Shut-off valve: last connection <= 0.02 is row 2 (0.02, KvDrop 4): its connection velocity
    //    equals the pipe's bit for bit, so code 4 gives no loss. Root: no transition loss.
    //    Valve drop 9.81 · (100 · 0.06 / 4)² = 22.0725; section drop 2.814643 + 84.8851 + 22.0725
    //    = 109.7723.
    EXPECT_FLOAT_EQ(a.Flow, 0.06f);
    EXPECT_FLOAT_EQ(a.CalcFlow, 0.06f);
    EXPECT_EQ(a.PipeDimension, 20);
    expectNear(a.Velocity, 0.0530532, "A velocity");
    expectNear(a.FrictionGradient, 4.24426, "A gradient");
    expectNear(a.FrictionDrop, 84.8851, "A friction drop");
    EXPECT_EQ(a.ShutOffValveDimension, 20);
    EXPECT_FLOAT_EQ(a.ShutOffKv, 4.0f);
    expectNear(a.SingleResistanceDrop, 2.814643, "A single resistances");
    expectNear(a.ValvePressureDrop, 22.0725, "A valve drop");
    expectNear(a.SectionPressureDrop, 109.7723, "A section drop");

    auto g = readRecordAt<GeneralRecord>(n.files.general(), 0);
    EXPECT_EQ(g.ResultsValid, 1);
    EXPECT_EQ(g.PlantName1, "Villa Vesklar");
    EXPECT_EQ(readAllRecords<ErrorRecord>(n.files.errors()).size(), 0u); // emptied, no warnings
}

TEST(RunCalculation, SecondRunGivesTheSameBytes) {
    Network n;
    n.run();
    auto first = test::readBytes(n.files.sections());
    n.run();
    EXPECT_EQ(test::readBytes(n.files.sections()), first);
}

TEST(RunCalculation, AFailedRunLeavesTheSectionsAndMarksResultsNotValid) {
    struct Case {
        const char* what;
        bool calcError;
        std::function<void(Network&)> spoil;
    } cases[] = {
        {"viscosity 0", true,
         [](Network& n) {
             GeneralRecord g = Network::water();
             g.Viscosity = 0;
             writeRecordAt(n.files.general(), 0, g);
         }},
        {"pipe row with inner diameter 0", true,
         [](Network& n) {
             auto rows = readRegister(n.programDir / "Ror.rrm");
             rows[0].InnerDiameter = 0;
             writeAllRecords(n.programDir / "Ror.rrm", rows);
         }},
        {"missing shut-off register", false,
         [](Network& n) { std::filesystem::remove(n.programDir / "Kul.rvm"); }},
    };
    for (const auto& c : cases) {
        Network n;
        c.spoil(n);
        auto before = test::readBytes(n.files.sections());
        if (c.calcError)
            EXPECT_THROW(n.run(), CalcError) << c.what;
        else
            EXPECT_THROW(n.run(), IoError) << c.what;
        EXPECT_EQ(test::readBytes(n.files.sections()), before) << c.what;
        EXPECT_EQ(readRecordAt<GeneralRecord>(n.files.general(), 0).ResultsValid, 0) << c.what;
        EXPECT_EQ(readAllRecords<ErrorRecord>(n.files.errors()).size(), 0u) << c.what;
    }
}

TEST(RunCalculation, AFolderThatRefusesWritesLeavesTheFilesWhole) {
    struct Case {
        const char* what;
        test::DenyWrites::Files files;
        std::uint8_t resultsValid; // as the general record holds it afterwards
    } cases[] = {
        // The general record cannot even be marked: every file stays as it was.
        {"read-only files", test::DenyWrites::Files::ReadOnly, 1},
        // Records are written in place, but no new section file can be made beside the old one.
        {"files writable in place", test::DenyWrites::Files::Writable, 0},
    };
    for (const auto& c : cases) {
        Network n;
        const auto sections = test::readBytes(n.files.sections());
        {
            test::DenyWrites deny(n.dir.path(), c.files);
            EXPECT_THROW(n.run(), IoError) << c.what;
        }
        EXPECT_EQ(test::readBytes(n.files.sections()), sections) << c.what;
        EXPECT_EQ(readRecordAt<GeneralRecord>(n.files.general(), 0).ResultsValid, c.resultsValid) << c.what;
        EXPECT_FALSE(fileExists(n.files.materials())) << c.what;
    }
}

TEST(RunCalculation, ProjectWithoutSections) {
    Network n;
    n.write({});
    n.run();
    EXPECT_EQ(readAllRecords<SectionRecord>(n.files.sections()).size(), 1u);
    EXPECT_EQ(readRecordAt<GeneralRecord>(n.files.general(), 0).ResultsValid, 1);
}

TEST(RunCalculation, ADamagedValueEndsTheRunNamingIt) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Section 1 is B (3 - 2, terminal), section 3 is A (2 - 1, the root).
    struct Case {
        std::function<void(GeneralRecord&, std::vector<SectionRecord>&)> spoil;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[&](GeneralRecord& g, auto&) { g.EndPressure = inf; },
         "Allmänna indata: sluttrycket är inget ändligt tal (inf)"},
        {[&](GeneralRecord& g, auto&) { g.SupplyTemp = nan; },
         "Allmänna indata: framledningstemperaturen är inget ändligt tal (nan)"},
        {[&](GeneralRecord& g, auto&) { g.Density = -inf; },
         "Allmänna indata: densiteten är inget ändligt tal (inf)"},
        {[&](auto&, auto& s) { s[3].Length = nan; }, "sträcka 3 (2 - 1): längden är inget ändligt tal (nan)"},
        {[&](auto&, auto& s) { s[1].Flow = inf; }, "sträcka 1 (3 - 2): flödet är inget ändligt tal (inf)"},
        {[&](auto&, auto& s) { s[1].FlowFactor = nan; },
         "sträcka 1 (3 - 2): flödesfaktorn är inget ändligt tal (nan)"},
        {[&](auto&, auto& s) { s[3].ExtraPressureDrop = inf; },
         "sträcka 3 (2 - 1): extra tryckfallet är inget ändligt tal (inf)"},
        {[&](auto&, auto& s) { s[2].ZetaSum = nan; },
         "sträcka 2 (4 - 2): zeta-summan är inget ändligt tal (nan)"},
        {[&](auto&, auto& s) { s[2].Bends = -inf; },
         "sträcka 2 (4 - 2): antalet böjar är inget ändligt tal (inf)"},
        {[&](auto&, auto& s) { s[1].ControlValveKvsWanted = inf; },
         "sträcka 1 (3 - 2): önskat Kvs för styrventilen är inget ändligt tal (inf)"},
        // Two damaged fields: the first in the record is named.
        {[&](auto&, auto& s) {
             s[1].FlowFactor = inf;
             s[1].ZetaSum = nan;
         },
         "sträcka 1 (3 - 2): zeta-summan är inget ändligt tal (nan)"},
        {[&](auto&, auto& s) { s[2].Length = -5; }, "sträcka 2 (4 - 2): längden är negativ"},
        {[&](auto&, auto& s) { s[1].Flow = -0.01f; },
         "sträcka 1 (3 - 2): flödet (värmeeffekten) är negativt"},
        {[&](auto&, auto& s) { s[3].ExtraPressureDrop = -100; },
         "sträcka 3 (2 - 1): extra tryckfallet är negativt"},
        {[&](auto&, auto& s) { s[2].ExtraVolume = -3; }, "sträcka 2 (4 - 2): extra vattenvolymen är negativ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Network n;
        GeneralRecord g = Network::water();
        auto sections = readAllRecords<SectionRecord>(n.files.sections());
        c.spoil(g, sections);
        writeRecordAt(n.files.general(), 0, g);
        writeAllRecords(n.files.sections(), sections);
        const auto before = test::readBytes(n.files.sections());
        try {
            n.run();
            ADD_FAILURE() << "calculated";
        } catch (const CalcError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(test::readBytes(n.files.sections()), before);
        EXPECT_EQ(readRecordAt<GeneralRecord>(n.files.general(), 0).ResultsValid, 0);
        EXPECT_FALSE(std::filesystem::exists(n.files.materials()));
    }
    // A distribution section's stored flow is replaced by the run, whatever it held.
    Network n;
    auto sections = readAllRecords<SectionRecord>(n.files.sections());
    sections[3].Flow = -1;
    writeAllRecords(n.files.sections(), sections);
    n.run();
    // B: 0.025 · 2 = 0.05 m³/h; C: 0.004 below the minimum 10 l/h, so 0.01 m³/h.
    EXPECT_FLOAT_EQ(readRecordAt<SectionRecord>(n.files.sections(), 3).Flow, 0.05f + 0.01f);
}

TEST(RunCalculation, AResultThatIsNotFiniteIsFoundInEveryFloatOfASection) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Every float field of a section, in record order.
    const std::vector<float SectionValues::*> floats = {&SectionValues::Length,
                                                        &SectionValues::Flow,
                                                        &SectionValues::ExtraPressureDrop,
                                                        &SectionValues::ZetaSum,
                                                        &SectionValues::ThrottleKvMin,
                                                        &SectionValues::ThrottleKvMax,
                                                        &SectionValues::ThrottleKvSetting,
                                                        &SectionValues::ThrottleKvDrop,
                                                        &SectionValues::DiffPressureMax,
                                                        &SectionValues::DiffPressureMin,
                                                        &SectionValues::ThrottleKvFixed,
                                                        &SectionValues::ShutOffKv,
                                                        &SectionValues::ShutOffKvFixed,
                                                        &SectionValues::Bends,
                                                        &SectionValues::InnerDiameter,
                                                        &SectionValues::ValvePressureDrop,
                                                        &SectionValues::Velocity,
                                                        &SectionValues::SingleResistanceDrop,
                                                        &SectionValues::FrictionGradient,
                                                        &SectionValues::FrictionDrop,
                                                        &SectionValues::RequiredPressure,
                                                        &SectionValues::ThrottlePressure,
                                                        &SectionValues::SectionPressureDrop,
                                                        &SectionValues::CalcFlow,
                                                        &SectionValues::FlowFactor,
                                                        &SectionValues::ControlValveKvs,
                                                        &SectionValues::ControlValveKvsWanted};
    auto calculated = [] {
        CalcState state{std::filesystem::path("program")};
        state.sections.resize(4);
        const char* nodes[][2] = {{"", ""}, {"A", "B"}, {"B", "C"}, {"C", "D"}};
        for (std::size_t k = 1; k < 4; ++k) {
            state.sections[k].StartNode = nodes[k][0];
            state.sections[k].EndNode = nodes[k][1];
            state.sections[k].Length = 12.5f;
            state.sections[k].RequiredPressure = 3000.0f;
        }
        return state;
    };
    auto messageOf = [](const CalcState& state) -> std::string {
        try {
            checkResultsFinite(state);
        } catch (const CalcError& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(messageOf(calculated()), "");
    for (std::size_t f = 0; f < floats.size(); ++f)
        for (const float bad : {inf, -inf, nan}) {
            SCOPED_TRACE(testing::Message() << "field " << f << " value " << bad);
            CalcState state = calculated();
            state.sections[2].*floats[f] = bad;
            const std::string message = messageOf(state);
            const std::string end =
                std::string(" är inget ändligt tal (") + (std::isnan(bad) ? "nan" : "inf") + ")";
            EXPECT_EQ(message.rfind("sträcka 2 (B - C): ", 0), 0u) << message;
            ASSERT_GE(message.size(), end.size());
            EXPECT_EQ(message.substr(message.size() - end.size()), end);
        }
    // The first section, and within it the first field in the record, is named.
    CalcState state = calculated();
    state.sections[3].Length = nan;
    state.sections[2].Velocity = inf;
    state.sections[2].ZetaSum = nan;
    EXPECT_EQ(messageOf(state), "sträcka 2 (B - C): zeta-summan är inget ändligt tal (nan)");
    state.sections[2].ControlValveKvsWanted = inf;
    state.sections[2].Length = -inf;
    EXPECT_EQ(messageOf(state), "sträcka 2 (B - C): längden är inget ändligt tal (inf)");
}

TEST(RunCalculation, AValueOutOfRangeIsNeverStored) {
    // A pipe register row with an infinite bend coefficient would give an infinite single
    // resistance: the register is damaged and the run ends before anything is written.
    Network n;
    auto rows = readRegister(n.programDir / "Ror.rrm");
    rows[2].BendZeta = std::numeric_limits<float>::infinity();
    writeAllRecords(n.programDir / "Ror.rrm", rows);
    const auto before = test::readBytes(n.files.sections());
    EXPECT_THROW(n.run(), IoError);
    EXPECT_EQ(test::readBytes(n.files.sections()), before);

    // The last guard before the files are written names any value that is not finite.
    CalcState state(n.programDir);
    state.general = Network::water();
    const auto stored = readAllRecords<SectionRecord>(n.files.sections());
    state.sections.assign(stored.begin(), stored.end());
    EXPECT_NO_THROW(checkResultsFinite(state));
    state.sections[2].RequiredPressure = std::numeric_limits<float>::infinity();
    try {
        checkResultsFinite(state);
        ADD_FAILURE() << "passed";
    } catch (const CalcError& e) {
        EXPECT_EQ(std::string(e.what()), "sträcka 2 (4 - 2): erforderligt tryck är inget ändligt tal (inf)");
    }
    state.sections[2].RequiredPressure = 0;
    state.general.NetworkVolume = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(checkResultsFinite(state), CalcError);
}

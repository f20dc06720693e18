#include <gtest/gtest.h>

#include <cmath>

#include "calc/RunCalculation.h"
#include "model/Errors.h"
#include "model/RecordFile.h"
#include "support/ProjectFixture.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::calc;

namespace {

RegisterRecord row(std::int16_t dimension, float innerDiameter) {
    RegisterRecord r;
    r.Dimension = dimension;
    r.InnerDiameter = innerDiameter;
    return r;
}

// A network of three sections in a temporary folder:
//
//   node 3 --B--> node 2 --A--> node 1 (root)
//   node 4 --C--/
//
// Water: ρ = 1000 kg/m³, ν = 1 mm²/s, minimum flow 10 l/h. Pipe "Ror": dimensions 15, 20, 25
// with inner diameters 0.016, 0.020, 0.025 m, each with a maximum gradient of 5 Pa/m, roughness
// 0.05 mm and bend coefficient 0.5. Throttle valve "Injust" (kind "Stryp") with connections
// 0.012, 0.016, 0.021 m and KvDrop 2.0 in its first row; shut-off valve "Kul" with connections
// 0.015, 0.020, 0.025 m and KvDrop 3, 4, 5.
struct Network {
    test::TempDir dir;
    std::filesystem::path programDir = dir / "program";
    std::filesystem::path project = dir / "Villa";
    ProjectFiles files{project};

    Network() {
        std::filesystem::create_directory(programDir);
        std::vector<RegisterRecord> pipe{row(15, 0.016f), row(20, 0.02f), row(25, 0.025f)};
        for (auto& r : pipe) {
            r.MaxGradient = 5;
            r.Roughness = 0.00005f;
            r.BendZeta = 0.5f;
        }
        test::writeRegisterFile(programDir, "Ror.rrm", pipe);
        std::vector<RegisterRecord> throttle{row(10, 0.012f), row(15, 0.016f), row(20, 0.021f)};
        for (std::size_t i = 0; i < 3; ++i) {
            throttle[i].KvDrop = 2.0f + static_cast<float>(i);
            throttle[i].KvMin = 0.1f;
            throttle[i].KvMax = 1.5f;
        }
        test::writeRegisterFile(programDir, "Injust.rvm", throttle, "Stryp");
        std::vector<RegisterRecord> shutOff{row(15, 0.015f), row(20, 0.02f), row(25, 0.025f)};
        for (std::size_t i = 0; i < 3; ++i)
            shutOff[i].KvDrop = 3.0f + static_cast<float>(i);
        test::writeRegisterFile(programDir, "Kul.rvm", shutOff, "Avst");

        SectionRecord b = test::makeSection("3", "2", "Ror", 10.0f, 0.025f);
        b.TerminalFlag = 1;
        b.FlowFactor = 2.0f;
        b.Bends = 2;
        b.ZetaSum = 1.0f;
        b.TransitionCode = 2;
        b.ThrottleValve = "Injust";
        SectionRecord c = test::makeSection("4", "2", "Ror", 5.0f, 0.004f);
        c.TerminalFlag = 1;
        c.ZetaSum = 0.5f;
        c.TransitionCode = 1;
        SectionRecord a = test::makeSection("2", "1", "Ror", 20.0f, 0.0f);
        a.Bends = 4;
        a.TransitionCode = 3;
        a.ShutOffValve = "Kul";
        write({b, c, a});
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

TEST(RunCalculation, ProjectWithoutSections) {
    Network n;
    n.write({});
    n.run();
    EXPECT_EQ(readAllRecords<SectionRecord>(n.files.sections()).size(), 1u);
    EXPECT_EQ(readRecordAt<GeneralRecord>(n.files.general(), 0).ResultsValid, 1);
}

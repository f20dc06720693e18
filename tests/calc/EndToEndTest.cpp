// Whole calculations of small radiator networks, from project files written here through the input
// check and every pass, checked against hand calculations; and the example project shipped with the
// program.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <tuple>

#include "ProjectTable.h"
#include "calc/CheckAndCalculate.h"
#include "calc/InputCheck.h"
#include "model/RecordFile.h"
#include "model/Registers.h"
#include "support/ProjectFixture.h"
#include "support/RegisterRows.h"
#include "support/TempDir.h"
#include "support/TextFiles.h"

using namespace vesklar;
using namespace vesklar::calc;

namespace {

RegisterRecord pipeRow(std::int16_t dimension, float innerDiameter, float roughness, float bendZeta) {
    RegisterRecord r;
    r.Dimension = dimension;
    r.InnerDiameter = innerDiameter;
    r.MaxGradient = 100;
    r.Roughness = roughness;
    r.BendZeta = bendZeta;
    return r;
}

RegisterRecord valveRow(std::int16_t dimension, float connection, float kvs, float kvMin, float kvMax,
                        float kvDrop) {
    RegisterRecord r = test::registerRow(dimension, connection, kvs, kvMin, kvMax);
    r.KvDrop = kvDrop;
    r.KvFixed = kvDrop;
    return r;
}

// The registers of the test networks:
//   Stal   steel pipe, roughness 0.05 mm, bend ζ 0.5: 10/0.0126, 15/0.0161, 20/0.0217, 25/0.0273 m
//   Koppar copper pipe, roughness 0.0015 mm, bend ζ 0.6 (12, 15) and 0.5 (18, 22):
//          12/0.010, 15/0.013, 18/0.016, 22/0.020 m; every pipe row allows 100 Pa/m
//   Inj    "Stryp"  dim/connection/KvMin/KvMax: 10/0.0126/0.04/0.9, 15/0.0161/0.05/1.8,
//                   20/0.0217/0.10/3.5; KvDrop 2.5 in every row
//   Inj2   "Stryp"  15/0.0161/0.5/2.0, 20/0.0217/0.8/3.5, 25/0.0273/1.5/6.0; KvDrop 2.0
//   Radv   "FastKv" dim/connection/Kvs/KvMin/KvMax/KvDrop: 10/0.0095/0.7/0.03/0.6/0.6,
//                   15/0.0125/1.0/0.05/0.9/0.9
//   DiffR  "Diff"   10/0.0126/1.0/0.1/1.0/1.0, 15/0.0161/1.6/0.1/1.6/1.6, 20/0.0217/2.5/0.2/2.5/2.5;
//                   flow 0.03..0.6 m³/h (row 10), controlled pressure 4000..20000 Pa
//   Kul    "Avst"   dim/connection/KvDrop: 15/0.015/16, 20/0.020/28, 25/0.025/45, 32/0.032/80
//   Styr   "Styr"   dim 15 (connection 0.0161) Kvs 0.25 0.4 0.5 0.63 0.8 1.0 1.6;
//                   dim 20 (connection 0.0217) Kvs 2.5 4.0
void writeRegisters(const std::filesystem::path& programDir) {
    std::filesystem::create_directory(programDir);
    test::writeRegisterFile(programDir, "Stal.rrm",
                            {pipeRow(10, 0.0126f, 0.00005f, 0.5f), pipeRow(15, 0.0161f, 0.00005f, 0.5f),
                             pipeRow(20, 0.0217f, 0.00005f, 0.5f), pipeRow(25, 0.0273f, 0.00005f, 0.5f)});
    test::writeRegisterFile(programDir, "Koppar.rrm",
                            {pipeRow(12, 0.010f, 0.0000015f, 0.6f), pipeRow(15, 0.013f, 0.0000015f, 0.6f),
                             pipeRow(18, 0.016f, 0.0000015f, 0.5f), pipeRow(22, 0.020f, 0.0000015f, 0.5f)});
    test::writeRegisterFile(programDir, "Inj.rvm",
                            {valveRow(10, 0.0126f, 0, 0.04f, 0.9f, 2.5f),
                             valveRow(15, 0.0161f, 0, 0.05f, 1.8f, 2.5f),
                             valveRow(20, 0.0217f, 0, 0.10f, 3.5f, 2.5f)},
                            KindThrottle);
    test::writeRegisterFile(programDir, "Inj2.rvm",
                            {valveRow(15, 0.0161f, 0, 0.5f, 2.0f, 2.0f),
                             valveRow(20, 0.0217f, 0, 0.8f, 3.5f, 2.0f),
                             valveRow(25, 0.0273f, 0, 1.5f, 6.0f, 2.0f)},
                            KindThrottle);
    test::writeRegisterFile(
        programDir, "Radv.rvm",
        {valveRow(10, 0.0095f, 0.7f, 0.03f, 0.6f, 0.6f), valveRow(15, 0.0125f, 1.0f, 0.05f, 0.9f, 0.9f)},
        KindFixedKv);
    std::vector<RegisterRecord> diff{valveRow(10, 0.0126f, 1.0f, 0.1f, 1.0f, 1.0f),
                                     valveRow(15, 0.0161f, 1.6f, 0.1f, 1.6f, 1.6f),
                                     valveRow(20, 0.0217f, 2.5f, 0.2f, 2.5f, 2.5f)};
    const float flowLimits[][2] = {{0.03f, 0.6f}, {0.05f, 1.0f}, {0.1f, 1.6f}};
    for (std::size_t i = 0; i < diff.size(); ++i) {
        diff[i].FlowMin = flowLimits[i][0];
        diff[i].FlowMax = flowLimits[i][1];
        diff[i].DiffPressureMin = 4000;
        diff[i].DiffPressureMax = 20000;
    }
    test::writeRegisterFile(programDir, "DiffR.rvm", diff, KindDiff);
    test::writeRegisterFile(programDir, "Kul.rvm",
                            {valveRow(15, 0.015f, 16, 0, 0, 16), valveRow(20, 0.020f, 28, 0, 0, 28),
                             valveRow(25, 0.025f, 45, 0, 0, 45), valveRow(32, 0.032f, 80, 0, 0, 80)},
                            KindShutOff);
    std::vector<RegisterRecord> control;
    for (float kvs : {0.25f, 0.4f, 0.5f, 0.63f, 0.8f, 1.0f, 1.6f})
        control.push_back(valveRow(15, 0.0161f, kvs, 0, 0, 0));
    for (float kvs : {2.5f, 4.0f})
        control.push_back(valveRow(20, 0.0217f, kvs, 0, 0, 0));
    test::writeRegisterFile(programDir, "Styr.rvm", control, KindControl);
}

struct SectionInput {
    const char* start;
    const char* end;
    const char* material;
    std::int16_t fixedDimension;
    float length;
    float flow; // m³/h
    float bends;
    float zetaSum;
    std::int16_t transitionCode;
    std::int16_t extraVolume;
    float extraPressureDrop;
    const char* throttle;
    const char* shutOff;
    const char* control;
};

SectionRecord section(const SectionInput& in) {
    SectionRecord s = test::makeSection(in.start, in.end, in.material, in.length, in.flow);
    s.FixedDimension = in.fixedDimension;
    s.Bends = in.bends;
    s.ZetaSum = in.zetaSum;
    s.TransitionCode = in.transitionCode;
    s.ExtraVolume = in.extraVolume;
    s.ExtraPressureDrop = in.extraPressureDrop;
    s.ThrottleValve = in.throttle;
    s.ShutOffValve = in.shutOff;
    s.ControlValve = in.control;
    return s;
}

// A project in a temporary folder with the registers above, calculated the way the calculation
// button does it: input check, then the calculation.
struct Project {
    test::TempDir dir;
    std::filesystem::path programDir = dir / "program";
    std::filesystem::path base = dir / "Hus";
    ProjectFiles files{base};
    int errorListShown = 0;

    Project(const GeneralRecord& general, const std::vector<SectionInput>& inputs) {
        writeRegisters(programDir);
        std::vector<SectionRecord> sections;
        for (const auto& in : inputs)
            sections.push_back(section(in));
        test::writeProject(base, general, sections);
    }

    CalculationOutcome run(const std::string& defaultValve) {
        CalcInputs inputs;
        inputs.projectPath = base;
        inputs.programDir = programDir;
        inputs.basicThrottlingText = 1500;
        CalculationRunHooks hooks{{}, {}, [this] { ++errorListShown; }};
        return runCalculationSteps(inputs, defaultValve, hooks).outcome;
    }

    std::vector<SectionRecord> sections() const { return readAllRecords<SectionRecord>(files.sections()); }
    // Changes stored sections before a run, for the fields the input table leaves at their defaults.
    void edit(const std::function<void(std::vector<SectionRecord>&)>& change) const {
        auto all = sections();
        change(all);
        writeAllRecords(files.sections(), all);
    }
    GeneralRecord general() const { return readRecordAt<GeneralRecord>(files.general(), 0); }
};

// Tolerance: relative 2e-5 by default. The hand calculations carry seven significant digits and
// round to float where the stored values are floats, but not at every intermediate sum the run
// rounds; throttle pressures and presettings (differences of sums built over several passes) get
// 5e-5.
void expectNear(double actual, double expected, const std::string& what, double relative = 2e-5) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * relative + 1e-6) << what;
}

using MaterialRow = std::tuple<std::string, int, float, float, std::string>;

std::vector<MaterialRow> materialRows(const ProjectFiles& files) {
    std::vector<MaterialRow> rows;
    for (const auto& m : readAllRecords<MaterialQuantityRecord>(files.materials()))
        rows.emplace_back(m.Name, m.Dimension, m.Kv, m.Quantity, m.UnitText);
    return rows;
}

} // namespace

// A villa's radiator system with three branches from the boiler's distribution node 1:
//
//   21 --s1--> 3      radiator, steel, no valve given: gets the default valve "Inj"
//   22 --s2--> 3      air heater, steel, "Inj" and control valve "Styr" (authority 50 %)
//    3 --s3--> 1      steel, fixed dimension 25, shut-off "Kul"
//   11 --s4--> 2      radiator, copper, "Radv"
//   12 --s5--> 2      radiator, copper, "Radv"
//    2 --s6--> 1      copper, differential-pressure valve "DiffR"
//    1 --s7--> 0      boiler, steel, shut-off "Kul"; the pump gives an end pressure of 26000 Pa
//
// Water ρ = 988 kg/m³, ν = 0.5615 mm²/s; basic throttling G = 1500 Pa; minimum flow 10 l/h.
// Velocities v = q / (d² · 3.1415 · 900); Re = v · d / ν; friction R = λ / d · v² · ρ / 2, λ by
// Colebrook-White iterated on x = 1/√λ (x_next = −2·log10(2.51·x/Re + k/(3.7·d)) until the step is
// below 0.01), in 2320 <= Re < 3500 blended with 64/2320. dp(Kv) = 9.81 · (100 · q / Kv)².
// A connection or transition loss is ζ · ρ · vb² / 2, code 4: ζ = 0.8 · (1 − va/vb)².
TEST(EndToEnd, RadiatorSystemWithThreeBranches) {
    GeneralRecord g = test::defaultGeneral();
    g.EndPressure = 26000;
    Project p(g,
              {
                  // start end material fixed length flow bends ζ code volume extra throttle shut-off control
                  {"21", "3", "Stal", 0, 5, 0.035f, 2, 2.5f, 2, 3, 0, "", "", ""},
                  {"22", "3", "Stal", 0, 8, 0.25f, 4, 1.5f, 2, 2, 3000, "Inj", "", "Styr"},
                  {"3", "1", "Stal", 25, 10, 0, 3, 1.0f, 1, 0, 0, "", "Kul", ""},
                  {"11", "2", "Koppar", 0, 4, 0.05f, 2, 2.5f, 2, 6, 0, "Radv", "", ""},
                  {"12", "2", "Koppar", 0, 6, 0.04f, 2, 2.5f, 2, 5, 0, "Radv", "", ""},
                  {"2", "1", "Koppar", 0, 12, 0, 4, 1.0f, 2, 0, 0, "DiffR", "", ""},
                  {"1", "0", "Stal", 0, 6, 0, 6, 4.0f, 0, 45, 2500, "", "Kul", ""},
              });
    EXPECT_EQ(p.run("Inj"), CalculationOutcome::Calculated);
    EXPECT_EQ(p.errorListShown, 0);
    EXPECT_EQ(readAllRecords<ErrorRecord>(p.files.errors()).size(), 0u);

    auto s = p.sections();
    ASSERT_EQ(s.size(), 8u);
    // The file was in order: nothing moved, record 0 is untouched.
    EXPECT_EQ(s[0].StartNode, "");
    const std::string starts[] = {"21", "22", "3", "11", "12", "2", "1"};
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(s[k].StartNode, starts[k - 1]) << k;
    const std::uint8_t terminal[] = {1, 1, 0, 1, 1, 0, 0};
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(s[k].TerminalFlag, terminal[k - 1]) << k;

    // --- Pass 1: flows, pipes, friction, single resistances (ζ sum + bends · bend ζ) ---
    // s1: q = 0.035. Steel 10: v = 0.035 / 0.4488701 = 0.07797357, Re = 1749.72 (laminar),
    //     λ = 64 / Re = 0.03657731, R = 8.718926 <= 100: dimension 10. Friction 5 · R = 43.59463.
    //     Single resistances v² · (2 · 0.5 + 2.5) · 494 = 10.51211.
    // s2: q = 0.25. Steel 10: R = 426.9, steel 15: R = 126.4, both > 100. Steel 20: v = 0.1877764,
    //     Re = 7256.90, x: 7 -> 5.033143 -> 5.252854 -> 5.225367 -> 5.228758, λ = 0.03657656,
    //     R = 29.35972: dimension 20. Friction 8 · R = 234.8778. Single v² · (4 · 0.5 + 1.5) · 494
    //     = 60.96448.
    // s3: Flow = 0.035 + 0.25 = 0.285; the fixed dimension 25: v = 0.1352508, Re = 6575.86,
    //     x: 7 -> 4.998734 -> 5.238488 -> 5.206024 -> 5.210350, λ = 0.03683548, R = 12.19300.
    //     Friction 121.9300. Single v² · (3 · 0.5 + 1) · 494 = 22.59159.
    // s4: q = 0.05. Copper 12: v = 0.176844, Re = 3149.49 (blend): x: 4.8 -> 4.825495 -> 4.820941,
    //     λt = 0.0430265, λ = (λt · 829.49 + 0.0275862 · 350.51) / 1200 = 0.03779947, R = 58.3974.
    //     Friction 233.5896. Single v² · (2 · 0.6 + 2.5) · 494 = 57.16228.
    // s5: q = 0.04. Copper 12: v = 0.1414752, Re = 2519.59 (blend): x: 4.8 -> 4.633498 -> 4.663900
    //     -> 4.658269, λt = 0.0460841, λ = 0.03020316, R = 29.86346. Friction 179.1808. Single 36.58386.
    // s6: Flow = 0.05 + 0.04 = 0.09. Copper 12: R = 181.4 > 100. Copper 15: v = 0.1883546,
    //     Re = 4360.84, x: 7 -> 4.782899 -> 5.110626 -> 5.053684 -> 5.063313, λ = 0.03900591,
    //     R = 52.58555. Friction 631.0266. Single v² · (4 · 0.6 + 1) · 494 = 59.58793.
    // s7: Flow = 0.285 + 0.09 = 0.375. Steel 10: R = 909.3, 15: R = 265.6. Steel 20: v = 0.2816646,
    //     Re = 10885.3, x: 7 -> 5.300730 -> 5.468001 -> 5.450030 -> 5.451943, λ = 0.0336432,
    //     R = 60.76156. Friction 364.5693. Single v² · (6 · 0.5 + 4) · 494 = 274.3401.
    const float flows[] = {0.035f, 0.25f, 0.285f, 0.05f, 0.04f, 0.09f, 0.375f};
    const int dims[] = {10, 20, 25, 12, 12, 15, 20};
    const double velocities[] = {0.07797357, 0.1877764, 0.1352508, 0.176844, 0.1414752, 0.1883546, 0.2816646};
    const double gradients[] = {8.718926, 29.35972, 12.19300, 58.3974, 29.86346, 52.58555, 60.76156};
    const double frictionDrops[] = {43.59463, 234.8778, 121.9300, 233.5896, 179.1808, 631.0266, 364.5693};
    for (int k = 1; k <= 7; ++k) {
        const std::string at = "s" + std::to_string(k);
        EXPECT_FLOAT_EQ(s[k].CalcFlow, flows[k - 1]) << at;
        EXPECT_EQ(s[k].PipeDimension, dims[k - 1]) << at;
        expectNear(s[k].Velocity, velocities[k - 1], at + " velocity");
        expectNear(s[k].FrictionGradient, gradients[k - 1], at + " friction gradient");
        expectNear(s[k].FrictionDrop, frictionDrops[k - 1], at + " friction drop");
    }
    // A section that is not terminal keeps its feeders' sum as its flow.
    EXPECT_FLOAT_EQ(s[3].Flow, 0.285f);
    EXPECT_FLOAT_EQ(s[7].Flow, 0.375f);

    // --- Pass 2: valve sizes and connection losses ---
    // s1: default valve "Inj" with offset -1; last connection <= 0.0126 is row 10, one smaller is
    //     still row 10. Its connection equals the pipe: no loss.
    // s2: "Inj", last connection <= 0.0217 is row 20 (KvMin 0.10, KvMax 3.5); no loss.
    // s3: "Kul", last connection <= 0.0273 is row 25 (KvDrop 45): vc = 0.1612818, r = 0.8385997,
    //     ζ = 0.02084005, loss 0.2677912.
    // s4, s5: "Radv" (fixed Kv): first connection <= 0.010 is row 10 (Kvs 0.7): s4 vc = 0.1959491,
    //     r = 0.9025, ζ = 0.007605, loss 0.1442491; s5 loss 0.09231936.
    // s6: "DiffR", last connection <= 0.013 is row 10 (Kvs 1.0, flow 0.03..0.6: 0.09 is inside):
    //     vc = 0.2005035, r = 0.9394082, ζ = 0.002937089, loss 0.05832944.
    // s7: "Kul" row 20: vc = 0.3315826, r = 0.8494551, ζ = 0.018131, loss 0.9847642.
    EXPECT_EQ(s[1].ThrottleValve, "Inj");
    EXPECT_EQ(s[1].ValveSizeOffset, -1);
    const std::tuple<int, std::string, int, float, float, float> throttles[] = {
        // section, kind, dimension, KvMin, KvMax, fixed Kv
        {1, "Stryp", 10, 0.04f, 0.9f, 0.0f},  {2, "Stryp", 20, 0.10f, 3.5f, 0.0f},
        {4, "FastKv", 10, 0.03f, 0.6f, 0.7f}, {5, "FastKv", 10, 0.03f, 0.6f, 0.7f},
        {6, "Diff", 10, 0.1f, 1.0f, 1.0f},
    };
    for (const auto& [k, kind, dim, kvMin, kvMax, kvFixed] : throttles) {
        EXPECT_EQ(s[k].ThrottleValveKind, kind) << k;
        EXPECT_EQ(s[k].ThrottleValveDimension, dim) << k;
        EXPECT_FLOAT_EQ(s[k].ThrottleKvMin, kvMin) << k;
        EXPECT_FLOAT_EQ(s[k].ThrottleKvMax, kvMax) << k;
        EXPECT_FLOAT_EQ(s[k].ThrottleKvFixed, kvFixed) << k;
    }
    EXPECT_FLOAT_EQ(s[4].ThrottleKvDrop, 0.6f); // the register's first row
    EXPECT_FLOAT_EQ(s[6].DiffPressureMin, 4000.0f);
    EXPECT_FLOAT_EQ(s[6].DiffPressureMax, 20000.0f);
    EXPECT_EQ(s[3].ShutOffValveDimension, 25);
    EXPECT_FLOAT_EQ(s[3].ShutOffKv, 45.0f);
    EXPECT_EQ(s[7].ShutOffValveDimension, 20);
    EXPECT_FLOAT_EQ(s[7].ShutOffKv, 28.0f);

    // --- Pass 3: transition losses at the end node, section and valve drops ---
    // s1 (code 2 into s3): r = 0.07797357 / 0.1352508 = 0.5765108, ζ = 2.16424 · r + 0.084666
    //     = 1.332374, loss 12.04018. Single 10.51211 + 12.04018 = 22.55229.
    //     Valve dp(2.5) = 19.2276; section drop 22.55229 + 43.59463 + 19.2276 = 85.37452.
    // s2 (code 2 into s3): r = 1.388356, ζ = 3.089403, loss 27.91781; single 88.88229.
    //     Valve dp(2.5) = 981.0; section drop 88.88229 + 234.8778 + 3000 + 981 = 4304.760.
    // s3 (code 1): va = the largest velocity of the code-2 sections ending in node 1 (s6,
    //     0.1883546), vb = s7's 0.2816646: r = 0.6687196, ζ = 1.07167 · r − 0.153 = 0.5636467,
    //     loss 22.09013. Single 22.59159 + 0.2677912 + 22.09013 = 44.94952.
    //     Valve dp(45) = 3.934900; section drop 44.94952 + 121.93 + 3.9349 = 170.8144.
    // s4 (code 2 into s6): r = 0.9388889, ζ = 2.116647, loss 37.09606; single 94.40259.
    //     Valves dp(KvDrop 0.6) + dp(Kvs 0.7) = 681.2500 + 500.5102 = 1181.760; section drop 1509.752.
    // s5 (code 2 into s6): r = 0.7511111, ζ = 1.710251, loss 29.97362; single 66.64980.
    //     Valves 436.0 + 320.3265 = 756.3265; section drop 1002.157.
    // s6 (code 2 into s7): r = 0.6687196, ζ = 1.531936, loss 60.03878; single 119.6850.
    //     Valves 794.61 + 794.61 = 1589.22; section drop 2339.932.
    // s7 is the root: no transition loss. Single 275.3249; valve dp(28) = 17.59606; section drop
    //     275.3249 + 364.5693 + 2500 + 17.59606 = 3157.490.
    const double valveDrops[] = {19.2276, 981.0, 3.9349, 1181.76, 756.3265, 1589.22, 17.59606};
    const double sectionDrops[] = {85.37452, 4304.760, 170.8144, 1509.752, 1002.157, 2339.932, 3157.490};
    // s2 also carries the connection of its control valve (below).
    const double singles[] = {22.55229, 98.17528, 44.94952, 94.40259, 66.64980, 119.6850, 275.3249};
    for (int k = 1; k <= 7; ++k) {
        const std::string at = "s" + std::to_string(k);
        expectNear(s[k].ValvePressureDrop, valveDrops[k - 1], at + " valve drop");
        expectNear(s[k].SectionPressureDrop, sectionDrops[k - 1], at + " section drop");
        expectNear(s[k].SingleResistanceDrop, singles[k - 1], at + " single resistances");
    }

    // --- Balancing ---
    // Starting throttle pressures V = dp(KvMax) + G (every dp(KvMin) is far above G):
    //   V1 = 148.3611 + 1500 = 1648.361, V2 = 500.5102 + 1500 = 2000.510, V4 = 681.25 + 1500
    //   = 2181.25, V5 = 436.0 + 1500 = 1936.0, V6 = 794.61 + 1500 = 2294.61.
    // Pass 1:
    //   S1 = 85.37452 + 1648.361 = 1733.736.
    //   S2 = 4304.760 + 2000.510 = 6305.270. Control valve by authority p / (p + 6305.27) >= 50 %,
    //     largest first: Kvs 4.0 (p 383.2, 5.7 %), 2.5 (981.0, 13.5 %), 1.6 (2395.0, 27.5 %),
    //     1.0 (6131.25, 49.3 %), 0.8 (9580.078, 60.3 %): Kvs 0.8, dimension 15. Its connection:
    //     vc = 0.3411212, r = 0.5504683, ζ = 0.1616630, loss 9.29298. P2 = 4304.76 + 9589.371
    //     = 13894.13, S2 = 15894.64.
    //   S3 = 170.8144 + S2 = 16065.46; s1 takes 15894.64 − 1733.736 = 14160.91: V1 = 15809.27.
    //   S4 = 1509.752 + 2181.25 = 3691.002; S5 = 1002.157 + 1936 = 2938.157.
    //   S6 = 2339.932 + 2294.61 + S4 = 8325.544; s5 takes 752.8455: V5 = 2688.845.
    //     Diff: c = 8325.544 − 2294.61 − 794.61 = 5236.324 lies in 4000..20000; 5236 mod 1000 = 236,
    //     so 764 Pa go to s4 (the best branch): V4 = 2945.25, S6 = 9089.544.
    //   S7 = 3157.49 + S3 = 19222.95; s6 takes 16065.46 − 9089.544 = 6975.911: V6 = 9270.521.
    //     End pressure: 26000 − 19222.95 = 6777.055 to the root's first feeder s3, which has no
    //     throttle valve; its highest feeder s2 has one: V2 = 8777.564.
    // Pass 2: S1 = 15894.64, S2 = 22671.70, S3 = 22842.51, s1 takes 6777.054: V1 = 22586.32.
    //   S4 = 4455.002, S5 = 3691.002, s5 takes 764: V5 = 3452.845; S6 = 16065.46, c = 6000.324:
    //   a whole 6000, nothing. S7 = 26000; s6 takes 6777.055: V6 = 16047.58.
    // Pass 3: S1 = S2 = 22671.70, S3 = 22842.51, S4 = S5 = 4455.002, S6 = 22842.51, c = 6000.324,
    //   S7 = 26000.0: nothing moves.
    // Control valve again (s2 is terminal): connection 9.29298, budget B = 1500 + dp(3.5) = 2000.510,
    //   X = 8777.564 + 9.29298 + 9580.078 − 2000.510 = 16366.43. Rows fitting p + connection
    //   <= X + 1, in the sorted order 4.0 2.5 1.6 1.0 0.8 0.63 0.5 0.4 0.25: up to 0.63
    //   (15447.85 + 9.29298 = 15457.14); 0.5 needs 24534.29. The last fitting is 0.63, same
    //   connection (d = 0): V2 = 2000.510 + 16366.43 − 9.29298 − 15447.85 = 2909.797.
    // Results: presetting Kv = √9.81 · 100 · q / √V.
    const double required[] = {22671.70, 22671.70, 22842.51, 4455.002, 4455.002, 22842.51, 26000.0};
    const double throttlePressures[] = {22586.32, 2909.797, 0, 2945.25, 3452.845, 16047.58, 0};
    const double settings[] = {0.07294236, 1.451587, 0, 0.2885649, 0.2132092, 0.2225217, 0};
    for (int k = 1; k <= 7; ++k) {
        const std::string at = "s" + std::to_string(k);
        expectNear(s[k].RequiredPressure, required[k - 1], at + " required pressure");
        expectNear(s[k].ThrottlePressure, throttlePressures[k - 1], at + " throttle pressure", 5e-5);
        expectNear(s[k].ThrottleKvSetting, settings[k - 1], at + " presetting", 5e-5);
        EXPECT_EQ(s[k].ValveStatus, "") << at;
    }
    EXPECT_EQ(s[2].ControlValveDimension, 15);
    EXPECT_FLOAT_EQ(s[2].ControlValveKvs, 0.63f);
    // s6: RequiredPressure − dp(Kvs) = 22842.51 − 794.61 = 22047.90 is above the 20000 Pa the valve
    // controls.
    EXPECT_EQ(s[6].FlowStatus, "Max=20000 Pa");
    for (int k : {1, 2, 3, 4, 5, 7})
        EXPECT_EQ(s[k].FlowStatus, "") << k;

    // --- Index circuit: each terminal's throttling beyond its open valve, summed to the root ---
    //   s1: 22586.32 − dp(0.9) 148.3611 = 22437.96 (s3 and s7 take nothing);
    //   s2: 2909.797 − dp(3.5) 500.5102 = 2409.287;
    //   s4: 2945.25 − 681.25 + (16047.58 − 794.61) = 17517.0; s5: 3016.846 + 15252.97 = 18269.8.
    //   The lowest, below the root's 26000, is s2.
    GeneralRecord general = p.general();
    EXPECT_EQ(general.IndexCircuitSection, 2);
    EXPECT_EQ(general.IndexCircuitText, "22 - 3");

    // --- Water volume: (10 · d)² · 3.1415 / 4 · 10 · L + extra, litres ---
    //   s1 0.6234307 + 3, s2 2.958602 + 2, s3 5.853321, s4 0.31415 + 6, s5 0.471225 + 5,
    //   s6 1.592741, s7 2.218951 + 45: 75.03242.
    expectNear(general.NetworkVolume, 75.03242, "water volume");
    EXPECT_EQ(general.ResultsValid, 1);

    // --- Material quantities: every size of every type used, in the order the slots name them ---
    // Pipes: s1 names Stal first, s4 Koppar. Stal 10: 5 m (s1); 20: 8 + 6 m (s2, s7); 25: 10 m (s3).
    // Koppar 12: 4 + 6 m (s4, s5); 15: 12 m (s6). Throttle valves: Inj (Stryp, Kv 0) s1 row 10 and
    // s2 row 20; Radv (FastKv, Kv = Kvs) two of row 10; DiffR (Diff, Kv = Kvs) one of row 10.
    // Shut-off: Kul 25 (s3), 20 (s7). Control valves: Styr 15 with Kvs 0.63 (s2).
    const std::vector<MaterialRow> expected = {
        {"Stal", 10, 0.0f, 5.0f, "m"},   {"Stal", 15, 0.0f, 0.0f, "m"},    {"Stal", 20, 0.0f, 14.0f, "m"},
        {"Stal", 25, 0.0f, 10.0f, "m"},  {"Koppar", 12, 0.0f, 10.0f, "m"}, {"Koppar", 15, 0.0f, 12.0f, "m"},
        {"Koppar", 18, 0.0f, 0.0f, "m"}, {"Koppar", 22, 0.0f, 0.0f, "m"},  {"Inj", 10, 0.0f, 1.0f, "st"},
        {"Inj", 15, 0.0f, 0.0f, "st"},   {"Inj", 20, 0.0f, 1.0f, "st"},    {"Radv", 10, 0.7f, 2.0f, "st"},
        {"Radv", 15, 1.0f, 0.0f, "st"},  {"DiffR", 10, 1.0f, 1.0f, "st"},  {"DiffR", 15, 1.6f, 0.0f, "st"},
        {"DiffR", 20, 2.5f, 0.0f, "st"}, {"Kul", 15, 0.0f, 0.0f, "st"},    {"Kul", 20, 0.0f, 1.0f, "st"},
        {"Kul", 25, 0.0f, 1.0f, "st"},   {"Kul", 32, 0.0f, 0.0f, "st"},    {"Styr", 15, 0.25f, 0.0f, "st"},
        {"Styr", 15, 0.4f, 0.0f, "st"},  {"Styr", 15, 0.5f, 0.0f, "st"},   {"Styr", 15, 0.63f, 1.0f, "st"},
        {"Styr", 15, 0.8f, 0.0f, "st"},  {"Styr", 15, 1.0f, 0.0f, "st"},   {"Styr", 15, 1.6f, 0.0f, "st"},
        {"Styr", 20, 2.5f, 0.0f, "st"},  {"Styr", 20, 4.0f, 0.0f, "st"},
    };
    EXPECT_EQ(materialRows(p.files), expected);
}

// A small plant entered root first, so that the input check has to reorder it, with the faults a
// calculation reports instead of refusing:
//
//    2 --> 1   air heater, steel, q 0.3 m³/h, "Inj2": re-selected one size smaller
//    3 --> 1   radiator, copper, q 0.05 m³/h, "Inj2": cannot take the basic throttling (warnings)
//              and cannot be set to what it must take ("Går ej")
//    4 --> 1   towel rail, copper, 0.004 m³/h · flow factor 1.5, no valve and no default valve
//    1 --> 0   boiler, steel, flow factor 1.1, end pressure 22000 Pa
TEST(EndToEnd, ReorderedPlantWithWarningsAndValvesThatCannotBeSet) {
    GeneralRecord g = test::defaultGeneral();
    g.EndPressure = 22000;
    Project p(g,
              {
                  // start end material fixed length flow bends ζ code volume extra throttle shut-off control
                  {"1", "0", "Stal", 0, 6, 0, 2, 1.0f, 0, 30, 4000, "", "", ""},
                  {"2", "1", "Stal", 0, 12, 0.3f, 4, 2.0f, 2, 0, 0, "Inj2", "", ""},
                  {"3", "1", "Koppar", 0, 7, 0.05f, 2, 2.5f, 2, 0, 0, "Inj2", "", ""},
                  {"4", "1", "Koppar", 0, 3, 0.004f, 2, 2.5f, 0, 7, 0, "", "", ""},
              });
    p.edit([](std::vector<SectionRecord>& s) {
        s[1].FlowFactor = 1.1f;
        s[4].FlowFactor = 1.5f;
    });
    EXPECT_EQ(p.run(""), CalculationOutcome::CalculatedWithWarnings);
    EXPECT_EQ(p.errorListShown, 1);

    // The order check moved the three feeders in front of the root; record 0 keeps a copy of the
    // last one moved, which is no section.
    auto s = p.sections();
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].StartNode, "4");
    const std::string starts[] = {"2", "3", "4", "1"};
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(s[k].StartNode, starts[k - 1]) << k;

    // Flows: s3 0.004 · 1.5 = 0.006 is below the minimum 10 l/h, so 0.01. The root carries
    // 0.3 + 0.05 + 0.01 = 0.36 (stored as its Flow) times 1.1 = 0.396.
    // Pipes: s1 steel 20 (R 10: 599.0, 15: 176.3, 20: v 0.2253317, Re 8708.28, λ 0.035179,
    // R 40.66261); s2 copper 12 (v 0.176844, R 58.3974 as in the villa's s4); s3 copper 12 laminar
    // (v 0.03536881, Re 629.899, λ 0.1016037, R 6.278808); s4 steel 20 (v 0.2974378, Re 11494.9,
    // λ 0.03329568, R 67.0575).
    EXPECT_FLOAT_EQ(s[3].CalcFlow, 0.01f);
    EXPECT_FLOAT_EQ(s[3].Flow, 0.004f);
    EXPECT_FLOAT_EQ(s[4].Flow, 0.36f);
    expectNear(s[4].CalcFlow, 0.396, "root flow", 1e-6);
    const int dims[] = {20, 12, 12, 20};
    const double gradients[] = {40.66261, 58.3974, 6.278808, 67.0575};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(s[k].PipeDimension, dims[k - 1]) << k;
        expectNear(s[k].FrictionGradient, gradients[k - 1], "gradient s" + std::to_string(k));
    }

    // Section drops:
    // s1: single v² · (4 · 0.5 + 2) · 494 = 100.3301; "Inj2" row 20 fits the pipe exactly (no
    //     connection loss); code 2 into the root: r = 0.7575758, ζ = 1.724242, loss 75.35593;
    //     friction 12 · 40.66261 = 487.9513; valve dp(KvDrop 2.0) = 2207.25: 2870.888.
    // s2: single 57.16228 + connection to "Inj2" row 15 (0.0161 > 0.010: none fits, row 1):
    //     vc = 0.06822423, r = 2.5921, ζ = 2.027827, loss 4.662674; code 2: r = 0.5945581,
    //     ζ = 1.371432, loss 59.93681: single 121.7618; friction 408.7818; valve dp(2.0)
    //     = 61.3125: 591.8561.
    // s3: single 2.286491 + friction 18.83642 = 21.12291. s4: 87.40761 + 402.345 + 4000 = 4489.752.
    const double sectionDrops[] = {2870.888, 591.8561, 21.12291, 4489.752};
    for (int k = 1; k <= 4; ++k)
        expectNear(s[k].SectionPressureDrop, sectionDrops[k - 1], "section drop s" + std::to_string(k));

    // Balancing. s1: dp(KvMin 0.8) = 13795.31 > G, V1 = dp(3.5) 720.7347 + 1500 = 2220.735.
    // s2: dp(KvMin 0.5) = 981 <= G = 1500: the valve cannot take the basic throttling, two warnings,
    // V2 = dp(2.0) = 61.3125. s3: no valve, V3 = 0.
    // Pass 1: S = 5091.623, 653.1686, 21.12291; best s1; s2 takes 4438.454 (V2 4499.767), s3 takes
    //   5070.500 (V3 5070.500); S4 = 4489.752 + 5091.623 = 9581.375; the end pressure's
    //   22000 − 9581.375 = 12418.62 go to the root's first feeder s1: V1 = 14639.36.
    // Pass 2: S1 = 17510.25, S2 = S3 = 5091.623, each takes 12418.62: V2 = 16918.39,
    //   V3 = 17489.12; S4 = 22000.0. Pass 3 moves nothing.
    const std::vector<std::tuple<int, int, std::string, std::string, std::string>> warnings = {
        {0, 2, "3", "1", "Strypventil klarar ej grundstrypning"},
        {0, 2, "3", "1", "Grundstrypning ej medräknad"},
    };
    std::vector<std::tuple<int, int, std::string, std::string, std::string>> written;
    for (const auto& e : readAllRecords<ErrorRecord>(p.files.errors()))
        written.emplace_back(e.Kind, e.SectionNumber, e.StartNode, e.EndNode, e.Message);
    EXPECT_EQ(written, warnings);

    // Results.
    // s1: V1 = 14639.36 > dp(KvMin) = 13795.31, so the valve is selected again with the needed
    //     Kv √9.81 · 100 · 0.3 / √14639.36 = 0.7765953: row 15 (KvMin 0.5) can close to it, row 20
    //     (KvMin 0.8) cannot: row 15. Its connection: vc = 0.4093454, r = 0.5504683, ζ = 0.161663,
    //     loss 13.38189 instead of 0: single 175.6861 + 13.38189 = 189.0679, throttle pressure
    //     14639.36 − 13.38189 = 14625.98, presetting 0.7769505 (not below 0.5).
    EXPECT_EQ(s[1].ThrottleValveDimension, 15);
    EXPECT_FLOAT_EQ(s[1].ThrottleKvMin, 0.5f);
    EXPECT_FLOAT_EQ(s[1].ThrottleKvMax, 2.0f);
    expectNear(s[1].SingleResistanceDrop, 189.0679, "s1 single resistances");
    expectNear(s[1].ThrottlePressure, 14625.98, "s1 throttle pressure", 5e-5);
    expectNear(s[1].ThrottleKvSetting, 0.7769505, "s1 presetting", 5e-5);
    EXPECT_EQ(s[1].ValveStatus, "");
    // s2: needed Kv √9.81 · 100 · 0.05 / √16918.39 = 0.1203996; even the first row closes only to
    //     0.5: it stays, "Går ej".
    EXPECT_EQ(s[2].ThrottleValveDimension, 15);
    expectNear(s[2].ThrottlePressure, 16918.39, "s2 throttle pressure", 5e-5);
    expectNear(s[2].ThrottleKvSetting, 0.1203996, "s2 presetting", 5e-5);
    EXPECT_EQ(s[2].ValveStatus, "Går ej");
    // s3: terminal without valve: "Ej vent" with what it would have to take.
    EXPECT_EQ(s[3].ThrottleValve, "");
    EXPECT_EQ(s[3].ValveStatus, "Ej vent");
    expectNear(s[3].ThrottlePressure, 17489.12, "s3 throttle pressure", 5e-5);
    EXPECT_EQ(s[4].ValveStatus, "");
    const double required[] = {17510.25, 17510.25, 17510.25, 22000.0};
    for (int k = 1; k <= 4; ++k)
        expectNear(s[k].RequiredPressure, required[k - 1], "required s" + std::to_string(k));

    // Index circuit: s1 14625.98 − dp(2.0) 2207.25 = 12418.73; s2 16918.39 − 61.3125 = 16857.08;
    // s3 (no valve) 17489.12; the root adds nothing. s1 is lowest.
    GeneralRecord general = p.general();
    EXPECT_EQ(general.IndexCircuitSection, 1);
    EXPECT_EQ(general.IndexCircuitText, "2 - 1");
    // Water volume, sections 1 to 4 only: 4.437903 + 0.5497625 + (0.2356125 + 7) + (2.218951 + 30)
    // = 44.44223 (record 0's copy of s3 would add 7 more).
    expectNear(general.NetworkVolume, 44.44223, "water volume");

    // Materials: Stal 20 12 + 6 m, Koppar 12 7 + 3 m; two "Inj2" of size 15 (one re-selected).
    const std::vector<MaterialRow> expected = {
        {"Stal", 10, 0.0f, 0.0f, "m"},   {"Stal", 15, 0.0f, 0.0f, "m"},    {"Stal", 20, 0.0f, 18.0f, "m"},
        {"Stal", 25, 0.0f, 0.0f, "m"},   {"Koppar", 12, 0.0f, 10.0f, "m"}, {"Koppar", 15, 0.0f, 0.0f, "m"},
        {"Koppar", 18, 0.0f, 0.0f, "m"}, {"Koppar", 22, 0.0f, 0.0f, "m"},  {"Inj2", 15, 0.0f, 2.0f, "st"},
        {"Inj2", 20, 0.0f, 0.0f, "st"},  {"Inj2", 25, 0.0f, 0.0f, "st"},
    };
    EXPECT_EQ(materialRows(p.files), expected);
}

// Two radiators behind a branch balancing valve that cannot take all the branch's surplus, and an
// air heater whose control valve the user chose by its Kvs:
//
//   11 --s1--> 2   radiator, copper, "Radv"
//   12 --s2--> 2   radiator, copper, "Radv"
//    2 --s3--> 1   copper, "Inj2" (closes to Kv 0.5 at most)
//   21 --s4--> 1   air heater, steel, "Inj" and "Styr" with the Kvs 1.0 chosen
//    1 --s5--> 0   boiler, steel, no end pressure
TEST(EndToEnd, CappedBranchValveAndChosenControlValve) {
    Project p(test::defaultGeneral(),
              {
                  // start end material fixed length flow bends ζ code volume extra throttle shut-off control
                  {"11", "2", "Koppar", 0, 4, 0.05f, 2, 2.5f, 2, 0, 0, "Radv", "", ""},
                  {"12", "2", "Koppar", 0, 6, 0.04f, 2, 2.5f, 2, 0, 0, "Radv", "", ""},
                  {"2", "1", "Koppar", 0, 12, 0, 4, 1.0f, 2, 0, 0, "Inj2", "", ""},
                  {"21", "1", "Stal", 0, 8, 0.25f, 4, 1.5f, 2, 0, 3000, "Inj", "", "Styr"},
                  {"1", "0", "Stal", 0, 6, 0, 6, 4.0f, 0, 0, 2500, "", "", ""},
              });
    p.edit([](std::vector<SectionRecord>& s) { s[4].ControlValveKvsWanted = 1.0f; });
    EXPECT_EQ(p.run("Inj"), CalculationOutcome::Calculated);
    auto s = p.sections();
    ASSERT_EQ(s.size(), 6u);

    // Section drops (pipes as in the first network; the root now carries 0.34 m³/h: steel 20,
    // v = 0.2553759, Re 9869.38, λ = 0.03429483, R = 50.91615):
    // s1, s2 as the first network's s4, s5: 1509.752 and 1002.157.
    // s3: copper 15, single 59.58793; "Inj2" row 15 (none fits 0.013): vc = 0.1228036,
    //     r = 1.533787, ζ = 0.2279428, loss 1.698147; code 2 into the root: r = 0.7375583,
    //     ζ = 1.680919, loss 54.15437; friction 631.0266; valve dp(KvDrop 2.0) = 198.6525: 945.1196.
    // s4: steel 20, single 60.96448; code 2: r = 0.7352941, ζ = 1.676019, loss 53.99649; friction
    //     234.8778, extra 3000, valve dp(2.5) = 981: 4330.839.
    // s5: single v² · (6 · 0.5 + 4) · 494 = 225.5198, friction 305.4969, extra 2500: 3031.017.
    const double sectionDrops[] = {1509.752, 1002.157, 945.1196, 4330.839, 3031.017};
    for (int k = 1; k <= 5; ++k)
        expectNear(s[k].SectionPressureDrop, sectionDrops[k - 1], "section drop s" + std::to_string(k));

    // Balancing. Start: V1 = 681.25 + 1500 = 2181.25, V2 = 436 + 1500 = 1936, V3 = 198.6525 + 1500
    // = 1698.652 (its cap dp(KvMin 0.5) = 3178.44), V4 = 500.5102 + 1500 = 2000.510.
    // Pass 1: S1 = 3691.002, S2 = 2938.157 (takes 752.8455: V2 = 2688.845), S3 = 945.1196 + 1698.652
    //   + 3691.002 = 6334.774. S4 = 4330.839 + 2000.510, then the chosen Kvs 1.0 (not the 0.8 the
    //   authority would give): dp 6131.25 + connection 9.29298: S4 = 12471.89. S5 = 3031.017 + S4
    //   = 15502.91. s3's branch has 12471.89 − 6334.774 = 6137.12 over: s3 takes up to its cap
    //   (V3 = 3178.44), the rest 1698.652 + 6137.12 − 3178.44 = 4657.331 goes on to s3's highest
    //   feeder s2: V2 = 7346.176.
    // Pass 2: S2 = 8348.333 is now the best at node 2, s1 takes 4657.331: V1 = 6838.581; S3 = S4
    //   = 12471.89. Pass 3 moves nothing.
    // The control valve is chosen again but keeps the user's Kvs; its connection is the same row's.
    const double required[] = {8348.333, 8348.333, 12471.89, 12471.89, 15502.91};
    const double throttlePressures[] = {6838.581, 7346.176, 3178.44, 2000.510, 0};
    const double settings[] = {0.1893745, 0.1461719, 0.5, 1.750669, 0};
    for (int k = 1; k <= 5; ++k) {
        const std::string at = "s" + std::to_string(k);
        expectNear(s[k].RequiredPressure, required[k - 1], at + " required pressure");
        expectNear(s[k].ThrottlePressure, throttlePressures[k - 1], at + " throttle pressure", 5e-5);
        expectNear(s[k].ThrottleKvSetting, settings[k - 1], at + " presetting", 5e-5);
        EXPECT_EQ(s[k].ValveStatus, "") << at; // s3 is set to its smallest Kv, not beyond
    }
    EXPECT_EQ(s[3].ThrottleValveDimension, 15);
    EXPECT_EQ(s[4].ControlValveDimension, 15);
    EXPECT_FLOAT_EQ(s[4].ControlValveKvs, 1.0f);
    EXPECT_FLOAT_EQ(s[4].ControlValveKvsWanted, 1.0f);
    expectNear(s[4].SingleResistanceDrop, 114.961 + 9.29298, "s4 single resistances");

    // Index circuit: s1 6838.581 − 681.25 + (3178.44 − 198.6525) = 9137.12; s2 6910.176 + 2979.788
    // = 9889.96; s4 2000.510 − 500.5102 = 1500.0 (the basic throttling alone): s4.
    EXPECT_EQ(p.general().IndexCircuitSection, 4);
    EXPECT_EQ(p.general().IndexCircuitText, "21 - 1");
}

// The example project shipped with the program, with the sample registers: it passes the input
// check, calculates without a single error or warning record, and its results are those of a
// network a designer would accept.
TEST(EndToEnd, ExampleVillaCalculatesCleanly) {
    const std::filesystem::path source = VESKLAR_SOURCE_DIR;
    test::TempDir dir;
    const auto programDir = dir / "program";
    std::filesystem::create_directory(programDir);
    for (const auto& e : std::filesystem::directory_iterator(source / "data/registers"))
        tools::writeRegister(tools::parseRegisterTable(test::readTextFile(e.path()), e.path().string()),
                             programDir);
    const auto tablePath = source / "examples/Villa.txt";
    const auto table = tools::parseProjectTable(test::readTextFile(tablePath), tablePath.string());
    const auto files = tools::writeProject(table, dir / "Villa");

    const std::string defaultValve = table.general.TerminalValveDefault;
    EXPECT_EQ(KontrolleraIndata(files.base, programDir, defaultValve, {}), 0);
    CalcInputs inputs;
    inputs.projectPath = files.base;
    inputs.programDir = programDir;
    inputs.basicThrottlingText = table.general.BasicThrottling;
    int shown = 0;
    EXPECT_EQ(runCalculationSteps(inputs, defaultValve, {{}, {}, [&shown] { ++shown; }}).outcome,
              CalculationOutcome::Calculated);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(readAllRecords<ErrorRecord>(files.errors()).size(), 0u);

    const auto general = readRecordAt<GeneralRecord>(files.general(), 0);
    EXPECT_EQ(general.ResultsValid, 1);
    auto sections = readAllRecords<SectionRecord>(files.sections());
    ASSERT_EQ(sections.size(), table.sections.size() + 1);
    const int n = static_cast<int>(sections.size()) - 1;
    ASSERT_GE(general.IndexCircuitSection, 1);
    ASSERT_LE(general.IndexCircuitSection, n);
    EXPECT_EQ(sections[general.IndexCircuitSection].TerminalFlag, 1);
    EXPECT_GT(general.NetworkVolume, 45.0f); // at least the boiler's own volume

    double terminalFlow = 0;
    for (int k = 1; k <= n; ++k) {
        const auto& s = sections[k];
        const std::string at = s.StartNode + "-" + s.EndNode;
        EXPECT_GT(s.CalcFlow, 0.0f) << at;
        EXPECT_GT(s.PipeDimension, 0) << at;
        EXPECT_GT(s.Velocity, 0.0f) << at;
        EXPECT_LT(s.Velocity, 1.0f) << at;
        EXPECT_LE(s.FrictionGradient, 100.0f) << at; // every sample pipe allows 100 Pa/m
        EXPECT_NE(s.ValveStatus, "Går ej") << at;
        EXPECT_NE(s.ValveStatus, "Ej vent") << at;
        EXPECT_GT(s.RequiredPressure, 0.0f) << at;
        EXPECT_LE(s.RequiredPressure, general.EndPressure + 1.0f) << at;
        if (s.TerminalFlag != 1)
            continue;
        terminalFlow += s.CalcFlow;
        ASSERT_FALSE(s.ThrottleValve.empty()) << at;
        EXPECT_GE(s.ThrottleKvSetting, s.ThrottleKvMin) << at;
        EXPECT_LE(s.ThrottleKvSetting, s.ThrottleKvMax) << at;
    }
    // The boiler carries every radiator's flow.
    EXPECT_NEAR(sections[n].CalcFlow, terminalFlow, terminalFlow * 1e-5);
    // The pump's pressure is used up along the way: the root needs the end pressure.
    EXPECT_NEAR(sections[n].RequiredPressure, general.EndPressure, 0.05);

    // Material quantities: pipe lengths add up to the network's length.
    double pipeLength = 0, tableLength = 0;
    for (const auto& m : readAllRecords<MaterialQuantityRecord>(files.materials()))
        if (m.UnitText == "m")
            pipeLength += m.Quantity;
    for (const auto& s : table.sections)
        tableLength += s.Length;
    EXPECT_NEAR(pipeLength, tableLength, 1e-3);
}

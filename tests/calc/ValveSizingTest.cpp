#include <gtest/gtest.h>

#include "calc/Hydraulics.h"
#include "calc/ValveSizing.h"
#include "model/Errors.h"
#include "support/ProjectFixture.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::calc;

namespace {

// Three valve sizes with connection diameters 0.016, 0.021 and 0.027 m. Each row's values
// differ, so a test sees which row was taken; only the first row's KvDrop counts.
std::vector<RegisterRecord> valveRows() {
    std::vector<RegisterRecord> rows(3);
    const float diameters[] = {0.016f, 0.021f, 0.027f};
    for (int r = 0; r < 3; ++r) {
        auto& row = rows[static_cast<std::size_t>(r)];
        row.Dimension = static_cast<std::int16_t>(10 + 5 * r);
        row.InnerDiameter = diameters[r];
        row.Kvs = 1.0f + r;
        row.KvMin = 0.1f + r;
        row.KvMax = 0.9f + r;
        row.KvDrop = 2.0f + r;
        row.KvFixed = 5.0f + r;
        row.FlowMin = 0.1f;
        row.FlowMax = 0.5f;
        row.DiffPressureMin = 5000.0f + r;
        row.DiffPressureMax = 30000.0f + r;
    }
    return rows;
}

struct ValveFixture {
    test::TempDir dir;
    CalcState state{dir.path()};

    ValveFixture() {
        for (const auto& kind : {KindThrottle, KindDiff, KindFixedKv, KindShutOff})
            test::writeRegisterFile(dir.path(), kind + ".rvm", valveRows(), kind);
        state.density = 1000;
    }
    // A section after the first pass: pipe of inner diameter d with flow q.
    static SectionRecord section(float d, float q) {
        SectionRecord s = test::makeSection("2", "1");
        s.InnerDiameter = d;
        s.CalcFlow = q;
        s.Velocity = q > 0 ? velocity(q, d) : 0.0f;
        return s;
    }
    SectionValues& select(const SectionRecord& s) {
        state.sections = {SectionRecord{}, s};
        SelectValveSizes(state);
        return state.section(1);
    }
};

} // namespace

TEST(ValveRows, ChoiceByKindPipeAndOffset) {
    // Dimensions 10, 15, 20 for rows 1, 2, 3.
    struct Case {
        std::string valve; // throttle valve register, or "" with a shut-off valve "Avst"
        float pipe;
        int offset;
        int dimension;
    } cases[] = {
        {"Stryp", 0.0216f, 0, 15},  // last row that fits
        {"Diff", 0.0216f, 0, 15},   //
        {"FastKv", 0.0216f, 0, 10}, // first row that fits
        {"", 0.0216f, 0, 15},       // shut-off: last row that fits
        {"Stryp", 0.021f, 0, 15},   // a connection equal to the pipe fits
        {"Stryp", 0.01f, 0, 10},    // narrower than every row: row 1
        {"Diff", 0.01f, 0, 10},     //
        {"FastKv", 0.01f, 0, 10},   //
        {"", 0.01f, 0, 10},         //
        {"Stryp", 0.0216f, 5, 20},  // +5 from the last but one: the last row
        {"Stryp", 0.01f, -1, 10},   // -1 from row 1: row 1
        {"Stryp", 0.0216f, -1, 10}, // -1 from row 2: one size smaller
        {"Diff", 0.0216f, 1, 20},   // the offset applies to "Diff" too
        {"FastKv", 0.03f, 1, 10},   // but not to "FastKv"
        {"", 0.0216f, 1, 15},       // nor to a shut-off valve
    };
    for (const auto& c : cases) {
        ValveFixture f;
        SectionRecord s = ValveFixture::section(c.pipe, 0.3f);
        s.ValveSizeOffset = static_cast<std::int16_t>(c.offset);
        s.ThrottleValve = c.valve;
        if (c.valve.empty())
            s.ShutOffValve = KindShutOff;
        auto& out = f.select(s);
        int dimension = c.valve.empty() ? out.ShutOffValveDimension : out.ThrottleValveDimension;
        EXPECT_EQ(dimension, c.dimension) << c.valve << " pipe " << c.pipe << " offset " << c.offset;
    }
}

TEST(ValveRows, RowHelpers) {
    auto rows = valveRows();
    EXPECT_EQ(lastFittingRow(rows, 0.03f), 2u);
    EXPECT_EQ(firstFittingRow(rows, 0.03f), 0u);
    EXPECT_EQ(lastFittingRow(rows, 0.015f), 0u);
    EXPECT_EQ(firstFittingRow(rows, 0.015f), 0u);
    EXPECT_EQ(offsetRow(1, 5, 3), 2u);
    EXPECT_EQ(offsetRow(0, -1, 3), 0u);
    EXPECT_EQ(offsetRow(2, -32768, 3), 0u);
    EXPECT_EQ(offsetRow(0, 32767, 3), 2u);
}

TEST(ValveSizing, FieldsSetByKind) {
    ValveFixture f;
    SectionRecord s = ValveFixture::section(0.0216f, 0.3f);
    s.DiffPressureMin = 1;
    s.DiffPressureMax = 2;
    s.ThrottlePressure = 777;
    s.ThrottleKvSetting = 0.4f;

    s.ThrottleValve = "Stryp"; // row 2
    auto r = f.select(s);
    EXPECT_EQ(r.ThrottleValveKind, "Stryp");
    EXPECT_FLOAT_EQ(r.ThrottleKvMin, 1.1f);
    EXPECT_FLOAT_EQ(r.ThrottleKvMax, 1.9f);
    EXPECT_FLOAT_EQ(r.ThrottleKvDrop, 2.0f); // from the register's first row
    EXPECT_EQ(r.ThrottleKvFixed, 0.0f);
    EXPECT_EQ(r.DiffPressureMin, 1.0f); // unchanged
    EXPECT_EQ(r.DiffPressureMax, 2.0f);
    EXPECT_EQ(r.ThrottleKvSetting, 0.0f);
    EXPECT_EQ(r.ThrottlePressure, 777.0f); // unchanged

    s.ThrottleValve = "Diff"; // row 2
    r = f.select(s);
    EXPECT_EQ(r.ThrottleValveKind, "Diff");
    EXPECT_FLOAT_EQ(r.ThrottleKvFixed, 2.0f); // the row's Kvs
    EXPECT_FLOAT_EQ(r.ThrottleKvDrop, 2.0f);
    EXPECT_FLOAT_EQ(r.DiffPressureMin, 5001.0f);
    EXPECT_FLOAT_EQ(r.DiffPressureMax, 30001.0f);
    EXPECT_EQ(r.ThrottlePressure, 777.0f);

    s.ThrottleValve = "FastKv"; // row 1
    r = f.select(s);
    EXPECT_EQ(r.ThrottleValveKind, "FastKv");
    EXPECT_FLOAT_EQ(r.ThrottleKvMin, 0.1f);
    EXPECT_FLOAT_EQ(r.ThrottleKvMax, 0.9f);
    EXPECT_FLOAT_EQ(r.ThrottleKvFixed, 1.0f);
    EXPECT_EQ(r.DiffPressureMin, 1.0f);
    EXPECT_EQ(r.ThrottleKvSetting, 0.0f);

    s.ThrottleValve = "";
    s.FlowStatus = "Flöde < min";
    r = f.select(s);
    EXPECT_EQ(r.ThrottleValveKind, "");
    EXPECT_EQ(r.ThrottleValveDimension, 0);
    EXPECT_EQ(r.ThrottleKvMin, 0.0f);
    EXPECT_EQ(r.ThrottleKvMax, 0.0f);
    EXPECT_EQ(r.ThrottleKvDrop, 0.0f);
    EXPECT_EQ(r.ThrottleKvFixed, 0.0f);
    EXPECT_EQ(r.DiffPressureMin, 0.0f);
    EXPECT_EQ(r.DiffPressureMax, 0.0f);
    EXPECT_EQ(r.ThrottlePressure, 0.0f);
    EXPECT_EQ(r.FlowStatus, "Flöde < min"); // unchanged

    s.ShutOffValve = "Avst"; // row 2: Kv from KvDrop, fixed Kv from KvFixed
    r = f.select(s);
    EXPECT_EQ(r.ShutOffValveDimension, 15);
    EXPECT_FLOAT_EQ(r.ShutOffKv, 3.0f);
    EXPECT_FLOAT_EQ(r.ShutOffKvFixed, 6.0f);
    s.ShutOffValve = "";
    s.ShutOffValveDimension = 9;
    s.ShutOffKv = 9;
    s.ShutOffKvFixed = 9;
    r = f.select(s);
    EXPECT_EQ(r.ShutOffValveDimension, 0);
    EXPECT_EQ(r.ShutOffKv, 0.0f);
    EXPECT_EQ(r.ShutOffKvFixed, 0.0f);
}

TEST(ValveSizing, ControlValveIsLeftToTheBalancing) {
    ValveFixture f;
    SectionRecord s = ValveFixture::section(0.0216f, 0.3f);
    s.ControlValveDimension = 15;
    s.ControlValveKvs = 2.5f;
    s.ControlValveKvsWanted = 2.1f;
    s.Authority = 50;
    s.ControlValve = "Styrvent";
    auto r = f.select(s);
    EXPECT_EQ(r.ControlValveDimension, 0);
    EXPECT_EQ(r.ControlValveKvs, 2.5f);
    EXPECT_EQ(r.ControlValveKvsWanted, 2.1f);
    EXPECT_EQ(r.Authority, 50);
    s.ControlValve = "";
    r = f.select(s);
    EXPECT_EQ(r.ControlValveDimension, 0);
    EXPECT_EQ(r.ControlValveKvs, 0.0f);
    EXPECT_EQ(r.ControlValveKvsWanted, 0.0f);
    EXPECT_EQ(r.Authority, 0);
}

TEST(ValveSizing, DiffValveFlowLimits) {
    // FlowMin 0.1, FlowMax 0.5 m³/h; a flow equal to a limit gives no remark.
    struct Case {
        float q;
        const char* status;
    } cases[] = {{0.5f, ""}, {0.1f, ""}, {0.3f, ""}, {0.51f, "Flöde > max"}, {0.05f, "Flöde < min"}};
    for (const auto& c : cases) {
        ValveFixture f;
        SectionRecord s = ValveFixture::section(0.0216f, c.q);
        s.ThrottleValve = "Diff";
        s.FlowStatus = "old";
        EXPECT_EQ(f.select(s).FlowStatus, c.status) << c.q;
    }
    ValveFixture f;
    SectionRecord s = ValveFixture::section(0.0216f, 0.9f);
    s.ThrottleValve = "Stryp"; // no flow check for other kinds
    s.FlowStatus = "old";
    EXPECT_EQ(f.select(s).FlowStatus, "old");
}

TEST(ValveSizing, ConnectionLosses) {
    // q = 0.5 m³/h in a pipe of 0.0216 m: v = 0.5 / (0.0216² · 3.1415 · 900) = 0.379038 m/s.
    // Row 2 connects with 0.021 m: vc = 0.401007 m/s, r = 0.945216, ζ = 0.8 · (1 - r)² = 0.00240102,
    // loss = 0.00240102 · 1000 · 0.401007² / 2 = 0.193050 Pa, once per valve.
    ValveFixture f;
    SectionRecord s = ValveFixture::section(0.0216f, 0.5f);
    s.SingleResistanceDrop = 10;
    s.ThrottleValve = "Stryp";
    EXPECT_NEAR(f.select(s).SingleResistanceDrop, 10.193050, 1e-5);
    s.ShutOffValve = "Avst";
    EXPECT_NEAR(f.select(s).SingleResistanceDrop, 10.386100, 1e-5);
    // "FastKv" takes row 1 (0.016 m): vc = 0.5 / (0.016² · 2827.35) = 0.690797, r = 0.548697,
    // ζ = 0.8 · 0.451303² = 0.162940, loss = 0.162940 · 500 · 0.690797² = 38.8774 Pa.
    s.ShutOffValve = "";
    s.ThrottleValve = "FastKv";
    EXPECT_NEAR(f.select(s).SingleResistanceDrop, 48.8774, 1e-3);

    // Without flow (a stale velocity aside) there is no connection velocity and no loss.
    s = ValveFixture::section(0.0216f, 0.0f);
    s.Velocity = 0.7f;
    s.SingleResistanceDrop = 10;
    s.ThrottleValve = "Stryp";
    s.ShutOffValve = "Avst";
    EXPECT_EQ(f.select(s).SingleResistanceDrop, 10.0f);
}

TEST(ValveSizing, ARowWithoutConnectionDiameterAddsNoLoss) {
    ValveFixture f;
    auto rows = valveRows();
    rows[0].InnerDiameter = 0;
    test::writeRegisterFile(f.dir.path(), "Noll.rvm", rows, KindThrottle);
    SectionRecord s = ValveFixture::section(0.01f, 0.5f); // nothing fits: row 1
    s.SingleResistanceDrop = 10;
    s.ThrottleValve = "Noll";
    auto& r = f.select(s);
    EXPECT_EQ(r.ThrottleValveDimension, 10);
    EXPECT_EQ(r.SingleResistanceDrop, 10.0f);
}

TEST(ValveSizing, RegistersThatCannotSizeAValveEndTheRun) {
    ValveFixture f;
    test::writeRegisterFile(f.dir.path(), "Styrvent.rvm", valveRows(), KindControl);
    test::writeRegisterFile(f.dir.path(), "Tom.rvm", {}, KindThrottle);
    SectionRecord s = ValveFixture::section(0.0216f, 0.5f);
    s.ThrottleValve = "Styrvent"; // a control valve is no throttle valve
    EXPECT_THROW(f.select(s), CalcError);
    s.ThrottleValve = "Tom";
    EXPECT_THROW(f.select(s), CalcError);
    s.ThrottleValve = "";
    s.ShutOffValve = "Saknas"; // not checked before the run
    EXPECT_THROW(f.select(s), IoError);
}

TEST(TransitionLosses, FirstVelocityContinuationAndRoot) {
    // Sections 1 and 2 branch (code 2) into node "2", section 3 goes straight through (code 1)
    // into node "2", section 4 runs from "2" to the root "1" (code 3, but no continuation).
    test::TempDir dir;
    CalcState state(dir.path());
    state.density = 1000;
    auto make = [](const char* start, const char* end, int code, float v) {
        SectionRecord s = test::makeSection(start, end);
        s.TransitionCode = static_cast<std::int16_t>(code);
        s.Velocity = v;
        return s;
    };
    state.sections = {SectionRecord{}, make("3", "2", 2, 0.5f), make("4", "2", 2, 0.75f),
                      make("5", "2", 1, 0.25f), make("2", "1", 3, 1.0f)};
    CalcTransitionLossesAndTotals(state);
    // 1: r = 0.5 / 1, ζ = 2.16424 · 0.5 + 0.084666 = 1.166786, loss = ζ · 500 = 583.393.
    EXPECT_NEAR(state.section(1).SingleResistanceDrop, 583.393, 1e-3);
    // 2: r = 0.75, ζ = 1.707846, loss = 853.923.
    EXPECT_NEAR(state.section(2).SingleResistanceDrop, 853.923, 1e-3);
    // 3: va = the larger branch velocity 0.75 (not its own 0.25): ζ = 1.07167 · 0.75 - 0.153
    //    = 0.6507525, loss = 325.376.
    EXPECT_NEAR(state.section(3).SingleResistanceDrop, 325.376, 1e-3);
    // 4: the root gets no transition loss whatever its code.
    EXPECT_EQ(state.section(4).SingleResistanceDrop, 0.0f);
    EXPECT_EQ(state.section(4).SectionPressureDrop, 0.0f);

    // Code 1 with no code-2 section at the same end node: va = 0, no loss.
    state.sections = {SectionRecord{}, make("5", "2", 1, 0.25f), make("2", "1", 3, 1.0f)};
    CalcTransitionLossesAndTotals(state);
    EXPECT_EQ(state.section(1).SingleResistanceDrop, 0.0f);
    // A section without flow (velocity 0) gets no loss either; its continuation's code 3 would.
    state.sections = {SectionRecord{}, make("5", "2", 3, 0.0f), make("2", "1", 3, 1.0f)};
    CalcTransitionLossesAndTotals(state);
    EXPECT_EQ(state.section(1).SingleResistanceDrop, 0.0f);
    // The continuation is searched from the section onward: one lying before it is not found.
    state.sections = {SectionRecord{}, make("2", "1", 3, 1.0f), make("5", "2", 3, 0.5f)};
    CalcTransitionLossesAndTotals(state);
    EXPECT_EQ(state.section(2).SingleResistanceDrop, 0.0f);
}

TEST(TransitionLosses, SectionTotalsWithValveDrops) {
    test::TempDir dir;
    CalcState state(dir.path());
    state.density = 1000;
    SectionRecord s = test::makeSection("2", "1");
    s.CalcFlow = 0.5f;
    s.SingleResistanceDrop = 10;
    s.FrictionDrop = 100;
    s.ExtraPressureDrop = 1000;
    s.ThrottleValve = "Stryp";
    s.ThrottleKvDrop = 2.0f;   // 9.81 · (100 · 0.5 / 2)² = 6131.25 Pa
    s.ThrottleKvFixed = 5.0f;  // 9.81 · 10² = 981 Pa
    s.ThrottlePressure = 4000; // the balancing's throttling is not part of the totals
    s.ShutOffValve = "Avst";
    s.ShutOffKv = 10.0f; // 9.81 · 5² = 245.25 Pa
    state.sections = {SectionRecord{}, s};
    CalcTransitionLossesAndTotals(state);
    EXPECT_FLOAT_EQ(state.section(1).ValvePressureDrop, 6131.25f + 981.0f + 245.25f);
    EXPECT_FLOAT_EQ(state.section(1).SectionPressureDrop, 1110.0f + 7357.5f);

    // No valves: the valve drop is 0 whatever the stored Kv values say.
    s.ThrottleValve = "";
    s.ShutOffValve = "";
    s.ValvePressureDrop = 55;
    state.sections = {SectionRecord{}, s};
    CalcTransitionLossesAndTotals(state);
    EXPECT_EQ(state.section(1).ValvePressureDrop, 0.0f);
    EXPECT_FLOAT_EQ(state.section(1).SectionPressureDrop, 1110.0f);
}

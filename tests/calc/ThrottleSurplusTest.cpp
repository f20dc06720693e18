#include <gtest/gtest.h>

#include "calc/BalancingState.h"
#include "calc/ControlValves.h"
#include "calc/Hydraulics.h"
#include "calc/ThrottleSurplus.h"
#include "model/Errors.h"
#include "support/BalancingFixture.h"

using namespace vesklar;
using namespace vesklar::calc;
using namespace vesklar::test;

namespace {

class ThrottleSurplusTest : public BalancingFixture {
protected:
    // Places `surplus` into the branch of `section` and returns the state afterwards.
    BalancingState place(float surplus, int section, const std::vector<float>& v = {}) {
        BalancingState b(state);
        for (std::size_t k = 0; k < v.size(); ++k)
            b.V(static_cast<int>(k) + 1) = v[k];
        b.surplus = surplus;
        b.surplusSection = section;
        b.stable = true;
        ThrottleSurplus(b);
        return b;
    }
};

TEST_F(ThrottleSurplusTest, TerminalSectionTakesAnyAmount) {
    add(sectionOf("1", "2", 0, true));
    add(withValve(sectionOf("3", "2", 0, true), "Stryp", 2.5f, 5));
    add(sectionOf("2", "0", 0, false));
    for (int k : {1, 2}) {
        // 0.01 Pa and far beyond the cap of section 2's valve (3924 Pa): all of it.
        for (float s : {0.01f, 50000.0f}) {
            auto b = place(s, k, {100, 100, 0});
            EXPECT_FLOAT_EQ(b.V(k), 100 + s) << k;
            EXPECT_EQ(b.surplus, 0.0f);
            EXPECT_FALSE(b.stable);
        }
    }
}

TEST_F(ThrottleSurplusTest, SmallSurplusOnADistributionSectionChangesNothing) {
    add(sectionOf("1", "2", 0, true));
    add(sectionOf("2", "0", 0, false));
    auto b = place(0.02f, 2);
    EXPECT_TRUE(b.stable);
    EXPECT_EQ(b.V(1), 0.0f);
    EXPECT_EQ(b.V(2), 0.0f);
}

TEST_F(ThrottleSurplusTest, BranchWithoutValvesPassesItAllToItsTerminal) {
    // 1 -> 2 -> 3 -> 4; the branch starts at 3. No valve on 3 or 2: terminal 1 takes all.
    add(sectionOf("1", "2", 0, true));
    add(sectionOf("2", "3", 0, false));
    add(sectionOf("3", "4", 0, false));
    add(sectionOf("4", "0", 0, false));
    auto b = place(500, 3);
    EXPECT_FLOAT_EQ(b.V(1), 500);
    EXPECT_EQ(b.V(2), 0.0f);
    EXPECT_EQ(b.V(3), 0.0f);
    EXPECT_EQ(b.surplusSection, 1);
    EXPECT_FALSE(b.stable);
}

TEST_F(ThrottleSurplusTest, CappedValvePassesTheRestToItsHighestFeeder) {
    // Section 3 ("Stryp", cap dp(Kv 2.5) = 3924) at V = 3000 gets 1224: V = 3924, and
    // 3000 + 1224 - 3924 = 300 go on into feeder 2 (the higher of 1 and 2).
    add(sectionOf("a", "c", 0, true));
    add(sectionOf("b", "c", 0, true));
    add(withValve(sectionOf("c", "0", 0, false), "Stryp", 2.5f, 5));
    auto b = place(1224, 3, {0, 0, 3000});
    EXPECT_FLOAT_EQ(b.V(3), 3924);
    EXPECT_FLOAT_EQ(b.V(2), 300);
    EXPECT_EQ(b.V(1), 0.0f);
    EXPECT_EQ(b.surplus, 0.0f);
}

TEST_F(ThrottleSurplusTest, ValvesThatTakeTheWholeSurplus) {
    // Below the cap, a cap of 0 (Kv min 0), "FastKv" below its cap, and "Diff" whatever its limits.
    struct Case {
        const char* kind;
        float kvMin;
        float surplus;
    } cases[] = {{"Stryp", 2.5f, 924}, {"Stryp", 0, 100000}, {"FastKv", 2.5f, 924}, {"Diff", 2.5f, 100000}};
    for (const auto& c : cases) {
        state.sections.assign(1, SectionRecord{});
        add(sectionOf("a", "c", 0, true));
        add(withValve(sectionOf("c", "0", 0, false), c.kind, c.kvMin, 5));
        auto b = place(c.surplus, 2, {0, 3000});
        EXPECT_FLOAT_EQ(b.V(2), 3000 + c.surplus) << c.kind << " " << c.kvMin;
        EXPECT_EQ(b.V(1), 0.0f);
    }
}

TEST_F(ThrottleSurplusTest, ChainSearchesFollowTheHighestFeeders) {
    // Sections: 1 a->c, 2 b->c, 3 c->e ("Styr" register: no balancing valve), 4 d->e,
    // 5 e->f (no valve), 6 f->0. From 5: highest feeder 4 (terminal, no valve) is the chain end.
    add(withValve(sectionOf("a", "c", 0, true), "Stryp", 1, 5));
    add(sectionOf("b", "c", 0, true));
    add(withValve(sectionOf("c", "e", 0, false), "Styr", 1, 5));
    add(sectionOf("d", "e", 0, true));
    add(sectionOf("e", "f", 0, false));
    add(sectionOf("f", "0", 0, false));
    BalancingState b(state);
    EXPECT_EQ(FindFeedingSection(b, 5), 4);
    EXPECT_EQ(FindFeedingSection(b, 3), 2);
    EXPECT_EQ(FindFeedingSection(b, 1), 1); // no feeder: itself
    EXPECT_EQ(FindValveSectionUpstream(b, 5), 4);
    // Without section 4 the chain runs 5 -> 3 (passed over) -> 2, the terminal.
    sec(4).EndNode = "x";
    BalancingState b2(state);
    EXPECT_EQ(FindValveSectionUpstream(b2, 5), 2);
    // With section 2 gone too, the chain meets section 1's valve.
    sec(2).EndNode = "x";
    BalancingState b3(state);
    EXPECT_EQ(FindValveSectionUpstream(b3, 5), 1);
    EXPECT_EQ(FindValveSectionUpstream(b3, 6), 1);
}

TEST_F(ThrottleSurplusTest, ChainThatCannotEndIsACalcError) {
    // Section 2 is marked as not terminal but has no feeder: its capped valve would hand the rest
    // to itself forever.
    add(sectionOf("1", "0", 0, false));
    add(withValve(sectionOf("2", "1", 0, false), "Stryp", 2.5f, 5));
    BalancingState b(state);
    b.surplus = 5000;
    b.surplusSection = 2;
    EXPECT_THROW(ThrottleSurplus(b), CalcError);
}

// A register of three rows, rising in size; one connection diameter per row.
class ReselectTest : public BalancingFixture {
protected:
    ReselectTest() {
        writeValveRegister("Injust",
                           {registerRow(10, 0.016f, 0, 0.1f, 1), registerRow(15, 0.021f, 0, 0.3f, 2.5f),
                            registerRow(20, 0.027f, 0, 0.8f, 5)},
                           "Stryp");
    }
    // A "Stryp" section now in the 0.027 m row, pipe 0.027 m: its connection loss is 0.
    SectionRecord stryp(float setting) {
        auto s = withValve(sectionOf("1", "0", 0, true), "Stryp", 0.8f, 5);
        s.ThrottleValveDimension = 20;
        s.Velocity = velocity(Q, 0.027f);
        s.SingleResistanceDrop = 50;
        s.ThrottlePressure = 20000;
        s.ThrottleKvSetting = setting;
        return s;
    }
};

TEST_F(ReselectTest, StrypTakesTheLargestRowThatCanCloseToTheNeededKv) {
    // Connection losses against the 0.027 m pipe (v = 0.5 / (0.027² · 3.1415 · 900) = 0.24258):
    // 0.021 m: v = 0.40101, ζ = 0.8 (1 - 0.60494)² = 0.12486, loss 0.12486 · 1000 · 0.40101² / 2 = 10.039;
    // 0.016 m: v = 0.69080, ζ = 0.8 (1 - 0.35116)² = 0.33679, loss 0.33679 · 1000 · 0.69080² / 2 = 80.36.
    struct Case {
        float setting;
        std::int16_t dimension;
        float kvMin;
        double loss;
    } cases[] = {
        {0.05f, 10, 0.1f, 80.36}, // the first row cannot close to it either: the first row
        {0.3f, 10, 0.1f, 80.36},  // Kv min equal to the setting counts as cannot
        {0.5f, 15, 0.3f, 10.039},
        {1.0f, 20, 0.8f, 0}, // every row can: the last row
    };
    for (const auto& c : cases) {
        SectionValues s = stryp(c.setting);
        ReselectThrottleValve(state, s);
        EXPECT_EQ(s.ThrottleValveDimension, c.dimension) << c.setting;
        EXPECT_FLOAT_EQ(s.ThrottleKvMin, c.kvMin);
        EXPECT_NEAR(s.SingleResistanceDrop, 50 + c.loss, 0.01) << c.setting;
        EXPECT_NEAR(s.ThrottlePressure, 20000 - c.loss, 0.01) << c.setting;
        EXPECT_FLOAT_EQ(s.ThrottleKvSetting, KvFromPressureDrop(Q, s.ThrottlePressure));
    }
}

TEST_F(ReselectTest, FixedKvKeepsTheSumOfThrottleAndFixedKvDrops) {
    // Rows (one connection diameter, no loss change): Kv min 0.5 / Kvs 1.25 (15696 Pa),
    // Kv min 0.25 / Kvs 2.5 (3924 Pa), Kv min 2.5 / Kvs 5.
    writeValveRegister("Fast",
                       {registerRow(10, 0.021f, 1.25f, 0.5f, 1), registerRow(15, 0.021f, 2.5f, 0.25f, 2.5f),
                        registerRow(20, 0.021f, 5, 2.5f, 5)},
                       "FastKv");
    SectionValues s = withValve(sectionOf("1", "0", 0, true), "FastKv", 0.5f, 1, 0, "Fast");
    s.ThrottleValveDimension = 10;
    s.ThrottleKvFixed = 1.25f;
    s.ValvePressureDrop = 15696 + 981; // fixed Kv and a shut-off valve of 981 Pa
    s.Velocity = velocity(Q, 0.021f);
    s.ThrottlePressure = 100000;
    // Needed Kv 156.605 / √100000 = 0.4952 < 0.5: on to row 2, where 100000 < dp(0.25) + 3924.
    s.ThrottleKvSetting = KvFromPressureDrop(Q, s.ThrottlePressure);
    ReselectThrottleValve(state, s);
    EXPECT_EQ(s.ThrottleValveDimension, 15);
    EXPECT_FLOAT_EQ(s.ThrottleKvFixed, 2.5f);
    EXPECT_FLOAT_EQ(s.ThrottleKvMin, 0.25f);
    EXPECT_FLOAT_EQ(s.ThrottleKvMax, 2.5f);
    // 100000 + 15696 - 3924 = 111772: throttle plus fixed-Kv drop stays 115696.
    EXPECT_FLOAT_EQ(s.ThrottlePressure, 111772);
    EXPECT_FLOAT_EQ(s.ValvePressureDrop, 3924 + 981);
    EXPECT_FLOAT_EQ(s.ThrottleKvSetting, KvFromPressureDrop(Q, 111772));

    // A setting the first row reaches keeps the first row.
    SectionValues t = withValve(sectionOf("1", "0", 0, true), "FastKv", 0.5f, 1, 0, "Fast");
    t.ThrottleValveDimension = 15;
    t.ThrottleKvFixed = 2.5f;
    t.Velocity = velocity(Q, 0.021f);
    t.ThrottlePressure = 10000;
    t.ThrottleKvSetting = 0.6f;
    ReselectThrottleValve(state, t);
    EXPECT_EQ(t.ThrottleValveDimension, 10);
    // 10000 + 3924 - 15696 = -1772: no Kv reaches it (0, which the results mark).
    EXPECT_FLOAT_EQ(t.ThrottlePressure, -1772);
    EXPECT_EQ(t.ThrottleKvSetting, 0.0f);
}

TEST_F(ReselectTest, RegisterOfOneRowOrNoneAndMissingRegister) {
    writeValveRegister("Ett", {registerRow(25, 0.027f, 3, 1, 4)}, "FastKv");
    SectionValues s = withValve(sectionOf("1", "0", 0, true), "FastKv", 1, 4, 0, "Ett");
    s.ThrottleValveDimension = 25;
    s.ThrottleKvFixed = 3;
    s.ThrottlePressure = 500000;
    s.ThrottleKvSetting = 0.1f;
    ReselectThrottleValve(state, s);
    EXPECT_EQ(s.ThrottleValveDimension, 25);
    EXPECT_FLOAT_EQ(s.ThrottlePressure, 500000);

    writeValveRegister("Tom", {}, "");
    s.ThrottleValve = "Tom";
    EXPECT_THROW(ReselectThrottleValve(state, s), CalcError);
    s.ThrottleValve = "Saknas";
    EXPECT_THROW(ReselectThrottleValve(state, s), IoError);
}

} // namespace

#include <gtest/gtest.h>

#include <limits>

#include "calc/Balancing.h"
#include "calc/Hydraulics.h"
#include "model/Errors.h"
#include "support/BalancingFixture.h"

using namespace vesklar;
using namespace vesklar::calc;
using namespace vesklar::test;

namespace {

class BalanceNetworkTest : public BalancingFixture {
protected:
    void balance(int basicThrottlingText = 1500, bool decimalPointFlag = false) {
        BalanceNetwork(state, basicThrottlingText, decimalPointFlag);
    }
};

TEST_F(BalanceNetworkTest, SurplusGoesIntoTheWeakerBranchAndSettles) {
    // Two terminal branches into root 3. Both valves open, flag 0: V = dp(Kv 5) = 981 Pa,
    // closed-valve cap dp(Kv 0.5) = 98100 Pa.
    add(withValve(sectionOf("1", "3", 1000, true), "Stryp", 0.5f, 5));
    add(withValve(sectionOf("2", "3", 2000, true), "Stryp", 0.5f, 5));
    add(sectionOf("3", "0", 400, false, 2 * Q));
    balance();
    // Pass 1: S1 = 1981, S2 = 2981, S3 = 400 + 2981 = 3381; section 1 takes 1000 -> V1 = 1981.
    // Pass 2: S1 = S2 = 2981, section 1 is best, section 2 gets 0: stable.
    EXPECT_FLOAT_EQ(sec(1).ThrottlePressure, 1981);
    EXPECT_FLOAT_EQ(sec(2).ThrottlePressure, 981);
    EXPECT_FLOAT_EQ(sec(1).RequiredPressure, 2981);
    EXPECT_FLOAT_EQ(sec(2).RequiredPressure, 2981);
    EXPECT_FLOAT_EQ(sec(3).RequiredPressure, 3381);
    // Presetting: Kv = √9.81 · 100 · 0.5 / √1981 = 156.605 / 44.508 = 3.5186.
    EXPECT_NEAR(sec(1).ThrottleKvSetting, 3.5186, 1e-4);
    EXPECT_FLOAT_EQ(sec(1).ThrottleKvSetting, KvFromPressureDrop(Q, 1981));
    EXPECT_NEAR(sec(2).ThrottleKvSetting, 5.0, 1e-5);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(sec(k).ValveStatus, "") << k;
    EXPECT_TRUE(state.warnings.empty());
}

TEST_F(BalanceNetworkTest, EqualMaximaThrottleOnlyTheWeakerBranches) {
    // Terminals without valves ("Ej vent"): S = P. 2000, 3000, 3000 into root 4.
    add(sectionOf("1", "9", 2000, true));
    add(sectionOf("2", "9", 3000, true));
    add(sectionOf("3", "9", 3000, true));
    add(sectionOf("9", "0", 100, false));
    balance();
    EXPECT_FLOAT_EQ(sec(1).ThrottlePressure, 1000);
    EXPECT_FLOAT_EQ(sec(2).ThrottlePressure, 0);
    EXPECT_FLOAT_EQ(sec(3).ThrottlePressure, 0);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(sec(k).ValveStatus, "Ej vent") << k;
    EXPECT_EQ(sec(4).ValveStatus, "");
    EXPECT_FLOAT_EQ(sec(4).RequiredPressure, 3100);
}

TEST_F(BalanceNetworkTest, DifferencesOfTwoHundredthsPascalAreLeftAlone) {
    // S1 = 0, S2 = 0.02f = 0.0199999996 (not above 0.02) or 0.03f (above): only 0.03 is throttled.
    struct Case {
        float drop;
        float expected;
    } cases[] = {{0.02f, 0.0f}, {0.03f, 0.03f}};
    for (const auto& c : cases) {
        state.sections.assign(1, SectionRecord{});
        add(sectionOf("1", "9", 0, true));
        add(sectionOf("2", "9", c.drop, true));
        add(sectionOf("9", "0", 0, false));
        balance();
        EXPECT_FLOAT_EQ(sec(1).ThrottlePressure, c.expected) << c.drop;
    }
}

TEST_F(BalanceNetworkTest, StartingThrottlePressuresAtTheBasicThrottlingLimit) {
    // One section, terminal and root: its throttle pressure is its starting value.
    // Kv max 5 -> open drop 981 Pa; Kv min 2.5 -> closed drop 3924 Pa.
    struct Case {
        const char* kind;
        std::uint8_t flag;
        std::int16_t g;
        float expected;
        bool warned;
    } cases[] = {
        {"Diff", 0, 30000, 981, false}, // flag 0: open drop whatever G is
        {"Diff", 1, 3923, 4904, false}, // 3923 < 3924: 981 + 3923
        {"Diff", 1, 3924, 981, true},   // equal: cannot take it
        {"Stryp", 1, 5000, 981, true},  // above
        {"FastKv", 1, 3924, 981, true},
    };
    for (const auto& c : cases) {
        state.sections.assign(1, SectionRecord{});
        state.warnings.clear();
        state.basicThrottling = c.g;
        auto s = withValve(sectionOf("A1", "A0", 100, true), c.kind, 2.5f, 5, c.flag);
        s.DiffPressureMax = 1e6f;
        add(s);
        balance();
        EXPECT_FLOAT_EQ(sec(1).ThrottlePressure, c.expected) << c.kind << " " << c.g;
        EXPECT_FLOAT_EQ(sec(1).RequiredPressure, 100 + c.expected);
        ASSERT_EQ(state.warnings.size(), c.warned ? 2u : 0u) << c.kind << " " << c.g;
        if (c.warned) {
            EXPECT_EQ(state.warnings[0].Message, "Strypventil klarar ej grundstrypning");
            EXPECT_EQ(state.warnings[1].Message, "Grundstrypning ej medräknad");
            for (const auto& w : state.warnings) {
                EXPECT_EQ(w.Kind, 0);
                EXPECT_EQ(w.SectionNumber, 1);
                EXPECT_EQ(w.StartNode, "A1");
                EXPECT_EQ(w.EndNode, "A0");
            }
        }
    }
}

TEST_F(BalanceNetworkTest, ValveOfAnotherRegisterKindIsNoBalancingValve) {
    // Section 3 carries a throttle valve whose register is a control valve: it starts at 0, takes
    // nothing and passes the 1900 Pa surplus (S2 = 3000 against S3 = 1000 + 100) on to terminal 1.
    state.basicThrottling = 1500;
    add(sectionOf("a", "c", 1000, true));
    add(sectionOf("b", "d", 3000, true));
    auto odd = withValve(sectionOf("c", "d", 100, false), "Styr", 0.5f, 5, 1);
    odd.ThrottlePressure = 77;
    odd.ThrottleKvSetting = 7;
    add(odd);
    add(sectionOf("d", "0", 0, false));
    balance();
    EXPECT_FLOAT_EQ(sec(1).ThrottlePressure, 1900);
    EXPECT_EQ(sec(1).ValveStatus, "Ej vent");
    // Its own fields stay as stored.
    EXPECT_FLOAT_EQ(sec(3).ThrottlePressure, 77);
    EXPECT_FLOAT_EQ(sec(3).ThrottleKvSetting, 7);
    EXPECT_EQ(sec(3).ValveStatus, "");
    EXPECT_FLOAT_EQ(sec(3).RequiredPressure, 3000);
    EXPECT_TRUE(state.warnings.empty());
}

// Terminal 1 (no valve, P1 = 1000) feeds section 2, which carries a "Diff" valve with fixed Kv 0
// and open drop 0; so the controlled pressure is c = P2 + S1 = P2 + 1000.
class DiffStepTest : public BalanceNetworkTest {
protected:
    void build(float p2, float diffMin, float diffMax) {
        state.sections.assign(1, SectionRecord{});
        add(sectionOf("1", "2", 1000, true));
        auto s = withValve(sectionOf("2", "0", p2, false), "Diff", 0, 0);
        s.DiffPressureMin = diffMin;
        s.DiffPressureMax = diffMax;
        add(s);
    }
};

TEST_F(DiffStepTest, ControlledPressureGoesToTheNextThousandOrToItsMinimum) {
    struct Case {
        float p2;
        float diffMin;
        float raise; // what the best branch (terminal 1) takes
    } cases[] = {
        {1000.4f, 0, 0},          // c = 2000.4 -> 2000, remainder 0
        {1000.5f, 0, 0},          // 2000.5 -> 2000 (half to even)
        {1000.6f, 0, 999},        // 2000.6 -> 2001 -> 1000 - 1
        {1001.5f, 0, 998},        // 2001.5 -> 2002
        {1000.4f, 5000, 2999.6f}, // below the minimum: 5000 - 2000.4
        {1000, 5000.25f, 3000.25f},
    };
    for (const auto& c : cases) {
        build(c.p2, c.diffMin, 1e6f);
        balance();
        EXPECT_NEAR(sec(1).ThrottlePressure, c.raise, 1e-3) << c.p2 << " " << c.diffMin;
        // Pass 2 gives S2 = P2 + 1000 + raise; its c is then settled.
        EXPECT_FLOAT_EQ(sec(2).RequiredPressure, c.p2 + 1000 + c.raise) << c.p2;
        EXPECT_EQ(sec(2).FlowStatus, "");
    }
}

TEST_F(DiffStepTest, AboveItsRangeNothingIsRaisedAndTheResultsSayMax) {
    // c = 2000.4 > 1500.5: nothing raised; required 2000.4 - dp(0) > max -> remark.
    build(1000.4f, 0, 1500.5f);
    sec(2).FlowStatus = "Flöde < min";
    balance(1500, false);
    EXPECT_FLOAT_EQ(sec(1).ThrottlePressure, 0);
    EXPECT_EQ(sec(2).FlowStatus, "Max=1500,5 Pa");
    build(1000.4f, 0, 1500.5f);
    balance(1500, true);
    EXPECT_EQ(sec(2).FlowStatus, "Max=1500.5 Pa");
    // A long value is cut to the field's 14 characters: 1234.5678f widens to 1234.56774902344.
    build(1000.4f, 0, 1234.5678f);
    balance(1500, false);
    EXPECT_EQ(sec(2).FlowStatus, "Max=1234,56774");
}

TEST_F(DiffStepTest, BalancingThatKeepsChangingIsRefused) {
    // P2 = 1e12 Pa: floats there lie 2^16 = 65536 Pa apart, so c = float(P2 + S1) is a whole
    // thousand only at multiples of 125 · 65536 Pa; float(1e12) = 15258789 · 65536 and
    // 15258789 mod 125 = 39, so the first lies 86 steps higher. Each pass raises by 1000 - r,
    // some 500 Pa on average, which terminal 1 takes; c moves one step every ~130 passes, and a
    // stable pass would come only after some 11 000 passes.
    build(1e12f, 0, 3e38f);
    try {
        balance();
        ADD_FAILURE() << "the balancing settled";
    } catch (const CalcError& e) {
        EXPECT_STREQ(e.what(), "injusteringen blir ej stabil");
    }
}

TEST_F(DiffStepTest, ControlledPressureIsKeptAsAFloat) {
    // Terminal 1 with an open "Stryp" valve: V1 = dp(Kv 1.25) = 15696, S1 = 15696. Section 2:
    // P2 = 304.5, fixed Kv 221.4 (dp = 0.50033 Pa), minimum 16000: S2 = 16000.5 and
    // c = 16000.5 - 0.50033 = 15999.99967 in double, which as a float is 16000 (in range, a
    // whole thousand): nothing to raise. Held in double it would hand 0.00033 Pa to section 1
    // in every pass, too little to change its float V, and never settle.
    state.sections.assign(1, SectionRecord{});
    add(withValve(sectionOf("1", "2", 0, true), "Stryp", 0.5f, 1.25f));
    auto s = withValve(sectionOf("2", "0", 304.5f, false), "Diff", 0, 0);
    s.ThrottleKvFixed = 221.4f;
    s.DiffPressureMin = 16000;
    s.DiffPressureMax = 1e6f;
    add(s);
    const double c = 16000.5 - ValvePressureDrop(Q, 221.4f);
    ASSERT_LT(c, 16000.0);
    ASSERT_EQ(static_cast<float>(c), 16000.0f);
    ASSERT_NO_THROW(balance());
    EXPECT_FLOAT_EQ(sec(1).ThrottlePressure, 15696);
    EXPECT_FLOAT_EQ(sec(2).RequiredPressure, 16000.5f);
}

// Terminals 1 and 2 without valves (P = 2000) into root 3 (P = 400); the root may carry a "Stryp"
// valve: open drop dp(Kv 5) = 981, cap dp(Kv 2.5) = 3924, with G = 1500 it starts at 2481.
class EndPressureTest : public BalanceNetworkTest {
protected:
    void build(bool rootValve, float endPressure) {
        state.sections.assign(1, SectionRecord{});
        state.basicThrottling = 1500;
        state.endPressure = endPressure;
        add(sectionOf("1", "3", 2000, true));
        add(sectionOf("2", "3", 2000, true));
        auto root = sectionOf("3", "0", 400, false);
        add(rootValve ? withValve(root, "Stryp", 2.5f, 5, 1) : root);
    }
};

TEST_F(EndPressureTest, WithoutRootValveTheFirstBranchTakesTheSurplus) {
    // Pass 1: S3 = 2400, end 3000: 600 into section 1. Pass 2: S1 = 2600, section 2 takes 600,
    // S3 = 3000. Pass 3: stable.
    build(false, 3000);
    balance();
    EXPECT_FLOAT_EQ(sec(1).ThrottlePressure, 600);
    EXPECT_FLOAT_EQ(sec(2).ThrottlePressure, 600);
    EXPECT_FLOAT_EQ(sec(3).RequiredPressure, 3000);
}

TEST_F(EndPressureTest, RootValveIsFilledUpToItsCapAndStaysThere) {
    // Pass 1: S3 = 400 + 2481 + 2000 = 4881; surplus 10000 - 4881 = 5119; 2481 + 5119 = 7600 > 3924:
    // V3 = 3924, 3676 into section 1. Pass 2: section 2 takes 3676; S3 = 400 + 3924 + 5676 = 10000.
    build(true, 10000);
    balance();
    EXPECT_FLOAT_EQ(sec(3).ThrottlePressure, 3924);
    EXPECT_FLOAT_EQ(sec(1).ThrottlePressure, 3676);
    EXPECT_FLOAT_EQ(sec(2).ThrottlePressure, 3676);
    EXPECT_FLOAT_EQ(sec(3).RequiredPressure, 10000);
    EXPECT_NEAR(sec(3).ThrottleKvSetting, 2.5, 1e-5);
    EXPECT_EQ(sec(3).ValveStatus, "");
}

TEST_F(EndPressureTest, SmallSurplusStaysInTheRootValveAndEqualEndPressureChangesNothing) {
    // 5000 - 4881 = 119: 2481 + 119 = 2600 <= 3924, all in the root valve.
    build(true, 5000);
    balance();
    EXPECT_FLOAT_EQ(sec(3).ThrottlePressure, 2600);
    EXPECT_FLOAT_EQ(sec(1).ThrottlePressure, 0);
    // The change of the root's valve alone leaves the pass stable: S3 of that pass is written.
    EXPECT_FLOAT_EQ(sec(3).RequiredPressure, 4881);

    build(true, 4881);
    balance();
    EXPECT_FLOAT_EQ(sec(3).ThrottlePressure, 2481);
    EXPECT_FLOAT_EQ(sec(3).RequiredPressure, 4881);
}

TEST_F(EndPressureTest, PressureOutOfRangeIsNeverStored) {
    // An infinite end pressure lands on the valveless terminals: their required pressure would
    // be stored as inf. The run ends instead, naming the first such value.
    build(false, std::numeric_limits<float>::infinity());
    try {
        balance();
        ADD_FAILURE() << "balanced";
    } catch (const CalcError& e) {
        EXPECT_EQ(std::string(e.what()), "sträcka 1: erforderligt tryck är inget ändligt tal");
    }
}

TEST_F(BalanceNetworkTest, OneSectionProjectIgnoresTheEndPressure) {
    state.endPressure = 50000;
    add(sectionOf("1", "0", 700, true));
    balance();
    EXPECT_FLOAT_EQ(sec(1).RequiredPressure, 700);
    EXPECT_FLOAT_EQ(sec(1).ThrottlePressure, 0);
    EXPECT_EQ(sec(1).ValveStatus, "Ej vent");
}

TEST_F(BalanceNetworkTest, StrypValveBeyondItsCapIsSelectedAgainAndMarked) {
    // Terminal 1 (P 0, "Stryp" in the row of Kv min 2.5, cap 3924) gets 10000 - 981 = 9019 Pa
    // more than terminal 2 needs beyond its open drop: V1 = 981 + 9019 = 10000 > 3924.
    // Re-selection: needed Kv = 156.605 / √10000 = 1.566; rows Kv min 1.0 / 2.5 / 3.0: row 1 is
    // the largest that can close to it. All rows have one connection diameter: no loss change.
    writeValveRegister("Injust",
                       {registerRow(10, 0.02f, 0, 1.0f, 3), registerRow(15, 0.02f, 0, 2.5f, 5),
                        registerRow(20, 0.02f, 0, 3.0f, 8)},
                       "Stryp");
    auto a = withValve(sectionOf("1", "3", 0, true), "Stryp", 2.5f, 5);
    a.ThrottleValveDimension = 15;
    add(a);
    add(withValve(sectionOf("2", "3", 9019, true), "Stryp", 0.5f, 5));
    add(sectionOf("3", "0", 0, false));
    balance();
    EXPECT_FLOAT_EQ(sec(1).ThrottlePressure, 10000);
    EXPECT_EQ(sec(1).ThrottleValveDimension, 10);
    EXPECT_FLOAT_EQ(sec(1).ThrottleKvMin, 1.0f);
    EXPECT_NEAR(sec(1).ThrottleKvSetting, 1.56605, 1e-5);
    EXPECT_EQ(sec(1).ValveStatus, "");
}

TEST_F(BalanceNetworkTest, GaarEjToleranceDependsOnTheKind) {
    // One terminal section: V = open drop + G with Kv max 5 (981) and G chosen so that the setting
    // lies just below Kv min: "Stryp" forgives 0.005, "Diff" nothing.
    // Kv min 2.5: cap 3924. G = 2950 -> V = 3931 -> Kv = 156.605 / √3931 = 2.49777 (0.0022 short).
    struct Case {
        const char* kind;
        const char* status;
    } cases[] = {{"Stryp", ""}, {"Diff", "Går ej"}};
    for (const auto& c : cases) {
        state.sections.assign(1, SectionRecord{});
        state.basicThrottling = 2950;
        writeValveRegister("Injust", {registerRow(15, 0.02f, 0, 2.5f, 5)}, "Stryp");
        auto s = withValve(sectionOf("1", "0", 0, true), c.kind, 2.5f, 5, 1);
        s.ThrottleValveDimension = 15;
        s.DiffPressureMax = 1e6f;
        add(s);
        balance();
        EXPECT_NEAR(sec(1).ThrottleKvSetting, 2.49777, 1e-5) << c.kind;
        EXPECT_EQ(sec(1).ValveStatus, c.status) << c.kind;
    }
}

TEST_F(BalanceNetworkTest, ControlValveCountsOnceAndIsChosenAgainAgainstTheBudget) {
    // Control-valve register, pipe of the section at 0.027 m (connection loss 0 for 0.027 rows).
    // Section 1: terminal, P = 3000, open "Stryp" (Kv 5: V = 981), authority 50 %.
    // Sorted rows: Kv 4 (1532.8 Pa), 2.5 (3924), 1 (24525, d 0.021), 0.4 (153281).
    // Pass 1: S = 3981; authority 1532.8/5513.8 = 27.8 %, 3924/7905 = 49.6 %, 24525/28506 = 86 %:
    // Kv 1, connection loss ζ = 0.8 (1 - 0.24258/0.40101)² = 0.12486, 0.12486 · 1000 · 0.40101² / 2
    // = 10.039 Pa. P1 = 3000 + 24525 + 10.039 = 27535.04, S1 = 28516.04, S2 = 28916.04.
    writeValveRegister("Styr",
                       {registerRow(15, 0.021f, 1.0f), registerRow(20, 0.027f, 2.5f),
                        registerRow(20, 0.027f, 4.0f), registerRow(10, 0.016f, 0.4f)},
                       "Styr");
    auto s = withValve(sectionOf("1", "2", 3000, true), "Stryp", 0.5f, 5);
    s.ControlValve = "Styr";
    s.Authority = 50;
    s.Velocity = velocity(Q, 0.027f);
    s.SingleResistanceDrop = 100;
    add(s);
    add(sectionOf("2", "0", 400, false));
    balance(1500);
    EXPECT_NEAR(sec(1).RequiredPressure, 28516.04, 0.01);
    EXPECT_NEAR(sec(2).RequiredPressure, 28916.04, 0.01);
    // Re-choice: budget 1500 + 981 = 2481; X = 981 + 10.039 + 24525 - 2481 = 23035.04; rows whose
    // drop and connection loss fit X + 1: Kv 4 and Kv 2.5; the last, Kv 2.5, wins. The connection
    // loss goes back by 10.039 and V = 2481 + 23035.04 + 10.039 - 10.039 - 3924 = 21592.04.
    EXPECT_EQ(sec(1).ControlValveDimension, 20);
    EXPECT_FLOAT_EQ(sec(1).ControlValveKvs, 2.5f);
    EXPECT_NEAR(sec(1).ThrottlePressure, 21592.04, 0.01);
    EXPECT_NEAR(sec(1).SingleResistanceDrop, 100, 1e-3);
    // Sum of throttle pressure, control valve and its connection: 981 + 24525 + 10.039.
    EXPECT_NEAR(sec(1).ThrottlePressure + ValvePressureDrop(Q, sec(1).ControlValveKvs), 25516.04, 0.01);
    // Kv = 156.605 / √21592.04 = 1.06576.
    EXPECT_NEAR(sec(1).ThrottleKvSetting, 1.06576, 1e-5);
    // Section pressure drop keeps the value of the earlier passes.
    EXPECT_FLOAT_EQ(sec(1).SectionPressureDrop, 3000);
}

TEST_F(BalanceNetworkTest, ControlValveRowsThatOnceNeverCountAsSizedStillSettle) {
    // A row of dimension 0, and a wanted Kvs no row has: each is sized once and the run ends.
    // Only row: Kv 2.5, 3924 Pa. Terminal 1: P = 1000, no throttle valve.
    struct Case {
        std::int16_t dimension;
        float wanted;
    } cases[] = {{0, 0}, {20, 3.7f}};
    for (const auto& c : cases) {
        state.sections.assign(1, SectionRecord{});
        writeValveRegister("Styr", {registerRow(c.dimension, 0.027f, 2.5f)}, "Styr");
        auto s = sectionOf("1", "2", 1000, true);
        s.ControlValve = "Styr";
        s.ControlValveKvsWanted = c.wanted;
        s.Velocity = velocity(Q, 0.027f);
        add(s);
        add(sectionOf("2", "0", 0, false));
        ASSERT_NO_THROW(balance()) << c.dimension;
        EXPECT_FLOAT_EQ(sec(1).RequiredPressure, 1000 + 3924) << c.dimension;
        EXPECT_FLOAT_EQ(sec(1).ControlValveKvs, 2.5f);
    }
}

TEST_F(BalanceNetworkTest, BalancingThatNeverSettlesEndsWithCalcError) {
    // Terminal 2's open valve drop dp(Kv 0.0025) is about 3.924e9 Pa against a drop of about
    // -3.924e9: S2 is small, and S1 = S2 + 0.5. The 0.5 Pa section 2 is offered in every pass
    // vanishes in its float V (spacing 256 there), so no pass is ever stable.
    const float open = ValvePressureDrop(Q, 0.0025f);
    const float p2 = -3923999000.0f;
    const float s2 = static_cast<float>(static_cast<double>(p2) + open);
    ASSERT_EQ(static_cast<float>(static_cast<double>(open) + 0.5), open);
    add(sectionOf("1", "3", s2 + 0.5f, true));
    add(withValve(sectionOf("2", "3", p2, true), "Stryp", 0.0001f, 0.0025f));
    add(sectionOf("3", "0", 0, false));
    EXPECT_THROW(balance(), CalcError);
}

TEST_F(BalanceNetworkTest, CombThatSettlesOneRadiatorAPassIsCalculated) {
    // A riser of 1000 sections (nodes 1999, 1997, ..., 1 -> 0) with a radiator at every riser node
    // but the top one (nodes 1998, ..., 2): 1999 sections, stored feeders first, the boiler's
    // radiator (node 2) before the riser's first section. Every section has a drop of 10 Pa and
    // every radiator and the top riser an open "Stryp" valve (9.81 Pa). The end pressure of
    // 40 000 Pa, far above the riser branch's some 10 000 Pa, goes at the end of pass 1 to the
    // root's first feeder, the boiler's radiator. From pass 2 that radiator outweighs the riser
    // branch, whose highest feeder is the next radiator up; that one then outweighs the riser
    // above it, and so on: one radiator a pass, 998 more radiators and the top riser, then a
    // stable pass, 1001 in all. A fixed bound of 1000 passes refused it.
    for (int v = 1999; v >= 1; --v) {
        const int node = v == 3 ? 2 : v == 2 ? 3 : v; // the boiler's radiator before the riser
        if (node % 2 == 1) {
            const bool top = node == 1999;
            SectionRecord riser =
                sectionOf(std::to_string(node), std::to_string(node == 1 ? 0 : node - 2), 10, top);
            add(top ? withValve(riser, "Stryp", 0.01f, 50) : riser);
        } else {
            add(withValve(sectionOf(std::to_string(node), std::to_string(node - 1), 10, true), "Stryp", 0.01f,
                          50));
        }
    }
    ASSERT_EQ(state.sectionCount(), 1999);
    state.endPressure = 40000;
    EXPECT_EQ(BalanceNetwork(state, 1500, false), 1001);
    EXPECT_EQ(maxBalancingPasses(1999), 20090);
    // Settled: at every riser node above the boiler the radiator and the riser above need the
    // same (node v is section 2000 - v), and at the boiler's node both.
    for (int v = 3; v <= 1997; v += 2)
        EXPECT_NEAR(sec(1999 - v).RequiredPressure, sec(1998 - v).RequiredPressure, 0.05f) << v;
    EXPECT_NEAR(sec(1997).RequiredPressure, sec(1998).RequiredPressure, 0.05f);
}

TEST_F(BalanceNetworkTest, EmptyProjectDoesNothing) {
    EXPECT_NO_THROW(balance());
    state.sections.clear();
    EXPECT_NO_THROW(balance());
}

} // namespace

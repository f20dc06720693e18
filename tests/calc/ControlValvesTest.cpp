#include <gtest/gtest.h>

#include "calc/BalancingState.h"
#include "calc/ControlValves.h"
#include "calc/Hydraulics.h"
#include "model/Errors.h"
#include "support/BalancingFixture.h"

using namespace vesklar;
using namespace vesklar::calc;
using namespace vesklar::test;

namespace {

// Control-valve register in file order: Kvs 1 (dim 15, 0.021 m), 2.5 and 4 (dim 20, 0.027 m),
// 0.4 (dim 10, 0.016 m). At q = 0.5 their drops are 24525, 3924, 1532.8125 and 153281.25 Pa.
// The section's pipe is 0.027 m, so the dim-20 rows have no connection loss; the 0.021 m row has
// ζ = 0.8 (1 - 0.24258/0.40101)² = 0.12486 and 0.12486 · 1000 · 0.40101² / 2 = 10.039 Pa.
class ControlValveTest : public BalancingFixture {
protected:
    ControlValveTest() {
        writeValveRegister("Styr",
                           {registerRow(15, 0.021f, 1.0f), registerRow(20, 0.027f, 2.5f),
                            registerRow(20, 0.027f, 4.0f), registerRow(10, 0.016f, 0.4f)},
                           "Styr");
    }
    int addValved(std::int16_t authority, float wanted = 0, bool throttleValve = false) {
        auto s = sectionOf("1", "0", 0, true);
        if (throttleValve)
            s = withValve(s, "Stryp", 0.5f, 5); // open drop 981 Pa
        s.ControlValve = "Styr";
        s.Authority = authority;
        s.ControlValveKvsWanted = wanted;
        s.Velocity = velocity(Q, 0.027f);
        s.SingleResistanceDrop = 100;
        return add(s);
    }
};

TEST_F(ControlValveTest, RowsAreSortedLargestDimensionAndKvsFirst) {
    auto sorted = SortedControlValveRows(state.registers.valve("Styr"));
    ASSERT_EQ(sorted.size(), 4u);
    float kvs[] = {4.0f, 2.5f, 1.0f, 0.4f};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(sorted[i].Kvs, kvs[i]) << i;
}

TEST_F(ControlValveTest, SizedByAuthority) {
    // Required pressure 3924: authorities 1532.8/5456.8 = 28.1 %, 3924/7848 = 50 % exactly,
    // 24525/28449 = 86.2 %, 153281/157205 = 97.5 %.
    struct Case {
        std::int16_t authority;
        float kvs;
        std::int16_t dimension;
        double loss;
    } cases[] = {
        {20, 4.0f, 20, 0}, // the largest valve reaches it
        {50, 2.5f, 20, 0}, // exactly reached counts
        {51, 1.0f, 15, 10.039},
        {99, 0.4f, 10, 80.36}, // no row reaches it: the smallest Kvs
    };
    for (const auto& c : cases) {
        state.sections.assign(1, SectionRecord{});
        int k = addValved(c.authority);
        BalancingState b(state);
        float drop = SizeControlValve(b, k, 3924);
        EXPECT_FLOAT_EQ(sec(k).ControlValveKvs, c.kvs) << c.authority;
        EXPECT_EQ(sec(k).ControlValveDimension, c.dimension);
        EXPECT_FLOAT_EQ(drop, ValvePressureDrop(Q, c.kvs));
        EXPECT_NEAR(b.controlValveConnectionLoss, c.loss, 0.01);
        EXPECT_NEAR(sec(k).SingleResistanceDrop, 100 + c.loss, 0.01);
        EXPECT_FALSE(b.stable);
        // Sized once per run: the next pass adds nothing and leaves the flag alone.
        b.stable = true;
        EXPECT_EQ(SizeControlValve(b, k, 3924), 0.0f);
        EXPECT_EQ(b.controlValveConnectionLoss, 0.0f);
        EXPECT_TRUE(b.stable);
        EXPECT_NEAR(sec(k).SingleResistanceDrop, 100 + c.loss, 0.01);
    }
}

TEST_F(ControlValveTest, EachSectionIsSizedFromItsOwnRegisterInOneRun) {
    // The sorted rows are kept per register for the run: a second register must not be served
    // the first one's rows, nor the first the second's. Authority 20 takes the largest row that
    // reaches it: Kvs 4 of "Styr" (28.1 %, see above); the only row of "Styr2", Kvs 6.3 with
    // 9.81 · (100 · 0.5 / 6.3)² = 617.9 Pa, reaches 617.9 / 4541.9 = 13.6 % and is taken as the
    // smallest.
    writeValveRegister("Styr2", {registerRow(25, 0.033f, 6.3f)}, "Styr");
    const int first = addValved(20);
    const int second = addValved(20);
    sec(second).ControlValve = "Styr2";
    const int third = addValved(20);
    BalancingState b(state);
    for (int k : {first, second, third})
        SizeControlValve(b, k, 3924);
    EXPECT_FLOAT_EQ(sec(first).ControlValveKvs, 4.0f);
    EXPECT_FLOAT_EQ(sec(second).ControlValveKvs, 6.3f);
    EXPECT_EQ(sec(second).ControlValveDimension, 25);
    EXPECT_FLOAT_EQ(sec(third).ControlValveKvs, 4.0f);
    EXPECT_EQ(sec(third).ControlValveDimension, 20);
}

TEST_F(ControlValveTest, WantedKvsIsTakenWhateverTheAuthority) {
    struct Case {
        float wanted;
        float kvs; // chosen
    } cases[] = {
        {4.0f, 4.0f},   // exact (authority 99 would want 0.4)
        {2.499f, 2.5f}, // reads "2,50" with two decimals, as the Kvs box shows it
        {3.0f, 0.4f},   // no row: chosen by authority (99 %: smallest Kvs)
    };
    for (const auto& c : cases) {
        state.sections.assign(1, SectionRecord{});
        int k = addValved(99, c.wanted);
        BalancingState b(state);
        SizeControlValve(b, k, 3924);
        EXPECT_FLOAT_EQ(sec(k).ControlValveKvs, c.kvs) << c.wanted;
    }
}

TEST_F(ControlValveTest, AuthorityOfAZeroSumIsZero) {
    // Required pressure 0 and a row of Kvs 0 (drop 0): p + S = 0, authority 0 reaches 0 %.
    writeValveRegister("Noll", {registerRow(20, 0.027f, 0)}, "Styr");
    auto s = sectionOf("1", "0", 0, true);
    s.ControlValve = "Noll";
    s.Authority = 0;
    int k = add(s);
    BalancingState b(state);
    EXPECT_EQ(SizeControlValve(b, k, 0), 0.0f);
    EXPECT_EQ(sec(k).ControlValveDimension, 20);
}

TEST_F(ControlValveTest, ConnectionLossNeedsADiameterAndAFlow) {
    float pipe = velocity(Q, 0.027f);
    EXPECT_NEAR(RowConnectionLoss(pipe, Q, 0.021f, 1000), 10.039, 0.001);
    EXPECT_EQ(RowConnectionLoss(pipe, Q, 0, 1000), 0.0f);
    EXPECT_EQ(RowConnectionLoss(pipe, Q, -0.02f, 1000), 0.0f);
    EXPECT_EQ(RowConnectionLoss(pipe, 0, 0.021f, 1000), 0.0f);
    const auto& rows = state.registers.valve("Styr");
    EXPECT_NEAR(ValveConnectionLoss(rows, 15, pipe, Q, 1000), 10.039, 0.001);
    EXPECT_EQ(ValveConnectionLoss(rows, 99, pipe, Q, 1000), 0.0f);
}

TEST_F(ControlValveTest, EmptyOrMissingRegister) {
    writeValveRegister("Tom", {}, "Styr");
    auto s = sectionOf("1", "0", 0, true);
    s.ControlValve = "Tom";
    int k = add(s);
    BalancingState b(state);
    EXPECT_THROW(SizeControlValve(b, k, 1000), CalcError);
    sec(k).ControlValve = "Saknas";
    EXPECT_THROW(SizeControlValve(b, k, 1000), IoError);
}

// Re-choice of a valve sized in the first pass as Kvs 2.5 (3924 Pa, no connection loss), with
// the general page's basic throttling 1500.
class RechooseTest : public ControlValveTest {
protected:
    BalancingState rechoose(float v, bool throttleValve = true, float wanted = 0) {
        state.sections.assign(1, SectionRecord{});
        int k = addValved(50, wanted, throttleValve);
        sec(k).ControlValveDimension = 20;
        sec(k).ControlValveKvs = 2.5f;
        BalancingState b(state);
        b.V(k) = v;
        RechooseControlValve(b, k, 1500);
        return b;
    }
};

TEST_F(RechooseTest, TheSumOfThrottleAndControlValveStays) {
    // Budget B = 1500 + 981 = 2481; X = V + 0 + 3924 - B; a row fits when drop + loss <= X + 1.
    struct Case {
        float v;
        float kvs;     // chosen
        double loss;   // its connection loss
        double vAfter; // V + 3924 - drop - loss
    } cases[] = {
        {2481, 2.5f, 0, 2481},                                // V = B: X = 3924, rows 4 and 2.5 fit, 2.5 last
        {2480, 2.5f, 0, 2480},                                // 1 Pa below: 3924 <= 3923 + 1 still fits
        {2479.5f, 4.0f, 0, 2479.5 + 3924 - 1532.8125},        // 1.5 Pa below: only Kv 4 fits
        {30000, 1.0f, 10.039, 30000 + 3924 - 24525 - 10.039}, // X = 31443: Kv 1 (24535) fits
    };
    for (const auto& c : cases) {
        auto b = rechoose(c.v);
        EXPECT_FLOAT_EQ(sec(1).ControlValveKvs, c.kvs) << c.v;
        EXPECT_NEAR(b.V(1), c.vAfter, 0.01) << c.v;
        EXPECT_NEAR(sec(1).SingleResistanceDrop, 100 + c.loss, 0.01) << c.v;
        EXPECT_NEAR(b.V(1) + ValvePressureDrop(Q, c.kvs) + c.loss, c.v + 3924, 0.01);
    }
}

TEST_F(RechooseTest, NothingFitsNothingChanges) {
    // V = 0: X = 1443; the smallest drop is 1532.8 > 1444.
    auto b = rechoose(0);
    EXPECT_FLOAT_EQ(sec(1).ControlValveKvs, 2.5f);
    EXPECT_EQ(b.V(1), 0.0f);
    EXPECT_FLOAT_EQ(sec(1).SingleResistanceDrop, 100);
}

TEST_F(RechooseTest, WithoutThrottleValveTheBudgetIsTheBasicThrottlingAlone) {
    // V = 22500: without throttle valve X = 22500 + 3924 - 1500 = 24924 >= 24535 (Kv 1 fits);
    // with one X = 23943 and Kv 1 does not fit.
    rechoose(22500, false);
    EXPECT_FLOAT_EQ(sec(1).ControlValveKvs, 1.0f);
    rechoose(22500, true);
    EXPECT_FLOAT_EQ(sec(1).ControlValveKvs, 2.5f);
}

TEST_F(RechooseTest, BudgetKeepsTheOpenValveDropUnrounded) {
    // Rows of the pipe's own connection (no losses): Kvs 4 and 2.5 (dim 20), 1 (dim 15), sized
    // as Kvs 1 (24525 Pa). Open throttle valve Kv 7: dp = 9.81 · (50 / 7)² = 500.5101929 Pa.
    // B = 20201 + 500.5101929 = 20701.5101929. Kvs 2.5 fits when 3924 <= V + 24525 - B + 1, i.e.
    // V >= 99.5101929; V = 99.51 is 0.0002 Pa short, so only Kvs 4 fits and
    // V = 99.51 + 24525 - 1532.8125 = 23091.6975. A budget summed as a float (20701.50977)
    // would let Kvs 2.5 fit.
    writeValveRegister(
        "Styr3",
        {registerRow(20, 0.027f, 4.0f), registerRow(20, 0.027f, 2.5f), registerRow(15, 0.027f, 1.0f)},
        "Styr");
    state.sections.assign(1, SectionRecord{});
    auto s = withValve(sectionOf("1", "0", 0, true), "Stryp", 0.5f, 7);
    s.ControlValve = "Styr3";
    s.ControlValveDimension = 15;
    s.ControlValveKvs = 1.0f;
    s.Velocity = velocity(Q, 0.027f);
    int k = add(s);
    const float open = ValvePressureDrop(Q, 7);
    ASSERT_GE(99.51f + 24525.0 - static_cast<float>(20201 + open) + 1, 3924.0);
    BalancingState b(state);
    b.V(k) = 99.51f;
    RechooseControlValve(b, k, 20201);
    EXPECT_FLOAT_EQ(sec(k).ControlValveKvs, 4.0f);
    EXPECT_EQ(sec(k).ControlValveDimension, 20);
    EXPECT_NEAR(b.V(k), 99.51 + 24525 - 1532.8125, 0.002);
}

TEST_F(RechooseTest, WantedKvsStays) {
    auto b = rechoose(30000, true, 2.5f);
    EXPECT_FLOAT_EQ(sec(1).ControlValveKvs, 2.5f);
    EXPECT_FLOAT_EQ(b.V(1), 30000);
    EXPECT_FLOAT_EQ(sec(1).SingleResistanceDrop, 100);
}

} // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calc/Hydraulics.h"
#include "model/Errors.h"

using namespace vesklar;
using namespace vesklar::calc;

TEST(Hydraulics, VelocityWithPiAs3_1415) {
    // 1 m³/h in d = 0.02 m: 1 / (0.0004 · 3.1415 · 900) = 1 / 1.130940 = 0.8842202 m/s.
    EXPECT_NEAR(velocity(1.0f, 0.02f), 0.8842202, 1e-6);
    // Equal inputs give bit-equal results, which the "va = vb" rules rely on.
    EXPECT_EQ(velocity(0.06f, 0.02f), velocity(0.06f, 0.02f));
    EXPECT_EQ(velocity(0.0f, 0.02f), 0.0f);
}

TEST(Hydraulics, VelocityRefusesDiametersWithoutValue) {
    for (float d :
         {0.0f, -0.01f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_THROW(velocity(1.0f, d), CalcError) << d;
    // A diameter so small that the velocity does not fit a float.
    EXPECT_THROW(velocity(1.0f, 1e-30f), CalcError);
}

TEST(Hydraulics, ValvePressureDropAndItsInverse) {
    EXPECT_FLOAT_EQ(ValvePressureDrop(1.0f, 1.0f), 98100.0f);  // 9.81 · 100²
    EXPECT_FLOAT_EQ(ValvePressureDrop(0.5f, 2.0f), 6131.25f);  // 9.81 · 25²
    EXPECT_EQ(ValvePressureDrop(1.0f, 0.0f), 0.0f);            // no Kv, no division
    EXPECT_FLOAT_EQ(KvFromPressureDrop(1.0f, 98100.0f), 1.0f); // √9.81 · 100 / √98100
    EXPECT_FLOAT_EQ(KvFromPressureDrop(0.5f, 6131.25f), 2.0f);
    EXPECT_EQ(KvFromPressureDrop(1.0f, 0.0f), 0.0f);
    EXPECT_EQ(KvFromPressureDrop(1.0f, -1.0f), 0.0f);
    EXPECT_THROW(KvFromPressureDrop(1.0f, std::nanf("")), CalcError);
    EXPECT_THROW(ValvePressureDrop(1e30f, 1e-30f), CalcError); // beyond a float
}

TEST(Hydraulics, TransitionLossByCode) {
    // ρ = 1000, loss = ζ · 1000 · vb² / 2. Ratios of exact binary fractions hit the limits exactly:
    // 0.5 / 2.5 is the double nearest 0.2, 0.25 / 2.5 the one nearest 0.1.
    struct Case {
        int code;
        float va, vb;
        double loss;
    } cases[] = {
        {0, 0.5f, 1.0f, 0.0},
        {1, 1.0f, 1.0f, 0.0},                              // va = vb
        {1, 0.5f, 2.5f, 0.1 * 500 * 6.25},                 // r = 0.2: ζ = 0.1 -> 312.5
        {1, 0.125f, 1.0f, 0.1 * 500},                      // r below 0.2: ζ = 0.1 -> 50
        {1, 0.5f, 1.0f, (1.07167 * 0.5 - 0.153) * 500},    // ζ = 0.382835 -> 191.4175
        {1, 2.0f, 1.0f, (1.07167 * 2.0 - 0.153) * 500},    // r = 2: ζ = 1.99034 -> 995.17
        {2, 1.0f, 1.0f, 0.0},                              // va = vb
        {2, 0.25f, 2.5f, (8.8 * 0.1 - 0.58) * 500 * 6.25}, // r = 0.1: ζ = 0.3 -> 937.5
        {2, 0.0625f, 1.0f, (8.8 * 0.0625 - 0.58) * 500},   // ζ = -0.03: a negative loss, -15
        {2, 0.5f, 1.0f, (2.16424 * 0.5 + 0.084666) * 500}, // ζ = 1.166786 -> 583.393
        {3, 1.0f, 1.0f, 2.8 * 500},                        // 2.8 also when va = vb -> 1400
        {3, 0.5f, 2.0f, 2.8 * 500 * 4},                    // -> 5600
        {4, 1.0f, 1.0f, 0.0},                              // va = vb
        {4, 0.5f, 1.0f, 0.8 * 0.25 * 500},                 // ζ = 0.8 · 0.5² = 0.2 -> 100
        {4, 2.0f, 1.0f, 0.8 * 1.0 * 500},                  // ζ = 0.8 · 1² -> 400
        {5, 0.5f, 1.0f, 0.0},
        {-1, 0.5f, 1.0f, 0.0},
        // vb = 0: no ratio, no loss, whatever the code.
        {1, 0.5f, 0.0f, 0.0},
        {2, 0.5f, 0.0f, 0.0},
        {3, 0.5f, 0.0f, 0.0},
        {4, 0.5f, 0.0f, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CalcTransitionLoss(c.code, c.va, c.vb, 1000.0), c.loss,
                    1e-4 * std::max(1.0, std::fabs(c.loss)))
            << "code " << c.code << " va " << c.va << " vb " << c.vb;
}

TEST(Hydraulics, StoredFloatRefusesWhatAFloatCannotHold) {
    EXPECT_EQ(storedFloat(1.5, "x"), 1.5f);
    EXPECT_THROW(storedFloat(std::numeric_limits<double>::quiet_NaN(), "x"), CalcError);
    EXPECT_THROW(storedFloat(std::numeric_limits<double>::infinity(), "x"), CalcError);
    EXPECT_THROW(storedFloat(1e39, "x"), CalcError);
}

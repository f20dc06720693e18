#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calc/FlowsAndPipes.h"
#include "calc/Hydraulics.h"
#include "model/Errors.h"
#include "support/ProjectFixture.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::calc;

namespace {

// Colebrook-White solved to the last bit: x = -2·log10(2.51·x/Re + k/(3.7·d)), λ = 1/x².
double exactColebrook(double re, double k, double d) {
    double x = 7.0;
    for (int i = 0; i < 1000; ++i) {
        double next = -2.0 * std::log10(2.51 * x / re + k / (3.7 * d));
        if (std::fabs(next - x) < 1e-15)
            break;
        x = next;
    }
    return 1.0 / (x * x);
}

RegisterRecord pipeRow(std::int16_t dimension, float innerDiameter, float maxGradient,
                       float roughness = 0.00005f, float bendZeta = 0.5f) {
    RegisterRecord r;
    r.Dimension = dimension;
    r.InnerDiameter = innerDiameter;
    r.MaxGradient = maxGradient;
    r.Roughness = roughness;
    r.BendZeta = bendZeta;
    return r;
}

// ρ = 1000 kg/m³, ν = 1 mm²/s: in the laminar band R = 64/Re / d · v² · ρ / 2 = 32 · ν · ρ · v / d².
GeneralRecord simpleWater() {
    GeneralRecord g = test::defaultGeneral();
    g.Density = 1000;
    g.Viscosity = 1.0f;
    g.MinFlow = 10;
    return g;
}

SectionRecord terminal(float flow, std::int16_t fixedDimension = 0) {
    SectionRecord s = test::makeSection("2", "1", "Ror", 10.0f, flow);
    s.TerminalFlag = 1;
    s.FixedDimension = fixedDimension;
    return s;
}

struct PassFixture {
    test::TempDir dir;
    CalcState state{dir.path()};

    explicit PassFixture(std::vector<RegisterRecord> rows) {
        test::writeRegisterFile(dir.path(), "Ror.rrm", std::move(rows));
        state.general = simpleWater();
    }
    SectionValues& run(const SectionRecord& s) {
        state.sections = {SectionRecord{}, s};
        CalcFlowsAndPipeSizes(state);
        return state.section(1);
    }
};

} // namespace

TEST(FrictionFactor, LaminarBelow2320) {
    EXPECT_FLOAT_EQ(frictionFactor(1000.0f, 0.00005f, 0.02f), 0.064f); // 64 / 1000
    float below = std::nextafter(2320.0f, 0.0f);
    EXPECT_FLOAT_EQ(frictionFactor(below, 0.00005f, 0.02f), static_cast<float>(64.0 / below));
}

TEST(FrictionFactor, TransitionBandBlendsWithDivisor1200) {
    const float k = 0.00005f, d = 0.02f;
    // Re = 2320: λ = (λt · 0 + 64/2320 · 1180) / 1200 = 0.0271264, below the laminar 0.0275862.
    EXPECT_FLOAT_EQ(frictionFactor(2320.0f, k, d),
                    static_cast<float>(0.027586206896551724 * 1180.0 / 1200.0));
    // Just below 3500: λ = (λt · 1179.9 + 64/2320 · 0.1) / 1200, about 1.7 % under the turbulent value.
    float re = 3499.9f;
    double expected =
        (exactColebrook(re, k, d) * (re - 2320.0) + 0.027586206896551724 * (3500.0 - re)) / 1200.0;
    EXPECT_NEAR(frictionFactor(re, k, d), expected, expected * 1e-3);
    // Re = 3500 is turbulent: pure Colebrook, so the factor jumps up at the limit.
    double turbulent = exactColebrook(3500.0, k, d);
    EXPECT_NEAR(frictionFactor(3500.0f, k, d), turbulent, turbulent * 1e-3);
    EXPECT_GT(frictionFactor(3500.0f, k, d), frictionFactor(re, k, d) * 1.01f);
}

TEST(FrictionFactor, TransitionBlendsTheUnroundedColebrookValue) {
    // Only x and the blended λ go through a float; λt = 1/x² enters the blend as computed.
    // Re = 3499.83057, k = 0.00005 m, d = 0.02 m, from x = 4.8:
    //   x1 = -2 · log10(2.51 · 4.8 / Re + k / 0.074) = 4.77060032 (as a float), step 0.029
    //   x2 = 4.77505875 (as a float), step 0.0045 < 0.01: settled.
    // λt = 1 / 4.77505875² = 0.0438573677107
    // λ  = (0.0438573677107 · 1179.83057 + 64/2320 · 0.16943) / 1200 = 0.0431241141811,
    //      as a float 0.0431241132. Rounding λt to a float first gives 0.043124116, which
    //      rounds to the next float up, 0.043124117.
    const float re = 3499.83057f, k = 0.00005f, d = 0.02f;
    const double x2 = 4.77505875f;
    const double lambdaT = 1.0 / (x2 * x2);
    const float expected =
        static_cast<float>((lambdaT * (re - 2320.0) + 0.027586206896551724 * (3500.0 - re)) / 1200.0);
    EXPECT_NEAR(expected, 0.0431241132, 1e-10);
    EXPECT_EQ(frictionFactor(re, k, d), expected);
}

TEST(FrictionFactor, TurbulentMatchesColebrookWithinAPermille) {
    struct Case {
        float re, k, d;
    } cases[] = {{3500, 0.00005f, 0.02f},   {4000, 0.0f, 0.0161f},    {10000, 0.00005f, 0.0161f},
                 {1e5f, 0.00005f, 0.0531f}, {1e6f, 0.0015f, 0.1053f}, {5e7f, 0.00001f, 0.5f}};
    for (const auto& c : cases) {
        double exact = exactColebrook(c.re, c.k, c.d);
        EXPECT_NEAR(frictionFactor(c.re, c.k, c.d), exact, exact * 1e-3) << "Re " << c.re;
    }
}

TEST(FrictionFactor, GuardsEndInsteadOfHanging) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(frictionFactor(0.0f, 0.00005f, 0.02f), CalcError);
    EXPECT_THROW(frictionFactor(nan, 0.00005f, 0.02f), CalcError);
    EXPECT_THROW(frictionFactor(std::numeric_limits<float>::infinity(), 0.00005f, 0.02f), CalcError);
    EXPECT_THROW(frictionFactor(1e5f, nan, 0.02f), CalcError);    // the iteration never settles on NaN
    EXPECT_THROW(frictionFactor(1e5f, -0.01f, 0.02f), CalcError); // logarithm of a negative number
}

TEST(FrictionGradient, LaminarByHand) {
    test::TempDir dir;
    CalcState state(dir.path());
    state.density = 1000;
    state.viscosity = 1e-6;
    // q = 0.05 m³/h, d = 0.02 m: v = 0.05 / 1.13094 = 0.0442110 m/s, Re = 884.22,
    // R = 32 · 1e-6 · 1000 · 0.044211 / 0.0004 = 3.53688 Pa/m.
    EXPECT_NEAR(CalcFrictionGradient(state, 0.05f, 0.00005f, 0.02f), 3.53688, 1e-4);
}

TEST(FrictionGradient, DiameterOrViscosityZeroIsACalcError) {
    test::TempDir dir;
    CalcState state(dir.path());
    state.density = 988;
    state.viscosity = 0.5615e-6;
    EXPECT_THROW(CalcFrictionGradient(state, 1.0f, 0.00005f, 0.0f), CalcError);
    state.viscosity = 0;
    EXPECT_THROW(CalcFrictionGradient(state, 1.0f, 0.00005f, 0.02f), CalcError);
    state.viscosity = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(CalcFrictionGradient(state, 1.0f, 0.00005f, 0.02f), CalcError);
}

TEST(PipeSizing, ARowWhoseGradientEqualsItsMaximumIsChosen) {
    // The gradient of 0.05 m³/h in d = 0.016 m is 8.63496 Pa/m (laminar, see LaminarByHand).
    test::TempDir probe;
    CalcState s0(probe.path());
    s0.density = 1000;
    s0.viscosity = static_cast<float>(1.0 / 1000000.0);
    float r1 = CalcFrictionGradient(s0, 0.05f, 0.00005f, 0.016f);
    EXPECT_NEAR(r1, 8.63496, 1e-4);

    {
        PassFixture f({pipeRow(15, 0.016f, r1), pipeRow(20, 0.02f, 100)});
        auto& s = f.run(terminal(0.05f));
        EXPECT_EQ(s.PipeDimension, 15);
        EXPECT_EQ(s.FrictionGradient, r1);
        EXPECT_EQ(s.InnerDiameter, 0.016f);
        EXPECT_EQ(s.Velocity, velocity(0.05f, 0.016f));
    }
    {
        // Just above the row's maximum: the next row, with its own gradient 3.53688 Pa/m.
        PassFixture f({pipeRow(15, 0.016f, std::nextafter(r1, 0.0f)), pipeRow(20, 0.02f, 100)});
        auto& s = f.run(terminal(0.05f));
        EXPECT_EQ(s.PipeDimension, 20);
        EXPECT_NEAR(s.FrictionGradient, 3.53688, 1e-4);
        EXPECT_EQ(s.InnerDiameter, 0.02f);
    }
}

TEST(PipeSizing, NoRowFitsLeavesTheLargestWithItsGradient) {
    PassFixture f({pipeRow(15, 0.016f, 1), pipeRow(20, 0.02f, 1, 0.00005f, 0.3f)});
    SectionRecord t = terminal(0.05f);
    t.Bends = 2;
    t.ZetaSum = 1;
    auto& s = f.run(t);
    EXPECT_EQ(s.PipeDimension, 20);
    EXPECT_NEAR(s.FrictionGradient, 3.53688, 1e-4); // above its maximum of 1, stored all the same
    EXPECT_NEAR(s.FrictionDrop, 35.3688, 1e-3);     // 10 m · 3.53688
    // Single resistances with the last row's bend coefficient: v² · (2 · 0.3 + 1) · 1000 / 2
    // = 0.044211² · 800 = 1.56369 Pa.
    EXPECT_NEAR(s.SingleResistanceDrop, 1.56369, 1e-4);
}

TEST(PipeSizing, FixedDimensionFoundOrKeptAsStored) {
    std::vector<RegisterRecord> rows{pipeRow(15, 0.016f, 100, 0.00005f, 0.5f),
                                     pipeRow(20, 0.02f, 100, 0.00005f, 0.4f),
                                     pipeRow(25, 0.025f, 100, 0.00005f, 0.3f)};
    {
        // Dimension 20 is taken although 15 would fit.
        PassFixture f(rows);
        auto& s = f.run(terminal(0.05f, 20));
        EXPECT_EQ(s.PipeDimension, 20);
        EXPECT_EQ(s.InnerDiameter, 0.02f);
        EXPECT_NEAR(s.FrictionGradient, 3.53688, 1e-4);
    }
    {
        // Dimension 32 is not in the register: the stored pipe fields stay, and the single
        // resistances use the stored velocity with the last row's bend coefficient:
        // 0.5² · (2 · 0.3 + 0) · 1000 / 2 = 75 Pa.
        PassFixture f(rows);
        SectionRecord t = terminal(0.05f, 32);
        t.PipeDimension = 40;
        t.InnerDiameter = 0.04f;
        t.Velocity = 0.5f;
        t.FrictionGradient = 7.0f;
        t.Bends = 2;
        auto& s = f.run(t);
        EXPECT_EQ(s.PipeDimension, 40);
        EXPECT_EQ(s.InnerDiameter, 0.04f);
        EXPECT_EQ(s.Velocity, 0.5f);
        EXPECT_EQ(s.FrictionGradient, 7.0f);
        EXPECT_FLOAT_EQ(s.FrictionDrop, 70.0f);
        EXPECT_FLOAT_EQ(s.SingleResistanceDrop, 75.0f);
    }
}

TEST(PipeSizing, ARowWithoutDiameterEndsTheRun) {
    PassFixture f({pipeRow(15, 0.0f, 100), pipeRow(20, 0.02f, 100)});
    EXPECT_THROW(f.run(terminal(0.05f)), CalcError);
}

TEST(PipeSizing, AnEmptyRegisterEndsTheRun) {
    PassFixture f({});
    EXPECT_THROW(f.run(terminal(0.05f)), CalcError);
}

TEST(Flows, MinimumFlowAppliesAfterTheFlowFactor) {
    PassFixture f({pipeRow(15, 0.016f, 100)});
    // 10 l/h is 0.01 m³/h (a floating division; an integer one would give 0).
    SectionRecord t = terminal(0.004f);
    t.FlowFactor = 2.0f; // 0.008 < 0.01
    EXPECT_EQ(f.run(t).CalcFlow, 0.01f);
    t.Flow = 0.005f; // 0.005 · 2 = 0.01: equal to the minimum, the product stays
    EXPECT_EQ(f.run(t).CalcFlow, 0.01f);
    t.Flow = 0.02f;
    EXPECT_EQ(f.run(t).CalcFlow, 0.04f);
    EXPECT_EQ(f.run(t).Flow, 0.02f); // a terminal section keeps its entered flow
}

TEST(Flows, SectionWithoutFlowIsNotSizedAndHasNoVelocity) {
    PassFixture f({pipeRow(15, 0.016f, 100)});
    f.state.general.MinFlow = 0;
    SectionRecord t = terminal(0.0f);
    t.PipeDimension = 25;
    t.InnerDiameter = 0.025f;
    t.Velocity = 1.2f; // from an earlier run
    t.FrictionGradient = 50;
    t.SingleResistanceDrop = 9;
    t.FlowStatus = "Flöde > max";
    auto& s = f.run(t);
    EXPECT_EQ(s.CalcFlow, 0.0f);
    EXPECT_EQ(s.PipeDimension, 25);
    EXPECT_EQ(s.InnerDiameter, 0.025f);
    EXPECT_EQ(s.Velocity, 0.0f);
    EXPECT_EQ(s.FrictionGradient, 0.0f);
    EXPECT_EQ(s.SingleResistanceDrop, 0.0f);
    EXPECT_EQ(s.FrictionDrop, 0.0f);
    EXPECT_EQ(s.FlowStatus, "");
}

TEST(Flows, InnerSectionsSumTheirFeeders) {
    PassFixture f({pipeRow(15, 0.016f, 100), pipeRow(20, 0.02f, 100)});
    SectionRecord a = test::makeSection("3", "2", "Ror", 1, 0.03f);
    a.TerminalFlag = 1;
    SectionRecord b = test::makeSection("4", "2", "Ror", 1, 0.02f);
    b.TerminalFlag = 1;
    SectionRecord c = test::makeSection("2", "1", "Ror", 1, 99.0f); // stored flow is replaced
    c.FlowFactor = 1.5f;
    SectionRecord d = test::makeSection("5", "9", "Ror", 1, 0.5f); // feeds nothing on this path
    SectionRecord e = test::makeSection("1", "0", "Ror", 1, 0.0f);
    e.FlowFactor = 0.0f; // flow factor 0: no flow, not sized
    f.state.sections = {SectionRecord{}, a, b, c, d, e};
    CalcFlowsAndPipeSizes(f.state);
    EXPECT_FLOAT_EQ(f.state.section(3).Flow, 0.05f);      // 0.03 + 0.02
    EXPECT_FLOAT_EQ(f.state.section(3).CalcFlow, 0.075f); // · 1.5
    EXPECT_EQ(f.state.section(4).CalcFlow, 0.0f);         // no feeders, not terminal
    EXPECT_EQ(f.state.section(4).Flow, 0.0f);
    EXPECT_FLOAT_EQ(f.state.section(5).Flow, 0.075f);
    EXPECT_EQ(f.state.section(5).CalcFlow, 0.0f);
    EXPECT_EQ(f.state.section(5).FrictionGradient, 0.0f);
}

TEST(Flows, CalculationWideValuesComeFromTheGeneralRecord) {
    PassFixture f({pipeRow(15, 0.016f, 100)});
    f.state.general = test::defaultGeneral();
    f.state.general.EndPressure = 12000;
    f.state.general.BasicThrottling = 1700;
    f.state.sections = {SectionRecord{}};
    CalcFlowsAndPipeSizes(f.state);
    EXPECT_EQ(f.state.density, 988.0);
    EXPECT_EQ(f.state.viscosity, static_cast<float>(0.5615f / 1000000.0)); // m²/s, as a float
    EXPECT_EQ(f.state.endPressure, 12000.0f);
    EXPECT_EQ(f.state.basicThrottling, 1700);
}

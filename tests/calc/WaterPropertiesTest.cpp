/*
 * Checks the water-property helpers: the density and viscosity of pure water at the mean of two
 * temperatures and their text forms, the test for whether water data has changed, the rescaling of
 * stored section flows when the heat capacity or temperature drop changes, and the test for which
 * water values are zero or negative. The tests are table-driven where they can be, and each
 * failure message names the input that failed. The rescaling test works on a real record file in a
 * temporary folder and reads it back after each call.
 */
#include <gtest/gtest.h>

#include "calc/WaterProperties.h"
#include "model/Errors.h"
#include "model/RecordFile.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::calc;

TEST(WaterProperties, PureWaterAtTheMeanTemperature) {
    // tm = 50: ν = 2.64e-9 · exp(1758 / 328) = 5.615e-7 m²/s; ρ = 999.84 · 0.98805 = 987.9 -> 988.
    struct Case {
        // The two temperatures are averaged, so 60/40 gives the mean 50 of the comment above,
        // 80/60 gives 70 and 90/70 gives 80.
        float ts, tr;
        // Density is expected as a whole number; viscosity in units of 1e-6 m²/s, so 5.615e-7
        // becomes "0,5615" with a comma when the flag is false and "0.5615" with a point when it
        // is true.
        const char* density;
        const char* viscosity;
    } cases[] = {{60, 40, "988", "0,5615"}, {80, 60, "978", "0,4126"}, {90, 70, "972", "0,3583"}};
    for (const auto& c : cases) {
        auto w = pureWaterProperties(c.ts, c.tr);
        EXPECT_EQ(densityText(w, false), c.density) << c.ts;
        EXPECT_EQ(viscosityText(w, false), c.viscosity) << c.ts;
        // The heat capacity is 4182 in all three cases, whatever the temperatures.
        EXPECT_EQ(w.heatCapacity, 4182.0f);
    }
    EXPECT_EQ(viscosityText(pureWaterProperties(60, 40), true), "0.5615");
    // Below 0 °C the cube is still formed (tm·tm·tm), not through a logarithm.
    EXPECT_NO_THROW(pureWaterProperties(-5, -5));
}

TEST(WaterProperties, ChangeTestUsesWholeDegreesAndTheHeatCapacityText) {
    // Temperatures are compared after rounding to whole degrees, so 60.4 and 60 count as the same.
    EXPECT_TRUE(waterDataUnchanged(60, 40, 60.4, 40, "4182", "4182", false));
    EXPECT_FALSE(waterDataUnchanged(60, 40, 62, 40, "4182", "4182", false));
    EXPECT_TRUE(waterDataUnchanged(60, 40, 60.5, 40, "4182", "4182", false));  // 60.5 -> 60 (half to even)
    EXPECT_FALSE(waterDataUnchanged(60, 40, 61.5, 40, "4182", "4182", false)); // 61.5 -> 62
    // The heat capacity texts are compared by their values: 4180 differs from 4182, while a comma
    // and a point give the same value.
    EXPECT_FALSE(waterDataUnchanged(60, 40, 60, 40, "4182", "4180", false));
    EXPECT_TRUE(waterDataUnchanged(60, 40, 60, 40, "4182.5", "4182,5", false));
}

TEST(WaterProperties, RescalingKeepsTheHeatOutput) {
    test::TempDir dir;
    auto path = dir / "p.rd2";
    std::vector<SectionRecord> recs(3);
    recs[0].Flow = 7; // record 0 holds no section and is left alone
    recs[1].Flow = 0.5f;
    recs[1].ExtraPressureDrop = 1000;
    recs[2].Flow = 0;
    recs[2].ExtraPressureDrop = 400;
    writeAllRecords(path, recs);
    // ΔT 20 -> 10 K, cp unchanged: flows double, extra drops quadruple.
    rescaleSectionFlows(path, 4182, 20, 4182, 10);
    auto back = readAllRecords<SectionRecord>(path);
    EXPECT_EQ(back[0].Flow, 7.0f);
    EXPECT_FLOAT_EQ(back[1].Flow, 1.0f);
    EXPECT_FLOAT_EQ(back[1].ExtraPressureDrop, 4000.0f);
    EXPECT_EQ(back[2].Flow, 0.0f);
    // A zero flow stays zero, but its extra drop is still scaled: 400 · 4 = 1600.
    EXPECT_FLOAT_EQ(back[2].ExtraPressureDrop, 1600.0f);

    // A zero new temperature drop is refused before anything is written, as the next line checks.
    EXPECT_THROW(rescaleSectionFlows(path, 4182, 20, 4182, 0), CalcError);
    EXPECT_FLOAT_EQ(readAllRecords<SectionRecord>(path)[1].Flow, 1.0f); // left as it was
}

TEST(WaterProperties, ZeroTestComparesValuesNotTexts) {
    struct Case {
        const char *density, *viscosity, *heatCapacity;
        bool d, v, c;
    } cases[] = {
        {"988", "0,5615", "4182", false, false, false},
        {"0", "0,5615", "4182", true, false, false},
        {"988", "0,0", "4182", false, true, false},   // "0,0" is zero too
        {"988", "0.000", "-4182", false, true, true}, // and so is a negative value
        {"0", "0", "0", true, true, true},
        {"abc", "0,5615", "4182", false, false, false}, // no number: left to the conversion
    };
    for (const auto& c : cases) {
        // Each text is read as a number, and a value of zero or below counts as zero; text that is
        // not a number is not flagged here.
        auto z = zeroWaterData(c.density, c.viscosity, c.heatCapacity);
        EXPECT_EQ(z.density, c.d) << c.density;
        EXPECT_EQ(z.viscosity, c.v) << c.viscosity;
        EXPECT_EQ(z.heatCapacity, c.c) << c.heatCapacity;
        EXPECT_EQ(z.any(), c.d || c.v || c.c);
    }
}

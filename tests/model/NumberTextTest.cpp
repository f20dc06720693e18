/*
 * Pins down how numbers become text and text becomes numbers. It covers the separator switch, the
 * general, whole and fixed forms, strict parsing of numbers and 16-bit integers, and flow
 * conversions between stored m³/h and watts, l/h or l/s. A point flag picks '.' or ',' for output,
 * while parsing accepts either. The last test checks the general, fixed and whole forms character
 * for character against snprintf over edge values, a decade sweep and seeded random values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "model/Errors.h"
#include "model/NumberText.h"

using namespace vesklar;

TEST(NumberText, DecimalFormatChangesOnlyTheFirstSeparator) {
    // "2.5.1" becomes "2,5.1": only the first separator may change, and text with no separator,
    // such as "12", comes back as it was.
    struct Case {
        const char* in;
        bool pointFlag;
        const char* out;
    } cases[] = {
        {"2.5", false, "2,5"}, {"2,5", true, "2.5"},   {"2.5.1", false, "2,5.1"},
        {"2,5", false, "2,5"}, {"12", false, "12"},    {"1,2,3", true, "1.2,3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecimalFormat(c.in, c.pointFlag), c.out) << c.in;
}

TEST(NumberText, GeneralForm) {
    // Fifteen significant digits: 62.2f widened to double is 62.200000762939453125, written as
    // 62.2000007629395; trailing zeros are dropped, and exponents have no plus sign or leading
    // zeros.
    EXPECT_EQ(formatGeneral(62.2f, true), "62.2000007629395");
    EXPECT_EQ(formatGeneral(62.2f, false), "62,2000007629395");
    EXPECT_EQ(formatGeneral(60.0f, false), "60");
    EXPECT_EQ(formatGeneral(12.3f, true), "12.3000001907349");
    EXPECT_EQ(formatGeneral(1e20, true), "1E20");
    EXPECT_EQ(formatGeneral(1e-5, true), "1E-5");
    EXPECT_EQ(formatGeneral(-0.5, false), "-0,5");
}

TEST(NumberText, WholeNumbersRoundHalfToEven) {
    struct Case {
        double in;
        const char* out;
    } cases[] = {{2.5, "2"}, {3.5, "4"}, {-2.5, "-2"}, {0.5, "0"}, {1.5, "2"}, {2.4999, "2"}, {-0.4, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatWhole(c.in), c.out) << c.in;
}

TEST(NumberText, FixedCutToSevenOnlyDropsDecimals) {
    // Text longer than seven characters loses decimals from the right, along with any separator
    // left at the end, but never whole digits. 12345.678 at two decimals prints as 12345.68 and is
    // cut, not rounded again, to 12345.6; 12345678.9 keeps all eight whole digits.
    struct Case {
        double value;
        int decimals;
        bool pointFlag;
        const char* out;
    } cases[] = {
        {1234.56, 1, false, "1234,6"},  {2.5, 1, true, "2.5"},          {1.0, 2, false, "1,00"},
        {12345.678, 2, true, "12345.6"}, {123456.7, 1, true, "123456"}, {12345678.9, 1, true, "12345678"},
        {-1234567.8, 1, true, "-1234567"}, {0.0, 0, true, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFixedCut7(c.value, c.decimals, c.pointFlag), c.out) << c.value;
}

TEST(NumberText, StrictParsing) {
    struct Good {
        const char* text;
        double value;
    } good[] = {{"2.5", 2.5}, {"2,5", 2.5}, {" 12 ", 12}, {"-3", -3}, {"+4.", 4}, {".5", 0.5}, {"1e3", 1000},
                {"1,5E-2", 0.015}};
    // Either separator is accepted, spaces around the number are ignored, and the digits may start
    // or end with a separator, as in ".5" and "+4.".
    for (const auto& g : good)
        EXPECT_DOUBLE_EQ(parseNumber(g.text), g.value) << g.text;
    // Rejected: blanks, trailing or inner text, a second separator, values beyond double range,
    // nan and inf, a bare sign or exponent, and hex.
    for (const char* bad : {"", " ", "12a", "2.5.1", "2,5,1", "1e999", "nan", "inf", "-", "1e", "0x10", "1 2"})
        EXPECT_THROW(parseNumber(bad), ConversionError) << bad;

    // Only whole numbers from -32768 to 32767 are accepted, so 32768 and -32769 fail, as do
    // decimals and exponents.
    EXPECT_EQ(parseInt16("1500"), 1500);
    EXPECT_EQ(parseInt16(" -3 "), -3);
    EXPECT_EQ(parseInt16("32767"), 32767);
    for (const char* bad : {"2.5", "32768", "-32769", "", "1e3", "abc", "-"})
        EXPECT_THROW(parseInt16(bad), ConversionError) << bad;
    try {
        parseNumber("12a");
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.text(), "12a");
    }
}

TEST(NumberText, FlowUnits) {
    // 1000 W at 60/40 and cp 4182: q = 1000 / (20 * 4182) * 3.6 = 0.0430416 m³/h.
    double q = flowToCubicMetresPerHour(1000, FlowUnit::Watt, 60, 40, 4182);
    EXPECT_NEAR(q, 0.0430416, 1e-7);
    // flowText converts stored m³/h back into the chosen unit; q, cut to float, still shows as a
    // whole 1000 W.
    EXPECT_EQ(flowText(static_cast<float>(q), FlowUnit::Watt, 60, 40, 4182, true), "1000");
    // Return warmer than supply: the absolute difference counts.
    EXPECT_NEAR(flowToCubicMetresPerHour(1000, FlowUnit::Watt, 40, 60, 4182), q, 1e-12);
    // Litres per hour divide by 1000; litres per second multiply by 3.6, so 0.0278 gives 0.10008.
    EXPECT_DOUBLE_EQ(flowToCubicMetresPerHour(100, FlowUnit::LitrePerHour, 60, 40, 4182), 0.1);
    EXPECT_DOUBLE_EQ(flowToCubicMetresPerHour(0.0278, FlowUnit::LitrePerSecond, 60, 40, 4182), 0.10008);
    // 0.1 m³/h = 0.027777 l/s -> three significant digits -> 0,0278.
    EXPECT_EQ(flowText(0.1f, FlowUnit::LitrePerSecond, 60, 40, 4182, false), "0,0278");
    EXPECT_EQ(flowText(0.1f, FlowUnit::LitrePerHour, 60, 40, 4182, false), "100");
    // 2.5 l/h stored as 0.0025 m³/h shows as 2 (half to even); 0.0035 -> 4. Float products decide
    // the tie, so the check goes through the same float arithmetic.
    EXPECT_EQ(flowText(0.0125f, FlowUnit::LitrePerHour, 60, 40, 4182, true),
              formatWhole(0.0125f * 1000.0f));
    EXPECT_EQ(flowText(0.0f, FlowUnit::Watt, 60, 40, 4182, true), "0");

    // Equal temperatures or a zero heat capacity make the denominator ΔT × cp zero, so the
    // conversion throws.
    EXPECT_THROW(flowToCubicMetresPerHour(1000, FlowUnit::Watt, 50, 50, 4182), ConversionError);
    EXPECT_THROW(flowToCubicMetresPerHour(1000, FlowUnit::Watt, 60, 40, 0), ConversionError);
}

TEST(NumberText, WattConversionNeedsTwoTemperaturesAndAHeatCapacity) {
    struct Case {
        // Temperatures may come in either order but must differ, and the heat capacity must be
        // finite and above zero; failures throw CalcError here, not the ConversionError thrown by
        // flowToCubicMetresPerHour.
        double supply, ret, heatCapacity;
        bool converts;
    } cases[] = {
        {60, 40, 4182, true}, {40, 60, 4182, true},  {50, 50, 4182, false},     {60, 40, 0, false},
        {60, 40, -4182, false}, {60, 40, INFINITY, false}, {60, 40, NAN, false},
    };
    for (const auto& c : cases) {
        if (c.converts)
            EXPECT_NO_THROW(requireWattConversion(c.supply, c.ret, c.heatCapacity)) << c.heatCapacity;
        else
            EXPECT_THROW(requireWattConversion(c.supply, c.ret, c.heatCapacity), CalcError)
                << c.supply << " " << c.ret << " " << c.heatCapacity;
    }
}

TEST(NumberText, SignificantDigits) {
    // 0.027777 keeps the digits 278, and 1234.5 keeps 123 and becomes 1230.
    EXPECT_DOUBLE_EQ(roundSignificant(0.027777, 3), 0.0278);
    EXPECT_DOUBLE_EQ(roundSignificant(1234.5, 3), 1230);
    EXPECT_DOUBLE_EQ(roundSignificant(0, 3), 0);
}

namespace {
// The precision is passed through '*'; 1024 bytes hold the longest %.6f here, the largest double's
// 309 whole digits plus its decimals.
std::string printed(const char* format, int precision, double value) {
    char buf[1024];
    const int n = std::snprintf(buf, sizeof buf, format, precision, value);
    return std::string(buf, static_cast<std::size_t>(n));
}
} // namespace

// The forms must stay byte for byte what C's printf writes in the C locale.
TEST(NumberText, FormsMatchCPrintfOverAwkwardValues) {
    // Values that are hard to print: signed zeros, exact halves, fractions with no exact binary
    // form such as 2.675, the smallest subnormal and the largest double.
    std::vector<double> values = {
        0.0,       -0.0,      0.5,        1.5,        2.5,      -0.5,      -2.5,
        0.125,     0.375,     -0.125,     0.05,       0.15,     0.25,      0.35,
        1.005,     2.675,     1e-300,     -1e-300,    4.9e-324, 1e-5,      1e-4,
        123456.5,  1e15,      1e16,       1e20,       -1e20,    1e300,     1.7976931348623157e308,
        1e14 + .5, 0.1 + 0.2, 1.0 / 3.0,  -2.0 / 3.0, 999.995,  9.9999995, 99999.95,
        4182.0,    12.3,      -0.0004999, 0.0005,     1e-10};
    for (float f : {12.3f, 0.1f, -7.25f, 3.4e38f, 1e-38f, 0.33333334f, 1.05f})
        values.push_back(static_cast<double>(f));
    // A sweep over many decades, halves and near halves included, and random values.
    for (int e = -8; e <= 17; ++e)
        for (double m : {1.0, 1.5, 2.5, 4.4999999999999, 9.995, 9.9999999999999996})
            values.push_back(m * std::pow(10.0, e));
    // The fixed seed makes the 3000 random values the same on every run, so a failure can be
    // reproduced.
    std::mt19937_64 random(12345);
    for (int i = 0; i < 3000; ++i)
        values.push_back(std::uniform_real_distribution<double>(-1.0, 1.0)(random) *
                         std::pow(10.0, std::uniform_int_distribution<int>(-12, 18)(random)));
    for (double v : values) {
        // "1e+20" shows as "1E20", "1e-05" as "1E-5".
        std::string general = printed("%.*g", 15, v);
        // %g writes e+20 or e-05; stoi reads the signed part as 20 or -5, so the expected text
        // becomes 1E20 or 1E-5.
        if (const auto e = general.find('e'); e != std::string::npos)
            general = general.substr(0, e) + "E" + std::to_string(std::stoi(general.substr(e + 1)));
        EXPECT_EQ(formatGeneral(v, true), general) << v;
        for (int decimals = 0; decimals <= 6; ++decimals) {
            EXPECT_EQ(formatFixed(v, decimals, true), printed("%.*f", decimals, v)) << v << " " << decimals;
            EXPECT_EQ(formatFixed(v, decimals, false), DecimalFormat(printed("%.*f", decimals, v), false))
                << v << " " << decimals;
        }
        // nearbyint rounds half to even under the default rounding mode, as formatWhole does; a
        // -0.0 result, as from -0.4, is replaced by 0.0 so that "0" is expected rather than
        // printf's "-0".
        const double whole = std::nearbyint(v) == 0 ? 0.0 : std::nearbyint(v);
        EXPECT_EQ(formatWhole(v), printed("%.*f", 0, whole)) << v;
    }
}

#include <gtest/gtest.h>

#include "reports/ReportTexts.h"

using namespace vesklar::reports;

struct PressureCase {
    double pascal;
    const char* text;
};

TEST(ReportTexts, PressureTexts) {
    const PressureCase cases[] = {
        {0, "0"},           {12.5, "12"}, // whole numbers round halves to even
        {13.5, "14"},       {-5, "-5"},
        {99999.4, "99999"}, {99999.6, "100000"}, // below 100,000 before rounding: still a whole number
        {100000, "100.0K"}, {123456, "123.5K"},  // 123.456 thousands
        {999949, "999.9K"},                      // 999.949 thousands
        {999960, "1.0M"},                        // 999.96 thousands would read 1000.0: millions instead
        {1000000, "1.0M"},  {2500000, "2.5M"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pressureText(c.pascal, true), c.text) << c.pascal;
}

TEST(ReportTexts, PressureTextsTakeTheLocalesSeparator) {
    EXPECT_EQ(pressureText(123456, false), "123,5K");
    EXPECT_EQ(pressureText(2500000, false), "2,5M");
    EXPECT_EQ(pressureText(1234, false), "1234");
}

TEST(ReportTexts, FlowInLitresPerSecondHasThreeSignificantDigits) {
    const PressureCase cases[] = {
        {0.2, "0.0556"},   // 0.2 · 1000 / 3600 = 0.05556 -> 0.0556, 4 decimals below 0.3 m³/h
        {0.29, "0.0806"},  // 0.08056 -> 0.0806
        {0.3, "0.08"},     // 0.08333 -> 0.0833, written with 2 decimals from 0.3 m³/h
        {1.0, "0.28"},     // 0.2778 -> 0.278 -> 0.28
        {36, "10.00"},     // 10 l/s
        {50, "13.90"},     // 13.889 -> 13.9
        {4000, "1110.00"}, // 1111.1 -> 1110
    };
    for (const auto& c : cases)
        EXPECT_EQ(flowTextLitresPerSecond(c.pascal, true), c.text) << c.pascal;
    EXPECT_EQ(flowTextLitresPerSecond(0.2, false), "0,0556");
    EXPECT_EQ(flowTextLitresPerSecond4(1.0, true), "0.2780");
    EXPECT_EQ(flowTextLitresPerSecond4(50, false), "13,9000");
}

TEST(ReportTexts, FlowInLitresPerHourIsWhole) {
    EXPECT_EQ(flowTextLitresPerHour(0.2), "200");
    EXPECT_EQ(flowTextLitresPerHour(1.23456), "1235");
    EXPECT_EQ(flowTextLitresPerHour(0), "0");
}

TEST(ReportTexts, CellCutKeepsIntegerDigitsAndUnitLetter) {
    const std::pair<const char*, const char*> cases[] = {
        {"123.45", "123.45"},                         // fits
        {"123.456", "123.45"},                        // decimals cut, not rounded
        {"0,05556", "0,0555"},  {"12345.6", "12345"}, // the separator goes with the last decimal
        {"1234567", "1234567"},                       // integer digits are never cut
        {"-123456", "-123456"}, {"1000.0M", "1000M"}, // the letter stays
        {"1110.00", "1110.0"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(cutCell(in), out) << in;
    EXPECT_EQ(cutCell("12.345", 4), "12.3");
}

TEST(ReportTexts, GridFlowInLitresPerSecondTakesTheExponentFormFrom1000) {
    const PressureCase cases[] = {
        {0.2, "0.0556"},    // as the reports below 1000 l/s
        {50, "13.90"},      // 13.889 -> 13.9, zeros fill
        {3596, "999.00"},   // 998.89 -> 999
        {3598.5, "1.00E3"}, // 999.58 -> 1000 after the rounding to three digits
        {4000, "1.11E3"},   // 1111.1 -> 1110
    };
    for (const auto& c : cases)
        EXPECT_EQ(gridFlowTextLitresPerSecond(c.pascal, true), c.text) << c.pascal;
    EXPECT_EQ(gridFlowTextLitresPerSecond(4000, false), "1,11E3");
}

TEST(ReportTexts, ExponentTexts) {
    EXPECT_EQ(exponentText(1234, 3, true), "1.23E3");
    EXPECT_EQ(exponentText(123456, 5, true), "1.2346E5"); // 1.23456 -> 1.2346
    EXPECT_EQ(exponentText(123456, 5, false), "1,2346E5");
    EXPECT_EQ(exponentText(0.00123, 2, true), "1.2E-3");
    EXPECT_EQ(exponentText(-2e6, 1, true), "-2E6");
}

TEST(ReportTexts, NetworkVolumeTexts) {
    const PressureCase cases[] = {
        {0.5, "0.5000"}, {0.99999f, "1.0000"}, // below 1: 4 decimals
        {5, "5.00"},     {9.5, "9.50"},        // below 10: 2 decimals
        {12.6, "13"},    {12.5, "12"},         // from 10 whole, halves to even
    };
    for (const auto& c : cases)
        EXPECT_EQ(networkVolumeText(static_cast<float>(c.pascal), true), c.text) << c.pascal;
    EXPECT_EQ(networkVolumeText(0.5f, false), "0,5000");
}

TEST(ReportTexts, AuthorityTexts) {
    EXPECT_EQ(authorityText(2500, 10000), "25%");       // 100 · 2500 / 10000
    EXPECT_EQ(authorityText(125, 1000), "12%");         // 12.5 -> 12, half to even
    EXPECT_EQ(authorityText(1234567, 1000), "123457%"); // never cut
    EXPECT_EQ(authorityText(2500, 0), "-");             // no required pressure: no authority
    EXPECT_EQ(authorityText(0, 0), "-");
    // A required pressure below 0 would give a negative authority: none either.
    EXPECT_EQ(authorityText(2500, -10000), "-");
    EXPECT_EQ(authorityNumber(2500, -10000), "-");
    EXPECT_EQ(authorityNumber(2500, 10000), "25"); // the number alone, for the valve list
}

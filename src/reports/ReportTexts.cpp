/*
 * Turns calculated values into the texts the reports print: flows converted from m³/h to l/s or
 * l/h, pressures shortened with K or M, exponent forms, network volumes and valve authority, each
 * following decimalPointFlag through the NumberText helpers. Every l/s text goes through the same
 * rounding to three significant digits. cutCell can then trim any of these texts to a cell's
 * width.
 */
#include "reports/ReportTexts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "calc/Hydraulics.h"
#include "model/NumberText.h"

namespace vesklar::reports {
namespace {

// Converts m³/h to l/s (×1000/3600), then rounds to three significant digits before the decimals
// are fixed: q = 1.0 gives 0.2777… and then 0.278.
double perSecondRounded(double q) {
    return roundSignificant(q * 1000.0 / 3600.0, 3);
}

} // namespace

std::string kiloMegaText(double value, bool decimalPointFlag) {
    std::string number;
    std::string letter;
    if (value >= 100000.0) {
        // Built with a point separator so that parseNumber reads back the rounded value. For
        // example, 999,960 gives "1000.0", which is not below 1000, so the value is rewritten in
        // millions as "1.0M".
        number = formatFixed(value / 1000.0, 1, true);
        letter = "K";
        if (value >= 1000000.0 || parseNumber(number) >= 1000.0) {
            number = formatFixed(value / 1000000.0, 1, true);
            letter = "M";
        }
    } else {
        number = formatWhole(value);
    }
    return DecimalFormat(number, decimalPointFlag) + letter;
}

std::string pressureText(double pascal, bool decimalPointFlag) {
    return kiloMegaText(pascal, decimalPointFlag);
}

std::string flowTextLitresPerSecond(double q, bool decimalPointFlag) {
    // The decimals are chosen by q in m³/h, not by the l/s value: q = 0.2 gives 0.0556 l/s with 4
    // decimals.
    return formatFixed(perSecondRounded(q), q < 0.3 ? 4 : 2, decimalPointFlag);
}

std::string flowTextLitresPerSecond4(double q, bool decimalPointFlag) {
    return formatFixed(perSecondRounded(q), 4, decimalPointFlag);
}

std::string flowTextLitresPerHour(double q) {
    return formatWhole(q * 1000.0);
}

std::string gridFlowTextLitresPerSecond(double q, bool decimalPointFlag) {
    return gridFlowTextLitresPerSecond(q, q < 0.3 ? 4 : 2, decimalPointFlag);
}

std::string gridFlowTextLitresPerSecond(double q, int decimals, bool decimalPointFlag) {
    const double perSecond = perSecondRounded(q);
    if (perSecond >= 1000.0)
        return exponentText(perSecond, 3, decimalPointFlag);
    return formatFixed(perSecond, decimals, decimalPointFlag);
}

std::string exponentText(double value, int significantDigits, bool decimalPointFlag) {
    char buf[64];
    // Writes one digit before the point and significantDigits − 1 after it. The C library writes
    // the exponent with a sign and at least two digits, as in "1.23E+03".
    std::snprintf(buf, sizeof buf, "%.*E", std::max(significantDigits - 1, 0), value);
    std::string text(buf);
    const std::size_t e = text.find('E');
    // atoi reads "+03" as 3, which drops the sign and the leading zeros; only the mantissa gets
    // the locale's separator.
    const int exponent = std::atoi(text.c_str() + e + 1);
    return DecimalFormat(text.substr(0, e), decimalPointFlag) + "E" + std::to_string(exponent);
}

std::string networkVolumeText(float litres, bool decimalPointFlag) {
    if (litres < 1.0f)
        return formatFixed(litres, 4, decimalPointFlag);
    if (litres < 10.0f)
        return formatFixed(litres, 2, decimalPointFlag);
    return formatWhole(litres);
}

std::string authorityNumber(float valveDrop, float requiredPressure) {
    // A negative required pressure would give a negative authority: no number a fitter can use.
    if (!(requiredPressure > 0.0f))
        return "-";
    // The test above is written as !(> 0) so that a NaN required pressure also gives "-". A drop
    // of 3,000 Pa against 10,000 Pa gives "30".
    const double a = 100.0 * static_cast<double>(valveDrop) / static_cast<double>(requiredPressure);
    if (!std::isfinite(a))
        return "-";
    return formatWhole(a);
}

std::string authorityText(float valveDrop, float requiredPressure) {
    const std::string number = authorityNumber(valveDrop, requiredPressure);
    return number == "-" ? number : number + "%";
}

double controlledDiffPressure(const SectionRecord& s) {
    return static_cast<double>(s.RequiredPressure) - s.ThrottlePressure -
           calc::ValvePressureDrop(s.CalcFlow, s.ThrottleKvFixed);
}

std::string cutCell(std::string_view text, std::size_t width) {
    if (text.size() <= width)
        return std::string(text);
    std::size_t numberEnd = text.size();
    while (numberEnd > 0 && std::isalpha(static_cast<unsigned char>(text[numberEnd - 1])))
        --numberEnd;
    std::string_view number = text.substr(0, numberEnd);
    std::string_view letters = text.substr(numberEnd);
    std::size_t separator = number.find_first_of(".,");
    std::size_t integerLength = separator == std::string_view::npos ? number.size() : separator;
    std::size_t room = width > letters.size() ? width - letters.size() : 0;
    // The integer part is never cut, even when it alone is wider than the cell: "123.456K" at
    // width 6 has room 5 and keeps "123.4K".
    std::size_t keep = std::max(room, integerLength);
    if (keep < number.size()) {
        number = number.substr(0, keep);
        // A cut that ends on the separator drops it too: "12345.67" at width 6 keeps "12345." and
        // returns "12345".
        if (number.size() == separator + 1)
            number.remove_suffix(1);
    }
    return std::string(number) + std::string(letters);
}

} // namespace vesklar::reports

/*
 * Converts between double values and the number texts the user types and sees. Formatters build
 * their text with std::to_chars, which never reads the locale, and those taking decimalPointFlag
 * then swap the separator through DecimalFormat. parseNumber swaps to '.' first and checks the
 * text against a strict grammar before std::from_chars converts it. Flows pass between stored m³/h
 * and the user's unit: flowToCubicMetresPerHour on input, flowText for display, with
 * requireWattConversion guarding the heat-output case.
 */
#include "model/NumberText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "model/Errors.h"

namespace vesklar {
namespace {

// Only spaces and tabs are trimmed; any other whitespace stays and makes the text fail the
// grammar.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Checks the grammar: [sign] digits [. digits] [(e|E) [sign] digits], at least one mantissa digit.
bool isNumberText(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
            ++digits;
        }
    }
    // Digits before and after the point count together, so ".5" and "5." pass while "." and ""
    // fail, as do letter-led texts like "inf" or "nan" that from_chars alone would accept.
    if (digits == 0)
        return false;
    // An exponent marker needs at least one digit: "1e" and "1e+" fail, "1E-3" passes.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Trailing characters, as in "1.5x", fail here.
    return i == s.size();
}

// printf's %.*f (fixed) or %.*g (general) in the C locale, whatever locale is set.
std::string cFormat(std::chars_format format, int precision, double value) {
    char buf[512];
    if (const auto [end, error] = std::to_chars(buf, buf + sizeof buf, value, format, precision);
        error == std::errc{})
        return std::string(buf, end);
    // Longer than the buffer: only huge values with many decimals.
    std::string out(std::size_t{4096}, '\0');
    const auto [end, error] = std::to_chars(out.data(), out.data() + out.size(), value, format, precision);
    // Should even the larger buffer fail, the result is an empty string.
    out.resize(error == std::errc{} ? static_cast<std::size_t>(end - out.data()) : 0);
    return out;
}

} // namespace

std::string DecimalFormat(std::string_view text, bool decimalPointFlag) {
    std::string out(text);
    // Only the first separator is swapped: with the flag, "1,5" becomes "1.5"; without it, "1.5"
    // becomes "1,5".
    char from = decimalPointFlag ? ',' : '.';
    char to = decimalPointFlag ? '.' : ',';
    if (auto pos = out.find(from); pos != std::string::npos)
        out[pos] = to;
    return out;
}

// std::nearbyint rounds by the current rounding mode, half to even under the default one: 2.5 ->
// 2, 3.5 -> 4.
double roundHalfEven(double value) { return std::nearbyint(value); }

std::string formatGeneral(double value, bool decimalPointFlag) {
    std::string s = cFormat(std::chars_format::general, 15, value);
    // C writes "1e+20" / "1e-05"; the user sees "1E20" / "1E-5".
    if (auto e = s.find('e'); e != std::string::npos) {
        std::string mantissa = s.substr(0, e);
        std::string exp = s.substr(e + 1);
        bool negative = !exp.empty() && exp[0] == '-';
        if (!exp.empty() && (exp[0] == '+' || exp[0] == '-'))
            exp.erase(0, 1);
        // Leading zeros go but one digit always stays: "20" keeps "20", "05" becomes "5", and "00"
        // keeps "0" because min caps the erase at size - 1.
        exp.erase(0, std::min(exp.find_first_not_of('0'), exp.size() - 1));
        // Traced: 1e-5 prints as "1e-05", splits into "1" and "-05", and becomes "1E-5"; 1e20
        // prints as "1e+20" and becomes "1E20".
        s = mantissa + "E" + (negative ? "-" : "") + exp;
    }
    return DecimalFormat(s, decimalPointFlag);
}

std::string formatFixed(double value, int decimals, bool decimalPointFlag) {
    return DecimalFormat(cFormat(std::chars_format::fixed, decimals, value), decimalPointFlag);
}

std::string formatFixedCut7(double value, int decimals, bool decimalPointFlag) {
    std::string s = cFormat(std::chars_format::fixed, decimals, value);
    std::size_t point = s.find('.');
    std::size_t integerLength = point == std::string::npos ? s.size() : point;
    // Only decimals are cut: 123456.7 with 1 decimal is "123456.7", kept to 7 characters as
    // "123456." and the bare point dropped below; "12345678.50" keeps all 8 integer digits as
    // "12345678".
    std::size_t keep = std::max<std::size_t>(7, integerLength);
    if (s.size() > keep)
        s.resize(keep);
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return DecimalFormat(s, decimalPointFlag);
}

std::string formatWhole(double value) {
    double r = roundHalfEven(value);
    // -0.4 rounds to -0.0, which compares equal to 0; assigning 0 turns it into +0.0 so the text
    // is "0".
    if (r == 0)
        r = 0; // no "-0"
    return cFormat(std::chars_format::fixed, 0, r);
}

double parseNumber(std::string_view text) {
    // The first ',' read as '.' is what DecimalFormat does on either kind of machine before the
    // locale's conversion: "2,5" and "2.5" are 2.5, "2.5.1" and "2,5,1" are no numbers.
    std::string s = DecimalFormat(trim(text), true);
    if (!isNumberText(s))
        throw ConversionError(std::string(text));
    std::string_view digits = s;
    // from_chars refuses a leading '+', so the sign is stripped after the grammar has allowed it.
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // An overflowing exponent such as "1e999" makes from_chars report result_out_of_range and ends
    // in ConversionError, as does any value that is not finite.
    if (ec != std::errc() || ptr != digits.data() + digits.size() || !std::isfinite(value))
        throw ConversionError(std::string(text));
    return value;
}

long parseWhole(std::string_view text, long min, long max) {
    // No separator swap happens here, so "2,0" and "2.0" both fail: from_chars stops at the
    // separator and ptr misses the end.
    std::string_view s = trim(text);
    std::string_view digits = s;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    long value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Empty text, a value beyond long (result_out_of_range) or one outside [min, max] all throw
    // with the untrimmed text.
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size() ||
        (digits.front() == '-' && digits.size() == 1) || value < min || value > max)
        throw ConversionError(std::string(text));
    return value;
}

std::int16_t parseInt16(std::string_view text) {
    // The bounds are int16's own, so the narrowing cast never changes the value.
    return static_cast<std::int16_t>(
        parseWhole(text, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

double flowToCubicMetresPerHour(double value, FlowUnit unit, double supplyTemp, double returnTemp,
                                double heatCapacity) {
    switch (unit) {
    case FlowUnit::Watt: {
        // fabs makes the order of the temperatures irrelevant; !(d > 0) also catches NaN, and
        // isfinite catches an infinite product.
        double denominator = std::fabs(supplyTemp - returnTemp) * heatCapacity;
        if (!(denominator > 0) || !std::isfinite(denominator))
            throw ConversionError(formatGeneral(value, true));
        // Traced: 8360 with temperatures 70 and 50 and heat capacity 4180 gives 8360 / (20 * 4180)
        // * 3.6 = 0.36.
        return value / denominator * 3.6;
    }
    // Litres per hour divide by 1000 (500 -> 0.5); litres per second also multiply by 3600 (0.1 ->
    // 0.36).
    case FlowUnit::LitrePerHour:
        return value / 1000.0;
    case FlowUnit::LitrePerSecond:
        return value / 1000.0 * 3600.0;
    }
    return value;
}

double roundSignificant(double value, int digits) {
    // Zero and non-finite values return unchanged, since their log10 is not finite.
    if (value == 0 || !std::isfinite(value))
        return value;
    // Traced with 3 digits: 0.0123456 has magnitude floor(-1.91) = -2, scale 10^4, 123.456 rounds
    // to 123, giving 0.0123.
    int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    double scale = std::pow(10.0, digits - 1 - magnitude);
    return roundHalfEven(value * scale) / scale;
}

void requireWattConversion(double supplyTemp, double returnTemp, double heatCapacity) {
    // The same test as the W branch of flowToCubicMetresPerHour, raised instead as a CalcError
    // whose text the user sees.
    const double factor = std::fabs(supplyTemp - returnTemp) * heatCapacity;
    if (!(factor > 0) || !std::isfinite(factor))
        throw CalcError("flöde i W kräver olika tillopps- och returtemperatur och en värmekapacitet över 0");
}

std::string flowText(float flow, FlowUnit unit, float supplyTemp, float returnTemp, float heatCapacity,
                     bool decimalPointFlag) {
    switch (unit) {
    // The inverse of the W input conversion: 0.36 m³/h over 20 degrees with heat capacity 4180
    // shows "8360".
    case FlowUnit::Watt: {
        // Computed in single precision as shown on the page.
        float watt = std::fabs(supplyTemp - returnTemp) * flow * heatCapacity / 3.6f;
        return DecimalFormat(formatWhole(watt), decimalPointFlag);
    }
    case FlowUnit::LitrePerHour: {
        float litres = flow * 1000.0f;
        return DecimalFormat(formatWhole(litres), decimalPointFlag);
    }
    case FlowUnit::LitrePerSecond: {
        float perSecond = flow * 1000.0f / 3600.0f;
        // 0.36 m³/h gives about 0.1 l/s in float; rounding to 3 significant digits removes the
        // float noise before "0.1000" is written.
        double rounded = roundSignificant(perSecond, 3);
        // From 1000 on, general format drops the four decimals: 4000 l/s shows "4000", not
        // "4000.0000".
        if (std::fabs(rounded) >= 1000.0)
            return formatGeneral(rounded, decimalPointFlag);
        return formatFixed(rounded, 4, decimalPointFlag);
    }
    }
    return {};
}

} // namespace vesklar

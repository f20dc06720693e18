#pragma once

// Number texts as the user types and sees them. Formatting happens in the C locale and then
// DecimalFormat puts in the user's separator; parsing is strict.

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

namespace vesklar {

// Replaces the first "," by "." when decimalPointFlag is set, else the first "." by ",".
std::string DecimalFormat(std::string_view text, bool decimalPointFlag);

// Whole-number rounding, halves to the even neighbour.
double roundHalfEven(double value);

// Shortest text of the value widened to double with up to 15 significant digits:
// 60 -> "60", 62.2f -> "62.2000007629395", 1e20 -> "1E20".
std::string formatGeneral(double value, bool decimalPointFlag);

// Fixed-point text with the given number of decimals, no width.
std::string formatFixed(double value, int decimals, bool decimalPointFlag);

// Fixed-point text cut to 7 characters for the section page; only decimals are ever cut
// (a cut into the integer digits would show a value ten times smaller).
std::string formatFixedCut7(double value, int decimals, bool decimalPointFlag);

// A whole number (after half-to-even rounding) in general format.
std::string formatWhole(double value);

// Strict parse of a number text: blanks trimmed, DecimalFormat to '.', optional sign, digits
// with one decimal point, optional exponent. Anything else, or a non-finite value, throws
// ConversionError carrying the text.
double parseNumber(std::string_view text);

// Strict parse of a whole number within [min, max]; throws ConversionError otherwise.
long parseWhole(std::string_view text, long min, long max);
std::int16_t parseInt16(std::string_view text);

enum class FlowUnit { Watt, LitrePerHour, LitrePerSecond };

// Flow entered in the given unit -> m³/h. The W conversion takes the water's density as
// 1000 kg/m³; equal temperatures or a heat capacity of 0 are a ConversionError.
double flowToCubicMetresPerHour(double value, FlowUnit unit, double supplyTemp, double returnTemp,
                                double heatCapacity);

// Flows convert to and from heat output only with different supply and return temperatures and
// a heat capacity above 0: otherwise a CalcError with the text the user is shown.
void requireWattConversion(double supplyTemp, double returnTemp, double heatCapacity);

// Stored flow in m³/h -> the text the section page shows in the given unit.
std::string flowText(float flow, FlowUnit unit, float supplyTemp, float returnTemp, float heatCapacity,
                     bool decimalPointFlag);

// The value rounded to the given number of significant digits.
double roundSignificant(double value, int digits);

} // namespace vesklar

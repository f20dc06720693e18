#pragma once

// Number texts of the printed reports and the review lists.

#include <cstddef>
#include <string>
#include <string_view>

#include "model/Records.h"

namespace vesklar::reports {

// From 1,000,000 in millions with one decimal and "M", from 100,000 in thousands with one decimal
// and "K", else a whole number. The letter is chosen after rounding, so a value that rounds to
// 1000.0 thousands is written in millions.
std::string kiloMegaText(double value, bool decimalPointFlag);

// Pressure in Pa, shortened as kiloMegaText.
std::string pressureText(double pascal, bool decimalPointFlag);

// Flow q (m³/h) in l/s, rounded to three significant digits: 4 decimals when q < 0.3, else 2.
std::string flowTextLitresPerSecond(double q, bool decimalPointFlag);

// Flow q (m³/h) in l/h as a whole number.
std::string flowTextLitresPerHour(double q);

// Flow q (m³/h) in l/s, three significant digits, always with 4 decimals.
std::string flowTextLitresPerSecond4(double q, bool decimalPointFlag);

// Flow q (m³/h) in l/s as the review lists and the valve list show it: as
// flowTextLitresPerSecond, and in exponent form (exponentText) from 1000 l/s up.
std::string gridFlowTextLitresPerSecond(double q, bool decimalPointFlag);
// The same with the given number of decimals whatever the flow.
std::string gridFlowTextLitresPerSecond(double q, int decimals, bool decimalPointFlag);

// The value rounded to the given number of significant digits in exponent form, with as many
// digits as that and no "+" or leading zeros in the exponent: 1234 with 3 digits -> "1.23E3".
std::string exponentText(double value, int significantDigits, bool decimalPointFlag);

// The network's water volume in litres: 4 decimals below 1, 2 decimals below 10, else whole.
std::string networkVolumeText(float litres, bool decimalPointFlag);

// Authority of a control valve in per cent of the required pressure, whole, without "%";
// "-" when the required pressure is 0 or below (a section never calculated) or the ratio is
// no number.
std::string authorityNumber(float valveDrop, float requiredPressure);
// authorityNumber followed by "%", or "-" alone.
std::string authorityText(float valveDrop, float requiredPressure);

// The differential pressure a "Diff" throttle valve holds: the section's required pressure less
// its throttle pressure and the valve's own drop at its fixed Kv, in Pa.
double controlledDiffPressure(const SectionRecord& section);

// A number text cut to the width of a table cell. Only decimals are cut (a trailing separator
// goes with them); integer digits and a trailing unit letter such as "K" or "M" are always kept.
std::string cutCell(std::string_view text, std::size_t width = 6);

} // namespace vesklar::reports

#pragma once

// Number texts of the printed reports and the review lists.

#include <cstddef>
#include <string>
#include <string_view>

namespace vesklar::reports {

// Pressure in Pa: from 1,000,000 in millions with one decimal and "M", from 100,000 in thousands
// with one decimal and "K", else a whole number. The letter is chosen after rounding, so a value
// that rounds to 1000.0 thousands is written in millions.
std::string pressureText(double pascal, bool decimalPointFlag);

// Flow q (m³/h) in l/s, rounded to three significant digits: 4 decimals when q < 0.3, else 2.
std::string flowTextLitresPerSecond(double q, bool decimalPointFlag);

// Flow q (m³/h) in l/h as a whole number.
std::string flowTextLitresPerHour(double q);

// Flow q (m³/h) in l/s, three significant digits, always with 4 decimals.
std::string flowTextLitresPerSecond4(double q, bool decimalPointFlag);

// A number text cut to the width of a table cell. Only decimals are cut (a trailing separator
// goes with them); integer digits and a trailing unit letter such as "K" or "M" are always kept.
std::string cutCell(std::string_view text, std::size_t width = 6);

} // namespace vesklar::reports

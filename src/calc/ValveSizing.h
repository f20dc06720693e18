#pragma once

// Second and third pass of the calculation: throttle and shut-off valve sizes with their
// connection losses, then the transition loss at each section's end node and the section totals.

#include <vector>

#include "calc/CalcState.h"

namespace vesklar::calc {

void SelectValveSizes(CalcState& state);
void CalcTransitionLossesAndTotals(CalcState& state);

// Row choices within a valve register (0-based indices). A row fits when its connection
// diameter is not greater than the pipe's inner diameter; when none fits, the first row is taken.
std::size_t lastFittingRow(const std::vector<RegisterRecord>& rows, float pipeDiameter);
std::size_t firstFittingRow(const std::vector<RegisterRecord>& rows, float pipeDiameter);
// The chosen row moved by the section's size offset, kept within the register.
std::size_t offsetRow(std::size_t chosen, int offset, std::size_t rowCount);

} // namespace vesklar::calc

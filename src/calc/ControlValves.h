#pragma once

// Control valves sized by authority during the balancing, chosen again for terminal sections
// afterwards, and the connection loss between a pipe and a valve register row.

#include <vector>

#include "calc/BalancingState.h"
#include "model/Records.h"

namespace vesklar::calc {

// Loss (Pa) of the transition from the pipe velocity into a valve connection of inner diameter
// d (m) at flow q (m³/h). A connection without diameter or without flow gives no loss.
float RowConnectionLoss(float pipeVelocity, float q, float d, double density);

// Connection loss of the first register row of the given dimension; 0 when no row has it.
float ValveConnectionLoss(const std::vector<RegisterRecord>& rows, int dimension, float pipeVelocity, float q,
                          double density);

// The rows with the largest dimension first and, within a dimension, the largest Kvs first.
std::vector<RegisterRecord> SortedControlValveRows(std::vector<RegisterRecord> rows);

// Sizes section k's control valve against its required pressure S (Pa) unless it was sized in
// this run already. Returns the valve's drop (0 when already sized) and sets
// controlValveConnectionLoss; clears `stable` when it sizes.
float SizeControlValve(BalancingState& b, int k, float required);

// Chooses the control valve of terminal section k again so that its throttle valve keeps the
// basic throttling (whole Pa, as the general page shows it) plus its open-valve drop.
void RechooseControlValve(BalancingState& b, int k, int basicThrottlingText);

} // namespace vesklar::calc

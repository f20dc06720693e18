#pragma once

// The index circuit and the network's water volume: two short passes after the balancing that
// set the calculation summary of the general record.

#include "calc/CalcState.h"

namespace vesklar::calc {

// Finds the terminal section whose circuit to the root has its throttle valves throttled least
// beyond their fully open drop, and sets GeneralRecord.IndexCircuitText ("start - end") and
// IndexCircuitSection. A circuit must score strictly below the root's required pressure to replace
// the starting choice, section 1; equal scores keep the earlier terminal section.
void FindIndexCircuit(CalcState& state);

// Sums the pipe water of sections 1..N (supply and return, π as 3.1415) and their extra volumes,
// in litres, into GeneralRecord.NetworkVolume.
void CalcWaterVolume(CalcState& state);

// Both of the above, in that order, in one sweep over the sections: the same results and the
// same failure.
void FindIndexCircuitAndWaterVolume(CalcState& state);

} // namespace vesklar::calc

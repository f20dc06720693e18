#pragma once

// The material quantity list: one row for every size of every pipe and valve type the network
// uses, with the summed pipe length or the number of valves of that size.

#include "calc/CalcState.h"

namespace vesklar::calc {

// Rebuilds state.materials from the sizes the earlier passes chose. Groups follow in the order
// pipes ("m"), throttle valves, shut-off valves, control valves ("st"); within a group, types in
// the order the sections first name them, each with every row of its register.
// Names are matched without regard to case on their stored 10-character form; a row is found,
// for listing a type or counting into it, only among the rows of the slot's own unit, so a valve
// register named like a pipe register gets its own rows and counts.
void CalcMaterialQuantities(CalcState& state);

} // namespace vesklar::calc

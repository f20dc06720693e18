#pragma once

// The balancing pass of a calculation: the differential pressure every section needs at its end
// node, the throttling that evens out the branches meeting at a node, control valves by
// authority, valve remarks and the warnings of valves that cannot take the basic throttling.

#include <algorithm>

#include "calc/CalcState.h"

namespace vesklar::calc {

// Passes after which a balancing that keeps changing is refused. A branch can take a pass per
// valve along it to settle (a comb of one trunk needs a pass per radiator), so the bound grows
// with the network; small networks keep the earlier fixed bound.
constexpr long maxBalancingPasses(int sections) {
    return std::max(1000L, 10L * sections + 100);
}

// Runs after the flows, pipe sizes, valve sizes and section totals are in state.sections.
// basicThrottlingText is the whole-number value of the general page's basic throttling;
// decimalPointFlag chooses the decimal separator of the "Max=" remark. Writes the results into
// the sections and appends warnings to state.warnings. A balancing that does not settle ends
// with CalcError. Returns the number of passes.
int BalanceNetwork(CalcState& state, int basicThrottlingText, bool decimalPointFlag);

} // namespace vesklar::calc

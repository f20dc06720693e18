#pragma once

// Placing a branch's surplus differential pressure into the throttle valves of that branch, and
// choosing another row for a throttle valve that cannot take its throttle pressure.

#include "calc/BalancingState.h"
#include "model/Records.h"

namespace vesklar::calc {

// Surpluses of this size (Pa) or less are left alone.
inline constexpr double SurplusThreshold = 0.02;

// Places b.surplus into the branch that begins at b.surplusSection, walking towards the
// consumers past valves that reach their cap. Leaves surplus at 0.02 Pa or less, surplusSection
// at the last section handled, and clears `stable` when it placed anything.
void ThrottleSurplus(BalancingState& b);

// From section c towards the consumers along the highest-numbered feeders, the first section
// with a throttle valve; the chain's terminal section when none has one.
int FindValveSectionUpstream(const BalancingState& b, int c);

// The highest-numbered feeder of c; c itself when it has none.
int FindFeedingSection(const BalancingState& b, int c);

// Chooses another register row for the "Stryp" or "FastKv" throttle valve of section s, whose
// ThrottlePressure and ThrottleKvSetting the caller has just set; keeps the sum of throttle
// pressure, fixed-Kv drop and connection loss.
void ReselectThrottleValve(CalcState& state, SectionValues& s);

} // namespace vesklar::calc

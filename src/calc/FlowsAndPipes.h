#pragma once

// First pass of the calculation: each section's flow, its pipe size from the pipe register,
// velocity, friction gradient, friction drop and the drop of its single resistances.

#include "calc/CalcState.h"

namespace vesklar::calc {

// Sets the calculation-wide values from the general record, then works through the sections
// in record order (feeders before the sections they feed).
void CalcFlowsAndPipeSizes(CalcState& state);

// Friction gradient R in Pa/m of a flow q (m³/h) in a pipe of roughness k and inner diameter d
// (m), with the density and viscosity of the calculation.
float CalcFrictionGradient(const CalcState& state, float q, float k, float d);

// Friction factor λ at Reynolds number re: laminar below 2320, Colebrook-White from 3500, and
// between them a blend of the two that the stored results depend on. The Colebrook iteration
// stops when x = 1/√λ moves by less than 0.01; it is bounded, and a value that never settles
// or is not finite is a CalcError.
float frictionFactor(float re, float k, float d);

// Lower and upper Reynolds number of the transition band.
inline constexpr double LaminarLimit = 2320.0;
inline constexpr double TurbulentLimit = 3500.0;
inline constexpr int ColebrookMaxSteps = 100;

} // namespace vesklar::calc

#pragma once

// Small formulas shared by the calculation passes, the review lists and the reports.
// Inputs and results are 32-bit floats as stored; the arithmetic runs in double.

#include <cfloat>
#include <cmath>

namespace vesklar::calc {

// π as the calculation takes it in every velocity formula.
inline constexpr double Pi = 3.1415;

[[noreturn]] void refuseStoredFloat(const char* what);

// A computed value as it goes into a record: rounded to a 32-bit float. A value that is not
// finite or does not fit a float is a CalcError naming what was computed. Inline: every pass
// calls it for nearly every value it stores.
inline float storedFloat(double value, const char* what) {
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(FLT_MAX))
        refuseStoredFloat(what);
    return static_cast<float>(value);
}

// Velocity in m/s of a flow q (m³/h) in a pipe or connection of inner diameter d (m):
// v = q / (d² · 3.1415 · 900). One helper, so equal inputs give bit-equal velocities.
// A diameter <= 0 or a non-finite result is a CalcError.
float velocity(float q, float d);

// Pressure drop in Pa of a valve at flow q (m³/h): 9.81 · (100 · q / kv)², 0 when kv is 0.
float ValvePressureDrop(float q, float kv);

// Kv at which a valve takes dp (Pa) at flow q: √9.81 · 100 · q / √dp, 0 when dp <= 0.
// A NaN dp is a CalcError.
float KvFromPressureDrop(float q, float dp);

// Loss in Pa of a transition or connection by its code (0-4) from velocities va and vb:
// ζ · ρ · vb² / 2; 0 when vb is 0 (r = va / vb has no value then).
float CalcTransitionLoss(int code, float va, float vb, double density);

} // namespace vesklar::calc

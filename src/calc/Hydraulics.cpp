/*
 * Implements the shared formulas. Each converts its inputs to double, computes, and passes the
 * result through storedFloat, so a non-finite or oversized value becomes a CalcError naming the
 * quantity.
 */
#include "calc/Hydraulics.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "model/Errors.h"

namespace vesklar::calc {

void refuseStoredFloat(const char* what) {
    throw CalcError(what);
}

float velocity(float q, float d) {
    double dd = d;
    if (!(dd > 0.0) || !std::isfinite(dd))
        throw CalcError("innerdiameter " + std::to_string(dd) + " m");
    // Example: q = 1 m³/h, d = 0.02 m gives 1 / (0.0004 · 3.1415 · 900) ≈ 0.884 m/s.
    return storedFloat(static_cast<double>(q) / (dd * dd * Pi * 900.0), "hastighet");
}

float ValvePressureDrop(float q, float kv) {
    if (kv == 0.0)
        return 0.0f;
    // Example: q = 1, kv = 2 gives x = 50 and a drop of 9.81 · 2500 = 24525 Pa.
    double x = 100.0 * static_cast<double>(q) / static_cast<double>(kv);
    return storedFloat(9.81 * x * x, "tryckfall i ventil");
}

float KvFromPressureDrop(float q, float dp) {
    if (std::isnan(dp))
        throw CalcError("kv-värde");
    // No drop, or a negative one, has no presetting: Kv 0 then shows as a valve that cannot be set.
    if (dp <= 0.0f)
        return 0.0f;
    // The inverse of ValvePressureDrop: 24525 Pa at q = 1 gives 3.132 · 100 / 156.6 ≈ 2.0.
    return storedFloat(std::sqrt(9.81) * 100.0 * static_cast<double>(q) / std::sqrt(static_cast<double>(dp)),
                       "kv-värde");
}

float CalcTransitionLoss(int code, float va, float vb, double density) {
    if (vb == 0.0)
        return 0.0f;
    double r = static_cast<double>(va) / static_cast<double>(vb);
    double zeta = 0.0;
    // Equal velocities give no loss for codes 1, 2 and 4, while code 3 always takes ζ = 2.8; an
    // unknown code gives 0.
    switch (code) {
    case 1:
        zeta = va == vb ? 0.0 : r <= 0.2 ? 0.1 : 1.07167 * r - 0.153;
        break;
    case 2:
        zeta = va == vb ? 0.0 : r <= 0.1 ? 8.8 * r - 0.58 : 2.16424 * r + 0.084666;
        break;
    case 3:
        zeta = 2.8;
        break;
    case 4:
        zeta = va == vb ? 0.0 : 0.8 * (1.0 - r) * (1.0 - r);
        break;
    default:
        zeta = 0.0;
    }
    if (zeta == 0.0)
        return 0.0f;
    double vbd = vb;
    return storedFloat(zeta * density * vbd * vbd / 2.0, "övergångsförlust");
}

} // namespace vesklar::calc

#include "calc/ThrottleSurplus.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "calc/ControlValves.h"
#include "calc/Hydraulics.h"
#include "model/Errors.h"
#include "model/Registers.h"

namespace vesklar::calc {
namespace {

void placeAll(BalancingState& b, int c) {
    b.V(c) = static_cast<float>(static_cast<double>(b.V(c)) + b.surplus);
    b.surplus = 0.0f;
}

// The largest feeder of section k numbered no higher than limit; 0 when there is none.
int highestFeederUpTo(const BalancingState& b, int k, int limit) {
    const auto feeders = b.incoming.of(k);
    auto it = std::upper_bound(feeders.begin(), feeders.end(), limit);
    return it == feeders.begin() ? 0 : *(it - 1);
}

} // namespace

int FindValveSectionUpstream(const BalancingState& b, int c) {
    if (c <= 1 || b.hasBalancingValve(c))
        return c;
    int current = c;
    // Every section below the current one is looked at once, from the top down.
    int limit = c - 1;
    while (true) {
        int feeder = highestFeederUpTo(b, current, limit);
        if (feeder == 0)
            return current;
        current = feeder;
        limit = feeder - 1;
        if (limit == 0 || b.hasBalancingValve(current))
            return current;
    }
}

int FindFeedingSection(const BalancingState& b, int c) {
    int feeder = highestFeederUpTo(b, c, c);
    return feeder == 0 ? c : feeder;
}

void ThrottleSurplus(BalancingState& b) {
    if (b.isTerminal(b.surplusSection)) {
        placeAll(b, b.surplusSection);
        b.stable = false;
        return;
    }
    // Every step moves towards the consumers, so a sound chain ends within this many steps; a
    // section marked as not terminal that has no feeder would otherwise keep the loop going.
    const long maxSteps = 2L * b.n + 2;
    long steps = 0;
    do {
        if (++steps > maxSteps)
            throw CalcError("överskottstryck kan ej placeras i gren från sträcka " +
                            std::to_string(b.surplusSection));
        if (std::fabs(b.surplus) <= SurplusThreshold)
            continue;
        b.stable = false;
        int c = b.surplusSection;
        if (!b.hasBalancingValve(c)) {
            c = FindValveSectionUpstream(b, c);
            b.surplusSection = c;
            if (b.isTerminal(c))
                placeAll(b, c);
            continue;
        }
        if (b.isTerminal(c) || b.throttleKind(c) == ThrottleKind::Diff) {
            placeAll(b, c);
            continue;
        }
        // "Stryp" or "FastKv": up to its cap; the rest goes on into the highest feeder's branch.
        const double cap = b.closedValveDrops[static_cast<std::size_t>(c)];
        const double sum = static_cast<double>(b.V(c)) + b.surplus;
        if (sum > cap && cap > 0.0) {
            b.surplus = static_cast<float>(sum - cap);
            b.V(c) = static_cast<float>(cap);
            b.surplusSection = FindFeedingSection(b, c);
        } else {
            b.V(c) = static_cast<float>(sum);
            b.surplus = 0.0f;
        }
    } while (b.surplus > SurplusThreshold);
}

void ReselectThrottleValve(CalcState& state, SectionValues& s) {
    const bool fixedKv = s.ThrottleValveKind == KindFixedKv;
    if (!fixedKv && s.ThrottleValveKind != KindThrottle)
        return;
    const auto& rows = state.registers.valve(s.ThrottleValve.str());
    if (rows.empty())
        throw CalcError("ventilregistret " + s.ThrottleValve + " har inga rader");
    const float q = s.CalcFlow;
    const double conn = ValveConnectionLoss(rows, s.ThrottleValveDimension, s.Velocity, q, state.density);

    std::size_t taken = 0;
    if (!fixedKv) {
        // The largest valve that can still close to the needed Kv: the row before the first
        // that cannot; the last row when every row can.
        std::size_t last = 0;
        while (s.ThrottleKvSetting > rows[last].KvMin && last + 1 < rows.size()) {
            taken = last;
            ++last;
        }
        if (s.ThrottleKvSetting > rows[last].KvMin)
            taken = last;
    } else if (s.ThrottleKvSetting < rows[0].KvMin) {
        for (std::size_t i = 1; i < rows.size(); ++i) {
            taken = i;
            if (s.ThrottlePressure <
                static_cast<double>(ValvePressureDrop(q, rows[i].KvMin)) + ValvePressureDrop(q, rows[i].Kvs))
                break;
        }
    }
    const auto& row = rows[taken];
    const double oldFixedDrop = ValvePressureDrop(q, s.ThrottleKvFixed);
    const double otherValveDrops = s.ValvePressureDrop - oldFixedDrop;
    s.ThrottleValveDimension = row.Dimension;
    s.ThrottleKvMin = row.KvMin;
    s.ThrottleKvMax = row.KvMax;

    const double d = RowConnectionLoss(s.Velocity, q, row.InnerDiameter, state.density) - conn;
    s.SingleResistanceDrop = static_cast<float>(s.SingleResistanceDrop + d);
    double pressure = s.ThrottlePressure - d;
    if (fixedKv) {
        // Throttle pressure, fixed-Kv drop and connection loss keep their sum.
        s.ThrottleKvFixed = row.Kvs;
        const double newFixedDrop = ValvePressureDrop(q, s.ThrottleKvFixed);
        pressure += oldFixedDrop - newFixedDrop;
        s.ValvePressureDrop = static_cast<float>(newFixedDrop + otherValveDrops);
    }
    s.ThrottlePressure = static_cast<float>(pressure);
    s.ThrottleKvSetting = KvFromPressureDrop(q, s.ThrottlePressure);
}

} // namespace vesklar::calc

#pragma once

// What the balancing keeps for one calculation run: the throttle and required pressures of every
// section, the surplus being handed on, and the feeder lists of every section.

#include <cstdint>
#include <map>
#include <vector>

#include "calc/CalcState.h"

namespace vesklar::calc {

// The throttle-valve kinds the balancing has rules for; None also for a section without valve.
enum class ThrottleKind : std::uint8_t { None, Throttle, Diff, FixedKv };

struct BalancingState {
    // Sizes the lists from the project and finds every section's feeders once.
    explicit BalancingState(CalcState& state);

    CalcState& calc;
    int n = 0;

    // V: the pressure each section's throttle valve must take; kept from pass to pass.
    std::vector<float> throttlePressures;
    // S: the differential pressure required at each section's end node in the current pass.
    std::vector<float> requiredPressures;
    // Feeders of each section: incoming.of(k) are the sections j <= k whose end node is k's start
    // node, ascending.
    SectionsByNode incoming;
    // Whether the section's control valve has been sized in this run.
    std::vector<char> controlValveSized;
    // Decoded once: the passes ask for them at every section.
    std::vector<ThrottleKind> throttleKinds;
    std::vector<char> terminals;
    std::vector<char> controlValves;
    // Control-valve register rows in the order the sizing walks them, sorted once per register;
    // keyed by the register cache's own rows, which stay in place for the run.
    std::map<const std::vector<RegisterRecord>*, std::vector<RegisterRecord>> sortedControlValveRows;

    float surplus = 0;      // the surplus being handed to ThrottleSurplus
    int surplusSection = 0; // the first section of the branch that is to take it
    bool stable = true;     // cleared by every placement and every control-valve sizing
    float controlValveDrop = 0;
    float controlValveConnectionLoss = 0;

    // The drop of each "Stryp" and "FastKv" valve at its most closed setting, the cap of its
    // throttle pressure: the passes ask for it at every placement, and a compact list keeps the
    // section records out of the cache.
    std::vector<float> closedValveDrops;

    // Sections whose throttle pressure was asked for since the passes last took this list: a
    // pass works again on those only (and on what their changes reach).
    std::vector<std::uint64_t> touched;

    const SectionValues& section(int k) const { return calc.sections[static_cast<std::size_t>(k)]; }
    SectionValues& section(int k) { return calc.sections[static_cast<std::size_t>(k)]; }
    float& V(int k) {
        const auto i = static_cast<std::size_t>(k);
        touched[i / 64] |= std::uint64_t{1} << (i % 64);
        return throttlePressures[i];
    }
    float& S(int k) { return requiredPressures[static_cast<std::size_t>(k)]; }
    bool isTerminal(int k) const { return terminals[static_cast<std::size_t>(k)] != 0; }
    ThrottleKind throttleKind(int k) const { return throttleKinds[static_cast<std::size_t>(k)]; }
    // A throttle valve of a register kind the balancing has no rule for does not count.
    bool hasBalancingValve(int k) const { return throttleKind(k) != ThrottleKind::None; }
    bool hasControlValve(int k) const { return controlValves[static_cast<std::size_t>(k)] != 0; }
};

ThrottleKind throttleKindOf(const SectionValues& s);

} // namespace vesklar::calc

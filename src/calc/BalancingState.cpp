/*
 * Builds the balancing state of one run. Every per-section list gets N+1 entries so that index k
 * is section k and entry 0 stays unused. Each section's valve kind, terminal flag, control-valve
 * presence and closed-valve drop are read once here. The feeder lists go into one offset array.
 * throttleKindOf turns the register kind text into the ThrottleKind the passes branch on.
 */
#include "calc/BalancingState.h"

#include <algorithm>
#include <optional>

#include "calc/Hydraulics.h"
#include "model/Registers.h"

namespace vesklar::calc {

BalancingState::BalancingState(CalcState& state) : calc(state), n(state.sectionCount()) {
    const auto size = static_cast<std::size_t>(n) + 1;
    throttlePressures.assign(size, 0.0f);
    requiredPressures.assign(size, 0.0f);
    controlValveSized.assign(size, 0);
    throttleKinds.assign(size, ThrottleKind::None);
    terminals.assign(size, 0);
    controlValves.assign(size, 0);
    closedValveDrops.assign(size, 0.0f);
    // One bit per index, 64 to a word; size / 64 + 1 words always reach index size - 1, e.g. size
    // 65 gives 2 words for indices 0..64.
    touched.assign(size / 64 + 1, 0);
    for (int k = 1; k <= n; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const SectionValues& s = section(k);
        throttleKinds[i] = throttleKindOf(s);
        terminals[i] = s.TerminalFlag == 1;
        controlValves[i] = !s.ControlValve.empty();
        // Computed for every section, whatever its kind, from the flow and the valve's smallest
        // Kv.
        closedValveDrops[i] = ValvePressureDrop(s.CalcFlow, s.ThrottleKvMin);
    }

    // Sections by end node, ascending; a section's feeders are those ending at its start node
    // and numbered no higher than itself.
    std::optional<NodeIds> ownIds;
    const NodeIds& ids = state.nodeIds(ownIds);
    const SectionsByNode byEndNode = sectionsByNode(ids.end, ids.count);
    // upper_bound on the ascending list keeps only sections numbered up to k: sections {2, 5, 9}
    // ending at k's start node with k = 5 give {2, 5}.
    auto feedersOf = [&](int k) {
        const auto ending = byEndNode.of(ids.start[static_cast<std::size_t>(k)]);
        return ending.first(
            static_cast<std::size_t>(std::upper_bound(ending.begin(), ending.end(), k) - ending.begin()));
    };
    // First walk: offsets[k + 1] is offsets[k] plus k's feeder count, so offsets[0] and offsets[1]
    // stay 0 and section k's feeders sit at [offsets[k], offsets[k + 1]).
    incoming.offsets.assign(size + 1, 0);
    for (int k = 1; k <= n; ++k)
        incoming.offsets[static_cast<std::size_t>(k) + 1] =
            incoming.offsets[static_cast<std::size_t>(k)] + static_cast<int>(feedersOf(k).size());
    // Second walk appends the feeders in the same section order, so they land exactly where the
    // offsets point.
    incoming.sections.reserve(static_cast<std::size_t>(incoming.offsets.back()));
    for (int k = 1; k <= n; ++k)
        for (int j : feedersOf(k))
            incoming.sections.push_back(j);
}

// "Stryp", "Diff" and "FastKv" compared exactly; any other register kind counts as no valve.
ThrottleKind throttleKindOf(const SectionValues& s) {
    if (s.ThrottleValve.empty())
        return ThrottleKind::None;
    if (s.ThrottleValveKind == KindThrottle)
        return ThrottleKind::Throttle;
    if (s.ThrottleValveKind == KindDiff)
        return ThrottleKind::Diff;
    if (s.ThrottleValveKind == KindFixedKv)
        return ThrottleKind::FixedKv;
    return ThrottleKind::None;
}

} // namespace vesklar::calc

#include "calc/BalancingState.h"

#include <string>
#include <unordered_map>

#include "model/Registers.h"

namespace vesklar::calc {

bool isBalancingKind(const std::string& kind) {
    return kind == KindThrottle || kind == KindDiff || kind == KindFixedKv;
}

BalancingState::BalancingState(CalcState& state) : calc(state), n(state.sectionCount()) {
    const auto size = static_cast<std::size_t>(n) + 1;
    throttlePressures.assign(size, 0.0f);
    requiredPressures.assign(size, 0.0f);
    incoming.assign(size, {});
    controlValveSized.assign(size, 0);

    // Sections by end node, ascending; a section's feeders are those ending at its start node
    // and numbered no higher than itself.
    std::unordered_map<std::string, std::vector<int>> byEndNode;
    for (int j = 1; j <= n; ++j)
        byEndNode[section(j).EndNode].push_back(j);
    for (int k = 1; k <= n; ++k) {
        auto it = byEndNode.find(section(k).StartNode);
        if (it == byEndNode.end())
            continue;
        for (int j : it->second) {
            if (j > k)
                break;
            incoming[static_cast<std::size_t>(k)].push_back(j);
        }
    }
}

bool BalancingState::hasBalancingValve(int k) const {
    const auto& s = section(k);
    return !s.ThrottleValve.empty() && isBalancingKind(s.ThrottleValveKind);
}

bool BalancingState::hasControlValve(int k) const {
    return !section(k).ControlValve.empty();
}

} // namespace vesklar::calc

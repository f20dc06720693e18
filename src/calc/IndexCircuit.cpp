#include "calc/IndexCircuit.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "calc/Hydraulics.h"
#include "model/Win1252.h"

namespace vesklar::calc {
namespace {

constexpr std::size_t IndexCircuitTextCapacity = 23;

// What a section on the way to the root takes beyond its fully open throttle valve.
double throttlingBeyondOpen(const SectionRecord& s) {
    return static_cast<double>(s.ThrottlePressure) - ValvePressureDrop(s.CalcFlow, s.ThrottleKvMax);
}

float addToScore(float score, double term) {
    return storedFloat(static_cast<double>(score) + term, "indexkrets");
}

} // namespace

void FindIndexCircuit(CalcState& state) {
    const int n = state.sectionCount();
    if (n < 1) {
        // No section: there is no circuit to point at.
        state.general.IndexCircuitText.clear();
        state.general.IndexCircuitSection = 0;
        return;
    }

    // Sections by start node, ascending, so the walk finds each continuation without scanning:
    // the continuation of a section is the first later section that starts at its end node.
    std::unordered_map<std::string, std::vector<int>> byStartNode;
    for (int j = 1; j <= n; ++j)
        byStartNode[state.section(j).StartNode].push_back(j);
    auto continuation = [&](int current) {
        auto it = byStartNode.find(state.section(current).EndNode);
        if (it == byStartNode.end())
            return 0;
        auto next = std::upper_bound(it->second.begin(), it->second.end(), current);
        return next == it->second.end() ? 0 : *next;
    };

    float lowest = state.section(n).RequiredPressure;
    int index = 1;
    for (int k = 1; k <= n; ++k) {
        const SectionRecord& terminal = state.section(k);
        if (terminal.TerminalFlag != 1)
            continue;
        float score = terminal.ThrottleValve.empty() ? terminal.ThrottlePressure
                                                     : addToScore(0.0f, throttlingBeyondOpen(terminal));
        // Each step moves to a higher section number, so the walk ends within n steps.
        for (int j = continuation(k); j != 0; j = continuation(j)) {
            const SectionRecord& s = state.section(j);
            if (s.ThrottlePressure > 0)
                score = addToScore(score, throttlingBeyondOpen(s));
        }
        if (score < lowest) {
            lowest = score;
            index = k;
        }
    }

    const SectionRecord& chosen = state.section(index);
    state.general.IndexCircuitText =
        win1252::fit(chosen.StartNode + " - " + chosen.EndNode, IndexCircuitTextCapacity);
    state.general.IndexCircuitSection = static_cast<std::int16_t>(index);
}

void CalcWaterVolume(CalcState& state) {
    float volume = 0.0f;
    const int n = state.sectionCount();
    for (int k = 1; k <= n; ++k) {
        const SectionRecord& s = state.section(k);
        // Metres times 10 are decimetres, so the pipe term is in litres.
        double d = 10.0 * static_cast<double>(s.InnerDiameter);
        double pipe = (d * d * Pi / 4.0) * (10.0 * static_cast<double>(s.Length));
        volume = storedFloat(pipe + static_cast<double>(volume) + static_cast<double>(s.ExtraVolume),
                             "vattenvolym");
    }
    state.general.NetworkVolume = volume;
}

} // namespace vesklar::calc

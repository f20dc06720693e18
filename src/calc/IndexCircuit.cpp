#include "calc/IndexCircuit.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "calc/Hydraulics.h"
#include "model/Win1252.h"

namespace vesklar::calc {
namespace {

constexpr std::size_t IndexCircuitTextCapacity = 23;

// What a section on the way to the root takes beyond its fully open throttle valve.
double throttlingBeyondOpen(const SectionValues& s) {
    return static_cast<double>(s.ThrottlePressure) - ValvePressureDrop(s.CalcFlow, s.ThrottleKvMax);
}

float addToScore(float score, double term) {
    return storedFloat(static_cast<double>(score) + term, "indexkrets");
}

// The volume with section s added: metres times 10 are decimetres, so the pipe term is in litres.
float addWaterVolume(float volume, const SectionValues& s) {
    double d = 10.0 * static_cast<double>(s.InnerDiameter);
    double pipe = (d * d * Pi / 4.0) * (10.0 * static_cast<double>(s.Length));
    return storedFloat(pipe + static_cast<double>(volume) + static_cast<double>(s.ExtraVolume),
                       "vattenvolym");
}

// The index circuit, handing every section to `each` in record order on the way.
template <class Each> void findIndexCircuit(CalcState& state, Each&& each) {
    const int n = state.sectionCount();
    if (n < 1) {
        // No section: there is no circuit to point at.
        state.general.IndexCircuitText.clear();
        state.general.IndexCircuitSection = 0;
        return;
    }

    // The continuation of each section: the first later section that starts at its end node.
    // Sections by start node, ascending, once; then each section's continuation, once.
    std::optional<NodeIds> ownIds;
    const NodeIds& ids = state.nodeIds(ownIds);
    const SectionsByNode byStartNode = sectionsByNode(ids.start, ids.count);
    std::vector<int> continuation(static_cast<std::size_t>(n) + 1, 0);
    for (int k = 1; k <= n; ++k) {
        const auto starting = byStartNode.of(ids.end[static_cast<std::size_t>(k)]);
        auto next = std::upper_bound(starting.begin(), starting.end(), k);
        if (next != starting.end())
            continuation[static_cast<std::size_t>(k)] = *next;
    }
    // Sections with no throttle pressure add nothing to a score, so the walk jumps from each
    // section straight to the next one on its way to the root that does. A continuation lies
    // further on, so filling from the top finds every jump already known.
    std::vector<int> nextThrottled(static_cast<std::size_t>(n) + 1, 0);
    for (int k = n; k >= 1; --k) {
        const int c = continuation[static_cast<std::size_t>(k)];
        if (c != 0)
            nextThrottled[static_cast<std::size_t>(k)] =
                state.section(c).ThrottlePressure > 0 ? c : nextThrottled[static_cast<std::size_t>(c)];
    }

    float lowest = state.section(n).RequiredPressure;
    int index = 1;
    for (int k = 1; k <= n; ++k) {
        const SectionValues& terminal = state.section(k);
        each(terminal);
        if (terminal.TerminalFlag != 1)
            continue;
        float score = terminal.ThrottleValve.empty() ? terminal.ThrottlePressure
                                                     : addToScore(0.0f, throttlingBeyondOpen(terminal));
        // Sums in the order of the walk, so the score is the same float as step by step.
        for (int j = nextThrottled[static_cast<std::size_t>(k)]; j != 0;
             j = nextThrottled[static_cast<std::size_t>(j)])
            score = addToScore(score, throttlingBeyondOpen(state.section(j)));
        if (score < lowest) {
            lowest = score;
            index = k;
        }
    }

    const SectionValues& chosen = state.section(index);
    state.general.IndexCircuitText =
        win1252::fit(chosen.StartNode + " - " + chosen.EndNode, IndexCircuitTextCapacity);
    state.general.IndexCircuitSection = static_cast<std::int16_t>(index);
}

} // namespace

void FindIndexCircuit(CalcState& state) {
    findIndexCircuit(state, [](const SectionValues&) {});
}

void CalcWaterVolume(CalcState& state) {
    float volume = 0.0f;
    const int n = state.sectionCount();
    for (int k = 1; k <= n; ++k)
        volume = addWaterVolume(volume, state.section(k));
    state.general.NetworkVolume = volume;
}

void FindIndexCircuitAndWaterVolume(CalcState& state) {
    // One sweep over the sections for both. The volume's failure stands behind whatever the index
    // circuit finds wrong, as when the volume is summed after it.
    float volume = 0.0f;
    std::exception_ptr volumeFailure;
    findIndexCircuit(state, [&](const SectionValues& s) {
        if (volumeFailure)
            return;
        try {
            volume = addWaterVolume(volume, s);
        } catch (...) {
            volumeFailure = std::current_exception();
        }
    });
    if (volumeFailure)
        std::rethrow_exception(volumeFailure);
    state.general.NetworkVolume = volume;
}

} // namespace vesklar::calc

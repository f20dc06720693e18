#include "calc/Balancing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/BalancingState.h"
#include "calc/ControlValves.h"
#include "calc/Hydraulics.h"
#include "calc/ThrottleSurplus.h"
#include "model/Errors.h"
#include "model/NumberText.h"
#include "model/Registers.h"
#include "model/Win1252.h"

namespace vesklar::calc {
namespace {

constexpr std::size_t StatusCapacity = 14;

class Balancer {
public:
    Balancer(CalcState& state, int basicThrottlingText, bool decimalPointFlag)
        : state_(state), b_(state), basicThrottlingText_(basicThrottlingText),
          decimalPointFlag_(decimalPointFlag) {}

    void run() {
        if (b_.n <= 0)
            return;
        sectionDrops_.assign(static_cast<std::size_t>(b_.n) + 1, 0.0f);
        for (int k = 1; k <= b_.n; ++k)
            P(k) = b_.section(k).SectionPressureDrop;
        setStartingThrottlePressures();
        runPasses();
        for (int k = 1; k <= b_.n; ++k)
            if (b_.isTerminal(k) && b_.hasControlValve(k))
                RechooseControlValve(b_, k, basicThrottlingText_);
        for (int k = 1; k <= b_.n; ++k)
            writeResults(k);
    }

private:
    float& P(int k) { return sectionDrops_[static_cast<std::size_t>(k)]; }
    float dp(int k, float kv) const { return ValvePressureDrop(b_.section(k).CalcFlow, kv); }

    void setStartingThrottlePressures() {
        const double g = state_.basicThrottling;
        for (int k = 1; k <= b_.n; ++k) {
            if (!b_.hasBalancingValve(k))
                continue;
            const auto& s = b_.section(k);
            const float open = dp(k, s.ThrottleKvMax);
            if (s.BasicThrottlingFlag == 0) {
                b_.V(k) = open;
            } else if (g < dp(k, s.ThrottleKvMin)) {
                b_.V(k) = static_cast<float>(open + g);
            } else {
                // Equality included: the valve cannot take the basic throttling.
                b_.V(k) = open;
                state_.warn(k, "Strypventil klarar ej grundstrypning");
                state_.warn(k, "Grundstrypning ej medräknad");
            }
        }
    }

    // What a pass does at a section beyond the sum, decided once: a section without feeders is a
    // consumer end, whatever its flag says.
    enum Step : std::uint8_t { ConsumerEnd = 1, ControlValve = 2, DiffValve = 4 };

    void runPasses() {
        steps_.assign(static_cast<std::size_t>(b_.n) + 1, 0);
        for (int k = 1; k <= b_.n; ++k) {
            auto& step = steps_[static_cast<std::size_t>(k)];
            if (b_.isTerminal(k) || b_.incoming.of(k).empty())
                step |= ConsumerEnd;
            if (b_.hasControlValve(k))
                step |= ControlValve;
            if (b_.throttleKind(k) == ThrottleKind::Diff)
                step |= DiffValve;
        }
        int passes = 0;
        do {
            if (++passes > MaxBalancingPasses)
                throw CalcError("injusteringen blir ej stabil");
            std::fill(b_.requiredPressures.begin(), b_.requiredPressures.end(), 0.0f);
            b_.stable = true;
            runPass();
        } while (!b_.stable);
    }

    // One pass over the sections. Up to 50 passes run over every section, so the lists are read
    // through plain pointers (they keep their size through the passes) and the common case, a
    // consumer end without control valve, costs one sum.
    void runPass() {
        const std::uint8_t* const steps = steps_.data();
        const int* const offsets = b_.incoming.offsets.data();
        const int* const feeders = b_.incoming.sections.data();
        float* const S = b_.requiredPressures.data();
        const float* const V = b_.throttlePressures.data();
        const float* const P = sectionDrops_.data();
        const int n = b_.n;
        for (int k = 1; k <= n; ++k) {
            const auto i = static_cast<std::size_t>(k);
            const std::uint8_t step = steps[i];
            if (step & ConsumerEnd) {
                S[i] = static_cast<float>(static_cast<double>(P[i]) + V[i]);
                if (step & ControlValve)
                    addControlValve(k);
                continue;
            }
            const int* const first = feeders + offsets[i];
            const int* const last = feeders + offsets[i + 1];
            // The first of equal maxima wins.
            int best = *first;
            for (const int* j = first + 1; j != last; ++j)
                if (S[*j] > S[best])
                    best = *j;
            S[i] = static_cast<float>(static_cast<double>(P[i]) + V[i] + S[best]);
            if (step & ControlValve)
                addControlValve(k);

            for (const int* j = first; j != last; ++j) {
                if (*j == best)
                    continue;
                b_.surplus = static_cast<float>(static_cast<double>(S[best]) - S[*j]);
                b_.surplusSection = *j;
                if (b_.surplus > SurplusThreshold)
                    ThrottleSurplus(b_);
            }
            if (step & DiffValve)
                raiseControlledPressure(k, best);
            if (k == n && state_.endPressure > S[i])
                applyEndPressure(k);
        }
    }

    void addControlValve(int k) {
        const float drop = SizeControlValve(b_, k, b_.S(k));
        b_.controlValveDrop = static_cast<float>(static_cast<double>(drop) + b_.controlValveConnectionLoss);
        P(k) = static_cast<float>(static_cast<double>(P(k)) + b_.controlValveDrop);
        b_.S(k) = static_cast<float>(static_cast<double>(b_.S(k)) + b_.controlValveDrop);
    }

    // A "Diff" valve's controlled pressure goes up to its minimum, or to the next whole 1000 Pa
    // within its range; the most demanding branch throttles the raise.
    void raiseControlledPressure(int k, int best) {
        const auto& s = b_.section(k);
        // Stored as the tables store it: a double could sit a hair below the minimum and ask for
        // a tiny raise in every pass.
        const float c = static_cast<float>(static_cast<double>(b_.S(k)) - b_.V(k) - dp(k, s.ThrottleKvFixed));
        if (c > s.DiffPressureMax)
            return;
        if (c >= s.DiffPressureMin) {
            const double r = std::fmod(roundHalfEven(c), 1000.0);
            if (!(r > 0.0))
                return;
            b_.surplus = static_cast<float>(1000.0 - r);
        } else {
            b_.surplus = static_cast<float>(static_cast<double>(s.DiffPressureMin) - c);
        }
        b_.S(k) = static_cast<float>(static_cast<double>(b_.S(k)) + b_.surplus);
        b_.surplusSection = best;
        ThrottleSurplus(b_);
    }

    // What the end pressure offers beyond the root's need: first the root's own valve up to its
    // cap, then the branches in section order.
    void applyEndPressure(int root) {
        b_.surplus = static_cast<float>(static_cast<double>(state_.endPressure) - b_.S(root));
        if (b_.hasBalancingValve(root)) {
            const double cap = dp(root, b_.section(root).ThrottleKvMin);
            const double sum = static_cast<double>(b_.V(root)) + b_.surplus;
            if (sum > cap && cap > 0.0) {
                b_.surplus = static_cast<float>(sum - cap);
                b_.V(root) = static_cast<float>(cap);
            } else {
                b_.V(root) = static_cast<float>(sum);
                b_.surplus = 0.0f;
            }
        }
        for (int j : b_.incoming.of(root)) {
            b_.surplusSection = j;
            if (b_.surplus > SurplusThreshold)
                ThrottleSurplus(b_);
        }
    }

    void writeResults(int k) {
        auto& s = b_.section(k);
        const float q = s.CalcFlow;
        // A pressure that ran out of range never reaches the file; the message is only built then.
        auto finite = [k](float value, const char* what) {
            if (std::isfinite(value))
                return value;
            const std::string message =
                "sträcka " + std::to_string(k) + ": " + what + " är inget ändligt tal";
            return storedFloat(value, message.c_str());
        };
        s.RequiredPressure = finite(b_.S(k), "erforderligt tryck");
        if (b_.isTerminal(k) && s.ThrottleValve.empty()) {
            s.ValveStatus = "Ej vent";
            s.ThrottlePressure = finite(b_.V(k), "strypningstryck");
        } else {
            s.ValveStatus.clear();
        }
        const ThrottleKind kind = b_.throttleKind(k);
        if (kind == ThrottleKind::None)
            return;

        s.ThrottlePressure = finite(b_.V(k), "strypningstryck");
        s.ThrottleKvSetting = KvFromPressureDrop(q, s.ThrottlePressure);
        if (kind == ThrottleKind::Diff) {
            if (s.ThrottleKvSetting < s.ThrottleKvMin)
                s.ValveStatus = "Går ej";
            if (static_cast<double>(s.RequiredPressure) - dp(k, s.ThrottleKvFixed) > s.DiffPressureMax)
                s.FlowStatus = win1252::fit(
                    "Max=" + formatGeneral(s.DiffPressureMax, decimalPointFlag_) + " Pa", StatusCapacity);
            return;
        }
        if (roundHalfEven(b_.V(k)) > roundHalfEven(dp(k, s.ThrottleKvMin)))
            ReselectThrottleValve(state_, s);
        const double tolerance = kind == ThrottleKind::Throttle ? 0.005 : 0.0;
        if (s.ThrottleKvSetting < s.ThrottleKvMin - tolerance)
            s.ValveStatus = "Går ej";
    }

    CalcState& state_;
    BalancingState b_;
    int basicThrottlingText_;
    bool decimalPointFlag_;
    // P: each section's pressure drop, with its control valve once sized.
    std::vector<float> sectionDrops_;
    std::vector<std::uint8_t> steps_;
};

} // namespace

void BalanceNetwork(CalcState& state, int basicThrottlingText, bool decimalPointFlag) {
    Balancer(state, basicThrottlingText, decimalPointFlag).run();
}

} // namespace vesklar::calc

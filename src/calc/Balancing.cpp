#include "calc/Balancing.h"

#include <algorithm>
#include <bit>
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

    int run() {
        if (b_.n <= 0)
            return 0;
        sectionDrops_.assign(static_cast<std::size_t>(b_.n) + 1, 0.0f);
        for (int k = 1; k <= b_.n; ++k)
            P(k) = b_.section(k).SectionPressureDrop;
        setStartingThrottlePressures();
        const int passes = runPasses();
        for (int k = 1; k <= b_.n; ++k)
            if (b_.isTerminal(k) && b_.hasControlValve(k))
                RechooseControlValve(b_, k, basicThrottlingText_);
        for (int k = 1; k <= b_.n; ++k)
            writeResults(k);
        return passes;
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

    int runPasses() {
        const auto size = static_cast<std::size_t>(b_.n) + 1;
        steps_.assign(size, 0);
        continuation_.assign(size, 0);
        for (int k = 1; k <= b_.n; ++k) {
            auto& step = steps_[static_cast<std::size_t>(k)];
            if (b_.isTerminal(k) || b_.incoming.of(k).empty())
                step |= ConsumerEnd;
            if (b_.hasControlValve(k))
                step |= ControlValve;
            if (b_.throttleKind(k) == ThrottleKind::Diff)
                step |= DiffValve;
            for (int j : b_.incoming.of(k))
                continuation_[static_cast<std::size_t>(j)] = k;
        }
        // The first pass works on every section.
        std::fill(b_.touched.begin(), b_.touched.end(), ~std::uint64_t{0});
        const long bound = maxBalancingPasses(b_.n);
        long passes = 0;
        do {
            if (++passes > bound)
                throw CalcError("injusteringen blir ej stabil");
            b_.stable = true;
            runPass();
        } while (!b_.stable);
        return static_cast<int>(passes);
    }

    // One pass over the sections. A section whose throttle pressure, drop and feeders' required
    // pressures are as when it was last worked on, and which then handed nothing on, would come
    // out the same and hand nothing on again: the pass keeps its required pressure and works only
    // on the others, in the same order. The result is the same as a pass over every section.
    // Late passes of a large network change a few sections each, so they cost what changed.
    void runPass() {
        // What the pass is to work on: what the last one touched (and the first pass, all).
        work_.swap(b_.touched);
        b_.touched.assign(work_.size(), 0);
        const std::uint8_t* const steps = steps_.data();
        const int* const offsets = b_.incoming.offsets.data();
        const int* const feeders = b_.incoming.sections.data();
        float* const S = b_.requiredPressures.data();
        const float* const V = b_.throttlePressures.data();
        const float* const P = sectionDrops_.data();
        const int n = b_.n;
        for (std::size_t w = 0; w < work_.size(); ++w) {
            // Sections further on in the same word may be added while the word is worked on.
            while (work_[w] != 0) {
                const int bit = std::countr_zero(work_[w]);
                work_[w] &= work_[w] - 1;
                const auto i = w * 64 + static_cast<std::size_t>(bit);
                const int k = static_cast<int>(i);
                if (k < 1 || k > n)
                    continue;
                const float before = S[i];
                if (workOn(k, steps[i], offsets, feeders, S, V, P))
                    // It handed something on or changed its own values: the next pass looks again.
                    b_.touched[w] |= std::uint64_t{1} << bit;
                if (std::bit_cast<std::uint32_t>(S[i]) != std::bit_cast<std::uint32_t>(before)) {
                    const auto next = static_cast<std::size_t>(continuation_[i]);
                    if (next != 0)
                        work_[next / 64] |= std::uint64_t{1} << (next % 64);
                }
            }
        }
    }

    // The pass at section k; true when it handed a surplus on, sized a control valve or changed
    // the root's throttle pressure.
    bool workOn(int k, std::uint8_t step, const int* offsets, const int* feeders, float* S, const float* V,
                const float* P) {
        const auto i = static_cast<std::size_t>(k);
        bool acted = false;
        if (step & ConsumerEnd) {
            S[i] = static_cast<float>(static_cast<double>(P[i]) + V[i]);
            if (step & ControlValve)
                acted = addControlValve(k);
            return acted;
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
            acted = addControlValve(k);

        for (const int* j = first; j != last; ++j) {
            if (*j == best)
                continue;
            b_.surplus = static_cast<float>(static_cast<double>(S[best]) - S[*j]);
            b_.surplusSection = *j;
            if (b_.surplus > SurplusThreshold) {
                ThrottleSurplus(b_);
                acted = true;
            }
        }
        if ((step & DiffValve) && raiseControlledPressure(k, best))
            acted = true;
        if (k == b_.n && state_.endPressure > S[i]) {
            applyEndPressure(k);
            acted = true;
        }
        return acted;
    }

    // True when the valve was sized now (its drop joins P).
    bool addControlValve(int k) {
        const bool sized = b_.controlValveSized[static_cast<std::size_t>(k)] != 0;
        const float drop = SizeControlValve(b_, k, b_.S(k));
        b_.controlValveDrop = static_cast<float>(static_cast<double>(drop) + b_.controlValveConnectionLoss);
        P(k) = static_cast<float>(static_cast<double>(P(k)) + b_.controlValveDrop);
        b_.S(k) = static_cast<float>(static_cast<double>(b_.S(k)) + b_.controlValveDrop);
        return !sized;
    }

    // A "Diff" valve's controlled pressure goes up to its minimum, or to the next whole 1000 Pa
    // within its range; the most demanding branch throttles the raise. True when it raised.
    bool raiseControlledPressure(int k, int best) {
        const auto& s = b_.section(k);
        // Stored as the tables store it: a double could sit a hair below the minimum and ask for
        // a tiny raise in every pass.
        const float c = static_cast<float>(static_cast<double>(b_.S(k)) - b_.V(k) - dp(k, s.ThrottleKvFixed));
        if (c > s.DiffPressureMax)
            return false;
        if (c >= s.DiffPressureMin) {
            const double r = std::fmod(roundHalfEven(c), 1000.0);
            if (!(r > 0.0))
                return false;
            b_.surplus = static_cast<float>(1000.0 - r);
        } else {
            b_.surplus = static_cast<float>(static_cast<double>(s.DiffPressureMin) - c);
        }
        b_.S(k) = static_cast<float>(static_cast<double>(b_.S(k)) + b_.surplus);
        b_.surplusSection = best;
        ThrottleSurplus(b_);
        return true;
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
    // The section each section feeds, when that one lies further on; 0 otherwise.
    std::vector<int> continuation_;
    // The sections the current pass is to work on, a bit each.
    std::vector<std::uint64_t> work_;
};

} // namespace

int BalanceNetwork(CalcState& state, int basicThrottlingText, bool decimalPointFlag) {
    return Balancer(state, basicThrottlingText, decimalPointFlag).run();
}

} // namespace vesklar::calc

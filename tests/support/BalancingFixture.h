#pragma once

// Networks for the balancing tests, built in memory with the values the earlier passes leave:
// flows, section pressure drops, terminal flags and the throttle valves' register values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/CalcState.h"
#include "model/Records.h"
#include "support/ProjectFixture.h"
#include "support/RegisterRows.h"
#include "support/TempDir.h"

namespace vesklar::test {

// Flow used throughout: with q = 0.5 m³/h a valve's drop is 9.81 · (50 / Kv)² Pa, so
// Kv 5 -> 981, 2.5 -> 3924, 1.25 -> 15696, 1 -> 24525, 0.5 -> 98100 Pa.
inline constexpr float Q = 0.5f;

inline SectionRecord sectionOf(const std::string& start, const std::string& end, float drop, bool terminal,
                               float q = Q) {
    SectionRecord s = SectionRecord::blank("Stal", 50);
    s.StartNode = start;
    s.EndNode = end;
    s.CalcFlow = q;
    s.SectionPressureDrop = drop;
    s.TerminalFlag = terminal ? 1 : 0;
    s.BasicThrottlingFlag = 0;
    return s;
}

// Gives the section a throttle valve as pass 2 leaves it.
inline SectionRecord withValve(SectionRecord s, const std::string& kind, float kvMin, float kvMax,
                               std::uint8_t basicThrottling = 0, const std::string& name = "Injust") {
    s.ThrottleValve = name;
    s.ThrottleValveKind = kind;
    s.ThrottleKvMin = kvMin;
    s.ThrottleKvMax = kvMax;
    s.BasicThrottlingFlag = basicThrottling;
    return s;
}

class BalancingFixture : public ::testing::Test {
protected:
    BalancingFixture() : state(dir.path()) {
        state.density = 1000;
        state.sections.assign(1, SectionRecord{});
    }

    int add(const SectionRecord& s) {
        state.sections.push_back(s);
        return state.sectionCount();
    }
    SectionValues& sec(int k) { return state.section(k); }
    void writeValveRegister(const std::string& name, std::vector<RegisterRecord> rows,
                            const std::string& kind) {
        writeRegisterFile(dir.path(), name + ".rvm", std::move(rows), kind);
    }

    TempDir dir;
    calc::CalcState state;
};

} // namespace vesklar::test

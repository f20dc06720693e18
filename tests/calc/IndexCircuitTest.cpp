#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "calc/Hydraulics.h"
#include "calc/IndexCircuit.h"
#include "model/Errors.h"
#include "support/ProjectFixture.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::calc;

namespace {

// A section as the balancing leaves it: flow, open-valve Kv and throttle pressure.
SectionRecord balanced(const std::string& start, const std::string& end, bool terminal,
                       const std::string& valve, float calcFlow, float kvMax, float throttlePressure) {
    SectionRecord s = test::makeSection(start, end);
    s.TerminalFlag = terminal ? 1 : 0;
    s.ThrottleValve = valve;
    s.CalcFlow = calcFlow;
    s.ThrottleKvMax = kvMax;
    s.ThrottlePressure = throttlePressure;
    return s;
}

CalcState stateOf(std::vector<SectionRecord> sections) {
    CalcState state("/nonexistent");
    state.general = test::defaultGeneral();
    state.sections.push_back(SectionRecord{});
    state.sections.insert(state.sections.end(), sections.begin(), sections.end());
    return state;
}

} // namespace

// Every valve below runs at q = 0.1 m³/h with Kv fully open 1.0: dp = 9.81 · (100 · 0.1 / 1)² = 981 Pa,
// so a throttle pressure of 981 + x scores x.
TEST(IndexCircuit, LeastThrottledCircuitWinsAndTiesKeepTheEarlierSection) {
    // 1: 11 -> 10 and 2: 12 -> 20 are terminals; 3: 20 -> 10 carries terminal 2 to the root 4: 10 -> 0.
    struct Case {
        const char* what;
        float tp1, tp2, tp3; // throttle pressures of sections 1, 2 and 3
        float rootRequired;  // required pressure of the root
        int index;
        const char* text;
    } cases[] = {
        // Scores 500 and 500: equal, the earlier terminal stays.
        {"tie", 1481, 1481, 0, 5000, 1, "11 - 10"},
        // Scores 500 and 499.
        {"second lower", 1481, 1480, 0, 5000, 2, "12 - 20"},
        // Section 3 adds 2000 - 981 = 1019 to terminal 2 only: 500 against 1518.
        {"branch throttled", 1481, 1480, 2000, 5000, 1, "11 - 10"},
        // Scores 500 and 300 are not below the root's 300: the starting choice, section 1, stays.
        {"none below the root", 1481, 1281, 0, 300, 1, "11 - 10"},
    };
    for (const auto& c : cases) {
        auto state = stateOf({
            balanced("11", "10", true, "Injust", 0.1f, 1.0f, c.tp1),
            balanced("12", "20", true, "Injust", 0.1f, 1.0f, c.tp2),
            balanced("20", "10", false, "Injust", 0.1f, 1.0f, c.tp3),
            balanced("10", "0", false, "", 0.2f, 0, 0),
        });
        state.section(4).RequiredPressure = c.rootRequired;
        FindIndexCircuit(state);
        EXPECT_EQ(state.general.IndexCircuitSection, c.index) << c.what;
        EXPECT_EQ(state.general.IndexCircuitText, c.text) << c.what;
    }
}

TEST(IndexCircuit, WalkAddsTheThrottlingOfEveryThrottledSectionUpToTheRoot) {
    // Circuits to the root 6 (tp 1981: +1000 on every circuit):
    //   terminal 1 (tp 1481: 500) through 3 (tp 2981: +2000): 3500;
    //   terminal 2 (tp 2481: 1500): 2500;
    //   terminal 4 (no valve, tp 0: 0) through 5, whose throttle pressure is 0: it adds nothing,
    //   not -981 for its open valve: 1000.
    auto state = stateOf({
        balanced("101", "100", true, "Injust", 0.1f, 1.0f, 1481),
        balanced("201", "1", true, "Injust", 0.1f, 1.0f, 2481),
        balanced("100", "1", false, "Injust", 0.1f, 1.0f, 2981),
        balanced("301", "300", true, "", 0.1f, 0, 0),
        balanced("300", "1", false, "Injust", 0.1f, 1.0f, 0),
        balanced("1", "0", false, "Injust", 0.1f, 1.0f, 1981),
    });
    state.section(6).RequiredPressure = 20000;
    FindIndexCircuit(state);
    EXPECT_EQ(state.general.IndexCircuitSection, 4);
    EXPECT_EQ(state.general.IndexCircuitText, "301 - 300");

    // A valveless terminal counts its whole throttle pressure (what the surplus put on it):
    // 1100 + 1000 = 2100 < 2500, still the lowest.
    state.section(4).ThrottlePressure = 1100;
    FindIndexCircuit(state);
    EXPECT_EQ(state.general.IndexCircuitSection, 4);
    // 1600 + 1000 = 2600 > 2500: terminal 2 (had section 5 counted -981, 4 would stay at 1619).
    state.section(4).ThrottlePressure = 1600;
    FindIndexCircuit(state);
    EXPECT_EQ(state.general.IndexCircuitSection, 2);
    EXPECT_EQ(state.general.IndexCircuitText, "201 - 1");
}

TEST(IndexCircuit, OneSectionAndRecordZero) {
    // One section, terminal and root: score 1481 - 981 = 500 against its own required pressure.
    auto state = stateOf({balanced("2", "1", true, "Injust", 0.1f, 1.0f, 1481)});
    state.section(1).RequiredPressure = 400;
    state.general.IndexCircuitSection = 7;
    FindIndexCircuit(state);
    EXPECT_EQ(state.general.IndexCircuitSection, 1);
    EXPECT_EQ(state.general.IndexCircuitText, "2 - 1");

    // Record 0 holds a copy of a section after a reordering; it is no section and never chosen.
    auto reordered = stateOf({
        balanced("11", "10", true, "Injust", 0.1f, 1.0f, 1481),
        balanced("12", "10", true, "Injust", 0.1f, 1.0f, 1481),
        balanced("10", "0", false, "", 0.2f, 0, 0),
    });
    reordered.section(3).RequiredPressure = 5000;
    reordered.sections[0] = balanced("12", "10", true, "Injust", 0.1f, 1.0f, 0); // would score -981
    FindIndexCircuit(reordered);
    EXPECT_EQ(reordered.general.IndexCircuitSection, 1);

    // Without sections there is no circuit.
    CalcState empty("/nonexistent");
    empty.sections.push_back(SectionRecord{});
    empty.general.IndexCircuitText = "old";
    FindIndexCircuit(empty);
    EXPECT_EQ(empty.general.IndexCircuitText, "");
    EXPECT_EQ(empty.general.IndexCircuitSection, 0);
}

TEST(IndexCircuit, LongNodeNamesFitTheTextAndNonFiniteScoresStopTheRun) {
    auto state = stateOf({balanced("ABCDEFGHIJ", "KLMNOPQRST", true, "", 0.1f, 0, 0)});
    state.section(1).RequiredPressure = 100;
    FindIndexCircuit(state);
    EXPECT_EQ(state.general.IndexCircuitText, "ABCDEFGHIJ - KLMNOPQRST"); // 10 + 3 + 10 = 23

    auto broken =
        stateOf({balanced("2", "1", true, "Injust", 0.1f, 1.0f, std::numeric_limits<float>::infinity())});
    EXPECT_THROW(FindIndexCircuit(broken), CalcError);
}

TEST(WaterVolume, PipesOfSupplyAndReturnPlusExtraVolumes) {
    auto state = stateOf({
        test::makeSection("2", "1", "Stal", 10.0f), // d 0.02 m, extra 5 l
        test::makeSection("3", "1", "Stal", 5.0f),  // no pipe dimension: d 0, extra 12 l
        test::makeSection("1", "0", "Stal", 4.0f),  // d 0.05 m, no extra
    });
    state.section(1).InnerDiameter = 0.02f;
    state.section(1).ExtraVolume = 5;
    state.section(2).ExtraVolume = 12;
    state.section(3).InnerDiameter = 0.05f;
    state.sections[0].InnerDiameter = 1.0f; // record 0 is no section
    state.sections[0].Length = 100.0f;
    state.sections[0].ExtraVolume = 1000;
    CalcWaterVolume(state);
    // (0.2² · 3.1415 / 4) · 100 + 5 = 3.1415 + 5 = 8.1415
    // + 0 + 12 = 20.1415
    // + (0.5² · 3.1415 / 4) · 40 = 7.85375 -> 27.99525 litres
    EXPECT_NEAR(state.general.NetworkVolume, 27.99525, 1e-4);
    EXPECT_TRUE(std::isfinite(state.general.NetworkVolume));

    // Only the zero-diameter section: its extra volume alone.
    auto bare = stateOf({test::makeSection("2", "1", "Stal", 10.0f)});
    bare.section(1).ExtraVolume = 7;
    CalcWaterVolume(bare);
    EXPECT_EQ(bare.general.NetworkVolume, 7.0f);

    bare.section(1).InnerDiameter = std::numeric_limits<float>::quiet_NaN();
    bare.general.NetworkVolume = 3.0f;
    EXPECT_THROW(CalcWaterVolume(bare), CalcError);
    EXPECT_EQ(bare.general.NetworkVolume, 3.0f);
}

namespace {

// The index circuit as first written: from each terminal section, every later section is looked
// at in turn, and the one starting at the current end node continues the walk.
int walkedIndexSection(const std::vector<SectionValues>& s) {
    const int n = static_cast<int>(s.size()) - 1;
    auto beyondOpen = [&](int k) {
        return static_cast<double>(s[k].ThrottlePressure) -
               ValvePressureDrop(s[k].CalcFlow, s[k].ThrottleKvMax);
    };
    float lowest = s[n].RequiredPressure;
    int index = 1;
    for (int k = 1; k <= n; ++k) {
        if (s[k].TerminalFlag != 1)
            continue;
        float score = s[k].ThrottleValve.empty() ? s[k].ThrottlePressure : static_cast<float>(beyondOpen(k));
        int current = k;
        for (int j = k; j <= n; ++j) {
            if (s[j].StartNode != s[current].EndNode)
                continue;
            current = j;
            if (s[j].ThrottlePressure > 0)
                score = static_cast<float>(static_cast<double>(score) + beyondOpen(j));
        }
        if (score < lowest) {
            lowest = score;
            index = k;
        }
    }
    return index;
}

} // namespace

TEST(IndexCircuit, EqualsTheSectionBySectionWalkOnRandomTrees) {
    // Throttle pressures drawn from a few values, many of them 0, and open-valve drops close to
    // them, so scores tie or differ in the last bits and the summing order decides.
    std::mt19937 rng(99);
    const float pressures[] = {0, 0, 0, 981, 981.5f, 1000.25f, 1962, 3e-3f, 12345.678f};
    int notFirst = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        const int n = std::uniform_int_distribution<int>(1, 60)(rng);
        // Node v drains into a lower node; stored from the highest node down, feeders first.
        std::vector<int> parent(static_cast<std::size_t>(n) + 1, 0);
        std::vector<char> feeds(static_cast<std::size_t>(n) + 1, 0);
        for (int v = 2; v <= n; ++v) {
            parent[v] = std::uniform_int_distribution<int>(trial % 2 ? v - 1 : 1, v - 1)(rng);
            feeds[parent[v]] = 1;
        }
        std::vector<SectionRecord> sections;
        for (int v = n; v >= 1; --v) {
            auto pick = [&] { return pressures[std::uniform_int_distribution<int>(0, 8)(rng)]; };
            sections.push_back(balanced(std::to_string(v), std::to_string(parent[v]), !feeds[v],
                                        rng() % 3 ? "TA" : "", 0.1f, rng() % 2 ? 1.0f : 0.7f, pick()));
        }
        sections.back().RequiredPressure = pressures[std::uniform_int_distribution<int>(0, 8)(rng)] + 2000.0f;
        CalcState state = stateOf(sections);
        const int expected = walkedIndexSection(state.sections);
        FindIndexCircuit(state);
        ASSERT_EQ(state.general.IndexCircuitSection, expected) << "trial " << trial;
        notFirst += expected != 1;
    }
    EXPECT_GT(notFirst, 300);
}

// The run's one sweep for the index circuit and the water volume gives what the two passes give
// one after the other: the same general fields, and the same failure when either fails (the
// index circuit's first, though the volume fails at an earlier section).
TEST(IndexCircuitAndWaterVolume, OneSweepGivesWhatBothPassesGive) {
    struct Outcome {
        std::string failure;
        std::string text;
        std::int16_t section;
        float volume;
    };
    auto outcome = [](CalcState& state, void (*run)(CalcState&)) {
        state.general.NetworkVolume = -1.0f;
        Outcome o;
        try {
            run(state);
        } catch (const CalcError& e) {
            o.failure = e.what();
        }
        o.text = state.general.IndexCircuitText;
        o.section = state.general.IndexCircuitSection;
        o.volume = state.general.NetworkVolume;
        return o;
    };
    auto bothPasses = [](CalcState& state) {
        FindIndexCircuit(state);
        CalcWaterVolume(state);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        int sections;
        float diameter1;         // inner diameter of section 1
        float throttlePressure2; // of terminal section 2
        const char* failure;     // a word of the expected failure, "" for none
    } cases[] = {
        {"both fine", 4, 0.02f, 1480, ""},
        {"no section", 0, 0.02f, 1480, ""},
        {"the volume fails", 4, nan, 1480, "vattenvolym"},
        {"both fail: the index circuit's failure", 4, nan, inf, "indexkrets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SectionRecord> sections = {
            balanced("11", "10", true, "Injust", 0.1f, 1.0f, 1481),
            balanced("12", "20", true, "Injust", 0.1f, 1.0f, c.throttlePressure2),
            balanced("20", "10", false, "Injust", 0.1f, 1.0f, 0),
            balanced("10", "0", false, "", 0.2f, 0, 0),
        };
        sections.resize(static_cast<std::size_t>(c.sections));
        auto a = stateOf(sections);
        auto b = stateOf(sections);
        for (CalcState* s : {&a, &b})
            if (c.sections > 0) {
                s->section(1).InnerDiameter = c.diameter1;
                s->section(1).Length = 10.0f;
                s->section(4).InnerDiameter = 0.05f;
                s->section(4).ExtraVolume = 3;
                s->section(4).RequiredPressure = 5000;
            }
        const Outcome apart = outcome(a, bothPasses);
        const Outcome fused = outcome(b, FindIndexCircuitAndWaterVolume);
        EXPECT_NE(apart.failure.find(c.failure), std::string::npos) << apart.failure;
        EXPECT_EQ(fused.failure, apart.failure);
        EXPECT_EQ(fused.text, apart.text);
        EXPECT_EQ(fused.section, apart.section);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(fused.volume), std::bit_cast<std::uint32_t>(apart.volume));
    }
}

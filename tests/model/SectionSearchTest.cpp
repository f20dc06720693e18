/*
 * Checks the section searches over a record list whose record 0 is empty and whose sections are
 * numbered from 1. The searches covered are part-of-node matching with case folding of the
 * national letters, reading a typed section number against a section count, exact start and end
 * node matching that offers choices for an empty box, and finding the section of a node pair. Each
 * test builds its records with net and runs a table of cases, streaming the typed texts so that a
 * failing case names itself.
 */
#include <gtest/gtest.h>

#include "model/Errors.h"
#include "model/SectionSearch.h"

using namespace vesklar;

namespace {

using Strings = std::vector<std::string>;

// Record 0 holds no section; sections 1.. follow with the given nodes.
std::vector<SectionRecord> net(const std::vector<std::pair<std::string, std::string>>& nodes) {
    // The default record at index 0 keeps the i-th pair at index i, so the expected lastSection
    // values are the section numbers themselves.
    std::vector<SectionRecord> records(1);
    for (const auto& [start, end] : nodes) {
        SectionRecord s;
        s.StartNode = start;
        s.EndNode = end;
        records.push_back(s);
    }
    return records;
}

} // namespace

TEST(SectionSearch, PartOfANode) {
    // Tracing the start box "1": sections 1 ("1"), 2 ("11") and 3 ("21") hit, so lastSection is 3.
    // Tracing the end box "1": sections 1, 2, 4 and 5 hit, giving lastSection 5. Hits keep
    // repeats, since "10" is listed twice, and come in section order.
    const auto records = net({{"1", "10"}, {"11", "10"}, {"21", "20"}, {"Väst", "Å1"}, {"30", "11"}});
    struct Case {
        const char* start;
        const char* end;
        Strings startHits;
        Strings endHits;
        int lastSection;
    } cases[] = {
        {"1", "", {"1", "11", "21"}, {}, 3},
        {"", "1", {}, {"10", "10", "Å1", "11"}, 5},
        {"2", "", {"21"}, {}, 3},
        // Lower case of the national letters too.
        {"VÄS", "", {"Väst"}, {}, 4},
        {"", "å", {}, {"Å1"}, 4},
        // Both boxes: the section-number box ends with the last section of any hit.
        {"21", "Å", {"21"}, {"Å1"}, 4},
        {"9", "", {}, {}, 0},
        {"", "", {}, {}, 0},
    };
    for (const auto& c : cases) {
        const PartSearchResult r = searchNodeParts(records, c.start, c.end);
        EXPECT_EQ(r.startHits, c.startHits) << c.start << "/" << c.end;
        EXPECT_EQ(r.endHits, c.endHits) << c.start << "/" << c.end;
        EXPECT_EQ(r.lastSection, c.lastSection) << c.start << "/" << c.end;
    }
}

TEST(SectionSearch, SectionNumber) {
    struct Case {
        const char* text;
        NumberOutcome outcome;
        int section;
    } cases[] = {
        {"3", NumberOutcome::Found, 3},    {"1", NumberOutcome::Found, 1},
        {" 2", NumberOutcome::Found, 2},   {"4", NumberOutcome::TooLarge, 4},
        {"0", NumberOutcome::BelowOne, 0}, {"-2", NumberOutcome::BelowOne, -2},
    };
    for (const auto& c : cases) {
        // The section count is 3, so "4" is TooLarge while still reporting 4. Zero and negatives
        // are BelowOne and keep their value, and a leading space is accepted.
        const NumberSearchResult r = searchSectionNumber(c.text, 3);
        EXPECT_EQ(r.outcome, c.outcome) << c.text;
        EXPECT_EQ(r.section, c.section) << c.text;
    }
    for (const char* text : {"x", "1.5", "2a", "", "99999999999"})
        EXPECT_THROW(searchSectionNumber(text, 3), ConversionError) << text;
}

TEST(SectionSearch, StartAndEndNodes) {
    // With start "2" and end "10" one section matches exactly, so no choices are offered. An empty
    // start box with end "10" lists the starts of sections 1, 2 and 4. An empty end box with start
    // "10" lists the end of section 3 alone.
    const auto records = net({{"1", "10"}, {"2", "10"}, {"10", "20"}, {"3", "10"}, {"a", "A"}});
    struct Case {
        const char* start;
        const char* end;
        Strings startChoices;
        Strings endChoices;
        int lastSection;
    } cases[] = {
        {"2", "10", {}, {}, 2},
        {"", "10", {"1", "2", "3"}, {}, 4},
        {"10", "", {}, {"20"}, 3},
        // Whole texts, exactly: no part and no case folding.
        {"", "1", {}, {}, 0},
        {"A", "", {}, {}, 0},
        {"a", "A", {}, {}, 5},
        {"2", "20", {}, {}, 0},
    };
    for (const auto& c : cases) {
        const NodeSearchResult r = searchNodes(records, c.start, c.end);
        EXPECT_EQ(r.startChoices, c.startChoices) << c.start << "/" << c.end;
        EXPECT_EQ(r.endChoices, c.endChoices) << c.start << "/" << c.end;
        EXPECT_EQ(r.lastSection, c.lastSection) << c.start << "/" << c.end;
    }
}

TEST(SectionSearch, FirstSectionOfAPair) {
    // The pair (1, 2) appears in sections 1 and 3, and the first one found, 1, is returned. A pair
    // with an empty end, or an empty network, gives 0.
    const auto records = net({{"1", "2"}, {"3", "4"}, {"1", "2"}});
    EXPECT_EQ(findSection(records, "1", "2"), 1);
    EXPECT_EQ(findSection(records, "3", "4"), 2);
    EXPECT_EQ(findSection(records, "3", ""), 0);
    EXPECT_EQ(findSection(net({}), "", ""), 0);
}

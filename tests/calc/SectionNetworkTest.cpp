#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calc/CalcState.h"
#include "calc/SectionNetwork.h"
#include "model/Errors.h"
#include "support/ProjectFixture.h"
#include "support/RegisterRows.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::calc;

namespace {

std::vector<SectionRecord> sectionsOf(const std::vector<std::pair<std::string, std::string>>& nodes) {
    std::vector<SectionRecord> sections(1);
    for (const auto& [start, end] : nodes) {
        SectionRecord s;
        s.StartNode = start;
        s.EndNode = end;
        sections.push_back(s);
    }
    return sections;
}

// The numbering as a map of texts gives it: ids by first appearance, start node before end node.
NodeIds numberedByMap(const std::vector<SectionRecord>& sections) {
    NodeIds ids;
    std::map<std::string, int> known;
    ids.start.assign(sections.size(), -1);
    ids.end.assign(sections.size(), -1);
    auto idOf = [&](const std::string& text) {
        auto [it, added] = known.try_emplace(text, ids.count);
        if (added)
            ++ids.count;
        return it->second;
    };
    for (std::size_t k = 1; k < sections.size(); ++k) {
        ids.start[k] = idOf(sections[k].StartNode);
        ids.end[k] = idOf(sections[k].EndNode);
    }
    return ids;
}

void expectSame(const NodeIds& actual, const NodeIds& expected) {
    EXPECT_EQ(actual.count, expected.count);
    EXPECT_EQ(actual.start, expected.start);
    EXPECT_EQ(actual.end, expected.end);
}

TEST(NumberNodes, TextsAreEqualOnlyByteForByte) {
    // Case, leading zeros, a trailing blank and every byte of texts of 9, 11, 12 and 17 bytes
    // count; equal texts of different sections share their id.
    const auto sections = sectionsOf({{"12", "012"},
                                      {"a1", "A1"},
                                      {"12 ", "12"},
                                      {"ABCDEFGH1", "ABCDEFGH2"},
                                      {"ABCDEFGHIJKLMNOP1", "ABCDEFGHIJKLMNOP2"},
                                      {"", "ABCDEFGH1"},
                                      {"Nod\xc3\xa5", "ABCDEFGHIJKLMNOP2"},
                                      {"ABCDEFGHIJK", "ABCDEFGHIJKL"},
                                      {"ABCDEFGHIJKL", "ABCDEFGHIJK"}});
    const NodeIds ids = numberNodes(sections);
    EXPECT_EQ(ids.count, 13);
    EXPECT_EQ(ids.start, (std::vector<int>{-1, 0, 2, 4, 5, 7, 9, 10, 11, 12}));
    EXPECT_EQ(ids.end, (std::vector<int>{-1, 1, 3, 0, 6, 8, 5, 8, 12, 11}));
    expectSame(ids, numberedByMap(sections));
}

TEST(NumberNodes, ManyTextsNumberedAsAMapWould) {
    // Enough texts that many share a slot of the table and walk on to the next ones; with every
    // text distinct (two nodes per section) the table must grow on the way.
    std::mt19937 random(7);
    for (bool distinct : {false, true}) {
        for (int n : {0, 1, 50, 5000}) {
            std::vector<std::pair<std::string, std::string>> nodes;
            for (int k = 0; k < n; ++k) {
                auto text = [&] {
                    std::string t = std::to_string(random() % static_cast<unsigned>(2 * n + 1));
                    return random() % 4 == 0 ? "N" + t : t;
                };
                if (distinct)
                    nodes.emplace_back("S" + std::to_string(k), "E" + std::to_string(k));
                else
                    nodes.emplace_back(text(), text());
            }
            const auto sections = sectionsOf(nodes);
            SCOPED_TRACE(std::to_string(n) + (distinct ? " distinct" : ""));
            const NodeIds ids = numberNodes(sections);
            if (distinct) {
                EXPECT_EQ(ids.count, 2 * n);
            }
            expectSame(ids, numberedByMap(sections));
        }
    }
}

TEST(NumberNodes, SectionsStartingAtEachNode) {
    const NodeIds ids = numberNodes(sectionsOf({{"3", "1"}, {"2", "1"}, {"3", "2"}, {"1", "0"}}));
    // Ids: 3 -> 0, 1 -> 1, 2 -> 2, 0 -> 3.
    const SectionsByNode starting = sectionsByNode(ids.start, ids.count);
    const std::vector<std::vector<int>> expected{{1, 3}, {4}, {2}, {}};
    for (int v = 0; v < ids.count; ++v) {
        const auto of = starting.of(v);
        EXPECT_EQ(std::vector<int>(of.begin(), of.end()), expected[static_cast<std::size_t>(v)]) << "node " << v;
    }
}

class RegisterCacheTest : public ::testing::Test {
protected:
    RegisterCacheTest() {
        test::writeRegisterFile(dir.path(), "A.rrm", {test::registerRow(15, 0.016f, 0)}, "");
        test::writeRegisterFile(dir.path(), "A.rvm", {test::registerRow(20, 0.021f, 1.0f)}, "Stryp");
        test::writeRegisterFile(dir.path(), "B.rvm", {test::registerRow(25, 0.027f, 2.5f)}, "Stryp");
    }
    test::TempDir dir;
};

TEST_F(RegisterCacheTest, TheLastRegisterAskedForIsKeptPerTypeAndName) {
    RegisterCache cache(dir.path());
    // Pipe and valve registers of one name are different files; a change of name is noticed.
    EXPECT_EQ(cache.pipe("A").at(0).Dimension, 15);
    EXPECT_EQ(cache.valve("A").at(0).Dimension, 20);
    EXPECT_EQ(cache.pipe("A").at(0).Dimension, 15);
    EXPECT_EQ(cache.valve("B").at(0).Dimension, 25);
    EXPECT_EQ(cache.valve("A").at(0).Dimension, 20);
    EXPECT_THROW(cache.valve("C"), IoError);
    EXPECT_EQ(cache.valve("A").at(0).Dimension, 20);
    // Each register is read once: the rows handed out are the same rows.
    EXPECT_EQ(&cache.valve("B"), &cache.valve("B"));
}

TEST_F(RegisterCacheTest, ACopyOutlivesItsOriginal) {
    std::optional<RegisterCache> original(dir.path());
    original->valve("B");
    const RegisterCache copy = *original;
    RegisterCache assigned(dir.path());
    assigned.valve("A");
    assigned = *original;
    original.reset();
    // Neither may hand out the destroyed cache's rows.
    EXPECT_EQ(const_cast<RegisterCache&>(copy).valve("B").at(0).Dimension, 25);
    EXPECT_EQ(assigned.valve("B").at(0).Dimension, 25);
    EXPECT_EQ(assigned.valve("A").at(0).Dimension, 20);
}

} // namespace

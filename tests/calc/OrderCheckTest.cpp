#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <sys/stat.h>

#include "NetworkFixture.h"
#include "calc/OrderCheck.h"
#include "model/Errors.h"

using namespace vesklar;
using namespace vesklar::calc;
using namespace vesklar::test;

namespace {

using Nodes = std::pair<std::string, std::string>;

std::vector<std::uint8_t> recordBytes(const std::vector<std::uint8_t>& file, std::size_t k) {
    auto from = file.begin() + static_cast<std::ptrdiff_t>(k * SectionRecord::Size);
    return {from, from + SectionRecord::Size};
}

// Writes the network with a distinct info text in each section, so that every record's bytes
// can be followed.
void writeTagged(const NetworkFixture& f, const std::vector<Sec>& net) {
    std::vector<SectionRecord> records;
    for (std::size_t k = 0; k < net.size(); ++k) {
        records.push_back(NetworkFixture::record(net[k]));
        records.back().InfoText = "sektion " + std::to_string(k + 1);
    }
    writeProject(f.base(), defaultGeneral(), records);
}

ino_t inodeOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_ino;
}

} // namespace

TEST(OrderCheck, ReordersRecordByRecord) {
    struct Case {
        const char* name;
        std::vector<Sec> net;
        std::vector<int> order; // the stored section at record 0, 1, ..., N afterwards
    } cases[] = {
        // C 1-0, B 2-1, A 3-2. Pass 1, m = 1: B feeds C and moves to 1 (B C A); A feeds B and
        // moves to 1 (A B C). Pass 2 moves nothing. Record 0: A, the last moved.
        {"chain stored root first", {{"1", "0"}, {"2", "1"}, {"3", "2"}}, {3, 3, 2, 1}},
        // X 5-0, P 6-5, Q 7-5. Pass 1, m = 1 (X): P moves to 1 (P X Q); Q does not feed P.
        // m = 2 (X): Q moves to 2 (P Q X). Pass 2 moves nothing. Record 0: Q.
        {"two branches into one node", {{"5", "0"}, {"6", "5"}, {"7", "5"}}, {3, 2, 3, 1}},
    };
    for (const auto& c : cases) {
        NetworkFixture f;
        writeTagged(f, c.net);
        auto before = readBytes(f.files().sections());
        EXPECT_EQ(CheckSectionOrder(f.base()), 0) << c.name;
        auto after = readBytes(f.files().sections());
        ASSERT_EQ(after.size(), before.size()) << c.name;
        for (std::size_t k = 0; k < c.order.size(); ++k)
            EXPECT_EQ(recordBytes(after, k), recordBytes(before, static_cast<std::size_t>(c.order[k])))
                << c.name << " record " << k;
        EXPECT_FALSE(fileExists(f.files().errors())) << c.name;
    }
}

TEST(OrderCheck, FileInOrderIsNotWritten) {
    NetworkFixture f;
    writeTagged(f, {{"3", "1"}, {"2", "1"}, {"1", "0"}});
    auto path = f.files().sections();
    // Odd bytes in record 0 and a partial record at the end would not survive a rewrite.
    auto bytes = readBytes(path);
    bytes[5] = 0xAB;
    bytes.insert(bytes.end(), {1, 2, 3});
    writeBytes(path, bytes);
    auto inode = inodeOf(path);

    EXPECT_EQ(CheckSectionOrder(f.base()), 0);
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_EQ(inodeOf(path), inode);
}

TEST(OrderCheck, LoopsAreReportedAndTheFileStays) {
    struct Case {
        const char* name;
        std::vector<Sec> net;
        std::vector<Fault> loops;
    } cases[] = {
        {"loop in record order",
         {{"a", "b"}, {"b", "c"}, {"c", "a"}},
         {{1, 1, "a", "b", "Loop startar"}, {1, 3, "c", "a", "Loop slutar"}}},
        // 1 -> 3 -> 2 -> 1: reported from its lowest section, ended by the one that leads back.
        {"loop out of record order",
         {{"a", "b"}, {"c", "a"}, {"b", "c"}},
         {{1, 1, "a", "b", "Loop startar"}, {1, 2, "c", "a", "Loop slutar"}}},
        // The loop the forward walk finds comes first, then the one it misses.
        {"both kinds",
         {{"a", "b"}, {"c", "a"}, {"b", "c"}, {"d", "e"}, {"e", "f"}, {"f", "d"}},
         {{1, 4, "d", "e", "Loop startar"},
          {1, 6, "f", "d", "Loop slutar"},
          {1, 1, "a", "b", "Loop startar"},
          {1, 2, "c", "a", "Loop slutar"}}},
        {"loop behind a feeding section",
         {{"t", "a"}, {"a", "b"}, {"b", "c"}, {"c", "a"}},
         {{1, 2, "a", "b", "Loop startar"}, {1, 4, "c", "a", "Loop slutar"}}},
        // Both are numbering faults for the input check; alone, the order check still ends.
        {"section feeding itself",
         {{"x", "0"}, {"a", "a"}},
         {{1, 2, "a", "a", "Loop startar"}, {1, 2, "a", "a", "Loop slutar"}}},
        // A doubled start node gives the first section two continuations; the loop runs through
        // the second.
        {"section feeding itself behind another of its start",
         {{"a", "0"}, {"a", "a"}},
         {{1, 2, "a", "a", "Loop startar"}, {1, 2, "a", "a", "Loop slutar"}}},
        {"loop through the second continuation of a doubled start",
         {{"b", "a"}, {"a", "0"}, {"a", "b"}},
         {{1, 1, "b", "a", "Loop startar"}, {1, 3, "a", "b", "Loop slutar"}}},
        {"two sections feeding each other",
         {{"a", "b"}, {"b", "a"}},
         {{1, 1, "a", "b", "Loop startar"}, {1, 2, "b", "a", "Loop slutar"}}},
    };
    for (const auto& c : cases) {
        NetworkFixture f;
        writeTagged(f, c.net);
        auto before = readBytes(f.files().sections());
        EXPECT_EQ(CheckSectionOrder(f.base()), static_cast<int>(c.loops.size())) << c.name;
        EXPECT_EQ(f.faults(), c.loops) << c.name;
        EXPECT_EQ(readBytes(f.files().sections()), before) << c.name;
    }

    // Loop records follow the records already in the error file.
    NetworkFixture f;
    f.write({{"a", "b"}, {"b", "a"}});
    ErrorRecord earlier;
    earlier.Kind = 1;
    earlier.SectionNumber = 1;
    earlier.StartNode = "a";
    earlier.EndNode = "b";
    earlier.Message = "Omvänd numrering finns";
    writeAllRecords(f.files().errors(), std::vector<ErrorRecord>{earlier});
    CheckSectionOrder(f.base());
    EXPECT_EQ(f.faults(), (std::vector<Fault>{{1, 1, "a", "b", "Omvänd numrering finns"},
                                              {1, 1, "a", "b", "Loop startar"},
                                              {1, 2, "b", "a", "Loop slutar"}}));
}

TEST(OrderCheck, LoopBehindADoubledStartIsReportedAndNothingWritten) {
    // Doubled start node b (which the input check reports first): 2 and 3 feed each other through
    // the second continuation of section 2; reported as a loop, the reordering never meets it.
    NetworkFixture f;
    writeTagged(f, {{"b", "z"}, {"a", "b"}, {"b", "a"}});
    auto before = readBytes(f.files().sections());
    EXPECT_EQ(CheckSectionOrder(f.base()), 2);
    EXPECT_EQ(f.faults(), (std::vector<Fault>{{1, 2, "a", "b", "Loop startar"}, {1, 3, "b", "a", "Loop slutar"}}));
    EXPECT_EQ(readBytes(f.files().sections()), before);
}

namespace {

// The order check as a record-by-record procedure on the node texts, [0] being the swap slot.
std::vector<Nodes> literalReorder(std::vector<Nodes> recs) {
    std::size_t n = recs.size() - 1;
    for (int pass = 0;; ++pass) {
        if (pass > 100) {
            ADD_FAILURE() << "no end";
            return recs;
        }
        bool moved = false;
        for (std::size_t m = 1; m <= n; ++m)
            for (std::size_t k = m; k <= n; ++k)
                if (recs[k].second == recs[m].first) {
                    recs[0] = recs[k];
                    for (std::size_t r = k; r > m; --r)
                        recs[r] = recs[r - 1];
                    recs[m] = recs[0];
                    moved = true;
                }
        if (!moved)
            return recs;
    }
}

// The loop search that walks each chain forward in record order, by text comparisons.
std::vector<std::pair<int, int>> literalForwardLoops(const std::vector<Nodes>& recs) {
    std::vector<std::pair<int, int>> loops;
    int n = static_cast<int>(recs.size()) - 1;
    for (int i = 1; i <= n; ++i) {
        int j = i + 1;
        while (j <= n && recs[j].first != recs[i].second)
            ++j;
        if (j > n)
            continue;
        int c = j;
        for (int k = j + 1; k <= n; ++k) {
            if (recs[k].first != recs[c].second)
                continue;
            if (recs[k].second == recs[i].first)
                loops.emplace_back(i, k);
            else
                c = k;
        }
    }
    return loops;
}

} // namespace

TEST(OrderCheck, AgreesWithTheRecordByRecordProcedureOnRandomNetworks) {
    std::mt19937 rng(4711);
    int withLoops = 0, reordered = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        int n = std::uniform_int_distribution<int>(1, 9)(rng);
        // Unique start nodes, as the input check leaves them; ends lead to a start node (maybe the
        // section's own) or out of the network.
        std::vector<Nodes> recs{{"", ""}};
        for (int s = 1; s <= n; ++s) {
            int to = std::uniform_int_distribution<int>(0, n + 1)(rng);
            recs.emplace_back("n" + std::to_string(s), to >= 1 && to <= n ? "n" + std::to_string(to) : "r");
        }
        std::vector<SectionRecord> sections(1);
        for (int s = 1; s <= n; ++s)
            sections.push_back(makeSection(recs[s].first, recs[s].second));

        SectionOrder plan = planSectionOrder(sections);

        // Every loop, by brute force: the sections that come back to themselves, named by their
        // lowest member and the member leading back to it.
        auto next = [&](int s) {
            for (int t = 1; t <= n; ++t)
                if (recs[t].first == recs[s].second)
                    return t;
            return 0;
        };
        std::vector<std::pair<int, int>> cycles;
        for (int s = 1; s <= n; ++s) {
            int c = next(s), lowest = s, pred = s;
            for (int step = 0; step < n && c != 0 && c != s; ++step) {
                lowest = std::min(lowest, c);
                pred = c;
                c = next(c);
            }
            if (c == s && lowest == s)
                cycles.emplace_back(s, pred);
        }
        auto expected = literalForwardLoops(recs);
        for (const auto& cycle : cycles)
            if (std::none_of(expected.begin(), expected.end(),
                             [&](auto& l) { return l.first == cycle.first; }))
                expected.push_back(cycle);
        ASSERT_EQ(expected.size(), cycles.size()) << "trial " << trial;

        std::vector<std::pair<int, int>> got;
        for (std::size_t r = 0; r + 1 < plan.loops.size(); r += 2) {
            EXPECT_EQ(plan.loops[r].Message, "Loop startar");
            EXPECT_EQ(plan.loops[r + 1].Message, "Loop slutar");
            got.emplace_back(plan.loops[r].SectionNumber, plan.loops[r + 1].SectionNumber);
        }
        ASSERT_EQ(got, expected) << "trial " << trial;
        if (!cycles.empty()) {
            ++withLoops;
            EXPECT_TRUE(plan.order.empty());
            continue;
        }

        auto literal = literalReorder(recs);
        ASSERT_EQ(plan.order.size(), recs.size());
        for (std::size_t m = 0; m < recs.size(); ++m)
            EXPECT_EQ(recs[plan.order[m]], literal[m]) << "trial " << trial << " position " << m;
        EXPECT_EQ(plan.moved, plan.order[0] != 0);
        reordered += plan.moved;
    }
    // The draw covers both outcomes.
    EXPECT_GT(withLoops, 100);
    EXPECT_GT(reordered, 100);
}

namespace {

// The reordering as it was first written: whole passes over the positions, rotating every feeder
// found further on in front of the section it feeds, until a pass moves nothing. Returns the
// section at each position and in [0] the last one moved.
std::vector<int> rotatingReorder(const std::vector<int>& start, const std::vector<int>& end) {
    const int n = static_cast<int>(start.size()) - 1;
    std::vector<int> at(static_cast<std::size_t>(n) + 1);
    std::iota(at.begin(), at.end(), 0);
    int lastMoved = 0;
    for (bool moved = true; moved;) {
        moved = false;
        for (int m = 1; m <= n; ++m) {
            int fed = start[at[m]];
            for (int k = m; k <= n; ++k) {
                if (end[at[k]] != fed)
                    continue;
                int s = at[k];
                std::rotate(at.begin() + m, at.begin() + k, at.begin() + k + 1);
                lastMoved = s;
                moved = true;
                fed = start[s];
            }
        }
    }
    at[0] = lastMoved;
    return at;
}

enum class Shape { RandomTree, Chain, Comb, Star };

// Node v > 0 drains into parent[v]; node 0 is the boiler's. Each section runs from its node to
// the parent node.
std::vector<int> parentsOf(Shape shape, int n, std::mt19937& rng) {
    std::vector<int> parent(static_cast<std::size_t>(n) + 1, 0);
    for (int v = 1; v <= n; ++v) {
        switch (shape) {
        case Shape::RandomTree: parent[v] = std::uniform_int_distribution<int>(0, v - 1)(rng); break;
        case Shape::Chain: parent[v] = v - 1; break;
        // A trunk on the odd nodes with a radiator on every even node.
        case Shape::Comb: parent[v] = v % 2 == 1 ? std::max(0, v - 2) : v - 1; break;
        case Shape::Star: parent[v] = v == 1 ? 0 : 1; break;
        }
    }
    return parent;
}

} // namespace

TEST(OrderCheck, ReorderingEqualsTheRotatingPassesOnTreesChainsAndCombs) {
    std::mt19937 rng(20261214);
    int moved = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const Shape shape = static_cast<Shape>(trial % 4);
        const int n = std::uniform_int_distribution<int>(1, 90)(rng);
        auto parent = parentsOf(shape, n, rng);
        std::vector<int> nodes(static_cast<std::size_t>(n));
        std::iota(nodes.begin(), nodes.end(), 1);
        // Mostly shuffled; some stored boiler first or already in order.
        if (trial % 10 == 7)
            std::reverse(nodes.begin(), nodes.end());
        else if (trial % 10 != 9)
            std::shuffle(nodes.begin(), nodes.end(), rng);

        std::vector<SectionRecord> sections(1);
        std::vector<int> start{-1}, end{-1};
        for (int v : nodes) {
            sections.push_back(makeSection("n" + std::to_string(v), "n" + std::to_string(parent[v])));
            start.push_back(v);
            end.push_back(parent[v]);
        }
        const auto expected = rotatingReorder(start, end);
        const SectionOrder plan = planSectionOrder(sections);
        ASSERT_TRUE(plan.loops.empty()) << "trial " << trial;
        ASSERT_EQ(plan.order, expected) << "trial " << trial << " shape " << trial % 4 << " n " << n;
        EXPECT_EQ(plan.moved, expected[0] != 0);
        moved += plan.moved;
    }
    EXPECT_GT(moved, 2000);
}

TEST(OrderCheck, NetworkAlreadyInOrderIsLeftAsItIs) {
    // Feeders first, as after an earlier check: nothing moves and record 0 names no section.
    std::mt19937 rng(7);
    for (Shape shape : {Shape::RandomTree, Shape::Chain, Shape::Comb, Shape::Star}) {
        const int n = 500;
        auto parent = parentsOf(shape, n, rng);
        std::vector<SectionRecord> sections(1);
        for (int v = n; v >= 1; --v) // higher nodes drain into lower ones, so they come first
            sections.push_back(makeSection("n" + std::to_string(v), "n" + std::to_string(parent[v])));
        const SectionOrder plan = planSectionOrder(sections);
        std::vector<int> identity(static_cast<std::size_t>(n) + 1);
        std::iota(identity.begin(), identity.end(), 0);
        EXPECT_FALSE(plan.moved);
        EXPECT_EQ(plan.order, identity);
    }
}

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <sys/stat.h>

#include "NetworkFixture.h"
#include "calc/OrderCheck.h"
#include "calc/SectionNetwork.h"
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
    EXPECT_EQ(f.faults(),
              (std::vector<Fault>{{1, 2, "a", "b", "Loop startar"}, {1, 3, "b", "a", "Loop slutar"}}));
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

struct ExpectedLoops {
    std::vector<std::pair<int, int>> cycles; // every loop, by brute force
    std::vector<std::pair<int, int>> loops;  // what is reported, in order
};

// With unique start nodes: every loop by brute force (the sections that come back to themselves,
// named by their lowest member and the member leading back to it), and what is reported: the loops
// the forward walk finds, then the others.
ExpectedLoops loopsWithUniqueStarts(const std::vector<Nodes>& recs) {
    const int n = static_cast<int>(recs.size()) - 1;
    auto next = [&](int s) {
        for (int t = 1; t <= n; ++t)
            if (recs[t].first == recs[s].second)
                return t;
        return 0;
    };
    ExpectedLoops e;
    for (int s = 1; s <= n; ++s) {
        int c = next(s), lowest = s, pred = s;
        for (int step = 0; step < n && c != 0 && c != s; ++step) {
            lowest = std::min(lowest, c);
            pred = c;
            c = next(c);
        }
        if (c == s && lowest == s)
            e.cycles.emplace_back(s, pred);
    }
    e.loops = literalForwardLoops(recs);
    for (const auto& cycle : e.cycles)
        if (std::none_of(e.loops.begin(), e.loops.end(), [&](auto& l) { return l.first == cycle.first; }))
            e.loops.push_back(cycle);
    return e;
}

// The reported loops as (section "Loop startar", section "Loop slutar").
std::vector<std::pair<int, int>> reportedLoops(const SectionOrder& plan) {
    std::vector<std::pair<int, int>> got;
    for (std::size_t r = 0; r + 1 < plan.loops.size(); r += 2) {
        EXPECT_EQ(plan.loops[r].Message, "Loop startar");
        EXPECT_EQ(plan.loops[r + 1].Message, "Loop slutar");
        got.emplace_back(plan.loops[r].SectionNumber, plan.loops[r + 1].SectionNumber);
    }
    return got;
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

        const auto [cycles, expected] = loopsWithUniqueStarts(recs);
        ASSERT_EQ(expected.size(), cycles.size()) << "trial " << trial;
        ASSERT_EQ(reportedLoops(plan), expected) << "trial " << trial;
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
        case Shape::RandomTree:
            parent[v] = std::uniform_int_distribution<int>(0, v - 1)(rng);
            break;
        case Shape::Chain:
            parent[v] = v - 1;
            break;
        // A trunk on the odd nodes with a radiator on every even node.
        case Shape::Comb:
            parent[v] = v % 2 == 1 ? std::max(0, v - 2) : v - 1;
            break;
        case Shape::Star:
            parent[v] = v == 1 ? 0 : 1;
            break;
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

namespace {

// Whether some section comes back to itself by continuations, by search from each section.
bool feedsInACircle(const std::vector<int>& start, const std::vector<int>& end) {
    const int n = static_cast<int>(start.size()) - 1;
    for (int s = 1; s <= n; ++s) {
        std::vector<char> seen(static_cast<std::size_t>(n) + 1, 0);
        std::vector<int> todo{s};
        while (!todo.empty()) {
            const int c = todo.back();
            todo.pop_back();
            for (int t = 1; t <= n; ++t) {
                if (start[t] != end[c])
                    continue;
                if (t == s)
                    return true;
                if (!seen[t]) {
                    seen[t] = 1;
                    todo.push_back(t);
                }
            }
        }
    }
    return false;
}

// Whether section `to` is reached from section `from` by one or more continuations.
bool leadsTo(const std::vector<int>& start, const std::vector<int>& end, int from, int to) {
    const int n = static_cast<int>(start.size()) - 1;
    std::vector<char> seen(static_cast<std::size_t>(n) + 1, 0);
    std::vector<int> todo{from};
    while (!todo.empty()) {
        const int c = todo.back();
        todo.pop_back();
        for (int t = 1; t <= n; ++t)
            if (start[t] == end[c] && !seen[t]) {
                if (t == to)
                    return true;
                seen[t] = 1;
                todo.push_back(t);
            }
    }
    return false;
}

enum class Extra { DoubledStarts, LoopThroughTheBoiler, LoopBehindADoubledStart };

} // namespace

TEST(OrderCheck, AgreesWithTheReferenceOnDoubledStartsAndLoops) {
    // Trees, chains, combs and stars, shuffled, with extra sections: from a node to one lower
    // (a second section at that start node; the network stays free of loops), from the boiler's
    // node to another (a loop with unique start nodes), or from a node to one of the nodes it
    // drains to (a loop behind a doubled start node).
    std::mt19937 rng(1412);
    int reordered = 0, doubledLoops = 0;
    for (int trial = 0; trial < 2400; ++trial) {
        const Shape shape = static_cast<Shape>(trial % 4);
        const Extra extra = static_cast<Extra>(trial / 4 % 3);
        const int n = std::uniform_int_distribution<int>(2, 40)(rng);
        auto parent = parentsOf(shape, n, rng);
        std::vector<std::pair<int, int>> edges;
        for (int v = 1; v <= n; ++v)
            edges.emplace_back(v, parent[v]);
        auto anyNode = std::uniform_int_distribution<int>(1, n);
        const int extras = std::uniform_int_distribution<int>(1, 3)(rng);
        for (int e = 0; e < extras; ++e) {
            const int v = anyNode(rng);
            switch (extra) {
            case Extra::DoubledStarts:
                edges.emplace_back(v, std::uniform_int_distribution<int>(0, v - 1)(rng));
                break;
            case Extra::LoopThroughTheBoiler:
                if (e == 0)
                    edges.emplace_back(0, v);
                break;
            case Extra::LoopBehindADoubledStart: {
                int up = v; // one of the nodes v drains to
                for (int steps = std::uniform_int_distribution<int>(1, 4)(rng); steps > 0 && up != 0; --steps)
                    up = parent[up];
                if (up != 0)
                    edges.emplace_back(up, v);
                break;
            }
            }
        }
        std::shuffle(edges.begin(), edges.end(), rng);

        std::vector<Nodes> recs{{"", ""}};
        std::vector<SectionRecord> sections(1);
        std::vector<int> start{-1}, end{-1};
        for (const auto& [from, to] : edges) {
            recs.emplace_back("n" + std::to_string(from), "n" + std::to_string(to));
            sections.push_back(makeSection(recs.back().first, recs.back().second));
            start.push_back(from);
            end.push_back(to);
        }
        const std::string what = "trial " + std::to_string(trial);

        SectionOrder plan;
        ASSERT_NO_THROW(plan = planSectionOrder(sections)) << what;
        const auto loops = reportedLoops(plan);
        if (!feedsInACircle(start, end)) {
            ASSERT_TRUE(loops.empty()) << what;
            ASSERT_EQ(plan.order, rotatingReorder(start, end)) << what;
            EXPECT_EQ(plan.moved, plan.order[0] != 0) << what;
            reordered += plan.moved;
            continue;
        }
        EXPECT_TRUE(plan.order.empty()) << what;
        ASSERT_FALSE(loops.empty()) << what;
        const bool uniqueStarts = std::set<int>(start.begin() + 1, start.end()).size() == edges.size();
        if (uniqueStarts) {
            EXPECT_EQ(loops, loopsWithUniqueStarts(recs).loops) << what;
            continue;
        }
        // A doubled start node: the forward walk's loops come first, as the record-by-record walk
        // finds them; the further ones are real loops (a section on it and a section leading back
        // to it), in increasing order, none from a section the walk already named.
        ++doubledLoops;
        const auto forward = literalForwardLoops(recs);
        ASSERT_GE(loops.size(), forward.size()) << what;
        EXPECT_TRUE(std::equal(forward.begin(), forward.end(), loops.begin())) << what;
        EXPECT_TRUE(std::is_sorted(loops.begin() + static_cast<std::ptrdiff_t>(forward.size()), loops.end()))
            << what;
        for (std::size_t l = forward.size(); l < loops.size(); ++l) {
            const int first = loops[l].first, closing = loops[l].second;
            EXPECT_EQ(end[closing], start[first]) << what;
            EXPECT_TRUE(first == closing || leadsTo(start, end, first, closing)) << what;
            EXPECT_TRUE(std::none_of(forward.begin(), forward.end(), [&](auto& f) {
                return f.first == first;
            })) << what;
            if (l > forward.size()) {
                EXPECT_NE(loops[l - 1], loops[l]) << what;
            }
        }
    }
    // Each kind occurs often.
    EXPECT_GT(reordered, 600);
    EXPECT_GT(doubledLoops, 400);
}

namespace {

// The reordering as the check did it before it followed single moves: pass by pass, each pass
// with per-node lists of the old positions; exact, and fast enough for a few thousand sections.
std::vector<int> passByPassReorder(const NodeIds& ids) {
    const int n = static_cast<int>(ids.start.size()) - 1;
    std::vector<int> at(static_cast<std::size_t>(n) + 1);
    std::iota(at.begin(), at.end(), 0);
    int lastMoved = 0;
    auto feedersFirst = [&] {
        std::vector<int> lastEndingAt(static_cast<std::size_t>(ids.count), 0);
        for (int p = 1; p <= n; ++p)
            lastEndingAt[ids.end[at[p]]] = p;
        for (int p = 1; p <= n; ++p)
            if (lastEndingAt[ids.start[at[p]]] > p)
                return false;
        return true;
    };
    for (int passes = 0; !feedersFirst(); ++passes) {
        if (passes > n) {
            ADD_FAILURE() << "no end";
            break;
        }
        // Old positions of the sections ending at each node, ascending, as one array of node slices.
        std::vector<int> first(static_cast<std::size_t>(ids.count) + 1, 0);
        for (int p = 1; p <= n; ++p)
            ++first[static_cast<std::size_t>(ids.end[at[p]]) + 1];
        for (int v = 0; v < ids.count; ++v)
            first[v + 1] += first[v];
        std::vector<int> positions(static_cast<std::size_t>(n));
        std::vector<int> slot(static_cast<std::size_t>(n) + 1);
        std::vector<int> fill(first.begin(), first.end() - 1);
        for (int p = 1; p <= n; ++p) {
            slot[p] = fill[ids.end[at[p]]]++;
            positions[slot[p]] = p;
        }
        std::vector<int> alive(static_cast<std::size_t>(n) + 1);
        std::iota(alive.begin(), alive.end(), 0);
        auto nextAlive = [&alive](int i) {
            while (alive[i] != i)
                i = alive[i] = alive[alive[i]];
            return i;
        };
        std::vector<char> taken(static_cast<std::size_t>(n) + 2, 0);
        auto take = [&](int p) {
            taken[p] = 1;
            alive[slot[p]] = slot[p] + 1;
        };
        std::vector<int> placed(static_cast<std::size_t>(n) + 1, 0);
        std::vector<int> chain;
        int head = 1;
        for (int m = 1; m <= n; ++m) {
            int front;
            if (!chain.empty()) {
                front = chain.back();
                chain.pop_back();
            } else {
                while (taken[head])
                    ++head;
                front = at[head];
                take(head);
            }
            for (int after = 0;;) {
                const int v = ids.start[front];
                const auto from = positions.begin() + first[v];
                const auto to = positions.begin() + first[static_cast<std::size_t>(v) + 1];
                const int i =
                    nextAlive(static_cast<int>(std::upper_bound(from, to, after) - positions.begin()));
                if (i >= first[static_cast<std::size_t>(v) + 1])
                    break;
                const int p = positions[i];
                take(p);
                chain.push_back(front);
                front = at[p];
                after = p;
                lastMoved = front;
            }
            placed[m] = front;
        }
        at = std::move(placed);
    }
    at[0] = lastMoved;
    return at;
}

} // namespace

TEST(OrderCheck, ReorderingEqualsThePassesOnThousandsOfSections) {
    // Long chains moved one section at a time give many passes and many moves into one place.
    struct Case {
        const char* name;
        Shape shape;
        int n;
        bool boilerFirst; // stored root first instead of shuffled
        int doubled;      // extra sections at an existing start node, to a lower node
    } cases[] = {
        {"chain stored boiler first", Shape::Chain, 3000, true, 0},
        {"shuffled chain", Shape::Chain, 1500, false, 0},
        {"shuffled comb", Shape::Comb, 1500, false, 0},
        {"shuffled tree", Shape::RandomTree, 3000, false, 0},
        {"shuffled star", Shape::Star, 2000, false, 0},
        {"shuffled tree with doubled start nodes", Shape::RandomTree, 1500, false, 300},
    };
    std::mt19937 rng(99);
    for (const auto& c : cases) {
        auto parent = parentsOf(c.shape, c.n, rng);
        std::vector<std::pair<int, int>> edges;
        for (int v = 1; v <= c.n; ++v)
            edges.emplace_back(v, parent[v]);
        for (int d = 0; d < c.doubled; ++d) {
            const int v = std::uniform_int_distribution<int>(1, c.n)(rng);
            edges.emplace_back(v, std::uniform_int_distribution<int>(0, v - 1)(rng));
        }
        // Edges run from the root outwards as made.
        if (!c.boilerFirst)
            std::shuffle(edges.begin(), edges.end(), rng);
        std::vector<SectionRecord> sections(1);
        for (const auto& [from, to] : edges)
            sections.push_back(makeSection("n" + std::to_string(from), "n" + std::to_string(to)));

        const SectionOrder plan = planSectionOrder(sections);
        ASSERT_TRUE(plan.loops.empty()) << c.name;
        EXPECT_TRUE(plan.moved) << c.name;
        EXPECT_EQ(plan.order, passByPassReorder(numberNodes(sections))) << c.name;
    }
}

namespace {

// Storage orders that leave long runs of a path in place, so that sections drift from one run to
// the next over many passes, besides plain shuffles.
void arrangeStored(std::vector<int>& nodes, int how, std::mt19937& rng) {
    const int n = static_cast<int>(nodes.size());
    auto any = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    switch (how) {
    case 0:
        std::shuffle(nodes.begin(), nodes.end(), rng);
        break;
    case 1:
        std::reverse(nodes.begin(), nodes.end());
        break;
    case 2: // in order but for a few swaps
        for (int s = any(1, 4); s > 0; --s)
            std::swap(nodes[any(0, n - 1)], nodes[any(0, n - 1)]);
        break;
    default: { // runs of the made order, shuffled, some reversed
        const int k = any(1, std::max(1, n / 8));
        std::vector<std::vector<int>> runs(static_cast<std::size_t>(k));
        for (int i = 0; i < n; ++i)
            runs[static_cast<std::size_t>(static_cast<long>(i) * k / n)].push_back(nodes[i]);
        std::shuffle(runs.begin(), runs.end(), rng);
        nodes.clear();
        for (auto& run : runs) {
            if (any(0, 1) == 1)
                std::reverse(run.begin(), run.end());
            nodes.insert(nodes.end(), run.begin(), run.end());
        }
    }
    }
}

} // namespace

TEST(OrderCheck, ReorderingOfPathsWithoutBranchesEqualsThePasses) {
    // Sections that each have at most one feeder: one or more paths, interleaved in the file,
    // ending at one of a few outlets. Node v drains into node v - paths; the first nodes of the
    // paths drain into outlet nodes, which start no section.
    std::mt19937 rng(1512);
    int moved = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const bool large = trial % 50 == 3; // every storage order in turn
        const int n = large ? std::uniform_int_distribution<int>(1000, 4000)(rng)
                            : std::uniform_int_distribution<int>(1, 80)(rng);
        const int paths = trial % 3 == 0 ? 1 : std::uniform_int_distribution<int>(1, 6)(rng);
        std::vector<int> nodes(static_cast<std::size_t>(n));
        std::iota(nodes.rbegin(), nodes.rend(), 1); // feeders first
        arrangeStored(nodes, trial % 4, rng);
        std::vector<SectionRecord> sections(1);
        std::vector<int> start{-1}, end{-1};
        for (int v : nodes) {
            const int to = v > paths ? v - paths : -1 - std::uniform_int_distribution<int>(0, 2)(rng);
            sections.push_back(makeSection("n" + std::to_string(v), "n" + std::to_string(to)));
            start.push_back(v);
            end.push_back(to);
        }
        const std::string what = "trial " + std::to_string(trial) + " n " + std::to_string(n);
        const SectionOrder plan = planSectionOrder(sections);
        ASSERT_TRUE(plan.loops.empty()) << what;
        const auto expected = large ? passByPassReorder(numberNodes(sections)) : rotatingReorder(start, end);
        ASSERT_EQ(plan.order, expected) << what;
        EXPECT_EQ(plan.moved, expected[0] != 0) << what;
        moved += plan.moved;
    }
    EXPECT_GT(moved, 2400);
}

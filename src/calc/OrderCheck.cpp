#include "calc/OrderCheck.h"

#include <algorithm>
#include <functional>
#include <set>
#include <span>
#include <utility>

#include "calc/SectionNetwork.h"
#include "calc/StoredSections.h"
#include "model/Errors.h"
#include "model/Paths.h"
#include "model/RecordFile.h"

namespace vesklar::calc {

namespace {

using Loop = std::pair<int, int>; // the section reported "Loop startar", the one reported "Loop slutar"

// The first section after `after` in a list of sections in increasing order; 0 when there is none.
int firstAfter(std::span<const int> sections, int after) {
    auto it = std::upper_bound(sections.begin(), sections.end(), after);
    return it == sections.end() ? 0 : *it;
}

// The sections a forward walk can come back to. With one section per start node every section has
// at most one continuation, and a walk that only ever steps further on returns to its first
// section exactly when that section is the lowest of a cycle, so only those are walked from (a walk
// from every section costs O(N) each on a long chain). A doubled start node, which the input check
// refuses before the order check runs, leaves every section to be walked from.
struct WalkStarts {
    std::vector<char> from;
    // One section per start node and no cycle: then there is no loop anywhere and the feeders
    // cannot go round in a circle, so the searches for those are not needed.
    bool acyclic = false;
};

WalkStarts walkStarts(const NodeIds& ids, const SectionsByNode& startingAt) {
    const int n = static_cast<int>(ids.start.size()) - 1;
    for (int v = 0; v < ids.count; ++v)
        if (startingAt.of(v).size() > 1)
            return {std::vector<char>(static_cast<std::size_t>(n) + 1, 1), false};
    WalkStarts starts{std::vector<char>(static_cast<std::size_t>(n) + 1, 0), true};
    auto next = [&](int s) {
        const auto c = startingAt.of(ids.end[s]);
        return c.empty() ? 0 : c.front();
    };
    // Each section is stepped on by one walk: the walk that meets its own trail has closed a cycle.
    std::vector<int> walk(static_cast<std::size_t>(n) + 1, 0);
    for (int s = 1; s <= n; ++s) {
        int t = s;
        while (t != 0 && walk[t] == 0) {
            walk[t] = s;
            t = next(t);
        }
        if (t == 0 || walk[t] != s)
            continue;
        int low = t;
        for (int c = next(t); c != t; c = next(c))
            low = std::min(low, c);
        starts.from[low] = 1;
        starts.acyclic = false;
    }
    return starts;
}

// From each section, the chain of continuations as long as each lies further on in the file; a
// chain that comes back to its first section is a loop. Finds a loop only from its first section,
// and only when its sections follow one another in increasing record order from there.
std::vector<Loop> forwardLoops(const NodeIds& ids, const SectionsByNode& startingAt,
                               const std::vector<char>& from) {
    std::vector<Loop> loops;
    int n = static_cast<int>(ids.start.size()) - 1;
    for (int i = 1; i <= n; ++i) {
        if (!from[i])
            continue;
        int c = firstAfter(startingAt.of(ids.end[i]), i);
        if (c == 0)
            continue;
        // Each step looks strictly further on, so the walk ends.
        for (int k = firstAfter(startingAt.of(ids.end[c]), c); k != 0;
             k = firstAfter(startingAt.of(ids.end[c]), k)) {
            if (ids.end[k] == ids.start[i])
                loops.emplace_back(i, k);
            else
                c = k;
        }
    }
    return loops;
}

// Every loop, wherever its sections lie, also where a doubled start node gives a section two
// continuations: a walk over all of them finds a loop through each section that lies on one. A
// loop is given by its lowest-numbered section and the section whose end node is that one's start
// node.
std::vector<Loop> everyLoop(const NodeIds& ids, const SectionsByNode& startingAt) {
    int n = static_cast<int>(ids.start.size()) - 1;
    enum : char { Unseen, OnPath, Done };
    std::vector<char> state(static_cast<std::size_t>(n) + 1, Unseen);
    std::vector<int> path;          // the sections of the walk from its first one
    std::vector<std::size_t> tried; // for each of them, the continuations taken so far
    std::set<Loop> loops;
    for (int s = 1; s <= n; ++s) {
        if (state[s] != Unseen)
            continue;
        state[s] = OnPath;
        path.assign(1, s);
        tried.assign(1, 0);
        while (!path.empty()) {
            const int c = path.back();
            const auto continuations = startingAt.of(ids.end[c]);
            if (tried.back() == continuations.size()) {
                state[c] = Done;
                path.pop_back();
                tried.pop_back();
                continue;
            }
            const int t = continuations[tried.back()++];
            if (state[t] == Unseen) {
                state[t] = OnPath;
                path.push_back(t);
                tried.push_back(0);
            } else if (state[t] == OnPath) {
                auto first = std::find(path.begin(), path.end(), t);
                auto lowest = std::min_element(first, path.end());
                int closing = lowest == first ? path.back() : *(lowest - 1);
                loops.emplace(*lowest, closing);
            }
        }
    }
    return {loops.begin(), loops.end()};
}

// Whether the feeder relation has a cycle (possible only with doubled start nodes once the loops
// are reported): no order would then settle.
bool feedsInACircle(const NodeIds& ids, const SectionsByNode& startingAt) {
    const int n = static_cast<int>(ids.start.size()) - 1;
    std::vector<int> endingAt(static_cast<std::size_t>(ids.count), 0);
    for (int k = 1; k <= n; ++k)
        ++endingAt[ids.end[k]];
    std::vector<int> ready;
    std::vector<int> waiting(static_cast<std::size_t>(n) + 1, 0);
    for (int k = 1; k <= n; ++k)
        if ((waiting[k] = endingAt[ids.start[k]]) == 0)
            ready.push_back(k);
    int placed = 0;
    while (!ready.empty()) {
        int k = ready.back();
        ready.pop_back();
        ++placed;
        for (int c : startingAt.of(ids.end[k]))
            if (--waiting[c] == 0)
                ready.push_back(c);
    }
    return placed != n;
}

// The sections in their current order, each with a label that compares as its position does, so
// that two sections are compared in O(1) while sections move. A move takes a label between its new
// neighbours; where there is no room, the smallest aligned label range around it that is sparse
// enough is spread out evenly (amortised O(log N) per move). Index 0 is the head and keeps label 0.
class OrderedSections {
public:
    explicit OrderedSections(int n) : links_(static_cast<std::size_t>(n) + 1) {
        const std::uint64_t spacing = Span / (static_cast<std::uint64_t>(n) + 1);
        for (int k = 0; k <= n; ++k)
            links_[k] = {static_cast<std::uint64_t>(k) * spacing, k - 1, k == n ? -1 : k + 1};
    }

    bool before(int a, int b) const { return links_[a].label < links_[b].label; }

    // Moves section y to just in front of section x.
    void moveBefore(int y, int x) {
        Link& moved = links_[y];
        links_[moved.prev].next = moved.next;
        if (moved.next >= 0)
            links_[moved.next].prev = moved.prev;
        Link& after = links_[x];
        const int p = after.prev;
        Link& before = links_[p];
        moved.prev = p;
        moved.next = x;
        before.next = y;
        after.prev = y;
        if (after.label - before.label >= 2)
            moved.label = before.label + (after.label - before.label) / 2;
        else
            spreadAround(y);
    }

    // The sections in order, [0] left for the caller.
    std::vector<int> order() const {
        std::vector<int> at(1, 0);
        at.reserve(links_.size());
        for (int k = links_[0].next; k >= 0; k = links_[k].next)
            at.push_back(k);
        return at;
    }

private:
    static constexpr int Bits = 62;
    static constexpr std::uint64_t Span = std::uint64_t{1} << Bits;

    // A section's label with its neighbours, in one place: a large network is moved through in
    // random order, so each move touches a few of these rather than three arrays each.
    struct Link {
        std::uint64_t label;
        int prev;
        int next;
    };

    void spreadAround(int y) {
        const int p = links_[y].prev;
        const std::uint64_t around = links_[p].label;
        links_[y].label = around;
        double allowed = 1.0; // (4/3)^i labels may share a range of 2^i
        // The ranges grow around p, so each one's sections extend the last one's.
        int lo = p, hi = y;
        std::uint64_t count = 2;
        for (int i = 1; i <= Bits; ++i) {
            allowed *= 4.0 / 3.0;
            const std::uint64_t width = std::uint64_t{1} << i;
            const std::uint64_t base = around & ~(width - 1);
            while (links_[lo].prev >= 0 && links_[links_[lo].prev].label >= base) {
                lo = links_[lo].prev;
                ++count;
            }
            while (links_[hi].next >= 0 && links_[links_[hi].next].label - base < width) {
                hi = links_[hi].next;
                ++count;
            }
            if (static_cast<double>(count) > allowed && i < Bits)
                continue;
            const std::uint64_t gap = width / count;
            std::uint64_t label = base;
            for (int k = lo;; k = links_[k].next, label += gap) {
                links_[k].label = label;
                if (k == hi)
                    break;
            }
            return;
        }
    }

    std::vector<Link> links_;
};

struct ByPosition {
    const OrderedSections* list;
    bool operator()(int a, int b) const { return list->before(a, b); }
};
using PositionSet = std::set<int, ByPosition>;

// Repeats passes until one moves nothing, as the file was first reordered: in one pass, at each
// position m, every section further on that feeds the section now at m is moved in front of it
// (shifting the sections between up one), and the search goes on after the moved section's old
// place, now for its own feeders. Returns the section at each position and in [0] the last section
// moved (0 when none moved).
//
// The passes are followed move by move rather than position by position. A section with no feeder
// behind it when a pass starts ("settled") is passed over unchanged, so a pass only starts work at
// the unsettled sections, in their order. Once section x is at m, the positions after it hold the
// sections moved in front of others and still to be placed (a stack, each feeding the one below
// it, so none of them feeds x without a loop) followed by the untouched rest in its old order;
// the first feeder of x in the rest is therefore the first section ending at x's start node that
// stands after x now. A move changes whether the moved section and the sections it feeds are
// settled, nothing else.
std::vector<int> reorder(const NodeIds& ids, const SectionsByNode& startingAt, bool acyclic) {
    const int n = static_cast<int>(ids.start.size()) - 1;
    if (!acyclic && feedsInACircle(ids, startingAt))
        throw CalcError("Sträckorna går inte att ordna");
    OrderedSections list(n);
    const ByPosition byPosition{&list};

    std::vector<int> lastEndingAt(static_cast<std::size_t>(ids.count), 0);
    for (int k = 1; k <= n; ++k)
        lastEndingAt[ids.end[k]] = k;
    // What a move reads and writes of each section, in one place: a large network is moved
    // through in random order, and each array apart would cost a cache miss of its own.
    struct Section {
        int start;
        int end;
        int slot = 0; // its place among the sections ending at its end node
        // The slices of `flat` of the sections ending at its start node (its feeders) and at its
        // end node (itself and its siblings).
        int feedersFrom = 0, feedersTo = 0;
        int siblingsFrom = 0, siblingsTo = 0;
        int movedIn = -1;  // the pass that last moved it
        int listedIn = -1; // the pass that last listed it as unsettled
        bool unsettled = false;
    };
    std::vector<Section> sec(static_cast<std::size_t>(n) + 1);
    for (int k = 1; k <= n; ++k) {
        sec[k].start = ids.start[k];
        sec[k].end = ids.end[k];
    }
    // The unsettled sections, in their order when a pass starts.
    std::vector<int> heads;
    for (int k = 1; k <= n; ++k)
        if (lastEndingAt[ids.start[k]] > k) {
            sec[k].unsettled = true;
            heads.push_back(k);
        }
    if (heads.empty())
        return list.order();

    // The sections ending at each node, in their order: for a node few end at (every node of a
    // chain or a comb), a slice of one array, kept in order by moving a moved section along it;
    // for the others a set.
    constexpr int FewFeeders = 8;
    std::vector<int> first(static_cast<std::size_t>(ids.count) + 1, 0);
    for (int k = 1; k <= n; ++k)
        ++first[static_cast<std::size_t>(ids.end[k]) + 1];
    for (int v = 0; v < ids.count; ++v)
        first[v + 1] += first[v];
    std::vector<int> flat(static_cast<std::size_t>(n));
    {
        std::vector<int> fill(first.begin(), first.end() - 1);
        for (int k = 1; k <= n; ++k) {
            sec[k].slot = fill[ids.end[k]]++;
            flat[sec[k].slot] = k;
        }
    }
    for (int k = 1; k <= n; ++k) {
        sec[k].feedersFrom = first[ids.start[k]];
        sec[k].feedersTo = first[ids.start[k] + 1];
        sec[k].siblingsFrom = first[ids.end[k]];
        sec[k].siblingsTo = first[ids.end[k] + 1];
    }
    auto few = [&](int v) { return first[v + 1] - first[v] <= FewFeeders; };
    std::vector<PositionSet> feeders(static_cast<std::size_t>(ids.count), PositionSet(byPosition));
    for (int k = 1; k <= n; ++k)
        if (!few(ids.end[k]))
            feeders[ids.end[k]].insert(feeders[ids.end[k]].end(), k);
    auto firstFeederAfter = [&](int x) {
        const Section& s = sec[x];
        if (s.feedersTo - s.feedersFrom <= FewFeeders) {
            for (int i = s.feedersFrom; i < s.feedersTo; ++i)
                if (list.before(x, flat[i]))
                    return flat[i];
            return 0;
        }
        const PositionSet& f = feeders[s.start];
        auto it = f.upper_bound(x);
        return it == f.end() ? 0 : *it;
    };
    auto lastFeeder = [&](const Section& s) {
        if (s.feedersTo - s.feedersFrom <= FewFeeders)
            return s.feedersTo > s.feedersFrom ? flat[s.feedersTo - 1] : 0;
        return *feeders[s.start].rbegin();
    };
    auto moveBefore = [&](int y, int x) {
        const Section& s = sec[y];
        if (s.siblingsTo - s.siblingsFrom > FewFeeders) {
            feeders[s.end].erase(y);
            list.moveBefore(y, x);
            feeders[s.end].insert(y);
            return;
        }
        list.moveBefore(y, x);
        const int from = s.siblingsFrom, to = s.siblingsTo;
        int i = s.slot;
        for (; i > from && list.before(y, flat[i - 1]); --i)
            sec[flat[i] = flat[i - 1]].slot = i;
        for (; i + 1 < to && list.before(flat[i + 1], y); ++i)
            sec[flat[i] = flat[i + 1]].slot = i;
        flat[i] = y;
        sec[y].slot = i;
    };
    std::vector<int> touched; // sections whose state may have changed in the pass
    auto refresh = [&](int x) {
        const int last = lastFeeder(sec[x]);
        sec[x].unsettled = last != 0 && list.before(x, last);
        touched.push_back(x);
    };

    int lastMoved = 0;
    std::vector<int> stack, moved, next;
    // A network without loops settles within n moving passes.
    for (int pass = 0; !heads.empty(); ++pass) {
        if (pass > n)
            throw CalcError("Sträckorna går inte att ordna");
        moved.clear();
        touched.clear();
        for (int head : heads) {
            if (sec[head].movedIn == pass)
                continue;
            int front = head;
            while (true) {
                for (int feeder = firstFeederAfter(front); feeder != 0;) {
                    // Its own feeders are looked for only after its old place.
                    const int further = firstFeederAfter(feeder);
                    moveBefore(feeder, front);
                    sec[feeder].movedIn = pass;
                    moved.push_back(feeder);
                    lastMoved = feeder;
                    stack.push_back(front);
                    front = feeder;
                    feeder = further;
                }
                if (stack.empty())
                    break;
                front = stack.back();
                stack.pop_back();
            }
        }
        for (int y : moved) {
            refresh(y);
            for (int fed : startingAt.of(sec[y].end))
                refresh(fed);
        }
        // The sections unsettled now: this pass's ones that stayed so, and the changed ones.
        next.clear();
        for (const auto* from : {&heads, &touched})
            for (int x : *from)
                if (sec[x].unsettled && sec[x].listedIn != pass) {
                    sec[x].listedIn = pass;
                    next.push_back(x);
                }
        std::sort(next.begin(), next.end(), byPosition);
        heads.swap(next);
    }
    std::vector<int> at = list.order();
    at[0] = lastMoved;
    return at;
}

// The passes of `reorder` on separate paths (one section per start node, at most one feeder each,
// no cycle, so no loop either: a network without branches), pass by pass on blocks instead of move
// by move: a shuffled path of N sections takes some N passes of a few moves each, which this
// follows in a few steps per move without touching the positions in between. Empty when the
// sections are no such paths.
//
// Number each path c1, c2, ..., cL, ci feeding ci+1, and take the positions when a pass starts.
// A "piece" is a longest run cl..cr with pos(cl) > pos(cl+1) > ... > pos(cr). The pass reaches cr
// at its own place: its one fed section cr+1 either stands after it, or is the first section of
// the next piece, moved last there and not searched again in the pass. From cr the search takes
// cr-1 (its one feeder, after it), then cr-2 as it stands after cr-1's old place, and so on down
// to cl, whose feeder stands before cl's old place; cl then stays put for the rest of the pass,
// and cl+1, ..., cr, searched again in turn, find their feeder placed. So the moves are cr-1, ...,
// cl in that order, cl..cr end in path order at cr's old place, and everything else keeps its
// order. Pieces of different paths do not meet.
//
// A block is a run of a path ca..cb standing at consecutive positions in that order. The order is
// always a row of blocks; a block's rank is its place in that row, which never changes (blocks only
// lose sections at their end, gain them at their front, or vanish). At first every section is a
// block of its own, ranked by its position. Call a block whose next block along the path stands
// before it a "descent": the sections left unsettled are exactly the first ones of the blocks after
// descents, so the passes end when no descent is left. Positions rise within a block, so a piece
// holds at most the last section of one block, then whole blocks of one section, then the first
// section of another: it starts at a descent block L (a block of more than one section, or one
// whose previous block is no descent), runs over the following one-section blocks that are descents
// themselves, and ends with the first section of the next block T. The pass moves L's last section
// and those one-section blocks in front of T, in T's block; T keeps its rank, L keeps its own when
// anything is left of it, the one-section blocks vanish. The pieces are reached in the order of
// their T's rank, and the last move of a piece is L's last section; so the last section moved in a
// pass is that of the piece with the highest-ranked T. Descents change only where a block vanished:
// L's previous block and T now meet.
//
// Not inlined: inside planOrder it left the general reordering laid out some 10 % slower on
// shuffled trees of 1000 sections.
[[gnu::noinline]] std::vector<int> reorderPaths(const NodeIds& ids, const SectionsByNode& startingAt) {
    const int n = static_cast<int>(ids.start.size()) - 1;
    // Each section's place along its path next to the section it feeds: the walk along a path
    // reads one and writes the other.
    struct Along {
        int fed = 0;
        int index = 0;
    };
    std::vector<Along> along(static_cast<std::size_t>(n) + 1);
    std::vector<int> feeder(static_cast<std::size_t>(n) + 1, 0);
    for (int k = 1; k <= n; ++k) {
        const auto c = startingAt.of(ids.end[k]);
        if (!c.empty()) {
            if (feeder[c.front()] != 0)
                return {};
            along[k].fed = c.front();
            feeder[c.front()] = k;
        }
    }
    // Looked for second: a network with branches is told by the loop above within a few sections.
    for (int v = 0; v < ids.count; ++v)
        if (startingAt.of(v).size() > 1)
            return {};
    // The sections path by path, each in path order; a block is a range of it. A section on a
    // cycle is on no path.
    std::vector<int> path;
    path.reserve(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k)
        if (feeder[k] == 0)
            for (int s = k; s != 0; s = along[s].fed) {
                along[s].index = static_cast<int>(path.size());
                path.push_back(s);
            }
    if (static_cast<int>(path.size()) != n)
        return {};
    // Block b is first section b alone, so its rank is b. prev and next: the neighbouring blocks
    // along the path, 0 for none. A vanished block has lo > hi.
    struct Block {
        int lo, hi, prev, next;
    };
    std::vector<Block> blocks(static_cast<std::size_t>(n) + 1);
    std::vector<int> descents;
    for (int k = 1; k <= n; ++k) {
        blocks[k] = {along[k].index, along[k].index, feeder[k], along[k].fed};
        if (along[k].fed != 0 && along[k].fed < k)
            descents.push_back(k);
    }
    auto isDescent = [&](int b) { return blocks[b].next != 0 && blocks[b].next < b; };
    auto single = [&](int b) { return blocks[b].lo == blocks[b].hi; };

    struct Piece {
        int from, to, moved; // L, T and the sections moved into T
    };
    std::vector<Piece> pieces;
    std::vector<int> nextDescents;
    int lastMoved = 0;
    for (int pass = 0; !descents.empty(); ++pass) {
        if (pass > n)
            throw CalcError("Sträckorna går inte att ordna");
        // The pieces, all from the state at the start of the pass.
        pieces.clear();
        int highest = 0;
        for (int b : descents) {
            if (single(b) && blocks[b].prev != 0 && isDescent(blocks[b].prev))
                continue; // inside a piece that starts further back
            int t = blocks[b].next, moved = 1;
            for (; single(t) && isDescent(t); t = blocks[t].next)
                ++moved;
            pieces.push_back({b, t, moved});
            if (t > highest) {
                highest = t;
                lastMoved = path[static_cast<std::size_t>(blocks[b].hi)];
            }
        }
        nextDescents.clear();
        for (const Piece& p : pieces) {
            Block& from = blocks[p.from];
            Block& to = blocks[p.to];
            // The one-section blocks in between vanish.
            for (int s = from.next; s != p.to; s = blocks[s].next)
                blocks[s].lo = blocks[s].hi + 1;
            to.lo -= p.moved;
            if (--from.hi >= from.lo) {
                from.next = p.to;
                to.prev = p.from;
                nextDescents.push_back(p.from); // still stands after T
            } else {
                const int before = from.prev;
                to.prev = before;
                if (before != 0) {
                    blocks[before].next = p.to;
                    if (before > p.to)
                        nextDescents.push_back(before);
                }
            }
        }
        descents.swap(nextDescents);
    }
    std::vector<int> at(1, lastMoved);
    at.reserve(static_cast<std::size_t>(n) + 1);
    for (int b = 1; b <= n; ++b)
        for (int i = blocks[b].lo; i <= blocks[b].hi; ++i)
            at.push_back(path[static_cast<std::size_t>(i)]);
    return at;
}

} // namespace

OrderPlan planOrder(const NodeIds& ids, const SectionsByNode& startingAt) {
    OrderPlan plan;
    if (ids.start.empty())
        return plan;
    plan.order = reorderPaths(ids, startingAt);
    if (!plan.order.empty()) {
        plan.moved = plan.order[0] != 0;
        return plan;
    }
    const WalkStarts starts = walkStarts(ids, startingAt);
    plan.loops = forwardLoops(ids, startingAt, starts.from);
    // Loops the forward walk misses would keep the reordering from ever ending; they follow in
    // the same form.
    if (!starts.acyclic) {
        std::set<int> reported;
        for (const auto& loop : plan.loops)
            reported.insert(loop.first);
        for (const auto& loop : everyLoop(ids, startingAt))
            if (!reported.count(loop.first))
                plan.loops.push_back(loop);
    }
    if (!plan.loops.empty())
        return plan;

    plan.order = reorder(ids, startingAt, starts.acyclic);
    plan.moved = plan.order[0] != 0;
    return plan;
}

std::vector<ErrorRecord> loopRecords(const std::vector<std::pair<int, int>>& loops,
                                     const std::function<ErrorRecord(int, const std::string&)>& errorFor) {
    std::vector<ErrorRecord> records;
    records.reserve(2 * loops.size());
    for (const auto& [first, closing] : loops) {
        records.push_back(errorFor(first, "Loop startar"));
        records.push_back(errorFor(closing, "Loop slutar"));
    }
    return records;
}

SectionOrder planSectionOrder(const std::vector<SectionRecord>& sections) {
    SectionOrder plan;
    if (sections.empty())
        return plan;
    const NodeIds ids = numberNodes(sections);
    OrderPlan order = planOrder(ids, sectionsByNode(ids.start, ids.count));
    auto errorFor = [&](int k, const std::string& message) { return sectionError(sections, k, message); };
    plan.loops = loopRecords(order.loops, errorFor);
    plan.order = std::move(order.order);
    plan.moved = order.moved;
    return plan;
}

int CheckSectionOrder(const std::filesystem::path& projectPath) {
    ProjectFiles files{projectPath};
    const auto sectionFile = files.sections();
    const StoredSections sections = StoredSections::read(sectionFile);
    const NodeIds ids = sections.numberNodes();
    const OrderPlan plan = planOrder(ids, sectionsByNode(ids.start, ids.count));
    if (!plan.loops.empty()) {
        const auto errorPath = files.errors();
        auto errorFile = fileExists(errorPath)
                             ? RecordFile::open(errorPath, ErrorRecord::Size, RecordFile::Mode::ReadWrite)
                             : RecordFile::create(errorPath, ErrorRecord::Size);
        errorFile.seek(errorFile.count());
        auto errorFor = [&](int k, const std::string& message) { return sections.error(k, message); };
        for (const auto& e : loopRecords(plan.loops, errorFor))
            errorFile.writeRecord(e);
        errorFile.close();
    } else if (plan.moved) {
        replaceFileContents(sectionFile, sections.inOrder(plan.order));
    }
    return 2 * static_cast<int>(plan.loops.size());
}

} // namespace vesklar::calc

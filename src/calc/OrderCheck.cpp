#include "calc/OrderCheck.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <utility>

#include "calc/SectionNetwork.h"
#include "model/Errors.h"
#include "model/Paths.h"
#include "model/RecordFile.h"

namespace vesklar::calc {

namespace {

using Loop = std::pair<int, int>; // the section reported "Loop startar", the one reported "Loop slutar"

// The first section after `after` in a list of sections in increasing order; 0 when there is none.
int firstAfter(const std::vector<int>& sections, int after) {
    auto it = std::upper_bound(sections.begin(), sections.end(), after);
    return it == sections.end() ? 0 : *it;
}

// From each section, the chain of continuations as long as each lies further on in the file; a
// chain that comes back to its first section is a loop. Finds a loop only from its first section,
// and only when its sections follow one another in increasing record order from there.
std::vector<Loop> forwardLoops(const NodeIds& ids, const std::vector<std::vector<int>>& startingAt) {
    std::vector<Loop> loops;
    int n = static_cast<int>(ids.start.size()) - 1;
    for (int i = 1; i <= n; ++i) {
        int c = firstAfter(startingAt[ids.end[i]], i);
        if (c == 0)
            continue;
        // Each step looks strictly further on, so the walk ends.
        for (int k = firstAfter(startingAt[ids.end[c]], c); k != 0;
             k = firstAfter(startingAt[ids.end[c]], k)) {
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
std::vector<Loop> everyLoop(const NodeIds& ids, const std::vector<std::vector<int>>& startingAt) {
    int n = static_cast<int>(ids.start.size()) - 1;
    enum : char { Unseen, OnPath, Done };
    std::vector<char> state(static_cast<std::size_t>(n) + 1, Unseen);
    std::vector<int> path;              // the sections of the walk from its first one
    std::vector<std::size_t> tried;     // for each of them, the continuations taken so far
    std::set<Loop> loops;
    for (int s = 1; s <= n; ++s) {
        if (state[s] != Unseen)
            continue;
        state[s] = OnPath;
        path.assign(1, s);
        tried.assign(1, 0);
        while (!path.empty()) {
            const int c = path.back();
            const auto& continuations = startingAt[ids.end[c]];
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

// Whether every section's feeders stand before it, so that a pass would move nothing.
bool feedersFirst(const NodeIds& ids, const std::vector<int>& at) {
    const int n = static_cast<int>(at.size()) - 1;
    std::vector<int> lastEndingAt(static_cast<std::size_t>(ids.count), 0);
    for (int p = 1; p <= n; ++p)
        lastEndingAt[ids.end[at[p]]] = p;
    for (int p = 1; p <= n; ++p)
        if (lastEndingAt[ids.start[at[p]]] > p)
            return false;
    return true;
}

// Whether the feeder relation has a cycle (possible only with doubled start nodes once the loops
// are reported): no order would then settle.
bool feedsInACircle(const NodeIds& ids) {
    const int n = static_cast<int>(ids.start.size()) - 1;
    std::vector<int> endingAt(static_cast<std::size_t>(ids.count), 0);
    for (int k = 1; k <= n; ++k)
        ++endingAt[ids.end[k]];
    auto startingAt = ids.sectionsStartingAt();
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
        for (int c : startingAt[ids.end[k]])
            if (--waiting[c] == 0)
                ready.push_back(c);
    }
    return placed != n;
}

// One pass of the reordering: at each position, every section further on that feeds the section
// now there is moved in front of it. The sections still to be placed are a chain that was moved
// (each feeding the one after it, so none of them feeds the one in front) followed by the
// untouched rest in its old order; only the rest is searched, through per-node lists of the old
// positions. Returns whether anything moved.
bool reorderPass(const NodeIds& ids, std::vector<int>& at, int& lastMoved) {
    const int n = static_cast<int>(at.size()) - 1;
    // Old positions of the sections ending at each node, ascending, as one array of node slices.
    std::vector<int> first(static_cast<std::size_t>(ids.count) + 1, 0);
    for (int p = 1; p <= n; ++p)
        ++first[static_cast<std::size_t>(ids.end[at[p]]) + 1];
    for (int v = 0; v < ids.count; ++v)
        first[v + 1] += first[v];
    std::vector<int> positions(static_cast<std::size_t>(n));
    std::vector<int> slot(static_cast<std::size_t>(n) + 1);
    {
        std::vector<int> fill(first.begin(), first.end() - 1);
        for (int p = 1; p <= n; ++p) {
            slot[p] = fill[ids.end[at[p]]]++;
            positions[slot[p]] = p;
        }
    }
    // The next slot still in the rest, skipping moved ones (a slot past a slice's end belongs to
    // the next slice or is n, so a search that lands there finds nothing in its own slice).
    std::vector<int> alive(static_cast<std::size_t>(n) + 1);
    std::iota(alive.begin(), alive.end(), 0);
    auto nextAlive = [&alive](int i) {
        int r = i;
        while (alive[r] != r)
            r = alive[r];
        while (alive[i] != r)
            i = std::exchange(alive[i], r);
        return r;
    };
    std::vector<char> taken(static_cast<std::size_t>(n) + 2, 0);
    auto take = [&](int p) {
        taken[p] = 1;
        alive[slot[p]] = slot[p] + 1;
    };

    std::vector<int> placed(static_cast<std::size_t>(n) + 1, 0);
    std::vector<int> chain;
    int head = 1;
    bool moved = false;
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
        // Feeders of a moved section are looked for only after its old place.
        int after = 0;
        while (true) {
            const int v = ids.start[front];
            const auto from = positions.begin() + first[v];
            const auto to = positions.begin() + first[static_cast<std::size_t>(v) + 1];
            const int i = nextAlive(static_cast<int>(std::upper_bound(from, to, after) - positions.begin()));
            if (i >= first[static_cast<std::size_t>(v) + 1])
                break;
            const int p = positions[i];
            take(p);
            chain.push_back(front);
            front = at[p];
            after = p;
            lastMoved = front;
            moved = true;
        }
        placed[m] = front;
    }
    at = std::move(placed);
    return moved;
}

// Repeats passes until one moves nothing. Returns the section at each position, and in [0] the
// last section moved (0 when none moved).
std::vector<int> reorder(const NodeIds& ids) {
    const int n = static_cast<int>(ids.start.size()) - 1;
    std::vector<int> at(static_cast<std::size_t>(n) + 1);
    std::iota(at.begin(), at.end(), 0);
    if (feedsInACircle(ids))
        throw CalcError("Sträckorna går inte att ordna");
    int lastMoved = 0;
    // The pass that would move nothing is the order test; a network without loops settles
    // within n moving passes.
    for (int passes = 0; !feedersFirst(ids, at); ++passes) {
        if (passes > n)
            throw CalcError("Sträckorna går inte att ordna");
        reorderPass(ids, at, lastMoved);
    }
    at[0] = lastMoved;
    return at;
}

} // namespace

SectionOrder planSectionOrder(const std::vector<SectionRecord>& sections) {
    SectionOrder plan;
    if (sections.empty())
        return plan;
    NodeIds ids = numberNodes(sections);
    auto startingAt = ids.sectionsStartingAt();

    std::vector<Loop> loops = forwardLoops(ids, startingAt);
    // Loops the forward walk misses would keep the reordering from ever ending; they follow in
    // the same form.
    std::set<int> reported;
    for (const auto& loop : loops)
        reported.insert(loop.first);
    for (const auto& loop : everyLoop(ids, startingAt))
        if (!reported.count(loop.first))
            loops.push_back(loop);

    for (const auto& [first, closing] : loops) {
        plan.loops.push_back(sectionError(sections, first, "Loop startar"));
        plan.loops.push_back(sectionError(sections, closing, "Loop slutar"));
    }
    if (!plan.loops.empty())
        return plan;

    plan.order = reorder(ids);
    plan.moved = plan.order[0] != 0;
    return plan;
}

std::vector<std::uint8_t> orderedSectionBytes(const std::vector<SectionRecord>& sections,
                                              const std::vector<int>& order) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(order.size() * SectionRecord::Size);
    for (int k : order) {
        const auto& raw = sections.at(static_cast<std::size_t>(k)).raw;
        bytes.insert(bytes.end(), raw.begin(), raw.end());
    }
    return bytes;
}

int CheckSectionOrder(const std::filesystem::path& projectPath) {
    ProjectFiles files{projectPath};
    auto sections = readAllRecords<SectionRecord>(files.sections());
    SectionOrder plan = planSectionOrder(sections);
    if (!plan.loops.empty()) {
        auto errorFile = fileExists(files.errors()) ? RecordFile::open(files.errors(), ErrorRecord::Size,
                                                                       RecordFile::Mode::ReadWrite)
                                                    : RecordFile::create(files.errors(), ErrorRecord::Size);
        errorFile.seek(errorFile.count());
        for (const auto& e : plan.loops)
            errorFile.writeRecord(e);
        errorFile.close();
    } else if (plan.moved) {
        replaceFileContents(files.sections(), orderedSectionBytes(sections, plan.order));
    }
    return static_cast<int>(plan.loops.size());
}

} // namespace vesklar::calc

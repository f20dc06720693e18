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

// Repeats passes until one moves nothing: at each position, every section further on that feeds
// the section now there is moved in front of it. Returns the section at each position, and in
// [0] the last section moved (0 when none moved).
std::vector<int> reorder(const NodeIds& ids) {
    int n = static_cast<int>(ids.start.size()) - 1;
    std::vector<int> at(static_cast<std::size_t>(n) + 1);
    std::iota(at.begin(), at.end(), 0);
    int lastMoved = 0;
    // A network without loops settles within n passes, the last of them moving nothing.
    for (int pass = 1;; ++pass) {
        if (pass > n + 1)
            throw CalcError("Sträckorna går inte att ordna");
        bool moved = false;
        for (int m = 1; m <= n; ++m) {
            int fed = ids.start[at[m]];
            for (int k = m; k <= n; ++k) {
                if (ids.end[at[k]] != fed)
                    continue;
                int s = at[k];
                std::rotate(at.begin() + m, at.begin() + k, at.begin() + k + 1);
                lastMoved = s;
                moved = true;
                fed = ids.start[s];
            }
        }
        if (!moved)
            break;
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

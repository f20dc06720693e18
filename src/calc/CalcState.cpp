/*
 * Indexes sections by node with a counting sort. Also finds register files in the program folder
 * through a single listing with a case-insensitive fallback. RegisterCache::get reads each
 * register file once into a per-type map and keeps the last two registers asked for, so
 * alternating names are found without a map search.
 */
#include "calc/CalcState.h"

#include "model/Errors.h"
#include "model/Paths.h"
#include "model/Win1252.h"

namespace vesklar::calc {

SectionsByNode sectionsByNode(const std::vector<int>& nodeOf, int nodeCount) {
    SectionsByNode index;
    index.offsets.assign(static_cast<std::size_t>(nodeCount) + 1, 0);
    for (std::size_t k = 1; k < nodeOf.size(); ++k)
        ++index.offsets[static_cast<std::size_t>(nodeOf[k]) + 1];
    for (std::size_t v = 1; v < index.offsets.size(); ++v)
        index.offsets[v] += index.offsets[v - 1];
    index.sections.resize(nodeOf.empty() ? 0 : nodeOf.size() - 1);
    // A write cursor per node, starting at each node's first slot; k rising keeps each node's
    // sections ascending.
    std::vector<int> next(index.offsets.begin(), index.offsets.end() - 1);
    for (std::size_t k = 1; k < nodeOf.size(); ++k)
        index.sections[static_cast<std::size_t>(next[static_cast<std::size_t>(nodeOf[k])]++)] =
            static_cast<int>(k);
    return index;
}

std::optional<std::filesystem::path> RegisterFolder::find(const std::string& name, RegisterType type) {
    if (!isSafeFileName(name))
        return std::nullopt;
    if (!listed_) {
        listed_ = true;
        forEachRegularFile(
            programDir_, [](std::string_view) { return true; },
            [this](std::string_view name) {
                std::string file(name);
                // A second file with the same lower-case name fails the emplace, and the entry is
                // emptied so a case-only match is never used for it.
                auto [at, added] = byLowerCase_.emplace(win1252::toLower(file), file);
                if (!added)
                    at->second.clear(); // ambiguous
                files_.insert(std::move(file));
            });
    }
    const std::string file = name + (type == RegisterType::Pipe ? ".rrm" : ".rvm");
    if (files_.contains(file))
        return programDir_ / file;
    const auto it = byLowerCase_.find(win1252::toLower(file));
    if (it != byLowerCase_.end() && !it->second.empty())
        return programDir_ / it->second;
    // Not in the list: the folder is asked itself, in case the file came after the listing.
    return registerFile(programDir_, name, type);
}

const std::vector<RegisterRecord>& RegisterCache::get(const std::string& name, RegisterType type) {
    // Asked for when the last register of the type was another one.
    auto& cache = type == RegisterType::Pipe ? pipes_ : valves_;
    auto& last = type == RegisterType::Pipe ? lastPipe_ : lastValve_;
    auto& previous = type == RegisterType::Pipe ? previousPipe_ : previousValve_;
    // Only the previous register is checked here: pipe() and valve() already tried the last one.
    if (previous && previous->first == name) {
        std::swap(last, previous);
        return last->second;
    }
    auto it = cache.find(name);
    if (it == cache.end()) {
        auto file = folder_.find(name, type);
        if (!file)
            throw IoError((programDir() / (name + (type == RegisterType::Pipe ? ".rrm" : ".rvm"))).string(),
                          "registret finns ej");
        it = cache.emplace(name, readRegister(*file)).first;
    }
    // Pointers into the std::map stay valid as later registers are inserted, since map nodes do
    // not move.
    previous = last;
    last = &*it;
    return it->second;
}

} // namespace vesklar::calc

#pragma once

// What the input check and the order check share: node texts as small numbers, so that the checks
// compare numbers instead of texts, and the error record naming a section.

#include <string>
#include <unordered_map>
#include <vector>

#include "model/Records.h"

namespace vesklar::calc {

struct NodeIds {
    // Index k is record k of the section file; index 0 (no section) holds -1.
    std::vector<int> start;
    std::vector<int> end;
    int count = 0; // distinct node texts
};

// Two texts get the same id exactly when they are equal byte for byte: case and leading zeros count.
inline NodeIds numberNodes(const std::vector<SectionRecord>& sections) {
    NodeIds ids;
    std::unordered_map<std::string, int> known;
    known.reserve(2 * sections.size());
    auto idOf = [&](const std::string& text) {
        auto [it, added] = known.try_emplace(text, ids.count);
        if (added)
            ++ids.count;
        return it->second;
    };
    ids.start.assign(sections.size(), -1);
    ids.end.assign(sections.size(), -1);
    for (std::size_t k = 1; k < sections.size(); ++k) {
        ids.start[k] = idOf(sections[k].StartNode);
        ids.end[k] = idOf(sections[k].EndNode);
    }
    return ids;
}

// An error record for section k with its own node texts: kind 1 for the checks' faults, 0 for the
// calculation's warnings.
inline ErrorRecord sectionError(const std::vector<SectionRecord>& sections, int k, const std::string& message,
                                std::uint8_t kind = 1) {
    ErrorRecord e;
    e.Kind = kind;
    e.SectionNumber = static_cast<std::int16_t>(k);
    e.StartNode = sections.at(static_cast<std::size_t>(k)).StartNode;
    e.EndNode = sections.at(static_cast<std::size_t>(k)).EndNode;
    e.Message = message;
    return e;
}

} // namespace vesklar::calc

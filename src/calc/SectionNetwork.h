#pragma once

// What the input check and the order check share: node texts as small numbers, so that the checks
// compare numbers instead of texts, and the error record naming a section.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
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
// Ids are given in order of first appearance: start node, then end node, of sections 1 to N.
// From texts given as views of records 1..N (records = N + 1); each view must stay valid until the
// call returns.
NodeIds numberNodes(std::size_t records, const std::function<std::string_view(int)>& startOf,
                    const std::function<std::string_view(int)>& endOf);
// The same from texts stored in packed records of recordSize bytes (record 0 holds no section):
// each a length byte and `capacity` characters, at startOffset and endOffset of each record.
NodeIds numberStoredNodes(std::span<const std::uint8_t> bytes, std::size_t recordSize,
                          std::size_t startOffset, std::size_t endOffset, std::size_t capacity);
// The same from records (SectionRecord) or the calculation's values (SectionValues).
template <class Section> NodeIds numberNodes(const std::vector<Section>& sections) {
    return numberNodes(
        sections.size(),
        [&sections](int k) -> std::string_view { return sections[static_cast<std::size_t>(k)].StartNode; },
        [&sections](int k) -> std::string_view { return sections[static_cast<std::size_t>(k)].EndNode; });
}

// The numbers of sections moved as `order` says (order[m] is the section position m gets), given
// anew in order of first appearance: what numberNodes gives for the sections in their new order.
NodeIds inOrder(const NodeIds& ids, const std::vector<int>& order);

// An error record for section k with its own node texts: kind 1 for the checks' faults, 0 for the
// calculation's warnings.
template <class Section>
ErrorRecord sectionError(const std::vector<Section>& sections, int k, const std::string& message,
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

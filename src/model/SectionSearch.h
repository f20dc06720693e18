#pragma once

// Finding sections by number, by start and end node, and by part of a node. `records` is the
// section file as read: records[k] is section k and records[0] holds no section.

#include <string>
#include <string_view>
#include <vector>

#include "model/Records.h"

namespace vesklar {

// Nodes that contain a part of a node number, compared in lower case (å, ä, ö included).
// An empty part searches nothing.
struct PartSearchResult {
    std::vector<std::string> startHits; // start nodes holding the start part, in file order
    std::vector<std::string> endHits;   // end nodes holding the end part
    int lastSection = 0;                // the last section with any hit; 0 = none
};
PartSearchResult searchNodeParts(const std::vector<SectionRecord>& records, std::string_view startPart,
                                 std::string_view endPart);

enum class NumberOutcome { Found, TooLarge, BelowOne };
// A section number as typed; a text that is no whole number throws ConversionError.
struct NumberSearchResult {
    NumberOutcome outcome;
    int section; // the number read
};
NumberSearchResult searchSectionNumber(std::string_view text, int sectionCount);

// Sections from start to end; with one of the two empty, every section that matches the other
// is a hit and offers its node for the empty one. Nodes are compared as whole texts, exactly.
struct NodeSearchResult {
    std::vector<std::string> startChoices; // start nodes of the sections ending at `end` (start empty)
    std::vector<std::string> endChoices;   // end nodes of the sections starting at `start` (end empty)
    int lastSection = 0;                   // the last section found; 0 = none
};
NodeSearchResult searchNodes(const std::vector<SectionRecord>& records, std::string_view start,
                             std::string_view end);

// The first section from start to end (exact texts); 0 = none.
int findSection(const std::vector<SectionRecord>& records, std::string_view start, std::string_view end);

} // namespace vesklar

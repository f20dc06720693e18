/*
 * Searches the section list, where records[k] is section k: by a typed section number, by part of
 * either node compared in lower case, and by exact start and end nodes. Every scan starts at index
 * 1, so records[0] never matches and 0 can mean no section in each result.
 */
#include "model/SectionSearch.h"

#include <limits>

#include "model/NumberText.h"
#include "model/Win1252.h"

namespace vesklar {

PartSearchResult searchNodeParts(const std::vector<SectionRecord>& records, std::string_view startPart,
                                 std::string_view endPart) {
    const std::string start = win1252::toLower(startPart);
    const std::string end = win1252::toLower(endPart);
    PartSearchResult result;
    for (std::size_t k = 1; k < records.size(); ++k) {
        const SectionRecord& s = records[k];
        if (!start.empty() && win1252::toLower(s.StartNode).find(start) != std::string::npos) {
            result.startHits.push_back(s.StartNode);
            // Either hit sets lastSection. For example, start part "ab" and end part "12" on a
            // section from "AB1" to "X12" put that section's start node in startHits and its end
            // node in endHits, and lastSection holds it once.
            result.lastSection = static_cast<int>(k);
        }
        if (!end.empty() && win1252::toLower(s.EndNode).find(end) != std::string::npos) {
            result.endHits.push_back(s.EndNode);
            result.lastSection = static_cast<int>(k);
        }
    }
    return result;
}

NumberSearchResult searchSectionNumber(std::string_view text, int sectionCount) {
    const long k = parseWhole(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    const int section = static_cast<int>(k);
    // TooLarge is tested first. With sectionCount 3, the text "5" gives TooLarge and "0" gives
    // BelowOne.
    if (section > sectionCount)
        return {NumberOutcome::TooLarge, section};
    if (section < 1)
        return {NumberOutcome::BelowOne, section};
    return {NumberOutcome::Found, section};
}

NodeSearchResult searchNodes(const std::vector<SectionRecord>& records, std::string_view start,
                             std::string_view end) {
    NodeSearchResult result;
    for (std::size_t k = 1; k < records.size(); ++k) {
        const SectionRecord& s = records[k];
        const bool startMatches = s.StartNode == start;
        const bool endMatches = s.EndNode == end;
        // A full match only sets lastSection. The choice lists fill only when one of the two nodes
        // is given empty.
        if (startMatches && endMatches)
            result.lastSection = static_cast<int>(k);
        if (start.empty() && endMatches) {
            result.startChoices.push_back(s.StartNode);
            result.lastSection = static_cast<int>(k);
        }
        if (end.empty() && startMatches) {
            result.endChoices.push_back(s.EndNode);
            result.lastSection = static_cast<int>(k);
        }
    }
    return result;
}

int findSection(const std::vector<SectionRecord>& records, std::string_view start, std::string_view end) {
    // Returns the first match, while searchNodes reports the last.
    for (std::size_t k = 1; k < records.size(); ++k)
        if (records[k].StartNode == start && records[k].EndNode == end)
            return static_cast<int>(k);
    return 0;
}

} // namespace vesklar

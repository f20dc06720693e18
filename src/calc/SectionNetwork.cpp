#include "calc/SectionNetwork.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vesklar::calc {
namespace {

// Node texts are short (ten characters in the file), so they are hashed a word at a time.
std::uint64_t hashText(std::string_view text) {
    constexpr std::uint64_t Mix = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = (text.size() + 1) * Mix;
    for (std::size_t i = 0; i < text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, std::min<std::size_t>(8, text.size() - i));
        h = (h ^ word) * Mix;
        h ^= h >> 29;
    }
    return h;
}

} // namespace

std::vector<std::vector<int>> NodeIds::sectionsStartingAt() const {
    std::vector<int> sizes(static_cast<std::size_t>(count), 0);
    for (std::size_t k = 1; k < start.size(); ++k)
        ++sizes[static_cast<std::size_t>(start[k])];
    std::vector<std::vector<int>> lists(static_cast<std::size_t>(count));
    for (std::size_t v = 0; v < lists.size(); ++v)
        lists[v].reserve(static_cast<std::size_t>(sizes[v]));
    for (std::size_t k = 1; k < start.size(); ++k)
        lists[static_cast<std::size_t>(start[k])].push_back(static_cast<int>(k));
    return lists;
}

NodeIds numberNodes(const std::vector<SectionRecord>& sections) {
    NodeIds ids;
    ids.start.assign(sections.size(), -1);
    ids.end.assign(sections.size(), -1);

    // Open addressing over the texts of the records themselves: no text is copied, and the table
    // is at most a quarter full (two texts per section).
    const std::size_t wanted = 4 * sections.size() + 16;
    const int shift = 64 - std::bit_width(wanted);
    const std::size_t mask = (std::size_t{1} << (64 - shift)) - 1;
    std::vector<int> slots(mask + 1, -1);
    std::vector<const std::string*> texts;
    texts.reserve(2 * sections.size());
    auto idOf = [&](const std::string& text) {
        for (std::size_t i = hashText(text) >> shift;; i = (i + 1) & mask) {
            int& id = slots[i];
            if (id < 0) {
                id = ids.count++;
                texts.push_back(&text);
                return id;
            }
            if (*texts[static_cast<std::size_t>(id)] == text)
                return id;
        }
    };
    for (std::size_t k = 1; k < sections.size(); ++k) {
        ids.start[k] = idOf(sections[k].StartNode);
        ids.end[k] = idOf(sections[k].EndNode);
    }
    return ids;
}

} // namespace vesklar::calc

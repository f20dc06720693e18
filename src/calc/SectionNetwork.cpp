#include "calc/SectionNetwork.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vesklar::calc {
namespace {

// A node text as two words: up to 11 bytes (a node is ten characters in the file) stand in the
// words themselves with the length in the top byte, so that a lookup compares the table's own
// memory and never reaches into the records; a longer text is its hash, marked by length 0xFF,
// and is compared as a text.
struct TextKey {
    std::uint64_t low = 0;
    std::uint32_t high = 0;

    bool operator==(const TextKey&) const = default;
};

constexpr std::size_t InlineBytes = 11;
constexpr std::uint32_t LongText = 0xFFu << 24;
constexpr std::uint64_t Mix = 0x9E3779B97F4A7C15ull;

TextKey keyOf(std::string_view text) {
    TextKey key;
    if (text.size() <= InlineBytes) {
        std::memcpy(&key.low, text.data(), std::min<std::size_t>(8, text.size()));
        for (std::size_t i = 8; i < text.size(); ++i)
            key.high |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << (8 * (i - 8));
        key.high |= static_cast<std::uint32_t>(text.size()) << 24;
        return key;
    }
    std::uint64_t h = text.size() * Mix;
    for (std::size_t i = 0; i < text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, std::min<std::size_t>(8, text.size() - i));
        h = (h ^ word) * Mix;
        h ^= h >> 29;
    }
    key.low = h;
    key.high = LongText;
    return key;
}

std::uint64_t hashOf(const TextKey& key) {
    std::uint64_t h = (key.low ^ (static_cast<std::uint64_t>(key.high) << 32 | key.high)) * Mix;
    return h ^ (h >> 31);
}

// Sixteen bytes: the key's words and the id share them.
struct Slot {
    std::uint64_t low = 0;
    std::uint32_t high = 0;
    int id = -1; // -1: empty

    TextKey key() const { return {low, high}; }
};

// Open addressing with linear probing, kept at most half full.
class TextNumbers {
public:
    explicit TextNumbers(std::size_t expected) {
        resize(std::bit_ceil(std::max<std::size_t>(16, 2 * expected)));
        texts_.reserve(expected);
    }

    int idOf(std::string_view text) { return idOf(keyOf(text), text); }

    // `text` is read only for a long one.
    [[gnu::always_inline]] int idOf(const TextKey& key, std::string_view text) {
        for (std::size_t i = hashOf(key) >> shift_;; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (slot.id < 0) {
                slot = {key.low, key.high, static_cast<int>(texts_.size())};
                texts_.push_back(text);
                if (2 * texts_.size() > slots_.size())
                    resize(2 * slots_.size());
                return static_cast<int>(texts_.size()) - 1;
            }
            if (slot.key() == key &&
                (key.high != LongText || texts_[static_cast<std::size_t>(slot.id)] == text))
                return slot.id;
        }
    }

    // Asks the memory for the slot a text starts its search at, some lookups ahead: on a large
    // network the table is larger than the caches and each lookup would wait on it.
    void prefetch(std::string_view text) const { prefetch(keyOf(text)); }
    void prefetch(const TextKey& key) const { __builtin_prefetch(&slots_[hashOf(key) >> shift_]); }
    bool outgrowsCaches() const { return slots_.size() * sizeof(Slot) > (std::size_t{1} << 20); }

    int count() const { return static_cast<int>(texts_.size()); }

private:
    void resize(std::size_t size) {
        std::vector<Slot> old(size);
        old.swap(slots_);
        mask_ = size - 1;
        shift_ = 64 - std::countr_zero(size);
        for (const Slot& slot : old) {
            if (slot.id < 0)
                continue;
            std::size_t i = hashOf(slot.key()) >> shift_;
            while (slots_[i].id >= 0)
                i = (i + 1) & mask_;
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::vector<std::string_view> texts_; // by id; read only for long texts
    std::size_t mask_ = 0;
    int shift_ = 64;
};

} // namespace

NodeIds numberNodes(std::size_t records, const std::function<std::string_view(int)>& startOf,
                    const std::function<std::string_view(int)>& endOf) {
    NodeIds ids;
    ids.start.assign(records, -1);
    ids.end.assign(records, -1);
    // A network has about one node per section.
    TextNumbers numbers(records);
    constexpr std::size_t Ahead = 8;
    const bool prefetch = numbers.outgrowsCaches();
    for (std::size_t k = 1; k < records; ++k) {
        if (prefetch && k + Ahead < records) {
            numbers.prefetch(startOf(static_cast<int>(k + Ahead)));
            numbers.prefetch(endOf(static_cast<int>(k + Ahead)));
        }
        ids.start[k] = numbers.idOf(startOf(static_cast<int>(k)));
        ids.end[k] = numbers.idOf(endOf(static_cast<int>(k)));
    }
    ids.count = numbers.count();
    return ids;
}

namespace {

// The key of a stored text field (a length byte and Capacity characters) straight from its
// bytes, as keyOf gives it for the text the length byte, capped at the capacity, says. Bytes past
// the field are never read.
template <std::size_t Capacity> [[gnu::always_inline]] inline TextKey storedKeyOf(const std::uint8_t* field) {
    static_assert(Capacity > 8 && Capacity <= InlineBytes);
    const std::size_t length = std::min<std::size_t>(field[0], Capacity);
    std::uint64_t low;
    std::memcpy(&low, field + 1, 8);
    std::uint32_t high = 0;
    std::memcpy(&high, field + 9, Capacity - 8);
    const std::size_t lowChars = std::min<std::size_t>(length, 8);
    // Shifts below the word's width only: a full word keeps every byte.
    const std::uint64_t lowMask =
        lowChars == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * lowChars)) - 1;
    const std::uint32_t highMask = (std::uint32_t{1} << (8 * (length - lowChars))) - 1;
    return {low & lowMask, (high & highMask) | static_cast<std::uint32_t>(length) << 24};
}

template <class KeyOf>
NodeIds numberFields(std::span<const std::uint8_t> bytes, std::size_t recordSize, std::size_t startOffset,
                     std::size_t endOffset, std::size_t capacity, KeyOf keyAt) {
    const std::size_t records = bytes.size() / recordSize;
    NodeIds ids;
    ids.start.assign(records, -1);
    ids.end.assign(records, -1);
    TextNumbers numbers(records);
    auto textOf = [capacity](const std::uint8_t* field) {
        return std::string_view(reinterpret_cast<const char*>(field + 1),
                                std::min<std::size_t>(field[0], capacity));
    };
    constexpr std::size_t Ahead = 8;
    const bool prefetch = numbers.outgrowsCaches();
    for (std::size_t k = 1; k < records; ++k) {
        const std::uint8_t* r = bytes.data() + k * recordSize;
        if (prefetch && k + Ahead < records) {
            const std::uint8_t* ahead = r + Ahead * recordSize;
            numbers.prefetch(keyAt(ahead + startOffset));
            numbers.prefetch(keyAt(ahead + endOffset));
        }
        ids.start[k] = numbers.idOf(keyAt(r + startOffset), textOf(r + startOffset));
        ids.end[k] = numbers.idOf(keyAt(r + endOffset), textOf(r + endOffset));
    }
    ids.count = numbers.count();
    return ids;
}

} // namespace

NodeIds numberStoredNodes(std::span<const std::uint8_t> bytes, std::size_t recordSize,
                          std::size_t startOffset, std::size_t endOffset, std::size_t capacity) {
    // The node fields of a section record hold ten characters.
    if (capacity == 10)
        return numberFields(bytes, recordSize, startOffset, endOffset, capacity,
                            [](const std::uint8_t* field) { return storedKeyOf<10>(field); });
    return numberFields(bytes, recordSize, startOffset, endOffset, capacity,
                        [capacity](const std::uint8_t* field) {
                            return keyOf({reinterpret_cast<const char*>(field + 1),
                                          std::min<std::size_t>(field[0], capacity)});
                        });
}

NodeIds inOrder(const NodeIds& ids, const std::vector<int>& order) {
    NodeIds moved;
    moved.start.assign(order.size(), -1);
    moved.end.assign(order.size(), -1);
    std::vector<int> renumbered(static_cast<std::size_t>(ids.count), -1);
    auto number = [&](int id) {
        int& to = renumbered[static_cast<std::size_t>(id)];
        if (to < 0)
            to = moved.count++;
        return to;
    };
    for (std::size_t m = 1; m < order.size(); ++m) {
        const auto k = static_cast<std::size_t>(order[m]);
        moved.start[m] = number(ids.start[k]);
        moved.end[m] = number(ids.end[k]);
    }
    return moved;
}

} // namespace vesklar::calc

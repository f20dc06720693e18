/*
 * Caches text widths in an open-addressing table with linear probing, keyed by a 64-bit hash and
 * the text itself. width() measures a text only on its first look-up and grows the table before it
 * is half full; useFont() empties it when the font changes or the count has passed MaxTexts.
 */
#include "ui/main/TextGridWidths.h"

#include <algorithm>
#include <utility>

#include "ui/common/TextFit.h"
#include "ui/main/Controls.h"

namespace vesklar::ui {
namespace {
// Beyond this many texts the widths are forgotten, so that memory does not grow with the lists
// shown over a long session.
constexpr std::size_t MaxTexts = 200000;
constexpr std::size_t FirstSlots = 1024;
} // namespace

void TextGridWidths::useFont(const QFont& font) {
    // The limit is checked only here, so width() can go past MaxTexts until the next useFont call.
    if (font_ == font && used_ <= MaxTexts)
        return;
    font_ = font;
    slots_.clear();
    used_ = 0;
}

std::uint64_t TextGridWidths::hashOf(std::string_view text) {
    // FNV-1a: the texts are short.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

int TextGridWidths::width(std::string_view text) {
    // At most half the slots are used, so the probe loop always reaches an empty slot. Example:
    // 512 used of 1024 slots, one more needs 1026 > 1024, so the table grows to 2048.
    if (2 * (used_ + 1) > slots_.size())
        grow();
    const std::uint64_t hash = hashOf(text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        // A negative width marks an empty slot.
        if (slot.width < 0) {
            slot.text.assign(text);
            slot.hash = hash;
            slot.width = shownTextWidth(font_, toQt(slot.text));
            ++used_;
            return slot.width;
        }
        if (slot.hash == hash && slot.text == text)
            return slot.width;
    }
}

void TextGridWidths::grow() {
    // Sizes start at FirstSlots and double, so they stay powers of two and hash & mask picks a
    // slot.
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::max(FirstSlots, 2 * slots_.size())));
    const std::size_t mask = slots_.size() - 1;
    for (Slot& slot : old) {
        if (slot.width < 0)
            continue;
        std::size_t at = slot.hash & mask;
        while (slots_[at].width >= 0)
            at = (at + 1) & mask;
        slots_[at] = std::move(slot);
    }
}

} // namespace vesklar::ui

#pragma once

#include <QFont>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesklar::ui {

// Widths of cell texts in a grid's font, each distinct text measured once. A grid's fill looks up
// tens of thousands of short texts, mostly known ones: they sit in one flat table, found with one
// probe where a node-based map would chase a pointer per look-up.
class TextGridWidths {
public:
    // Forgets every width when the font is not the one measured with, or when they grew many.
    void useFont(const QFont& font);
    // The shown width of the text in the font given last, rounded up to whole pixels.
    int width(std::string_view text);
    std::size_t size() const { return used_; }

private:
    struct Slot {
        std::string text;
        std::uint64_t hash = 0;
        int width = -1; // -1: empty
    };
    static std::uint64_t hashOf(std::string_view text);
    void grow();

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    QFont font_;
};

} // namespace vesklar::ui

#pragma once

// A short text of at most N characters kept as its Windows-1252 bytes, as a record field of that
// capacity stores it, in place: a std::string for each text of a section would make a section's
// values twice as large. Every byte survives the code page's round trip, so the stored bytes are
// the text.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "model/Win1252.h"

namespace vesklar {

template <std::size_t N> class ShortText {
public:
    static constexpr std::size_t Capacity = N;

    ShortText() = default;
    // A UTF-8 text as its field stores it.
    explicit ShortText(std::string_view utf8) { assign(utf8, Capacity); }

    // Assigned UTF-8 texts are cut to the capacity; characters outside the code page become '?'.
    ShortText& operator=(std::string_view utf8) {
        assign(utf8, Capacity);
        return *this;
    }
    void assign(std::string_view utf8, std::size_t capacity) {
        length_ = static_cast<std::uint8_t>(
            win1252::encodeTo(utf8, std::span<std::uint8_t>(bytes_).first(std::min(capacity, Capacity))));
    }
    // Stored bytes, at most Capacity of them.
    void assignStored(const std::uint8_t* bytes, std::size_t length) {
        length_ = static_cast<std::uint8_t>(std::min(length, Capacity));
        std::memcpy(bytes_.data(), bytes, length_);
    }
    // The same from a field with Capacity bytes to read after the length byte: one fixed copy.
    void assignField(const std::uint8_t* bytes, std::size_t length) {
        length_ = static_cast<std::uint8_t>(std::min(length, Capacity));
        std::memcpy(bytes_.data(), bytes, Capacity);
    }
    // True when the first `length` bytes (at most Capacity) are these.
    bool startsAs(const std::uint8_t* bytes, std::size_t length) const {
        for (std::size_t i = 0; i < length; ++i)
            if (bytes_[i] != bytes[i])
                return false;
        return true;
    }

    bool empty() const { return length_ == 0; }
    void clear() { length_ = 0; }
    std::size_t size() const { return length_; }
    const std::uint8_t* data() const { return bytes_.data(); }
    // The Windows-1252 bytes; equal texts have equal bytes.
    std::string_view stored() const { return {reinterpret_cast<const char*>(bytes_.data()), length_}; }
    // The text in UTF-8.
    std::string str() const { return win1252::decode(stored()); }

    friend bool operator==(const ShortText& a, const ShortText& b) { return a.stored() == b.stored(); }
    friend bool operator==(const ShortText& a, std::string_view utf8) {
        // ASCII bytes are their own UTF-8.
        for (std::size_t i = 0; i < a.length_; ++i)
            if (a.bytes_[i] & 0x80)
                return a.str() == utf8;
        return a.stored() == utf8;
    }
    friend std::string operator+(const std::string& left, const ShortText& right) {
        return left + right.str();
    }
    friend std::string operator+(const ShortText& left, const std::string& right) {
        return left.str() + right;
    }
    friend std::string operator+(const char* left, const ShortText& right) { return left + right.str(); }
    friend std::string operator+(const ShortText& left, const char* right) { return left.str() + right; }
    friend std::ostream& operator<<(std::ostream& out, const ShortText& text) { return out << text.str(); }

private:
    std::array<std::uint8_t, Capacity> bytes_;
    std::uint8_t length_ = 0;
};

} // namespace vesklar

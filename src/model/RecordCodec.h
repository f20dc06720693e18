#pragma once

// Field visitors that turn a record's field table into its byte codec. Each record type lists
// its fields once, with explicit offsets, in a static fields(record, visitor) function; the
// decoder and the encoder below walk that one table.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "model/ShortText.h"
#include "model/Win1252.h"

namespace vesklar::codec {

static_assert(std::endian::native == std::endian::little, "record codecs assume a little-endian host");

struct Decoder {
    std::span<const std::uint8_t> bytes;

    void text(std::size_t offset, std::size_t capacity, std::string& value) const {
        std::size_t len = std::min<std::size_t>(bytes[offset], capacity);
        // Most of a section's texts are empty (no valve, no status, no info).
        if (len == 0) {
            value.clear();
            return;
        }
        win1252::assignDecoded(
            value, std::string_view(reinterpret_cast<const char*>(bytes.data() + offset + 1), len));
    }
    // The stored bytes as they are: a ShortText holds them as the field does.
    template <std::size_t N> void text(std::size_t offset, std::size_t capacity, ShortText<N>& value) const {
        const std::size_t length = std::min<std::size_t>(bytes[offset], capacity);
        if (offset + 1 + N <= bytes.size())
            value.assignField(bytes.data() + offset + 1, length);
        else
            value.assignStored(bytes.data() + offset + 1, length);
    }
    // A text the values do not hold.
    void keptText(std::size_t, std::size_t) const {}
    // A section's numbers, which lie in memory as the record stores them.
    template <class Numbers> void numbers(Numbers& n) const {
        std::memcpy(n.block(), bytes.data() + Numbers::BlockOffset, Numbers::BlockSize);
    }
    void i16(std::size_t offset, std::int16_t& value) const {
        value = static_cast<std::int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
    }
    void f32(std::size_t offset, float& value) const { value = std::bit_cast<float>(u32(offset)); }
    void i32(std::size_t offset, std::int32_t& value) const {
        value = std::bit_cast<std::int32_t>(u32(offset));
    }
    std::uint32_t u32(std::size_t offset) const {
        std::uint32_t u;
        std::memcpy(&u, bytes.data() + offset, 4);
        return u;
    }
    void u8(std::size_t offset, std::uint8_t& value) const { value = bytes[offset]; }
};

struct Encoder {
    std::span<std::uint8_t> bytes;

    // Only the length byte and the characters are written; the rest of the field stays as it was.
    void text(std::size_t offset, std::size_t capacity, const std::string& value) const {
        bytes[offset] =
            static_cast<std::uint8_t>(win1252::encodeTo(value, bytes.subspan(offset + 1, capacity)));
    }
    // Whole-value copies: byte stores one at a time may alias the span itself, so the compiler
    // would reload it after each one.
    void i16(std::size_t offset, std::int16_t value) const { std::memcpy(bytes.data() + offset, &value, 2); }
    void f32(std::size_t offset, float value) const { u32(offset, std::bit_cast<std::uint32_t>(value)); }
    void i32(std::size_t offset, std::int32_t value) const {
        u32(offset, std::bit_cast<std::uint32_t>(value));
    }
    void u32(std::size_t offset, std::uint32_t u) const { std::memcpy(bytes.data() + offset, &u, 4); }
    void u8(std::size_t offset, std::uint8_t value) const { bytes[offset] = value; }
};

// Encodes over the very bytes the record was decoded from (its raw bytes), writing only what
// differs, and tells whether any byte changed: the bytes come out as encodeInto gives them. A text
// equal to its stored ASCII characters keeps them; only its length byte is capped.
struct ChangeEncoder {
    std::span<std::uint8_t> bytes;
    bool changed = false;

    void text(std::size_t offset, std::size_t capacity, const std::string& value) {
        const std::uint8_t stored = bytes[offset];
        // An empty text that stays empty, the most common case, changes nothing.
        if (stored == 0 && value.empty())
            return;
        const auto length = static_cast<std::uint8_t>(std::min<std::size_t>(stored, capacity));
        const std::uint8_t* chars = bytes.data() + offset + 1;
        std::uint8_t high = 0;
        for (std::size_t i = 0; i < length; ++i)
            high |= chars[i];
        if (value.size() == length && (high & 0x80) == 0 && std::memcmp(value.data(), chars, length) == 0) {
            if (stored != length) {
                bytes[offset] = length;
                changed = true;
            }
            return;
        }
        std::array<std::uint8_t, 256> before;
        std::copy_n(bytes.data() + offset, capacity + 1, before.begin());
        Encoder{bytes}.text(offset, capacity, value);
        changed = changed || std::memcmp(before.data(), bytes.data() + offset, capacity + 1) != 0;
    }
    // The bytes a decode and encode through UTF-8 would give: every byte survives the round trip.
    template <std::size_t N> void text(std::size_t offset, std::size_t capacity, const ShortText<N>& value) {
        const auto length = static_cast<std::uint8_t>(std::min(value.size(), capacity));
        if (bytes[offset] != length) {
            bytes[offset] = length;
            changed = true;
        }
        // Mostly a few characters, mostly the same: compared in place, without a call.
        if (!value.startsAs(bytes.data() + offset + 1, length)) {
            std::memcpy(bytes.data() + offset + 1, value.data(), length);
            changed = true;
        }
    }
    // A section's numbers as one block: the bytes field by field writes would give.
    template <class Numbers> void numbers(const Numbers& n) {
        put(Numbers::BlockOffset, n.block(), Numbers::BlockSize);
    }
    // A text the values do not hold keeps its characters; its length is read capped and so written.
    void keptText(std::size_t offset, std::size_t capacity) {
        if (bytes[offset] > capacity) {
            bytes[offset] = static_cast<std::uint8_t>(capacity);
            changed = true;
        }
    }
    void put(std::size_t offset, const void* value, std::size_t size) {
        if (std::memcmp(bytes.data() + offset, value, size) != 0) {
            std::memcpy(bytes.data() + offset, value, size);
            changed = true;
        }
    }
    void i16(std::size_t offset, std::int16_t value) { put(offset, &value, 2); }
    void f32(std::size_t offset, float value) { put(offset, &value, 4); }
    void i32(std::size_t offset, std::int32_t value) { put(offset, &value, 4); }
    void u8(std::size_t offset, std::uint8_t value) { put(offset, &value, 1); }
};

// Into a record that is still as default-constructed.
template <class R> void decodeInto(R& record, std::span<const std::uint8_t> bytes) {
    std::size_t n = std::min(bytes.size(), R::Size);
    std::copy_n(bytes.begin(), n, record.raw.begin());
    R::fields(record, Decoder{record.raw});
}

template <class R> R decode(std::span<const std::uint8_t> bytes) {
    R record;
    decodeInto(record, bytes);
    return record;
}

// Into R::Size bytes.
template <class R> void encodeInto(const R& record, std::span<std::uint8_t> out) {
    std::copy(record.raw.begin(), record.raw.end(), out.begin());
    R::fields(record, Encoder{out});
}

// Over the R::Size bytes `record` was decoded from; true when a byte changed.
template <class R> bool encodeChanges(const R& record, std::span<std::uint8_t> bytes) {
    ChangeEncoder encoder{bytes};
    R::fields(record, encoder);
    return encoder.changed;
}

template <class R> std::array<std::uint8_t, R::Size> encode(const R& record) {
    std::array<std::uint8_t, R::Size> out;
    encodeInto(record, out);
    return out;
}

} // namespace vesklar::codec

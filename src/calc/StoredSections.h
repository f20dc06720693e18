#pragma once

// A section file as stored, for the input check and the order check: they read a few fields of
// each record and move records as they are, so the records are not decoded as a whole (that
// costs more than both checks).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "calc/SectionNetwork.h"
#include "model/Records.h"

namespace vesklar::calc {

// Bytes that are read or copied over as soon as they are made: they are not zeroed first (a
// section file of 100 000 sections is 100 MB).
template <class T> struct UnzeroedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UnzeroedAllocator<U>; };
    UnzeroedAllocator() = default;
    template <class U> UnzeroedAllocator(const UnzeroedAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class StoredSections {
public:
    using Bytes = std::vector<std::uint8_t, UnzeroedAllocator<std::uint8_t>>;

    // Records 0..N as stored, one after the other.
    explicit StoredSections(Bytes bytes) : bytes_(std::move(bytes)) {}
    explicit StoredSections(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}
    // Every whole record of the file in one read; a missing file is an IoError.
    static StoredSections read(const std::filesystem::path& file);

    std::size_t records() const { return bytes_.size() / SectionRecord::Size; }
    // N: sections 1..N, record 0 holds none.
    int count() const { return records() == 0 ? 0 : static_cast<int>(records()) - 1; }

    std::span<std::uint8_t> record(int k) {
        return std::span<std::uint8_t>(bytes_).subspan(static_cast<std::size_t>(k) * SectionRecord::Size,
                                                       SectionRecord::Size);
    }
    std::span<const std::uint8_t> record(int k) const {
        return std::span<const std::uint8_t>(bytes_).subspan(
            static_cast<std::size_t>(k) * SectionRecord::Size, SectionRecord::Size);
    }

    // The stored characters of a text field, as the decoder takes them (the length byte capped at
    // the capacity). Equal texts are equal stored characters: the code page maps one to one.
    std::string_view startNode(int k) const;
    std::string_view endNode(int k) const;
    std::string_view throttleValve(int k) const;
    std::string_view pipeMaterial(int k) const;
    std::string_view controlValve(int k) const;
    float flow(int k) const;
    std::uint8_t terminalFlag(int k) const;
    std::int16_t valveSizeOffset(int k) const;

    // Sets section k's terminal mark and, with a valve, that throttle valve and valve size offset
    // -1. The record comes out as decoding, changing and encoding it would give: each text's
    // length byte capped at its capacity, every other byte as stored.
    void mark(int k, std::uint8_t terminalFlag, const std::string* throttleValve);

    // Cuts the last section off when its start and end node are both empty and there are at
    // least two sections (the only section is never cut: none could be entered again). Returns
    // true when it cut.
    bool cutBlankLast();
    // Every record's values; they go back over these bytes (codec::encodeChanges), so no copy of
    // the bytes is kept per section.
    std::vector<SectionValues> decodeAll() const;

    // Node ids from the stored node texts, as numberNodes gives them from decoded records.
    NodeIds numberNodes() const;
    // An error record for section k with its own node texts (see sectionError).
    ErrorRecord error(int k, const std::string& message) const;
    // The file with its records placed as `order` says (order[m] is the record position m gets).
    Bytes inOrder(const std::vector<int>& order) const;
    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

} // namespace vesklar::calc

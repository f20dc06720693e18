#pragma once

// What the fuzz targets share: a folder of their own for the files a target writes, and a check
// that every float field of a record is finite or was already so in the bytes it came from.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace vesklar::fuzz {

// One folder per process, made on first use and left for the system's temporary-file cleaning
// (libFuzzer ends the process without running destructors).
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / ("vesklar-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

inline void writeFile(const std::filesystem::path& p, std::span<const std::uint8_t> bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Collects the offsets of a record's fields from its field table.
struct FieldOffsets {
    std::vector<std::size_t>* floats = nullptr;
    std::vector<std::pair<std::size_t, std::size_t>>* texts = nullptr; // offset, capacity

    void text(std::size_t offset, std::size_t capacity, const std::string&) const {
        if (texts)
            texts->emplace_back(offset, capacity);
    }
    void i16(std::size_t, const std::int16_t&) const {}
    void f32(std::size_t offset, const float&) const {
        if (floats)
            floats->push_back(offset);
    }
    void u8(std::size_t, const std::uint8_t&) const {}
};

template <class R> std::vector<std::size_t> floatOffsets() {
    static const std::vector<std::size_t> offsets = [] {
        std::vector<std::size_t> out;
        const R record{};
        R::fields(record, FieldOffsets{&out, nullptr});
        return out;
    }();
    return offsets;
}

template <class R> std::vector<std::pair<std::size_t, std::size_t>> textFields() {
    static const std::vector<std::pair<std::size_t, std::size_t>> fields = [] {
        std::vector<std::pair<std::size_t, std::size_t>> out;
        const R record{};
        R::fields(record, FieldOffsets{nullptr, &out});
        return out;
    }();
    return fields;
}

inline bool finiteAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= std::uint32_t(bytes[at + i]) << (8 * i);
    float f;
    static_assert(sizeof f == sizeof u);
    std::memcpy(&f, &u, sizeof f);
    return std::isfinite(f);
}

// Ends the run when a file of records of type R holds a non-finite float that no record of the
// file before held at the same field: the program wrote it (the order check moves whole records).
template <class R>
void requireNoNewNonFinite(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                           const char* what) {
    auto heldBefore = [&](std::size_t offset, const std::uint8_t* value) {
        for (std::size_t start = 0; start + R::Size <= before.size(); start += R::Size)
            if (std::equal(value, value + 4, before.begin() + long(start + offset)))
                return true;
        return false;
    };
    for (std::size_t start = 0; start + R::Size <= after.size(); start += R::Size) {
        for (std::size_t offset : floatOffsets<R>()) {
            const std::size_t at = start + offset;
            if (finiteAt(after, at) || heldBefore(offset, after.data() + at))
                continue;
            std::fprintf(stderr, "%s: a non-finite float was written at byte %zu\n", what, at);
            std::abort();
        }
    }
}

} // namespace vesklar::fuzz

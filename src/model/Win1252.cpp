#include "model/Win1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vesklar::win1252 {
namespace {

// 0x80..0x9F. The five bytes the code page leaves undefined stand for the C1 control of the
// same number, so a text holding them comes back byte for byte after an unrelated edit.
constexpr std::array<char32_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t toUnicode(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F)
        return kHigh[b - 0x80];
    return b;
}

int fromUnicode(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return static_cast<int>(0x80 + i);
    return -1;
}

// A letter and a combining mark that compose (NFC) to a letter of the code page.
struct Composition {
    char32_t base;
    char32_t mark;
    char32_t composed;
};
constexpr Composition kCompositions[] = {
    {0x41, 0x0300, 0xC0},  {0x41, 0x0301, 0xC1},  {0x41, 0x0302, 0xC2},  {0x41, 0x0303, 0xC3},
    {0x41, 0x0308, 0xC4},  {0x41, 0x030A, 0xC5},  {0x43, 0x0327, 0xC7},  {0x45, 0x0300, 0xC8},
    {0x45, 0x0301, 0xC9},  {0x45, 0x0302, 0xCA},  {0x45, 0x0308, 0xCB},  {0x49, 0x0300, 0xCC},
    {0x49, 0x0301, 0xCD},  {0x49, 0x0302, 0xCE},  {0x49, 0x0308, 0xCF},  {0x4E, 0x0303, 0xD1},
    {0x4F, 0x0300, 0xD2},  {0x4F, 0x0301, 0xD3},  {0x4F, 0x0302, 0xD4},  {0x4F, 0x0303, 0xD5},
    {0x4F, 0x0308, 0xD6},  {0x55, 0x0300, 0xD9},  {0x55, 0x0301, 0xDA},  {0x55, 0x0302, 0xDB},
    {0x55, 0x0308, 0xDC},  {0x59, 0x0301, 0xDD},  {0x61, 0x0300, 0xE0},  {0x61, 0x0301, 0xE1},
    {0x61, 0x0302, 0xE2},  {0x61, 0x0303, 0xE3},  {0x61, 0x0308, 0xE4},  {0x61, 0x030A, 0xE5},
    {0x63, 0x0327, 0xE7},  {0x65, 0x0300, 0xE8},  {0x65, 0x0301, 0xE9},  {0x65, 0x0302, 0xEA},
    {0x65, 0x0308, 0xEB},  {0x69, 0x0300, 0xEC},  {0x69, 0x0301, 0xED},  {0x69, 0x0302, 0xEE},
    {0x69, 0x0308, 0xEF},  {0x6E, 0x0303, 0xF1},  {0x6F, 0x0300, 0xF2},  {0x6F, 0x0301, 0xF3},
    {0x6F, 0x0302, 0xF4},  {0x6F, 0x0303, 0xF5},  {0x6F, 0x0308, 0xF6},  {0x75, 0x0300, 0xF9},
    {0x75, 0x0301, 0xFA},  {0x75, 0x0302, 0xFB},  {0x75, 0x0308, 0xFC},  {0x79, 0x0301, 0xFD},
    {0x79, 0x0308, 0xFF},  {0x53, 0x030C, 0x160}, {0x73, 0x030C, 0x161}, {0x5A, 0x030C, 0x17D},
    {0x7A, 0x030C, 0x17E}, {0x59, 0x0308, 0x178}};

// Writes c at p and returns the end of what it wrote.
constexpr char* putUtf8(char* p, char32_t c) {
    if (c < 0x80) {
        *p++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (c >> 12));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (c >> 18));
        *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return p;
}

// Each byte's character as UTF-8, for decoding without a branch per byte.
struct Utf8Char {
    std::size_t size = 0;
    char bytes[3] = {};
};
constexpr std::array<Utf8Char, 256> kUtf8 = [] {
    std::array<Utf8Char, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b].size = static_cast<std::size_t>(
            putUtf8(table[b].bytes, toUnicode(static_cast<unsigned char>(b))) - table[b].bytes);
    return table;
}();

void appendUtf8(std::string& out, char32_t c) {
    char buffer[4];
    out.append(buffer, putUtf8(buffer, c));
}

// The code point that starts at s[i], and moves i past it; an invalid sequence yields U+FFFD
// for its first byte.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    char32_t c = b;
    if (b >= 0x80) {
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
        } else {
            extra = 99;
        }
    }
    bool ok = i + extra < s.size();
    for (std::size_t k = 1; ok && k <= extra; ++k) {
        auto cb = static_cast<unsigned char>(s[i + k]);
        ok = (cb & 0xC0) == 0x80;
        c = (c << 6) | (cb & 0x3F);
    }
    if (!ok) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return c;
}

std::vector<char32_t> codePoints(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();)
        out.push_back(nextCodePoint(s, i));
    return out;
}

// The letter that `base` followed by the combining `mark` composes to, or 0 when the code page
// holds none.
char32_t composed(char32_t base, char32_t mark) {
    if (mark < 0x0300 || mark > 0x036F)
        return 0;
    for (const auto& k : kCompositions)
        if (k.base == base && k.mark == mark)
            return k.composed;
    return 0;
}

// The code points with every letter + mark pair that the code page holds composed, as typed
// text arrives decomposed from some keyboards and clipboards.
std::vector<char32_t> composedCodePoints(std::string_view s) {
    std::vector<char32_t> in = codePoints(s);
    std::vector<char32_t> out;
    out.reserve(in.size());
    for (char32_t c : in) {
        const char32_t letter = out.empty() ? 0 : composed(out.back(), c);
        if (letter != 0)
            out.back() = letter;
        else
            out.push_back(c);
    }
    return out;
}

// Node numbers, register names and most other texts are plain ASCII, which both encodings hold
// byte for byte.
bool isAscii(std::string_view s) {
    const char* p = s.data();
    const char* end = p + s.size();
    // Eight bytes at a time, as every text of every record read or written passes here; node
    // numbers are short, so the rest goes four at a time too.
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if ((word & 0x8080808080808080ULL) != 0)
            return false;
    }
    if (end - p >= 4) {
        std::uint32_t word;
        std::memcpy(&word, p, 4);
        if ((word & 0x80808080U) != 0)
            return false;
        p += 4;
    }
    for (; p != end; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    return true;
}

// The two slow paths below stay out of line, so the plain ASCII texts, nearly all of them, pay
// for no more than a copy.

[[gnu::noinline]] void assignDecodedHigh(std::string& out, std::string_view bytes) {
    // Sized first, so the text is built in one allocation without a check per character.
    std::size_t size = 0;
    for (char ch : bytes)
        size += kUtf8[static_cast<unsigned char>(ch)].size;
    // Three bytes copied for every character: two spare at the end take the last one's spill.
    out.assign(size + 2, '\0');
    char* p = out.data();
    for (char ch : bytes) {
        const Utf8Char& c = kUtf8[static_cast<unsigned char>(ch)];
        std::memcpy(p, c.bytes, 3);
        p += c.size;
    }
    out.resize(size);
}

// encode(utf8, out.size()) streamed: a character is held back until the next one shows whether a
// combining mark composes with it, so no list of code points is built.
[[gnu::noinline]] std::size_t encodeComposed(std::string_view utf8, std::span<std::uint8_t> out) {
    std::size_t written = 0;
    auto put = [&](char32_t c) {
        const int b = fromUnicode(c);
        out[written++] = b < 0 ? '?' : static_cast<std::uint8_t>(b);
    };
    char32_t held = 0;
    bool holding = false;
    for (std::size_t i = 0; i < utf8.size();) {
        // Status texts such as "Flöde > max" are mostly ASCII even so.
        const auto first = static_cast<unsigned char>(utf8[i]);
        const char32_t c = first < 0x80 ? (++i, first) : nextCodePoint(utf8, i);
        const char32_t letter = holding ? composed(held, c) : 0;
        if (letter != 0) {
            held = letter;
            continue;
        }
        if (holding) {
            if (written == out.size())
                return written;
            put(held);
        }
        held = c;
        holding = true;
    }
    if (holding && written < out.size())
        put(held);
    return written;
}

} // namespace

std::string decode(std::string_view bytes) {
    std::string out;
    assignDecoded(out, bytes);
    return out;
}

void assignDecoded(std::string& out, std::string_view bytes) {
    if (isAscii(bytes)) {
        // clear + append: the plain copy, without assign's care for a source inside the target.
        out.clear();
        out.append(bytes);
    } else {
        assignDecodedHigh(out, bytes);
    }
}

std::string encode(std::string_view utf8, std::size_t maxChars) {
    if (isAscii(utf8))
        return std::string(utf8.substr(0, maxChars));
    std::string out;
    for (char32_t c : composedCodePoints(utf8)) {
        if (out.size() >= maxChars)
            break;
        int b = fromUnicode(c);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::size_t encodeTo(std::string_view utf8, std::span<std::uint8_t> out) {
    if (!isAscii(utf8))
        return encodeComposed(utf8, out);
    const std::size_t n = std::min(utf8.size(), out.size());
    std::memcpy(out.data(), utf8.data(), n);
    return n;
}

std::size_t length(std::string_view utf8) {
    return composedCodePoints(utf8).size();
}

bool representable(std::string_view utf8) {
    for (char32_t c : composedCodePoints(utf8))
        if (fromUnicode(c) < 0)
            return false;
    return true;
}

std::string toLower(std::string_view utf8) {
    std::string out;
    if (isAscii(utf8)) {
        out.assign(utf8);
        for (char& ch : out)
            if (ch >= 'A' && ch <= 'Z')
                ch = static_cast<char>(ch + 0x20);
        return out;
    }
    for (char32_t c : composedCodePoints(utf8)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            c += 0x20;
        else if (c == 0x160 || c == 0x17D || c == 0x152)
            c += 1;
        else if (c == 0x178)
            c = 0xFF;
        appendUtf8(out, c);
    }
    return out;
}

} // namespace vesklar::win1252

namespace vesklar::win1252 {

std::string fit(std::string_view utf8, std::size_t capacity) {
    if (isAscii(utf8))
        return std::string(utf8.substr(0, capacity));
    return decode(encode(utf8, capacity));
}

} // namespace vesklar::win1252

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vesklar::win1252 {

// Windows-1252 bytes -> UTF-8. The undefined bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to the C1
// controls U+0081 ... U+009D and back, so every byte survives a round trip.
std::string decode(std::string_view bytes);
// The same into an existing string: records decode their texts this way, without a temporary.
void assignDecoded(std::string& out, std::string_view bytes);

// UTF-8 -> Windows-1252 bytes; a character the code page cannot hold becomes '?'. A letter
// followed by a combining mark is composed first (NFC) where the code page holds the result.
// maxChars cuts the result to that many characters (one byte each).
std::string encode(std::string_view utf8, std::size_t maxChars = std::string::npos);
// The same bytes as encode(utf8, out.size()), written straight into `out`; returns how many.
std::size_t encodeTo(std::string_view utf8, std::span<std::uint8_t> out);

// Number of characters of a UTF-8 text (code points).
std::size_t length(std::string_view utf8);

// True when every character of the text can be written in Windows-1252.
bool representable(std::string_view utf8);

// Lower case of a UTF-8 text for the characters Windows-1252 holds (å, ä, ö included).
std::string toLower(std::string_view utf8);

} // namespace vesklar::win1252

namespace vesklar::win1252 {

// The text as a field of the given capacity holds it: cut to that many characters, and
// characters outside the code page turned into '?'.
std::string fit(std::string_view utf8, std::size_t capacity);

} // namespace vesklar::win1252

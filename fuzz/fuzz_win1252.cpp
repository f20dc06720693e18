// The Windows-1252 codec: any stored bytes decode and encode back to themselves, and any text the
// program holds encodes to one byte a character.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/Win1252.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesklar;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = win1252::decode(bytes);
    if (win1252::encode(text) != bytes)
        std::abort();
    if (win1252::length(text) != size)
        std::abort();
    // The same bytes taken as UTF-8 typed text: encoding never grows past one byte a character.
    const std::string typed = win1252::encode(bytes);
    if (typed.size() > size)
        std::abort();
    const std::string fitted = win1252::fit(bytes, 10);
    if (win1252::length(fitted) > 10)
        std::abort();
    (void)win1252::toLower(bytes);
    return 0;
}

// Number texts: a text that parses formats back (as the pages show a stored float) to a text that
// parses to the same stored value; whole numbers stay within their field.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/Errors.h"
#include "model/NumberText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesklar;
    if (size > 64)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const double value = parseNumber(text);
        if (!std::isfinite(value))
            std::abort();
        const float stored = static_cast<float>(value);
        if (std::isfinite(stored)) {
            for (bool point : {true, false}) {
                const std::string shown = formatGeneral(stored, point);
                if (static_cast<float>(parseNumber(shown)) != stored)
                    std::abort();
            }
            const std::string cut = formatFixedCut7(stored, 2, true);
            (void)parseNumber(cut);
        }
    } catch (const ConversionError&) {
    }
    try {
        const long whole = parseInt16(text);
        if (whole < INT16_MIN || whole > INT16_MAX)
            std::abort();
    } catch (const ConversionError&) {
    }
    return 0;
}

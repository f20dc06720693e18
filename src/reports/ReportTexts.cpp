#include "reports/ReportTexts.h"

#include <algorithm>
#include <cctype>

#include "model/NumberText.h"

namespace vesklar::reports {
namespace {

double perSecondRounded(double q) {
    return roundSignificant(q * 1000.0 / 3600.0, 3);
}

} // namespace

std::string pressureText(double pascal, bool decimalPointFlag) {
    std::string number;
    std::string letter;
    if (pascal >= 100000.0) {
        number = formatFixed(pascal / 1000.0, 1, true);
        letter = "K";
        if (pascal >= 1000000.0 || parseNumber(number) >= 1000.0) {
            number = formatFixed(pascal / 1000000.0, 1, true);
            letter = "M";
        }
    } else {
        number = formatWhole(pascal);
    }
    return DecimalFormat(number, decimalPointFlag) + letter;
}

std::string flowTextLitresPerSecond(double q, bool decimalPointFlag) {
    return formatFixed(perSecondRounded(q), q < 0.3 ? 4 : 2, decimalPointFlag);
}

std::string flowTextLitresPerSecond4(double q, bool decimalPointFlag) {
    return formatFixed(perSecondRounded(q), 4, decimalPointFlag);
}

std::string flowTextLitresPerHour(double q) {
    return formatWhole(q * 1000.0);
}

std::string cutCell(std::string_view text, std::size_t width) {
    if (text.size() <= width)
        return std::string(text);
    std::size_t numberEnd = text.size();
    while (numberEnd > 0 && std::isalpha(static_cast<unsigned char>(text[numberEnd - 1])))
        --numberEnd;
    std::string_view number = text.substr(0, numberEnd);
    std::string_view letters = text.substr(numberEnd);
    std::size_t separator = number.find_first_of(".,");
    std::size_t integerLength = separator == std::string_view::npos ? number.size() : separator;
    std::size_t room = width > letters.size() ? width - letters.size() : 0;
    std::size_t keep = std::max(room, integerLength);
    if (keep < number.size()) {
        number = number.substr(0, keep);
        if (number.size() == separator + 1)
            number.remove_suffix(1);
    }
    return std::string(number) + std::string(letters);
}

} // namespace vesklar::reports

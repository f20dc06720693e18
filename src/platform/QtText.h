#pragma once

// Texts between the program's UTF-8 std::string and Qt's QString.

#include <QString>
#include <string>

namespace vesklar::platform {

inline std::string toStd(const QString& text) {
    return text.toStdString();
}
inline QString toQt(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace vesklar::platform

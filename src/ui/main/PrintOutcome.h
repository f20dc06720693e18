#pragma once

#include <QString>
#include <filesystem>

#include "ui/main/Controls.h"

namespace vesklar::ui {

// Where a finished report went: the file it was written to (no print queue, or printing to a
// file was chosen), or the printer whose queue took it.
inline QString printOutcome(const std::filesystem::path& written, const std::string& printer) {
    if (!written.empty())
        return QStringLiteral("skriven till ") + toQt(written.string());
    if (!printer.empty())
        return QStringLiteral("skickad till skrivaren ") + toQt(printer);
    return QStringLiteral("utskriven på skrivaren");
}

} // namespace vesklar::ui

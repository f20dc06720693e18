#pragma once

#include <QString>
#include <filesystem>

#include "ui/main/Controls.h"

namespace vesklar::ui {

// Where a finished report went: the printer, or the file it was written to (no print queue, or
// printing to a file was chosen).
inline QString printOutcome(const std::filesystem::path& written) {
    return written.empty() ? QStringLiteral("utskriven på skrivaren")
                           : QStringLiteral("skriven till ") + toQt(written.string());
}

} // namespace vesklar::ui

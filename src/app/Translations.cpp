#include "app/Translations.h"

#include <QLibraryInfo>
#include <cstring>

namespace vesklar::app {

bool loadQtSwedish(QTranslator& translator, const QString& folder) {
    const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // Newer packages split the texts by module; Debian's Swedish set is still the one "qt" file.
    for (const char* name : {"qtbase_sv", "qt_sv"})
        if (translator.load(QString::fromLatin1(name), dir))
            return true;
    return false;
}

QString SwedishStandardButtons::translate(const char* context, const char* sourceText, const char*, int) const {
    static const std::pair<const char*, const char*> buttons[] = {
        {"OK", "OK"},
        {"Save", "Spara"},
        {"Save All", "Spara alla"},
        {"Open", "Öppna"},
        {"&Yes", "&Ja"},
        {"Yes to &All", "Ja till &alla"},
        {"&No", "&Nej"},
        {"N&o to All", "N&ej till alla"},
        {"Abort", "Avbryt"},
        {"Retry", "Försök igen"},
        {"Ignore", "Ignorera"},
        {"Close", "Stäng"},
        {"Cancel", "Avbryt"},
        {"Discard", "Förkasta"},
        {"Help", "Hjälp"},
        {"Apply", "Verkställ"},
        {"Reset", "Återställ"},
        {"Restore Defaults", "Återställ standardvärden"},
    };
    if (!context || !sourceText || std::strcmp(context, "QPlatformTheme") != 0)
        return {};
    for (const auto& [english, swedish] : buttons)
        if (std::strcmp(sourceText, english) == 0)
            return QString::fromUtf8(swedish);
    return {};
}

} // namespace vesklar::app

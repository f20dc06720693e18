#include "app/Translations.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace vesklar::app {

bool loadQtSwedish(QTranslator& translator, const QString& folder) {
    const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // Newer packages split the texts by module; Debian's Swedish set is still the one "qt" file.
    for (const char* name : {"qtbase_sv", "qt_sv"})
        if (translator.load(QString::fromLatin1(name), dir))
            return true;
    return false;
}

} // namespace vesklar::app

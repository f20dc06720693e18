/*
 * Provides Qt's own dialogs in Swedish in two ways. loadQtSwedish loads Qt's Swedish translation
 * file. Two translator subclasses answer from fixed tables built into the program.
 * SwedishStandardButtons answers only under the single "QPlatformTheme" context, while
 * SwedishFileDialogTexts matches each entry's own context and text across two Qt classes. Both
 * return an empty string on a miss or a null argument, so other translators can still answer, and
 * both ignore the disambiguation and plural count.
 */
#include "app/Translations.h"

#include <QLibraryInfo>
#include <cstring>

namespace vesklar::app {

// The names are tried in order and the first load that succeeds wins, so qtbase_sv is preferred
// over qt_sv. False only when both fail.
bool loadQtSwedish(QTranslator& translator, const QString& folder) {
    // An empty folder selects Qt's translations path, so passing an empty string cannot mean the
    // current directory.
    const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // Newer packages split the texts by module; Debian's Swedish set is still the one "qt" file.
    for (const char* name : {"qtbase_sv", "qt_sv"})
        if (translator.load(QString::fromLatin1(name), dir))
            return true;
    return false;
}

QString SwedishStandardButtons::translate(const char* context, const char* sourceText, const char*, int) const {
    // A function-local static, so the table is built once, on the first call. "OK" maps to itself
    // on purpose: the non-empty answer still stops the lookup here.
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
    // All buttons share one context, and any other context is rejected before the table is
    // scanned. Both "Abort" and "Cancel" become "Avbryt".
    if (!context || !sourceText || std::strcmp(context, "QPlatformTheme") != 0)
        return {};
    for (const auto& [english, swedish] : buttons)
        if (std::strcmp(sourceText, english) == 0)
            return QString::fromUtf8(swedish);
    return {};
}

QString SwedishFileDialogTexts::translate(const char* context, const char* sourceText, const char*,
                                          int) const {
    // Each entry carries its own context because one table serves both QFileSystemModel and
    // QFileDialog.
    struct Text {
        const char* context;
        const char* english;
        const char* swedish;
    };
    // Both "Computer" and "My Computer" become "Dator". "Open" and "&Open" are separate keys
    // because matching includes the mnemonic.
    static const Text texts[] = {
        // The file system model: the sidebar's first place and the column headers.
        {"QFileSystemModel", "Computer", "Dator"},
        {"QFileSystemModel", "My Computer", "Dator"},
        {"QFileSystemModel", "Name", "Namn"},
        {"QFileSystemModel", "Size", "Storlek"},
        {"QFileSystemModel", "Type", "Typ"},
        {"QFileSystemModel", "Date Modified", "Ändringsdatum"},
        {"QFileSystemModel", "Invalid filename", "Ogiltigt filnamn"},
        {"QFileSystemModel",
         "<b>The name \"%1\" cannot be used.</b><p>Try using another name, with fewer characters or no "
         "punctuation marks.",
         "<b>Namnet \"%1\" kan inte användas.</b><p>Använd ett annat namn, med färre tecken eller utan "
         "skiljetecken."},
        // The dialog's labels, tool buttons, context menus and questions.
        {"QFileDialog", "Look in:", "Leta i:"},
        {"QFileDialog", "File &name:", "Fil&namn:"},
        {"QFileDialog", "Files of type:", "Filformat:"},
        {"QFileDialog", "Directory:", "Mapp:"},
        {"QFileDialog", "&Open", "&Öppna"},
        {"QFileDialog", "&Save", "&Spara"},
        {"QFileDialog", "&Choose", "&Välj"},
        {"QFileDialog", "Open", "Öppna"},
        {"QFileDialog", "Save As", "Spara som"},
        {"QFileDialog", "Back", "Bakåt"},
        {"QFileDialog", "Forward", "Framåt"},
        {"QFileDialog", "Parent Directory", "Upp en nivå"},
        {"QFileDialog", "Create New Folder", "Skapa ny mapp"},
        {"QFileDialog", "List View", "Lista"},
        {"QFileDialog", "Detail View", "Detaljer"},
        {"QFileDialog", "Recent Places", "Senaste platser"},
        {"QFileDialog", "&New Folder", "&Ny mapp"},
        {"QFileDialog", "New Folder", "Ny mapp"},
        {"QFileDialog", "&Rename", "&Byt namn"},
        {"QFileDialog", "&Delete", "&Ta bort"},
        {"QFileDialog", "Show &hidden files", "Visa &dolda filer"},
        {"QFileDialog", "Remove", "Ta bort"},
        {"QFileDialog", "Directories", "Mappar"},
        {"QFileDialog", "All Files (*)", "Alla filer (*)"},
        {"QFileDialog", "Unknown", "Okänd"},
        {"QFileDialog", "Are you sure you want to delete '%1'?", "Vill du ta bort '%1'?"},
        {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
         "'%1' är skrivskyddad.\nVill du ta bort den ändå?"},
        {"QFileDialog", "Could not delete directory.", "Mappen kunde inte tas bort."},
        {"QFileDialog", "%1 already exists.\nDo you want to replace it?",
         "%1 finns redan.\nVill du ersätta den?"},
        {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
         "%1\nFilen hittades inte.\nKontrollera att filnamnet är rätt."},
        {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
         "%1\nMappen hittades inte.\nKontrollera att mappens namn är rätt."},
    };
    // Guards strcmp, which must not be given a null pointer.
    if (!context || !sourceText)
        return {};
    // A linear scan where both the context and the text must match, and the first match wins. For
    // example, ("QFileDialog", "Name") finds nothing, because "Name" is listed only under
    // QFileSystemModel.
    for (const Text& text : texts)
        if (std::strcmp(context, text.context) == 0 && std::strcmp(sourceText, text.english) == 0)
            return QString::fromUtf8(text.swedish);
    // Empty means "not translated here", so the next translator is asked.
    return {};
}

} // namespace vesklar::app

// Qt's own dialogs speak Swedish when Qt's Swedish translation is installed.

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QLibraryInfo>
#include <QTranslator>
#include <gtest/gtest.h>

#include "app/Translations.h"
#include "support/TempDir.h"

namespace vesklar::test {
namespace {

// Skipped unless Qt's translations folder holds qtbase_sv.qm or qt_sv.qm. Loading must then give a
// translator that is not empty, from a file ending in _sv.qm, that translates texts of the file
// and print dialogs.
TEST(QtTranslation, SwedishLoadsFromQtsFolderWhenInstalled) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_sv.qm")) &&
        !QFileInfo::exists(folder + QStringLiteral("/qt_sv.qm")))
        GTEST_SKIP() << "Qt's Swedish translation is not installed in " << folder.toStdString()
                     << " (package qt6-translations-l10n)";
    QTranslator translator;
    ASSERT_TRUE(app::loadQtSwedish(translator));
    EXPECT_FALSE(translator.isEmpty());
    EXPECT_TRUE(translator.filePath().endsWith(QStringLiteral("_sv.qm"))) << translator.filePath().toStdString();
    // Texts of the file chooser and the print dialog.
    EXPECT_EQ(translator.translate("QFileDialog", "File &name:"), QStringLiteral("Fil&namn:"));
    EXPECT_EQ(translator.translate("QPrintDialog", "Print"), QStringLiteral("Skriv ut"));
}

// Given an empty temporary folder to look in, loading reports failure and leaves the translator
// empty.
TEST(QtTranslation, MissingFileLeavesTheTranslatorEmpty) {
    TempDir empty;
    QTranslator translator;
    EXPECT_FALSE(app::loadQtSwedish(translator, QString::fromStdString(empty.path().string())));
    EXPECT_TRUE(translator.isEmpty());
}

// The translator is installed for the whole application only while the buttons are made, so each
// new standard button takes its Swedish text. Removing it afterwards keeps it out of later tests.
TEST(QtTranslation, StandardButtonsOfQtsDialogsAreSwedish) {
    app::SwedishStandardButtons swedish;
    QCoreApplication::installTranslator(&swedish);
    struct Case {
        QDialogButtonBox::StandardButton button;
        const char* text;
    } cases[] = {{QDialogButtonBox::Cancel, "Avbryt"}, {QDialogButtonBox::Yes, "&Ja"},
                 {QDialogButtonBox::No, "&Nej"},      {QDialogButtonBox::Open, "Öppna"},
                 {QDialogButtonBox::Save, "Spara"},   {QDialogButtonBox::Close, "Stäng"}};
    QDialogButtonBox box;
    for (const Case& c : cases)
        EXPECT_EQ(box.addButton(c.button)->text(), QString::fromUtf8(c.text)) << c.text;
    // Returns an empty string outside its own texts. In Qt an empty result passes the lookup on to
    // the other installed translators.
    QCoreApplication::removeTranslator(&swedish);
    // Other texts are left to the other translators.
    EXPECT_EQ(swedish.translate("QFileDialog", "Cancel"), QString());
}

} // namespace
} // namespace vesklar::test

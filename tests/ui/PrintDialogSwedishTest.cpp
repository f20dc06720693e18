// The printer set-up dialog speaks Swedish, as the rest of the program does.

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "platform/QtReportPrinter.h"

namespace vesklar::test {
namespace {

// Every text the dialog shows on its visible widgets.
QStringList shownTexts(QWidget& dialog) {
    QStringList texts;
    for (auto* label : dialog.findChildren<QLabel*>())
        if (label->isVisible())
            texts << label->text();
    for (auto* button : dialog.findChildren<QAbstractButton*>())
        if (button->isVisible())
            texts << button->text();
    for (auto* group : dialog.findChildren<QGroupBox*>())
        if (group->isVisible())
            texts << group->title();
    for (auto* box : dialog.findChildren<QComboBox*>())
        if (box->isVisible())
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
    for (auto* tabs : dialog.findChildren<QTabWidget*>())
        if (tabs->isVisible())
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
    return texts;
}

TEST(PrintDialogSwedish, SetUpDialogShowsNoEnglishText) {
    // The translators are those the test entry installs as main() does.
    QPrinter printer;
    // The dialog comes from the program's own helper rather than a bare QPrintDialog, so whatever
    // set-up that helper does to the dialog is what gets checked.
    auto dialog = platform::printerSetUpDialog(printer, nullptr, QStringLiteral("/hus/Villa-resultat.pdf"));
    // open() shows the dialog without a modal loop, so the test keeps running and the child
    // widgets count as visible for shownTexts.
    dialog->open();
    // The first pass sees only the widgets shown before the options part is expanded.
    QStringList texts = shownTexts(*dialog);
    // The options as well.
    QPushButton* options = nullptr;
    // The options button is found by its Swedish caption. If translation failed it is missing, and
    // the assertion prints every collected text to show what was shown instead.
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Alternativ >>"))
            options = button;
    ASSERT_NE(options, nullptr) << texts.join(QStringLiteral(" | ")).toStdString();
    // Clicking expands the options part. The caption must then flip to "<<", so the expanded state
    // is translated too.
    options->click();
    EXPECT_EQ(options->text(), QStringLiteral("&Alternativ <<"));
    // The second pass adds the texts of the pages that are now visible. Texts seen in both passes
    // appear twice, which contains() ignores.
    texts << shownTexts(*dialog);
    dialog->reject();

    // Requiring these Swedish texts keeps the test from passing vacuously when nothing at all was
    // collected.
    for (const char* swedish : {"&Namn:", "Plats:", "&Egenskaper", "Skriv till fil (PDF)",
                                "Utskrifts&fil:", "Skrivare", "Antal kopior:", "Utskriftsområde"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(swedish))) << swedish;
    // Each English caption must be absent. Both "Print" and "&Print" are listed because a mnemonic
    // ampersand makes a different string.
    for (const char* english : {"&Name:",
                                "Location:",
                                "P&roperties",
                                "&Options >>",
                                "&Options <<",
                                "Print to File (PDF)",
                                "Output &file:",
                                "Printer",
                                "Type:",
                                "Preview",
                                "Copies:",
                                "Collate",
                                "Reverse",
                                "Print range",
                                "Print all",
                                "Pages from",
                                "Current Page",
                                "Selection",
                                "Output Settings",
                                "Options",
                                "Color Mode",
                                "Double Sided Printing",
                                "Color",
                                "Grayscale",
                                "Off",
                                "Cancel",
                                "Print",
                                "&Print"})
        EXPECT_FALSE(texts.contains(QString::fromUtf8(english))) << english;
}

} // namespace
} // namespace vesklar::test

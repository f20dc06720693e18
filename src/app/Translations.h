#pragma once

#include <QString>
#include <QTranslator>

namespace vesklar::app {

// Loads Qt's own Swedish texts (file chooser, print dialog) from the folder given, by default
// Qt's translations folder. False when no Swedish file is there; the dialogs then stay in English.
bool loadQtSwedish(QTranslator& translator, const QString& folder = {});

// The standard button texts of Qt's own dialogs ("Cancel", "&Yes", ...) in Swedish: Qt asks for
// them under a context that the distribution's Swedish file does not hold.
class SwedishStandardButtons : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Qt's file dialog: the texts that the distribution's Swedish file lacks ("Computer", "Look in:",
// its context menus and questions), and the ones it shows most, so the dialog is Swedish also
// where that file is not installed.
class SwedishFileDialogTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

} // namespace vesklar::app

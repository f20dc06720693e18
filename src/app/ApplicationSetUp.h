#pragma once

// What the program sets once QApplication exists: numbers formatted and read in the C locale, and
// Qt's own dialogs and buttons in Swedish as the rest of the program. Lives as long as the
// application; the translators are removed again when it ends.

#include <QTranslator>

#include "app/PrintDialogSwedish.h"
#include "app/Translations.h"

namespace vesklar::app {

class ApplicationSetUp {
public:
    ApplicationSetUp();
    ~ApplicationSetUp();
    ApplicationSetUp(const ApplicationSetUp&) = delete;
    ApplicationSetUp& operator=(const ApplicationSetUp&) = delete;

private:
    QTranslator qtSwedish_;
    bool haveQtSwedish_ = false;
    SwedishStandardButtons buttons_;
    SwedishFileDialogTexts fileDialog_;
    SwedishPrintDialog printDialog_;
};

} // namespace vesklar::app

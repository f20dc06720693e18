/*
 * Sets the process up in member order: the platform preparation, then QApplication, then the C
 * numeric locale and the Swedish translators.
 */
#include "app/ProgramProcess.h"

#include <clocale>

#include "platform/ProcessStart.h"

namespace vesklar::app {

// prepared_ is declared before application_, so this runs before QApplication is constructed.
ProgramProcess::Prepared::Prepared() {
    platform::prepareProcess();
}

ProgramProcess::ProgramProcess(int& argc, char** argv) : application_(argc, argv) {
    // QApplication sets the C library's locale; number texts are formatted and read in "C".
    std::setlocale(LC_NUMERIC, "C");
    // The result is kept so that the destructor removes only a translator that was actually
    // installed.
    haveQtSwedish_ = loadQtSwedish(qtSwedish_);
    if (haveQtSwedish_)
        QCoreApplication::installTranslator(&qtSwedish_);
    // Qt asks the most recently installed translator first, so these fixed tables answer before
    // the loaded Qt file.
    QCoreApplication::installTranslator(&buttons_);
    QCoreApplication::installTranslator(&fileDialog_);
    QCoreApplication::installTranslator(&printDialog_);
}

ProgramProcess::~ProgramProcess() {
    // This runs in the destructor body, while application_ still exists; members are destroyed
    // only after it.
    QCoreApplication::removeTranslator(&printDialog_);
    QCoreApplication::removeTranslator(&fileDialog_);
    QCoreApplication::removeTranslator(&buttons_);
    if (haveQtSwedish_)
        QCoreApplication::removeTranslator(&qtSwedish_);
}

} // namespace vesklar::app

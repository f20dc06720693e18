#pragma once

// The process as the program runs: what is set before anything else (platform::prepareProcess),
// the application, then numbers formatted and read in the C locale and Qt's own dialogs and buttons
// in Swedish as the rest of the program. main(), the window tests and the window benchmarks each
// make one, so none of them runs in a process set up otherwise. The translators are removed again
// before the application ends.

#include <QApplication>
#include <QTranslator>

#include "app/PrintDialogSwedish.h"
#include "app/Translations.h"

namespace vesklar::app {

class ProgramProcess {
public:
    // argc and argv as main() got them; they must outlive the process object.
    ProgramProcess(int& argc, char** argv);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

private:
    // Made first: the signal and the memory settings come before QApplication.
    struct Prepared {
        Prepared();
    } prepared_;
    QApplication application_;
    QTranslator qtSwedish_;
    bool haveQtSwedish_ = false;
    SwedishStandardButtons buttons_;
    SwedishFileDialogTexts fileDialog_;
    SwedishPrintDialog printDialog_;
};

} // namespace vesklar::app

#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/Clock.h"
#include "platform/DialogHost.h"
#include "platform/FileChooser.h"
#include "platform/Prompter.h"
#include "platform/Shell.h"
#include "reports/ReportPrinter.h"

class QWidget;

namespace vesklar::platform {

// What the windows need from outside; production passes the Qt implementations, tests fakes.
struct AppServices {
    Prompter& prompter;
    FileChooser& files;
    DialogHost& dialogs;
    Shell& shell;
    Clock& clock;
    std::filesystem::path programDir; // the executable's folder: registers, users file, manuals
    bool decimalPointFlag = true;     // the locale's decimal separator is not a comma
    // Makes the report printer; the main window calls it once, with itself as the print dialog's parent.
    std::function<std::unique_ptr<reports::ReportPrinter>(QWidget* mainWindow)> makeReportPrinter = {};
};

} // namespace vesklar::platform

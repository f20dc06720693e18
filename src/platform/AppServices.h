#pragma once

#include <filesystem>

#include "platform/Clock.h"
#include "platform/DialogHost.h"
#include "platform/FileChooser.h"
#include "platform/Prompter.h"
#include "platform/Shell.h"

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
};

} // namespace vesklar::platform

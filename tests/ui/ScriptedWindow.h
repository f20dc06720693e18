#pragma once

// One copy of the program as a user runs it: a main window of its own on a program folder, its
// dialogs and questions scripted. For tests of several copies at once, or of a copy run in a child
// process.

#include <QPushButton>
#include <filesystem>

#include "ui/Scripted.h"
#include "ui/main/FileHandlingPage.h"
#include "ui/main/MainWindow.h"

namespace vesklar::test {

struct ScriptedWindow {
    explicit ScriptedWindow(const std::filesystem::path& programDir)
        : services{prompter, files, dialogs, shell, clock, programDir, true}, form(services) {
        form.FormCreate({QStringLiteral("vesklar")});
    }
    // "Ny / Öppna Fil" on the given file, as the open dialog would return it.
    void open(const std::filesystem::path& file) {
        files.nextOpen(QString::fromStdString(file.string()));
        form.Filhantering->NyFilButton->click();
    }
    // "Spara som" onto the given file, answering yes when it asks to replace a project.
    void saveAs(const std::filesystem::path& file, bool replacing) {
        files.nextSave(QString::fromStdString(file.string()));
        const std::filesystem::path general = std::filesystem::path(file).replace_extension(".rd1");
        if (replacing)
            prompter.answer(QString::fromStdString(general.string()) +
                                QStringLiteral(" finns redan.\rVill du ersätta den?"),
                            true);
        form.Filhantering->SaveAsButton->click();
    }

    ScriptedPrompter prompter;
    ScriptedFileChooser files;
    ScriptedDialogHost dialogs;
    RecordingShell shell;
    FixedClock clock;
    platform::AppServices services;
    ui::MainWindow form;
};

} // namespace vesklar::test

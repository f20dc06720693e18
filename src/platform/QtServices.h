/*
 * Qt-backed implementations of the platform interfaces, gathered in QtServices so that main() can
 * build them together. QtServices owns one of each and wires its file chooser to its own prompter.
 * services() fills an AppServices with these members, the program directory and the decimal-point
 * flag. It also adds a factory for a report printer whose print dialog is parented to the given
 * main window.
 */
#pragma once

// The Qt implementations of the platform seams.

#include "platform/AppServices.h"
#include "platform/QtReportPrinter.h"

namespace vesklar::platform {

class QtPrompter : public Prompter {
public:
    void beep() override;
    void message(const QString& text, MessageKind kind) override;
    bool askYesNo(const QString& text, MessageKind kind) override;
    bool askYesCancel(const QString& text, MessageKind kind) override;
};

class QtFileChooser : public FileChooser {
public:
    explicit QtFileChooser(Prompter& prompter) : prompter_(prompter) {}
    std::optional<QString> openFile(const FileDialogOptions& options) override;
    std::optional<QString> saveFile(const FileDialogOptions& options) override;

private:
    // Used for the "create the file?" question when an opened name does not exist.
    Prompter& prompter_;
};

class QtDialogHost : public DialogHost {
public:
    bool exec(QDialog& dialog) override;
};

class QtShell : public Shell {
public:
    bool startProgram(const QString& path) override;
    bool openDocument(const QString& path) override;
};

class QtClock : public Clock {
public:
    QDate today() const override;
};

// The decimal separator of the system's locale is not a comma.
bool systemDecimalPointFlag();

// Every Qt implementation in one place, for main().
struct QtServices {
    QtPrompter prompter;
    // Declared after prompter so that prompter is already constructed when files binds its
    // reference; swapping the two members would bind to an unconstructed object.
    QtFileChooser files{prompter};
    QtDialogHost dialogs;
    QtShell shell;
    QtClock clock;

    AppServices services(const std::filesystem::path& programDir, bool decimalPointFlag) {
        AppServices services{prompter, files, dialogs, shell, clock, programDir, decimalPointFlag};
        services.makeReportPrinter = [](QWidget* mainWindow) -> std::unique_ptr<reports::ReportPrinter> {
            // Each call makes a new printer, with its print queues from the constructor's default,
            // systemPrintQueues().
            return std::make_unique<QtReportPrinter>(qtPrintDialog(mainWindow));
        };
        return services;
    }
};

} // namespace vesklar::platform

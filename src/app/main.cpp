/*
 * Starts the program: it sets up the process, shows the splash, builds the windows, runs their
 * start-up and enters the event loop.
 */
#include <QApplication>
#include <filesystem>

#include "app/AboutBox.h"
#include "app/ProgramProcess.h"
#include "platform/QtServices.h"
#include "ui/main/MainWindow.h"

int main(int argc, char** argv) {
    // Made first, so the locale and the translators are in place before any widget exists.
    const vesklar::app::ProgramProcess process(argc, argv);

    auto splash = std::make_unique<vesklar::app::SplashScreen>();
    splash->show();
    // The event loop is not running yet, so the splash is drawn immediately instead of waiting for
    // a queued paint.
    splash->repaint();

    vesklar::platform::QtServices qt;
    auto services = qt.services(std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()),
                                vesklar::platform::systemDecimalPointFlag());
    // Every window exists before the start-up steps run.
    vesklar::ui::MainWindow form(services);
    vesklar::app::AboutBox about(&form);
    form.setAboutBox(&about);
    // The callback destroys the splash whenever FormCreate calls it.
    form.FormCreate(QCoreApplication::arguments(), [&splash] { splash.reset(); });
    form.show();
    // Blocks until the application quits. The process object is destroyed after this returns.
    return QApplication::exec();
}

#include <QApplication>
#include <filesystem>

#include "app/AboutBox.h"
#include "app/ApplicationSetUp.h"
#include "platform/ProcessStart.h"
#include "platform/QtServices.h"
#include "ui/main/MainWindow.h"

int main(int argc, char** argv) {
    vesklar::platform::prepareProcess();
    QApplication app(argc, argv);
    const vesklar::app::ApplicationSetUp setUp;

    auto splash = std::make_unique<vesklar::app::SplashScreen>();
    splash->show();
    splash->repaint();

    vesklar::platform::QtServices qt;
    auto services = qt.services(std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()),
                                vesklar::platform::systemDecimalPointFlag());
    // Every window exists before the start-up steps run.
    vesklar::ui::MainWindow form(services);
    vesklar::app::AboutBox about(&form);
    form.setAboutBox(&about);
    form.FormCreate(QCoreApplication::arguments(), [&splash] { splash.reset(); });
    form.show();
    return app.exec();
}

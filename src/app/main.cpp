#include <QApplication>
#include <QTranslator>
#include <clocale>
#include <filesystem>

#include "app/AboutBox.h"
#include "app/PrintDialogSwedish.h"
#include "app/Translations.h"
#include "platform/FileSizeSignal.h"
#include "platform/MemoryReuse.h"
#include "platform/QtServices.h"
#include "ui/main/MainWindow.h"

int main(int argc, char** argv) {
    vesklar::platform::ignoreFileSizeSignal();
    vesklar::platform::keepFreedMemoryForReuse();
    QApplication app(argc, argv);
    // QApplication sets the C library's locale; number texts are formatted and read in "C".
    std::setlocale(LC_NUMERIC, "C");
    // Qt's own dialogs and buttons speak Swedish as the program does.
    QTranslator qtSwedish;
    if (vesklar::app::loadQtSwedish(qtSwedish))
        QCoreApplication::installTranslator(&qtSwedish);
    vesklar::app::SwedishStandardButtons buttonsSwedish;
    QCoreApplication::installTranslator(&buttonsSwedish);
    vesklar::app::SwedishFileDialogTexts fileDialogSwedish;
    QCoreApplication::installTranslator(&fileDialogSwedish);
    vesklar::app::SwedishPrintDialog printDialogSwedish;
    QCoreApplication::installTranslator(&printDialogSwedish);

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

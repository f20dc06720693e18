#include <QApplication>
#include <clocale>

#include "ui/main/TForm1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication sets the C library's locale; number texts are formatted and read in "C".
    std::setlocale(LC_NUMERIC, "C");
    vesklar::ui::TForm1 form;
    form.show();
    return app.exec();
}

/*
 * Builds the main window: a tab widget as the central widget holding six empty page widgets. Each
 * page gets an object name and a tab caption taken from a table.
 */
#include "ui/main/TForm1.h"

#include <QTabWidget>
#include <QWidget>

namespace vesklar::ui {

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("VESKLAR - RÖRBERÄKNINGSPROGRAM") + QStringLiteral(" Version 2.22"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    // Each entry pairs a page's object name with its tab caption.
    const struct {
        const char* name;
        QString caption;
    } pages[] = {
        {"Filhantering", QStringLiteral("Filhantering")},
        {"AllmIndata", QStringLiteral("Allmänna indata")},
        {"StrackInMatning", QStringLiteral("Sträckinmatning")},
        {"Kalkyl", QStringLiteral("Beräkning")},
        {"Granska", QStringLiteral("Indata o Resultat")},
        {"Generellt", QStringLiteral("Generella ändringar")},
    };
    // The order of the table is the order of the tabs, so the first entry is tab index 0.
    for (const auto& p : pages) {
        auto* page = new QWidget(PageControl1);
        page->setObjectName(p.name);
        PageControl1->addTab(page, p.caption);
    }
    setCentralWidget(PageControl1);
    resize(1000, 700);
}

} // namespace vesklar::ui

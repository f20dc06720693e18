#include "ui/main/TForm2.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesklar::ui {

TForm2::TForm2(QWidget* mainWindow) : QWidget(mainWindow, Qt::Tool) {
    setObjectName("Form2");
    setWindowTitle(QStringLiteral("Felmeddelande"));
    setMinimumSize(335, 122);
    auto* layout = new QVBoxLayout(this);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText(QStringLiteral("Print"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    StringGrid1 = new QTableWidget(0, 3, this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setToolTip(QStringLiteral("Dubbelklicka på sträcka som skall ändras"));
    StringGrid1->verticalHeader()->hide();
    layout->addWidget(SpeedButton1);
    layout->addWidget(StringGrid1);
}

} // namespace vesklar::ui

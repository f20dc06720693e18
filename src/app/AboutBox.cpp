/*
 * Builds the program's about dialog and its splash window. AboutBox stacks four child widgets from
 * top to bottom: the product name in an enlarged bold font, an empty version label, a comment
 * label and an OK button. The labels stay public members so the caller can change their texts
 * after construction. SplashScreen is a frameless top-level window of fixed size with no children,
 * and paintEvent redraws its gradient and two centred lines of text on every paint.
 */
#include "app/AboutBox.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesklar::app {

AboutBox::AboutBox(QWidget* mainWindow) : QDialog(mainWindow) {
    setObjectName("AboutBox");
    setWindowTitle(QStringLiteral("Om.."));
    auto* layout = new QVBoxLayout(this);
    ProductName = new QLabel(QStringLiteral("VESKLAR"), this);
    ProductName->setObjectName("ProductName");
    QFont big = ProductName->font();
    // Doubles the inherited size, so a 9 pt default becomes 18 pt.
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    ProductName->setFont(big);
    Version = new QLabel(this);
    Version->setObjectName("Version");
    Comments = new QLabel(QStringLiteral("Rörberäkningsprogram "), this);
    Comments->setObjectName("Comments");
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName("OKButton");
    layout->addWidget(ProductName);
    layout->addWidget(Version);
    layout->addWidget(Comments);
    layout->addWidget(OKButton);
    // OK closes the dialog with the Accepted result.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

// A null parent makes the splash its own top-level window.
SplashScreen::SplashScreen() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("SplashForm");
    setFixedSize(341, 256);
}

void SplashScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(176, 32, 32));
    gradient.setColorAt(1, QColor(40, 60, 140));
    painter.fillRect(rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(28);
    font.setBold(true);
    painter.setFont(font);
    // Cutting 60 px off the bottom moves the centre up. In the 256 px height the title centres at
    // y = 98 and the subtitle below at y = 168.
    painter.drawText(rect().adjusted(0, 0, 0, -60), Qt::AlignCenter, QStringLiteral("VESKLAR"));
    font.setPointSize(11);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(rect().adjusted(0, 80, 0, 0), Qt::AlignCenter, QStringLiteral("Rörberäkningsprogram"));
}

} // namespace vesklar::app

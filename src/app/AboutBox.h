#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace vesklar::app {

// The about box: program name, version and comment.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* mainWindow);

    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;
};

// The splash window shown while the windows are created.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    SplashScreen();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vesklar::app

#pragma once

#include <QWidget>

class QTableWidget;
class QToolButton;

namespace vesklar::ui {

// The error list window: a tool window of the main window.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* mainWindow);

    QToolButton* SpeedButton1 = nullptr;
    QTableWidget* StringGrid1 = nullptr;
};

} // namespace vesklar::ui

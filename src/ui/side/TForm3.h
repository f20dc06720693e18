#pragma once

#include <QWidget>

class QLabel;
class QTableWidget;

namespace vesklar::ui {

// The radiator list window: radiators taken over from a heat-loss file.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* mainWindow);

    QLabel* FilNamn = nullptr;
    QTableWidget* StringGrid1 = nullptr;

    // Empties the list and forgets its heat-loss file.
    void Nollstaell();
};

} // namespace vesklar::ui

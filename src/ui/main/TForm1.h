#pragma once

#include <QMainWindow>

class QTabWidget;

namespace vesklar::ui {

// The main window: six pages of project input, calculation and review.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    QTabWidget* pageControl() const { return PageControl1; }

private:
    QTabWidget* PageControl1 = nullptr;
};

} // namespace vesklar::ui

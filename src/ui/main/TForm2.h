#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "model/Records.h"

class QTableWidget;
class QToolButton;

namespace vesklar::ui {

class TForm1;

// The error list window: the records of the project's error file, one row each. A tool window of
// the main window, so it stays above it without hiding the main window's message boxes.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(TForm1* mainWindow);

    QToolButton* SpeedButton1 = nullptr;
    QTableWidget* StringGrid1 = nullptr;

    // The error of the row double-clicked last, read by TForm1::FelAendra.
    std::string StartNr;
    std::string SlutNr;
    std::int16_t StrackNr = 0;

    // Fills the grid from the error file; a project never checked has none.
    void VisaFel();
    // Column widths and headers.
    void KolumnBredd();
    void StringGrid1DblClick(int row);
    // Prints the rows as the grid shows them now.
    void SpeedButton1Click();
    void FormActivate();
    // Shows the window modeless and fills it.
    void showList();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TForm1& main_;
    std::vector<ErrorRecord> shown_; // the records of the rows, in order
    bool filling_ = false;
    // A fill that failed is not retried on every activation until the window is shown again:
    // closing the error message re-activates the window.
    bool fillFailed_ = false;
};

} // namespace vesklar::ui

#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

#include "model/Records.h"

class QTableView;
class QToolButton;

namespace vesklar::ui {

class MainWindow;
class ErrorListModel;

// The error list window: the records of the project's error file, one row each, read from the
// file as they come into view. A tool window of the main window, so it stays above it without
// hiding the main window's message boxes.
class ErrorListWindow : public QWidget {
    Q_OBJECT
public:
    explicit ErrorListWindow(MainWindow* mainWindow);

    QToolButton* SpeedButton1 = nullptr;
    QTableView* StringGrid1 = nullptr;
    ErrorListModel* model() const { return model_; }

    // The error of the row double-clicked last, read by MainWindow::FelAendra.
    std::string StartNr;
    std::string SlutNr;
    std::int16_t StrackNr = 0;

    // Shows the error file's records, reading the file again when it changed; a project never
    // checked has none.
    void VisaFel();
    // Column widths: none narrower than its widest text, the message column filling the grid.
    void KolumnBredd();
    void StringGrid1DblClick(int row);
    // Prints the rows the grid shows, read again from the file as shown.
    void SpeedButton1Click();
    void FormActivate();
    // Shows the window modeless and fills it, widened where its columns or caption need it.
    void showList();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widths the texts of the file need, each distinct text measured once.
    void measureTexts();
    // The width the window needs to show its columns and its caption whole.
    int neededWidth() const;

    MainWindow& main_;
    ErrorListModel* model_ = nullptr;
    struct Needed {
        int number = 0, nodes = 0, message = 0;
    } needed_;
    bool filling_ = false;
    // A fill that failed is not retried on every activation until the window is shown again:
    // closing the error message re-activates the window.
    bool fillFailed_ = false;
};

} // namespace vesklar::ui

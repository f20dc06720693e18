#pragma once

#include <QObject>

namespace vesklar::ui {

class MainWindow;

// Lays the main window's pages out as fixed fractions of their current size on every resize:
// the fonts, the file, general and section pages' bounds and the tab widths. The pages it places
// give up their own layouts; the others keep theirs.
class PageScaler : public QObject {
    Q_OBJECT
public:
    explicit PageScaler(MainWindow& form);

    // The whole pass: fonts, page bounds and tab widths from the current sizes.
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFonts();
    void applyFilePage();
    void applyGeneralPage();
    void applySectionPage();
    void applyReviewRows();
    // FormConstrainedResize: the tab widths.
    void applyTabWidths();

    MainWindow& form_;
    // Setting a font or a bound sends resize events of its own.
    bool applying_ = false;
};

} // namespace vesklar::ui

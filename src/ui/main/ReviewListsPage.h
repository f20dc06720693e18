#pragma once

#include <QFont>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/ErrorGuard.h"
#include "reports/ReviewLists.h"
#include "reports/ValveList.h"
#include "ui/main/TextGridWidths.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTableView;
class QToolButton;

namespace vesklar::platform {
struct AppServices;
}

namespace vesklar::ui {

struct ProgramState;
class GeneralDataPage;
class SectionInputPage;
class TextGridModel;

// The review page: input list, result list, valve list and material view.
//
// The grid keeps its header rows as rows 0 to FixedRows - 1, hidden, and shows them as the column
// header, so they stay in view while the list scrolls; grid row r is the list's row r. Both grids
// show their texts through models: a cell becomes a display text only when it is painted.
class ReviewListsPage : public QWidget {
    Q_OBJECT
public:
    ReviewListsPage(ProgramState& state, platform::AppServices& services, GeneralDataPage& generalPage,
                    SectionInputPage& sectionPage, QWidget* parent);

    QRadioButton* IndatListButton = nullptr;
    QRadioButton* ResultListButton = nullptr;
    QRadioButton* VentilFortButton = nullptr;
    QCheckBox* DimWayCheckBox = nullptr;
    QCheckBox* MtrlCheckBoxVal = nullptr;
    QCheckBox* SortCheckBox = nullptr;
    QToolButton* UtskriftButton = nullptr;
    QToolButton* SoekSpeedButton1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* Info = nullptr;
    QTableView* StringGrid1 = nullptr;
    QTableView* StringGrid2 = nullptr;

    // Set by the main window: makes the section page the active page, as the user's switch does.
    std::function<void()> showSectionPage;
    // Set by the main window: runs the section search dialog with the given caption and empty
    // boxes; the section found, 0 when none was or the dialog was cancelled.
    std::function<int(const QString& caption)> searchDialog;

    // True when one of the three view buttons is checked.
    bool viewChosen() const;
    reports::ReviewList shownList() const;

    // Handlers of the page's controls.
    void IndatListButtonClick();
    void ResultListButtonClick();
    void DimWayCheckBoxClick();
    void StringGrid1DblClick(int row);
    void StringGrid1Click(int row);
    void StringGrid1Exit();
    void SoekSpeedButton1Click();
    // The material view: built from the project's material file when checked, hidden when not.
    void MtrlCheckBoxValClick();
    // Switches the material view between aqua and the window colour.
    void StringGrid2DblClick();
    // Places the material view over the list and fits its width and columns to the list's width.
    void layoutMaterialView();

    // The valve list (ReviewListsPageValveList.cpp).
    void VentilFortButtonClick();
    // Builds the valve list from the section file, sorted when "Sorterad" is ticked.
    void VisaVentilFortGrid();
    // Sorts the valve list's rows in place.
    void SorteraVentilFortGrid();
    void SortCheckBoxClick();
    // The valve list's rows as the grid shows them, for its report.
    const std::vector<reports::ValveListRow>& valveRows() const { return valveRows_; }

    // Header rows and column widths of the input and of the result list.
    void VisaIndataGrid();
    void VisaResultatGrid();
    // Fills the chosen list from the project files, with the memo and the two view check boxes.
    void GranskaFiler();
    void KolumnBredd();
    void PrintHint();
    // Empties the data rows; the grid keeps its header rows and one empty row.
    void NollstaelGrid1();
    // The review page was entered with a project open: headers, fill and top row of the list
    // chosen (the valve list has its own).
    void refillView();

    // The grid in the list's own row numbers.
    int fixedRows() const { return fixedRows_; }
    void setFixedRows(int count);
    void writeHeaderRows(const reports::ReviewHeader& header);
    void setCell(int row, int column, const QString& text);
    QString cell(int row, int column) const;
    int topRow() const;
    void setTopRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Creates the material view over the list and connects its handlers.
    void setUpMaterialView();
    void showList(reports::ReviewList list);
    void writeListHeader(reports::ReviewList list);
    // The fill under the hourglass, then the print hint and the top row.
    void fillShown();
    void applyTopRow();
    void showRows(reports::ReviewGrid& grid);
    void setViewBoxes(bool resultsValid);
    reports::TextWidth textWidth() const;
    // Width of a text in the list's font, each distinct text measured once.
    int measured(const std::string& text) const;
    // The widths known for the list's font: emptied when the font changed or they grew too many.
    void checkWidthsFont() const;
    // The widest text of each column with the cell's margins, measured again after cells changed.
    const reports::CellWidths& cellWidths();
    void showValveRows();

    TextGridModel* list_ = nullptr;
    TextGridModel* material_ = nullptr;
    mutable TextGridWidths widths_;
    ProgramState& state_;
    platform::AppServices& services_;
    platform::HandlerGuard guarded;
    GeneralDataPage& generalPage_;
    SectionInputPage& sectionPage_;
    int fixedRows_ = reports::ReviewFixedRows;
    reports::ReviewList headerList_ = reports::ReviewList::None;
    reports::ReviewHeader header_{};
    // What the last fill showed: the row -> section map and the records read, for the clicks and
    // the search. Emptied with the grid.
    reports::ReviewGrid shown_;
    reports::CellWidths cellWidths_{};
    bool cellWidthsDirty_ = true;
    // The valve list's data rows as the grid shows them.
    std::vector<reports::ValveListRow> valveRows_;
    // Set while the window is widened for the column rule, so that resize does not widen again.
    bool wideningWindow_ = false;
};

} // namespace vesklar::ui

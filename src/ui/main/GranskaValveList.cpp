// The review page's valve list: the balancing list of every valve, built from the section file.

#include <QCheckBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

#include "platform/BusyCursor.h"
#include "ui/main/Controls.h"
#include "ui/main/GeneralDataPage.h"
#include "ui/main/GranskaPage.h"
#include "ui/main/ProgramState.h"
#include "ui/main/TextGridModel.h"

namespace vesklar::ui {

using reports::ReviewList;

void GranskaPage::VentilFortButtonClick() {
    if (!state_.FileOpenFlag)
        return;
    {
        // The path view has no meaning here; unchecking it is no fill of its own.
        const QSignalBlocker blocker(DimWayCheckBox);
        DimWayCheckBox->setChecked(false);
    }
    state_.DimPathView = false;
    DimWayCheckBox->setEnabled(false);
    SortCheckBox->setEnabled(true);
    SoekSpeedButton1->setEnabled(false);
    UtskriftButton->setEnabled(true);
    StringGrid1->show();
    {
        const platform::BusyCursor busy;
        VisaVentilFortGrid();
    }
    PrintHint();
}

void GranskaPage::VisaVentilFortGrid() {
    // Clicks and searches find no section in this list.
    shown_ = reports::ReviewGrid{};
    valveRows_.clear();
    list_->setColumnCount(reports::ValveListColumns);
    setFixedRows(reports::ReviewFixedRows);
    list_->replaceRowsFrom(fixedRows_, std::vector<TextGridModel::Row>(1));
    cellWidthsDirty_ = true;
    headerList_ = ReviewList::Valve;
    header_ = reports::valveListHeader(generalPage_.flowUnit());
    writeHeaderRows(header_);
    KolumnBredd();

    const reports::ValveListSettings settings{generalPage_.flowUnit(), state_.DecimalPointFlag,
                                              SortCheckBox->isChecked()};
    valveRows_ = reports::readValveList(state_.ProjectPath, settings);
    showValveRows();
}

void GranskaPage::SorteraVentilFortGrid() {
    reports::sortValveList(valveRows_);
    showValveRows();
}

void GranskaPage::SortCheckBoxClick() {
    // Outside the valve list the box only keeps its state for the next build.
    if (!VentilFortButton->isChecked() || !state_.FileOpenFlag)
        return;
    const platform::BusyCursor busy;
    if (SortCheckBox->isChecked())
        SorteraVentilFortGrid();
    else
        VisaVentilFortGrid();
}

void GranskaPage::showValveRows() {
    std::vector<TextGridModel::Row> rows(valveRows_.size());
    for (std::size_t i = 0; i < valveRows_.size(); ++i)
        std::copy(valveRows_[i].begin(), valveRows_[i].end(), rows[i].begin());
    list_->replaceRowsFrom(fixedRows_, std::move(rows));
    cellWidthsDirty_ = true;
    // A scroll bar may have come or gone with the rows.
    KolumnBredd();
}

} // namespace vesklar::ui

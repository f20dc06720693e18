// The review page's valve list: the balancing list of every valve, built from the section file.

#include <QCheckBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>

#include "platform/BusyCursor.h"
#include "ui/main/AllmIndataPage.h"
#include "ui/main/Controls.h"
#include "ui/main/GranskaPage.h"
#include "ui/main/ProgramState.h"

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
    StringGrid1->setColumnCount(reports::ValveListColumns);
    setFixedRows(reports::ReviewFixedRows);
    StringGrid1->setRowCount(fixedRows_ + 1);
    for (int c = 0; c < reports::ValveListColumns; ++c)
        setCell(fixedRows_, c, QString());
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
    StringGrid1->setUpdatesEnabled(false);
    StringGrid1->setRowCount(fixedRows_ + static_cast<int>(valveRows_.size()));
    for (std::size_t i = 0; i < valveRows_.size(); ++i)
        for (int c = 0; c < reports::ValveListColumns; ++c)
            setCell(fixedRows_ + static_cast<int>(i), c, toQt(valveRows_[i][static_cast<std::size_t>(c)]));
    StringGrid1->setUpdatesEnabled(true);
    // A scroll bar may have come or gone with the rows.
    KolumnBredd();
}

} // namespace vesklar::ui

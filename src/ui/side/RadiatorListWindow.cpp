/*
 * Loads a radiator list from a heat-loss file, shows it in a grid, and carries a double-clicked
 * radiator's flow and volume over to the main window's section input page. HamtaRadiatorer fills
 * rows_ from the file, and fillGrid mirrors rows_ into StringGrid1; KolumnBredd and
 * widenForColumns then size the columns and the window. Activation runs FormActivate, which
 * reloads only when the LoadStamp of path, file time and temperatures differs from lastLoad_.
 * Button and grid handlers run through guarded, whose busy_ flag skips a handler started while
 * another is under way. The event filter records the row under a mouse press in pressed_, so a
 * double-click can tell when a reload changed that row.
 */
#include "ui/side/RadiatorListWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <vector>

#include "model/Errors.h"
#include "model/Paths.h"
#include "platform/AppServices.h"
#include "platform/ErrorGuard.h"
#include "platform/QtText.h"
#include "reports/RadiatorListReport.h"
#include "ui/common/SpeedButton.h"
#include "ui/common/TextFit.h"

namespace vesklar::ui {
namespace {

// Counts all seven columns, the two hidden ones included; the cell array in fillGrid and every
// column loop depend on it.
constexpr int GridColumns = 7;
constexpr int RoomColumn = 0, TypeColumn = 1, OutputColumn = 2, VolumeColumn = 3, StartColumn = 4,
              RoomRecordColumn = 5, SlotColumn = 6;

const QString NoProjectText = QStringLiteral("Fil måste väljas före hantering av data");
const QString NoDataText = QStringLiteral("Data saknas\rIngen kopiering sker");

using platform::toQt;
using platform::toStd;

// Accepts any value a long can hold; the caller applies its own limits, as the temperature and
// capacity checks in StringGrid1DblClick do.
long wholeNumber(const QString& text) {
    return parseWhole(toStd(text), std::numeric_limits<long>::min(), std::numeric_limits<long>::max());
}

// The same radiator with the same figures; its start node is the one thing a transfer changes.
bool sameRadiator(const RadiatorRow& a, const RadiatorRow& b) {
    return a.roomRecord == b.roomRecord && a.slot == b.slot && a.radiatorType == b.radiatorType &&
           a.heatOutput == b.heatOutput && a.waterVolume == b.waterVolume;
}

} // namespace

RadiatorListWindow::RadiatorListWindow(platform::AppServices& services, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool), services_(services) {
    setObjectName("Form3");
    setWindowTitle(QStringLiteral("Velbo DATA  Radiatorlista från TELMARIN"));
    setMinimumSize(475, 200);
    resize(475, 224);
    keepCaptionWhole(this);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    SpeedButton1 = newSpeedButton(this, "SpeedButton1", QStringLiteral("Öppna"));
    top->addWidget(SpeedButton1);
    GroupBox1 = new QGroupBox(QStringLiteral("Visa överst"), this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setToolTip(QStringLiteral("Skriv söksträng för att visa rum övest i listan"));
    auto* search = new QHBoxLayout(GroupBox1);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    search->addWidget(ComboBox1, 1);
    SpeedButton2 = newSpeedButton(GroupBox1, "SpeedButton2", QStringLiteral("Sök"),
                                  QStringLiteral("Sök efter rum som passar till vald söksträng"));
    search->addWidget(SpeedButton2);
    top->addWidget(GroupBox1, 1);
    SpeedButton3 = newSpeedButton(this, "SpeedButton3", QString());
    SpeedButton3->setIcon(
        QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_FileIcon)));
    top->addWidget(SpeedButton3);
    CheckBox1 = new QCheckBox(QStringLiteral("Uppdatera"), this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setChecked(true);
    CheckBox1->setToolTip(QStringLiteral("Uppdatera radiatorlista vid varje öppning av detta fönster"));
    top->addWidget(CheckBox1);
    layout->addLayout(top);
    FilNamn = new QLabel(this);
    FilNamn->setObjectName("FilNamn");
    layout->addWidget(FilNamn);

    StringGrid1 = new QTableWidget(0, GridColumns, this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("RumsNr Namn"), QStringLiteral("Radiatortyp"),
                                            QStringLiteral("Effekt W"), QStringLiteral("Volym L"),
                                            QStringLiteral("StartNr"), QStringLiteral("LöpNr rum"),
                                            QStringLiteral("LöpNr radiator")});
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(17);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->setShowGrid(true);
    // The room's record number and the slot number travel with the row but are not shown.
    StringGrid1->setColumnHidden(RoomRecordColumn, true);
    StringGrid1->setColumnHidden(SlotColumn, true);
    StringGrid1->setToolTip(QStringLiteral("Dubbelklicka på data som skall föras över till sträckinmatning"));
    layout->addWidget(StringGrid1, 1);
    // Starts the grid with one blank row of real items, so the search, jump and print handlers
    // find an item in row 0 before any file is loaded.
    Nollstaell();

    // Every button handler goes through guarded, so it is skipped while another handler runs and
    // its outcome passes through platform::runGuarded with the prompter.
    auto click = [this](QToolButton* button, void (RadiatorListWindow::*handler)()) {
        connect(button, &QToolButton::clicked, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    click(SpeedButton1, &RadiatorListWindow::OpenSpeedButton1Click);
    click(SpeedButton2, &RadiatorListWindow::SpeedButton2Click);
    click(SpeedButton3, &RadiatorListWindow::SpeedButton3Click);
    // These two are not wrapped here; CheckBox1Click wraps its own reload.
    connect(ComboBox1, &QComboBox::textActivated, this, [this] { ComboBox1Click(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this,
            [this] { guarded([this] { StringGrid1DblClick(); }); });
    // The window sees Enter and the grid's resizes before its controls.
    qApp->installEventFilter(this);
}

// Returns false both when the handler was skipped and when runGuarded reports failure. busy_ also
// makes FormActivate return at once.
bool RadiatorListWindow::guarded(const std::function<void()>& handler) {
    // A message box closing activates the window again; the handler running then is not re-entered.
    if (busy_)
        return false;
    busy_ = true;
    const bool ok = platform::runGuarded(services_.prompter, handler);
    busy_ = false;
    return ok;
}

// True only when the host supplies a project path and it is not empty; otherwise the user hears a
// beep and is told to choose a file first.
bool RadiatorListWindow::projectOpen() {
    if (host.projectPath && !host.projectPath().empty())
        return true;
    services_.prompter.beep();
    services_.prompter.message(NoProjectText);
    return false;
}

void RadiatorListWindow::Nollstaell() {
    rows_.assign(1, RadiatorRow{});
    fillGrid();
    FilNamn->clear();
    // The next activation loads the file again.
    lastLoad_.reset();
}

// Leaves exactly rows_.size() grid rows, each cell holding that row's text.
void RadiatorListWindow::fillGrid() {
    // Rows are changed in place and only surplus rows removed: a reload while a click is under
    // way (the window being activated by it) keeps the pressed row, so its double-click still counts.
    const int count = static_cast<int>(rows_.size());
    // Grows before the loop so every index it writes exists; surplus rows are dropped only
    // afterwards.
    if (StringGrid1->rowCount() < count)
        StringGrid1->setRowCount(count);
    for (int r = 0; r < count; ++r) {
        const RadiatorRow& row = rows_[static_cast<std::size_t>(r)];
        // The room name is shown only on a room's first row, so later radiators of the same room
        // have a blank first cell and the room searches match only first rows. Record and slot
        // stay blank on rows without a radiator.
        const QString cells[GridColumns] = {
            row.firstOfRoom ? toQt(row.roomName) : QString(),
            toQt(row.radiatorType),
            toQt(row.heatOutput),
            toQt(row.waterVolume),
            toQt(row.sectionStart),
            row.hasRadiator() ? QString::number(row.roomRecord) : QString(),
            row.hasRadiator() ? QString::number(row.slot) : QString(),
        };
        for (int c = 0; c < GridColumns; ++c) {
            if (QTableWidgetItem* item = StringGrid1->item(r, c))
                item->setText(cells[c]);
            else
                StringGrid1->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
    }
    // Trims surplus rows: a grid of 10 rows reloaded with 4 gets new text in rows 0 to 3, then
    // loses rows 4 to 9.
    StringGrid1->setRowCount(count);
}

// A file whose time cannot be read keeps the stamp's default time, so comparing stamps still
// reflects the path and the temperatures.
RadiatorListWindow::LoadStamp RadiatorListWindow::currentStamp() const {
    LoadStamp stamp;
    stamp.path = RadiatorFilePath;
    std::error_code ec;
    const auto modified =
        std::filesystem::last_write_time(std::filesystem::path(toStd(RadiatorFilePath)), ec);
    if (!ec)
        stamp.modified = modified;
    if (host.temperatures)
        std::tie(stamp.supplyTemp, stamp.returnTemp) = host.temperatures();
    return stamp;
}

// True only when the file loaded; a refused or failed load leaves one blank row and an empty file
// label.
bool RadiatorListWindow::HamtaRadiatorer() {
    // Stamped before the load, so a file that cannot be loaded is not tried again on every
    // activation until it or the temperatures change.
    const LoadStamp stamp = currentStamp();
    const QString supply = stamp.supplyTemp;
    const QString ret = stamp.returnTemp;
    // Clears the list and records the stamp, so FormActivate does not try the same file again.
    const auto refused = [this, &stamp] {
        Nollstaell();
        lastLoad_ = stamp;
    };
    HeatLossList list;
    try {
        list = loadHeatLossFile(toStd(RadiatorFilePath), toStd(supply), toStd(ret));
    } catch (...) {
        refused();
        throw;
    }
    if (list.status != HeatLossList::Status::Loaded)
        refused();
    // Recorded after success too, so the next activation reloads only if the file or the
    // temperatures change.
    lastLoad_ = stamp;
    switch (list.status) {
    case HeatLossList::Status::WrongVersion:
        // The file's own version text, trimmed, is shown so the user knows which conversion is
        // needed.
        services_.prompter.message(QStringLiteral("Fil från programversion ") +
                                   toQt(list.header.FormatVersion).trimmed() + QStringLiteral("\r") +
                                   QStringLiteral(" konvertering behövs"));
        return false;
    case HeatLossList::Status::TemperaturesDiffer:
        services_.prompter.beep();
        // Shows both temperature pairs side by side: the pipe calculation's from the host and the
        // file's from its header.
        services_.prompter.message(
            QStringLiteral("Valt temperatursystem i TELMARIN och VESKLAR är olika.\rTemp i rörberäkning ") +
            supply + QStringLiteral("-") + ret + QStringLiteral("\r") +
            QStringLiteral("Temp i transmissionsberäkning ") + toQt(list.header.SupplyTempText) +
            QStringLiteral("-") + toQt(list.header.ReturnTempText) + QStringLiteral("\r") +
            QStringLiteral("Korrigera systemtemperaturer till rätt värde i något av programmen"));
        return false;
    case HeatLossList::Status::Loaded:
        break;
    }
    // Column widths are worked out only after the new texts are in the grid, since KolumnBredd
    // measures the widest text in each column.
    rows_ = list.rows;
    fillGrid();
    KolumnBredd();
    widenForColumns();
    FilNamn->setText(RadiatorFilePath);
    return true;
}

// Throws IoError when no project is open. Otherwise it stores the number the project's radiator
// link file gives this path in RadiatorFileNumber.
void RadiatorListWindow::GetFilNummer(const QString& path) {
    const std::filesystem::path project = host.projectPath ? host.projectPath() : std::filesystem::path();
    if (project.empty())
        throw IoError(toStd(path), "inget projekt är öppet");
    RadiatorFileNumber = linkFileNumber(ProjectFiles{project}.radiatorLinks(), project, toStd(path));
}

void RadiatorListWindow::OpenSpeedButton1Click() {
    if (!projectOpen())
        return;
    platform::FileDialogOptions options;
    options.title = QStringLiteral("Öppna");
    options.filter = QStringLiteral("Transmissonsfiler (*.tdi);;Alla filer (*)");
    options.mustExist = true;
    const std::filesystem::path project = host.projectPath();
    // A file already linked in the project is proposed by name, and its folder becomes the
    // remembered folder.
    if (const auto first = firstLinkedPath(ProjectFiles{project}.radiatorLinks())) {
        const std::filesystem::path proposed(*first);
        RadiatorFolder = toQt(proposed.parent_path().string());
        options.fileName = toQt(*first);
    }
    // Falls back from the remembered folder to the host's project dialog folder, and to an empty
    // folder when the host gives none.
    options.folder = !RadiatorFolder.isEmpty()
                         ? RadiatorFolder
                         : (host.projectDialogFolder ? host.projectDialogFolder() : QString());
    const auto chosen = services_.files.openFile(options);
    if (!chosen)
        return;
    // Refused before anything is shown or written: the link file could not hold the path.
    if (!fitsLinkFile(toStd(*chosen))) {
        services_.prompter.beep();
        services_.prompter.message(
            QStringLiteral("Sökvägen är för lång eller har tecken som inte kan sparas:\r") + *chosen);
        return;
    }
    RadiatorFilePath = *chosen;
    // Kept as the starting folder for the next open.
    RadiatorFolder = toQt(std::filesystem::path(toStd(*chosen)).parent_path().string());
    // Only a file that loaded gets a number in the project's link file.
    if (HamtaRadiatorer())
        GetFilNummer(RadiatorFilePath);
    // Set after the load because a refused load clears the label through Nollstaell; the chosen
    // path still shows. A load that throws never reaches this line.
    FilNamn->setText(RadiatorFilePath);
}

void RadiatorListWindow::StringGrid1DblClick() {
    if (!projectOpen())
        return;
    // The current row, not the clicked cell, picks the radiator; rows beyond rows_ are ignored.
    const int r = StringGrid1->currentRow();
    if (r < 0 || r >= static_cast<int>(rows_.size()))
        return;
    const RadiatorRow row = rows_[static_cast<std::size_t>(r)];
    // pressed_ holds a copy of the row taken at the mouse press. If a reload between the press and
    // the double-click changed that row, the copy is refused rather than sending other figures
    // than the ones clicked.
    if (pressed_ && pressed_->first == r && !sameRadiator(pressed_->second, row)) {
        services_.prompter.beep();
        services_.prompter.message(QStringLiteral("Radiatorn har ändrats i filen.\rIngen kopiering sker"));
        return;
    }
    const QString heatOutput = StringGrid1->item(r, OutputColumn)->text();
    // A row needs a radiator type, an output and a record-and-slot pair before anything is carried
    // over.
    if (StringGrid1->item(r, TypeColumn)->text().isEmpty() || heatOutput.isEmpty() || !row.hasRadiator()) {
        services_.prompter.beep();
        services_.prompter.message(NoDataText);
        return;
    }
    // Everything is checked before the page or a file changes.
    const std::string volume = radiatorVolumeText(toStd(StringGrid1->item(r, VolumeColumn)->text()));
    // The output text is parsed here, before the page or any file changes, though radiatorFlowText
    // below takes the text itself.
    wholeNumber(heatOutput);
    if (!fitsLinkFile(toStd(RadiatorFilePath))) {
        services_.prompter.beep();
        services_.prompter.message(
            QStringLiteral("Sökvägen är för lång eller har tecken som inte kan sparas:\r") +
            RadiatorFilePath);
        return;
    }
    // Stops quietly when the host cannot show the section page or declines to.
    if (!host.showSectionPage || !host.showSectionPage())
        return;
    const RadiatorTransferInputs in = host.transferInputs();
    long supply = 0, ret = 0, heatCapacity = 0;
    // A flow in watts needs no temperatures or capacity, so all three stay 0.
    if (in.flowUnit != FlowUnit::Watt) {
        supply = wholeNumber(in.supplyTemp);
        ret = wholeNumber(in.returnTemp);
        heatCapacity = wholeNumber(in.heatCapacity);
        // Equal supply and return temperatures and a capacity of zero or less are refused before
        // any flow is computed.
        if (supply == ret || heatCapacity <= 0) {
            services_.prompter.beep();
            services_.prompter.message(
                supply == ret
                    ? QStringLiteral("Tillopps- och returtemperatur är lika\rIngen kopiering sker")
                    : QStringLiteral("Värmekapaciteten måste vara större än 0\rIngen kopiering sker"));
            return;
        }
    }
    const std::string flow = radiatorFlowText(toStd(heatOutput), in.flowUnit, supply, ret, heatCapacity,
                                              services_.decimalPointFlag);

    // Looked up at every transfer: the number held may be another project's, after another
    // project was opened or this one saved under a new name.
    GetFilNummer(RadiatorFilePath);
    const std::filesystem::path file(toStd(RadiatorFilePath));
    // When the file changed since the list was read, nothing is copied; the list is reloaded and
    // the scroll position restored.
    if (writeRadiatorLink(file, row, toStd(in.startNode), RadiatorFileNumber) ==
        RadiatorLinkResult::FileChanged) {
        services_.prompter.beep();
        services_.prompter.message(
            QStringLiteral("Filen har ändrats sedan listan lästes in.\rIngen kopiering sker"));
        const int top = gridTopRow();
        HamtaRadiatorer();
        setGridTopRow(top);
        return;
    }
    // The section page gets its flow and volume only after the link has been written.
    host.writeSection(toQt(flow), toQt(volume));
}

// Lists every room whose name contains the typed text, ignoring case. An empty text finds nothing.
void RadiatorListWindow::SpeedButton2Click() {
    const QString wanted = ComboBox1->currentText();
    const QString lower = wanted.toLower();
    QStringList hits;
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        const QString room = StringGrid1->item(r, RoomColumn)->text();
        if (!lower.isEmpty() && room.toLower().contains(lower))
            hits.append(room);
    }
    {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->clear();
        ComboBox1->addItems(hits);
        // Two or more hits keep the typed text and open the list to choose from. One hit puts its
        // room name in the box and jumps to it. No hit clears the text before ComboBox1Click runs.
        ComboBox1->setEditText(hits.size() >= 2 ? wanted : (hits.isEmpty() ? QString() : hits.front()));
    }
    if (hits.size() >= 2)
        ComboBox1->showPopup();
    else
        ComboBox1Click();
    ComboBox1->repaint();
    ComboBox1->setFocus();
}

// Jumps to the first row whose room cell equals the text exactly; setGridTopRow counts from 1, so
// grid row r becomes r + 1.
void RadiatorListWindow::ComboBox1Click() {
    const QString wanted = ComboBox1->currentText();
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        if (StringGrid1->item(r, RoomColumn)->text() == wanted) {
            setGridTopRow(r + 1);
            return;
        }
    }
}

// Checking the box reloads at once and keeps the scroll position; unchecking changes no data.
// Nothing happens before a file is chosen.
void RadiatorListWindow::CheckBox1Click() {
    if (RadiatorFilePath.isEmpty())
        return;
    const int top = gridTopRow();
    if (CheckBox1->isChecked())
        guarded([this] { HamtaRadiatorer(); });
    setGridTopRow(top);
}

// Prints what the grid shows, room, type, output and start node, rather than rows_. Throws
// PrintError when the host provides no printer or settings.
void RadiatorListWindow::SpeedButton3Click() {
    std::vector<reports::RadiatorListRow> printed;
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        printed.push_back({toStd(StringGrid1->item(r, RoomColumn)->text()),
                           toStd(StringGrid1->item(r, TypeColumn)->text()),
                           toStd(StringGrid1->item(r, OutputColumn)->text()),
                           toStd(StringGrid1->item(r, StartColumn)->text())});
    const std::filesystem::path project = host.projectPath ? host.projectPath() : std::filesystem::path();
    if (!host.printer || !host.printSettings)
        throw reports::PrintError("Ingen skrivare finns");
    reports::ReportPrinter& printer = host.printer();
    const auto written =
        reports::PrintRadiatorList(project, host.printSettings(), toStd(RadiatorFilePath), printed, printer);
    // Reports where the print went: a written file, or else a named printer. When there is
    // neither, no message appears.
    if (!written.empty())
        services_.prompter.message(QStringLiteral("Utskriften skrevs till ") + toQt(written.string()),
                                   platform::MessageKind::Information);
    else if (!printer.printerName().empty())
        services_.prompter.message(QStringLiteral("Utskriften skickades till skrivaren ") +
                                       toQt(printer.printerName()),
                                   platform::MessageKind::Information);
}

// One-based: a first visible grid row of index 5 gives 6. An empty view, where rowAt returns -1,
// gives 1.
int RadiatorListWindow::gridTopRow() const {
    return std::max(1, StringGrid1->rowAt(0) + 1);
}

// Expects the one-based row from gridTopRow and ignores anything outside 1 to rowCount.
void RadiatorListWindow::setGridTopRow(int row) {
    if (row < 1 || row > StringGrid1->rowCount())
        return;
    StringGrid1->scrollTo(StringGrid1->model()->index(row - 1, 0), QAbstractItemView::PositionAtTop);
}

void RadiatorListWindow::FormActivate() {
    if (busy_)
        return;
    // TopRow 0 means no position saved yet, so the list starts at its first row.
    if (TopRow == 0)
        TopRow = 1;
    // Only a changed file or changed temperatures load the list again: a reload on every
    // activation would repeat its message each time the message box closed.
    if (CheckBox1->isChecked() && !RadiatorFilePath.isEmpty() && (!lastLoad_ || *lastLoad_ != currentStamp()))
        guarded([this] { HamtaRadiatorer(); });
    setGridTopRow(TopRow);
}

// Saves the scroll position so the next activation can restore it after any reload.
void RadiatorListWindow::FormDeactivate() {
    TopRow = gridTopRow();
}

// Shares of the grid width are 25, 24, 13, 13 and 25 percent. The type column also gives up one
// pixel per grid line and the scroll bar width. At w = 475 with lines shown, the type share is 114
// - 7 = 107.
void RadiatorListWindow::KolumnBredd() {
    const int w = StringGrid1->width();
    const int lineWidth = StringGrid1->showGrid() ? 1 : 0;
    int typeWidth = w * 24 / 100 - GridColumns * lineWidth;
    if (StringGrid1->verticalScrollBar()->isVisible())
        typeWidth -= style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Each column its share of the grid, but never less than its header and longest text. When a
    // long text widens its column, the others give up what they hold beyond their own texts; a
    // window still too narrow scrolls sideways rather than cut a room name or a radiator type.
    const std::pair<int, int> shares[] = {{RoomColumn, w * 25 / 100},
                                          {TypeColumn, typeWidth},
                                          {OutputColumn, w * 13 / 100},
                                          {VolumeColumn, w * 13 / 100},
                                          {StartColumn, w * 25 / 100}};
    struct Column {
        int index, width, needed;
    };
    std::vector<Column> columns;
    bool widened = false;
    int total = 0;
    for (const auto& [column, share] : shares) {
        const int needed = widestInColumn(StringGrid1, column);
        widened = widened || needed > share;
        // A share below zero, as on a very narrow grid, is raised to 0 before the needed width is
        // applied.
        columns.push_back({column, std::max({0, share, needed}), needed});
        total += columns.back().width;
    }
    // Example: the room text needs 160 against a share of 118, so the total is 160 + 107 + 61 + 61
    // + 118 = 507. With a viewport of 470, 37 must go back; room gives 0, and if type needs 80 it
    // gives 27, then output, needing 50, gives the last 10.
    int excess = widened ? total - StringGrid1->viewport()->width() : 0;
    for (Column& c : columns) {
        const int giveBack = std::clamp(c.width - c.needed, 0, std::max(excess, 0));
        c.width -= giveBack;
        excess -= giveBack;
    }
    for (const Column& c : columns)
        StringGrid1->setColumnWidth(c.index, c.width);
    // The hidden record and slot columns take no width.
    StringGrid1->setColumnWidth(RoomRecordColumn, 0);
    StringGrid1->setColumnWidth(SlotColumn, 0);
}

// Widens the window by as much as the visible columns exceed the viewport. With columns of 507 and
// a viewport of 470, a window 475 wide grows to 512 if the screen allows. The window never shrinks
// here.
void RadiatorListWindow::widenForColumns() {
    int columns = 0;
    for (int c = 0; c < GridColumns; ++c)
        if (!StringGrid1->isColumnHidden(c))
            columns += StringGrid1->columnWidth(c);
    const int missing = columns - StringGrid1->viewport()->width();
    if (missing <= 0)
        return;
    // Never wider than the screen the window is on.
    const int screenWidth = screen() ? screen()->availableGeometry().width() : width() + missing;
    resize(std::min(width() + missing, std::max(screenWidth, width())), height());
}

// Activation changes drive FormActivate and FormDeactivate, which restore and save the scroll
// position.
void RadiatorListWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        FormActivate();
    else
        FormDeactivate();
}

// Lets the host know the window closed, when the host asks to be told.
void RadiatorListWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (host.closed)
        host.closed();
}

bool RadiatorListWindow::eventFilter(QObject* watched, QEvent* event) {
    // The press is seen here before the viewport handles it, so the row is copied before any
    // reload that the window's activation triggers.
    if (watched == StringGrid1->viewport() && event->type() == QEvent::MouseButtonPress) {
        const int r = StringGrid1->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
        // Cleared first, so a press below the last row leaves nothing recorded.
        pressed_.reset();
        if (r >= 0 && r < static_cast<int>(rows_.size()))
            pressed_.emplace(r, rows_[static_cast<std::size_t>(r)]);
        return false;
    }
    // Every resize of the grid works the column widths out again.
    if (watched == StringGrid1 && event->type() == QEvent::Resize) {
        KolumnBredd();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter anywhere in the window searches; the hit list's own popup keeps its keys.
    if (widget && widget->window() == this && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        guarded([this] { SpeedButton2Click(); });
        // Consumed, so the widget with focus never gets the Enter itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vesklar::ui

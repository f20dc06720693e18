/*
 * Builds the page for changing the open project's materials or pipe dimensions in one sweep, and
 * for restoring its backup. A change kind chosen in ValMtrlComboBox refills the type lists through
 * ValMtrlComboBoxChange. A type chosen on the existing or new side loads that register's info memo
 * and dimension grid through typeChanged. Every choice ends in InfoAtgardDo, which rebuilds the
 * pending-change line from all the controls. BytMtrlSpeedButtonClick checks that line and the
 * choices, then passes a calc::GeneralChange to calc::runGeneralChange. User actions run inside
 * guarded, and grid column widths follow page and grid resizes.
 */
#include "ui/main/GeneralChangesPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "model/RecordFile.h"
#include "model/Registers.h"
#include "platform/AppServices.h"
#include "platform/ErrorGuard.h"
#include "reports/ReviewLists.h"
#include "ui/main/Controls.h"
#include "ui/main/ProgramState.h"

namespace vesklar::ui {
namespace {

// The kind box tells when its list opens.
class KindBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    // onDropDown runs before the list opens; the page uses it to drop the red "no kind" palette.
    void showPopup() override {
        if (onDropDown)
            onDropDown();
        QComboBox::showPopup();
    }
};

QPlainTextEdit* newMemo(QWidget* parent, const char* name) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    // Three lines tall at most. clearView and fillView both keep the text at three lines.
    memo->setMaximumHeight(70);
    return memo;
}

// One row and two columns, not editable. ElideNone and a zero minimum section size let KolumnBredd
// set widths without Qt shortening text to an ellipsis. With the last section not stretched, both
// columns keep the equal width that KolumnBredd gives them.
QTableWidget* newDimensionGrid(QWidget* parent, const char* name) {
    auto* grid = new QTableWidget(1, 2, parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels({QStringLiteral("Dim"), QStringLiteral("Inv.diam")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->horizontalHeader()->setMinimumSectionSize(0);
    grid->setTextElideMode(Qt::ElideNone);
    return grid;
}

QCheckBox* newCheckBox(QWidget* parent, const char* name, const QString& caption, const QString& hint = {}) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    // An empty hint sets an empty tool tip, which shows nothing.
    box->setToolTip(hint);
    return box;
}

QLineEdit* newReadOnlyEdit(QWidget* parent, const char* name) {
    auto* edit = newEdit(parent, name);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

GeneralChangesPage::GeneralChangesPage(ProgramState& state, platform::AppServices& services, QWidget* parent)
    : QWidget(parent), state_(state), services_(services), guarded(services.prompter) {
    setObjectName("Generellt");
    auto* layout = new QGridLayout(this);

    ValMtrlGroupBox = newGroup(this, "ValMtrlGroupBox", QStringLiteral("Val av material"));
    // A KindBox is used so that opening the kind list calls ValMtrlComboBoxDropDown.
    auto* kindBox = new KindBox(ValMtrlGroupBox);
    kindBox->onDropDown = [this] { ValMtrlComboBoxDropDown(); };
    ValMtrlComboBox = kindBox;
    ValMtrlComboBox->setObjectName("ValMtrlComboBox");
    // kind() casts the current index straight to calc::ChangeKind, so this item order is tied to
    // that enum's numbering. The empty first item is index 0, the "nothing chosen" state painted
    // red.
    ValMtrlComboBox->addItems({QString(), QStringLiteral("Rörmaterial"), QStringLiteral("Strypventiler"),
                               QStringLiteral("Styrventiler"), QStringLiteral("Avstängningsventiler")});
    ValMtrlComboBox->setCurrentIndex(0);
    ValMtrlGroupBox->layout()->addWidget(ValMtrlComboBox);
    layout->addWidget(ValMtrlGroupBox, 0, 0, 1, 2);

    BefGroupBox = newGroup(this, "BefGroupBox", QStringLiteral("Befintligt"));
    BefMtrlComboBox = newChoiceBox(BefGroupBox, "BefMtrlComboBox");
    Memo3 = newMemo(BefGroupBox, "Memo3");
    BefRoer = newDimensionGrid(BefGroupBox, "BefRoer");
    for (QWidget* w : std::initializer_list<QWidget*>{BefMtrlComboBox, Memo3, BefRoer})
        BefGroupBox->layout()->addWidget(w);
    layout->addWidget(BefGroupBox, 1, 0);

    NyGroupBox = newGroup(this, "NyGroupBox", QStringLiteral("Nytt"));
    MtrlComboBox = newChoiceBox(NyGroupBox, "MtrlComboBox");
    Memo4 = newMemo(NyGroupBox, "Memo4");
    NyRoer = newDimensionGrid(NyGroupBox, "NyRoer");
    for (QWidget* w : std::initializer_list<QWidget*>{MtrlComboBox, Memo4, NyRoer})
        NyGroupBox->layout()->addWidget(w);
    layout->addWidget(NyGroupBox, 1, 1);

    auto* typeSide = new QVBoxLayout;
    KopplLednCheckBox =
        newCheckBox(this, "KopplLednCheckBox", QStringLiteral("Ändra endast kopplingsledning"));
    FordLednCheckBox = newCheckBox(this, "FordLednCheckBox", QStringLiteral("Ändra endast fördelngsledning"),
                                   QStringLiteral("Ändra endast fördelningsledning"));
    VillkorRadioGroup = newGroup(this, "VillkorRadioGroup", QStringLiteral("Villkor för ändring"));
    VillkorRadioGroup->setToolTip(QStringLiteral("Ange hur dimension på ändrad ledning ska väljas"));
    // Button ids are 0 and 1. villkorIndex returns the checked id, and BytMtrlSpeedButtonClick
    // reads 1 as the Nearest rule and anything else as Zero.
    VillkorButtons = new QButtonGroup(VillkorRadioGroup);
    const char* villkorNames[] = {"VillkorDim0", "VillkorNarmast"};
    const QString villkorItems[] = {QStringLiteral("Dimension = 0"), QStringLiteral("Dim. närmast bef.")};
    for (int i = 0; i < 2; ++i) {
        auto* item = new QRadioButton(villkorItems[i], VillkorRadioGroup);
        item->setObjectName(villkorNames[i]);
        VillkorButtons->addButton(item, i);
        VillkorRadioGroup->layout()->addWidget(item);
    }
    // Starting with id 0 checked keeps checkedId from being -1. button(index) exists only for 0
    // and 1.
    setVillkorIndex(0);
    for (QWidget* w : std::initializer_list<QWidget*>{KopplLednCheckBox, FordLednCheckBox, VillkorRadioGroup})
        typeSide->addWidget(w);
    typeSide->addStretch();
    layout->addLayout(typeSide, 1, 2);

    DimGroupBox = newGroup(this, "DimGroupBox", QStringLiteral("Ändra dimension på rör"));
    BefRorComboBox = newChoiceBox(DimGroupBox, "BefRorComboBox", 10);
    LockCalcDimCheckBox =
        newCheckBox(DimGroupBox, "LockCalcDimCheckBox", QStringLiteral("Lås beräknad dimension rör"));
    RorDim0CheckBox =
        newCheckBox(DimGroupBox, "RorDim0CheckBox", QStringLiteral("Ändra rör dimension till 0"));
    KopplDimLednCheckBox =
        newCheckBox(DimGroupBox, "KopplDimLednCheckBox", QStringLiteral("Ändra endast kopplingsledning"));
    FordDimCheckBox =
        newCheckBox(DimGroupBox, "FordDimCheckBox", QStringLiteral("Ändra endast fördelngsledning"),
                    QStringLiteral("Ändra endast fördelningsledning"));
    for (QWidget* w : std::initializer_list<QWidget*>{BefRorComboBox, LockCalcDimCheckBox, RorDim0CheckBox,
                                                      KopplDimLednCheckBox, FordDimCheckBox})
        DimGroupBox->layout()->addWidget(w);
    layout->addWidget(DimGroupBox, 0, 2);

    InfoAtgard = newReadOnlyEdit(this, "InfoAtgard");
    layout->addWidget(InfoAtgard, 2, 0, 1, 3);
    auto* bottom = new QHBoxLayout;
    Edit1 = newReadOnlyEdit(this, "Edit1");
    BytMtrlSpeedButton = newSpeedButton(this, "BytMtrlSpeedButton", QStringLiteral("Ändra"));
    GetBackUppSpeedButton =
        newSpeedButton(this, "GetBackUppSpeedButton", QStringLiteral("återställ backupp"));
    bottom->addWidget(Edit1, 1);
    bottom->addWidget(BytMtrlSpeedButton);
    bottom->addWidget(GetBackUppSpeedButton);
    layout->addLayout(bottom, 3, 0, 1, 3);
    layout->setRowStretch(1, 1);

    // The grids are watched directly so that KolumnBredd also reruns when a grid alone resizes or
    // changes font, not only when the whole page does.
    for (QTableWidget* grid : {BefRoer, NyRoer})
        grid->installEventFilter(this);
    // Each side bundles its type box, memo, grid and loaded dimension rows. The rows start empty.
    existing_ = {BefMtrlComboBox, Memo3, BefRoer, {}};
    new_ = {MtrlComboBox, Memo4, NyRoer, {}};

    // activated fires only on a user pick, so the programmatic index reset in InfoAtgardDo never
    // refills the lists.
    connect(ValMtrlComboBox, qOverload<int>(&QComboBox::activated), this,
            [this] { guarded([this] { ValMtrlComboBoxChange(true); }); });
    for (QComboBox* box : {BefMtrlComboBox, MtrlComboBox}) {
        auto handler = [this, box] {
            guarded([this, box] {
                if (box == BefMtrlComboBox)
                    BefMtrlComboBoxChange();
                else
                    MtrlComboBoxChange();
            });
        };
        // A pick from the list and each keystroke typed into the box both reload that side. The
        // connect on lineEdit() needs the box to be editable.
        connect(box, &QComboBox::textActivated, this, handler);
        connect(box->lineEdit(), &QLineEdit::textEdited, this, handler);
    }
    // Each pair is listed both ways, so checking either box clears its partner.
    const std::pair<QCheckBox*, QCheckBox*> partners[] = {
        {KopplLednCheckBox, FordLednCheckBox},   {FordLednCheckBox, KopplLednCheckBox},
        {KopplDimLednCheckBox, FordDimCheckBox}, {FordDimCheckBox, KopplDimLednCheckBox},
        {LockCalcDimCheckBox, RorDim0CheckBox},  {RorDim0CheckBox, LockCalcDimCheckBox}};
    // toggled also fires on uncheck; then exclusive only refreshes the pending-change line.
    for (const auto& pair : partners)
        connect(pair.first, &QCheckBox::toggled, this, [this, pair] { exclusive(pair.first, pair.second); });
    connect(BytMtrlSpeedButton, &QToolButton::clicked, this,
            [this] { guarded([this] { BytMtrlSpeedButtonClick(); }); });
    connect(GetBackUppSpeedButton, &QToolButton::clicked, this,
            [this] { guarded([this] { GetBackUppSpeedButtonClick(); }); });
}

int GeneralChangesPage::villkorIndex() const {
    return VillkorButtons->checkedId();
}

void GeneralChangesPage::setVillkorIndex(int index) {
    VillkorButtons->button(index)->setChecked(true);
}

calc::ChangeKind GeneralChangesPage::kind() const {
    // currentIndex is -1 when the box has no items; max clamps that to 0.
    return static_cast<calc::ChangeKind>(std::max(0, ValMtrlComboBox->currentIndex()));
}

void GeneralChangesPage::setStatus(const QString& text) {
    Edit1->setText(text);
    // repaint paints at once rather than waiting for the event loop. Progress texts sent during a
    // long, synchronous runGeneralChange therefore show up as they arrive.
    Edit1->repaint();
}

void GeneralChangesPage::exclusive(QCheckBox* box, QCheckBox* partner) {
    guarded([this, box, partner] {
        if (box->isChecked()) {
            // Blocking the partner's signals stops its toggled from calling exclusive back, which
            // would run InfoAtgardDo twice. The blocker releases when the if block ends.
            const QSignalBlocker block(partner);
            partner->setChecked(false);
        }
        InfoAtgardDo();
    });
}

// --- Kind and types ---------------------------------------------------------------------------

void GeneralChangesPage::ValMtrlComboBoxChange(bool kindJustChosen) {
    // A new kind drops the earlier type-scope choices without firing their toggled handlers.
    for (QCheckBox* box : {KopplLednCheckBox, FordLednCheckBox}) {
        const QSignalBlocker block(box);
        box->setChecked(false);
    }
    const calc::ChangeKind chosen = kind();
    VillkorRadioGroup->setEnabled(chosen == calc::ChangeKind::PipeMaterial);
    // Both sides are emptied, so no rows from the previous kind can reach change.existingRows or
    // change.newRows.
    for (RegisterSide* side : {&new_, &existing_}) {
        setItems(side->box, {}, false);
        setBoxText(side->box, {});
        clearView(*side);
    }
    Edit1->clear();
    QPalette palette = ValMtrlComboBox->palette();
    // Red marks that no kind is chosen. Any real choice calls ValMtrlComboBoxDropDown to restore
    // the default palette.
    if (ValMtrlComboBox->currentIndex() == 0) {
        palette.setColor(QPalette::Button, Qt::red);
        palette.setColor(QPalette::Base, Qt::red);
        ValMtrlComboBox->setPalette(palette);
    } else {
        ValMtrlComboBoxDropDown();
    }

    const RegisterLists lists = listRegisters(state_.ProgramDir);
    const std::vector<std::string>* offered = nullptr;
    // Dimension leaves offered null, so MtrlComboBox stays empty for that kind.
    switch (chosen) {
    case calc::ChangeKind::PipeMaterial:
        offered = &lists.pipes;
        break;
    case calc::ChangeKind::ThrottleValve:
        offered = &lists.throttleValves;
        break;
    case calc::ChangeKind::ControlValve:
        offered = &lists.controlValves;
        break;
    case calc::ChangeKind::ShutOffValve:
        offered = &lists.shutOffValves;
        break;
    case calc::ChangeKind::Dimension:
        break;
    }
    // The folder's own order means nothing on Linux; the names show as the other boxes show them.
    if (offered)
        setItems(MtrlComboBox, *offered, true);
    // The existing types come from the open project's sections, filtered by the chosen kind.
    // Without an open file the box stays empty.
    if (state_.FileOpenFlag && chosen != calc::ChangeKind::Dimension) {
        const auto sections = readAllRecords<SectionRecord>(state_.project().sections());
        setItems(BefMtrlComboBox, calc::existingTypes(sections, chosen), true);
    }
    // kindJustChosen is true only on this path from the activated signal, and it clears the
    // dimension check boxes.
    InfoAtgardDo(kindJustChosen);
}

void GeneralChangesPage::ValMtrlComboBoxDropDown() {
    ValMtrlComboBox->setPalette(QPalette());
}

void GeneralChangesPage::BefMtrlComboBoxChange() {
    typeChanged(existing_, true);
}

void GeneralChangesPage::MtrlComboBoxChange() {
    typeChanged(new_, false);
}

void GeneralChangesPage::clearView(RegisterSide& side) {
    // One empty grid row stays. The memo gets two newlines, matching the three-line layout
    // fillView writes.
    side.rows.clear();
    side.grid->clearContents();
    side.grid->setRowCount(1);
    side.memo->setPlainText(QStringLiteral("\n\n"));
    side.memo->setToolTip({});
}

// The memo shows only the first record's two info lines. With no rows the memo keeps whatever was
// there, which after typeChanged is clearView's blank text. The grid gets one spare empty row past
// the data: three dimension rows give four grid rows.
void GeneralChangesPage::fillView(RegisterSide& side, const std::vector<RegisterRecord>& rows) {
    if (!rows.empty()) {
        const RegisterRecord& first = rows.front();
        side.memo->setPlainText(toQt(first.InfoLine1) + QLatin1Char('\n') + toQt(first.InfoLine2) +
                                QLatin1Char('\n'));
        side.memo->setToolTip(toQt(first.InfoLine1) + QLatin1Char('\n') + toQt(first.InfoLine2));
    }
    side.rows = calc::dimensionRows(rows);
    side.grid->setRowCount(static_cast<int>(side.rows.size()) + 1);
    for (int r = 0; r < static_cast<int>(side.rows.size()); ++r) {
        const auto& row = side.rows[static_cast<std::size_t>(r)];
        side.grid->setItem(r, 0, new QTableWidgetItem(QString::number(row.dimension)));
        side.grid->setItem(r, 1, new QTableWidgetItem(toQt(row.innerDiameterText)));
    }
}

// Clears the side first so that a failed lookup leaves no stale rows. For example, typing one
// letter that matches no register shows the "not found" text and keeps a single empty grid row.
void GeneralChangesPage::typeChanged(RegisterSide& side, bool existingSide) {
    clearView(side);
    const QString text = side.box->currentText();
    const calc::ChangeKind chosen = kind();
    if (!text.isEmpty() && chosen != calc::ChangeKind::Dimension) {
        // Pipe-material changes look in pipe registers, and all three valve kinds share the Valve
        // registers.
        const RegisterType type =
            chosen == calc::ChangeKind::PipeMaterial ? RegisterType::Pipe : RegisterType::Valve;
        // The typed text names a register only through the resolver, never as a path of its own.
        if (const auto file = registerFile(state_.ProgramDir, toStd(text), type)) {
            fillView(side, readRegister(*file));
        } else {
            // On the existing side, an unknown type also resets the rule to index 0.
            side.memo->setPlainText(QStringLiteral("Material finns ej\n\n"));
            if (existingSide)
                setVillkorIndex(0);
        }
    }
    // Also after an emptied box, so the line never states a change other than the one "Ändra" makes.
    InfoAtgardDo();
    // The grid contents just changed, so the column widths are worked out again.
    KolumnBredd();
}

// Keeps the current items first and appends only new, non-empty names. For example, items {A, B}
// plus materials {B, "", C} give {A, B, C}.
void GeneralChangesPage::addPipeMaterials(const std::vector<std::string>& materials) {
    std::vector<std::string> items;
    for (int i = 0; i < BefRorComboBox->count(); ++i)
        items.push_back(toStd(BefRorComboBox->itemText(i)));
    for (const auto& material : materials)
        if (!material.empty() && std::find(items.begin(), items.end(), material) == items.end())
            items.push_back(material);
    setItems(BefRorComboBox, items, true);
}

// --- The pending change -----------------------------------------------------------------------

void GeneralChangesPage::InfoAtgardDo(bool kindJustChosen) {
    // The line is cleared first. BytMtrlSpeedButtonClick reads an empty line as "nothing chosen".
    InfoAtgard->clear();
    if (kindJustChosen)
        for (QCheckBox* box : {LockCalcDimCheckBox, KopplDimLednCheckBox, RorDim0CheckBox, FordDimCheckBox}) {
            const QSignalBlocker block(box);
            box->setChecked(false);
        }
    // Either dimension box resets both sides and the kind box. The kind reset is signal-blocked,
    // so the handlers tied to the kind box stay idle.
    if (LockCalcDimCheckBox->isChecked() || RorDim0CheckBox->isChecked()) {
        // A dimension change stands alone: no type change is pending beside it.
        for (RegisterSide* side : {&existing_, &new_}) {
            setBoxText(side->box, {});
            clearView(*side);
        }
        const QSignalBlocker block(ValMtrlComboBox);
        ValMtrlComboBox->setCurrentIndex(0);
    }
    // Every control's current state goes to calc::pendingChangeText, whose text becomes the
    // pending-change line.
    calc::PendingChoices choices;
    choices.kindText = toStd(ValMtrlComboBox->currentText());
    choices.existingType = toStd(BefMtrlComboBox->currentText());
    choices.newType = toStd(MtrlComboBox->currentText());
    choices.typeConnectionOnly = KopplLednCheckBox->isChecked();
    choices.typeDistributionOnly = FordLednCheckBox->isChecked();
    choices.lockDimensions = LockCalcDimCheckBox->isChecked();
    choices.zeroDimensions = RorDim0CheckBox->isChecked();
    choices.dimConnectionOnly = KopplDimLednCheckBox->isChecked();
    choices.dimDistributionOnly = FordDimCheckBox->isChecked();
    InfoAtgard->setText(toQt(calc::pendingChangeText(choices)));
}

// --- Carrying out and restoring ---------------------------------------------------------------

void GeneralChangesPage::BytMtrlSpeedButtonClick() {
    auto& prompter = services_.prompter;
    // Both checks must pass before anything is built: a file must be open, and InfoAtgardDo must
    // have produced a change text.
    if (!state_.FileOpenFlag) {
        prompter.message(QStringLiteral("Ingen fil är vald\ringet utbyte av material kan göras"));
        return;
    }
    if (InfoAtgard->text().isEmpty()) {
        prompter.message(QStringLiteral("Inget är markerat för utbyte av material eller rördimension"));
        return;
    }
    calc::GeneralChange change;
    change.kind = kind();
    // A dimension change needs one of the two dimension boxes and a pipe type in BefRorComboBox.
    // Otherwise the list opens, if it has items, to prompt a choice.
    if (change.kind == calc::ChangeKind::Dimension) {
        const bool dimensionChosen = LockCalcDimCheckBox->isChecked() || RorDim0CheckBox->isChecked();
        if (!dimensionChosen || BefRorComboBox->currentText().isEmpty()) {
            prompter.message(
                QStringLiteral("Inga fullständiga val är gjorda.\rKontrollera material\rKryssruta lås "
                               "till beräknad dimension alternativt\rKryssruta ändra dimension till "
                               "0\rInga ändringar utförs"));
            if (BefRorComboBox->count() > 0)
                BefRorComboBox->showPopup();
            return;
        }
        change.existingType = toStd(BefRorComboBox->currentText());
        change.dimensionChange =
            LockCalcDimCheckBox->isChecked() ? calc::DimensionChange::Lock : calc::DimensionChange::SetZero;
        change.scope = KopplDimLednCheckBox->isChecked() ? calc::ChangeScope::ConnectionOnly
                       : FordDimCheckBox->isChecked()    ? calc::ChangeScope::DistributionOnly
                                                         : calc::ChangeScope::All;
    } else {
        if (MtrlComboBox->currentText().isEmpty()) {
            prompter.message(QStringLiteral("Inget material att byta till är valt"));
            return;
        }
        change.existingType = toStd(BefMtrlComboBox->currentText());
        change.newType = toStd(MtrlComboBox->currentText());
        change.scope = KopplLednCheckBox->isChecked()  ? calc::ChangeScope::ConnectionOnly
                       : FordLednCheckBox->isChecked() ? calc::ChangeScope::DistributionOnly
                                                       : calc::ChangeScope::All;
        // Any id other than 1, including -1, gives the Zero rule.
        change.rule = villkorIndex() == 1 ? calc::DimensionRule::Nearest : calc::DimensionRule::Zero;
        // The rows are the ones typeChanged loaded. They are empty when a typed type matched no
        // register.
        change.existingRows = existing_.rows;
        change.newRows = new_.rows;
    }
    // Each progress text reaches Edit1 through setStatus, whose repaint shows it during the run.
    calc::runGeneralChange(state_.project(), change, state_.CalcValidFlag,
                           [this](const std::string& text) { setStatus(toQt(text)); });
    setStatus(QStringLiteral("Klar"));
}

void GeneralChangesPage::GetBackUppSpeedButtonClick() {
    auto& prompter = services_.prompter;
    if (!state_.FileOpenFlag) {
        prompter.message(QStringLiteral("Ingen fil är vald\ringa data hämtas"));
        return;
    }
    // The user confirms before anything is read, and the status line shows progress from then on.
    if (!prompter.askYesNo(QStringLiteral("Hämta tillbaka backupp?"), platform::MessageKind::Warning))
        return;
    setStatus(QStringLiteral("Återställer"));
    const ProjectFiles files = state_.project();
    const calc::BackupContents backup = calc::readBackup(files);
    // A backup with no whole record restores nothing and clears the status line.
    if (backup.records == 0) {
        Edit1->clear();
        prompter.message(QStringLiteral("Backuppen innehåller ingen hel post.\rIngenting återställs"),
                         platform::MessageKind::Warning);
        return;
    }
    // A backup ending in a partial record restores only its whole records, and only after a second
    // confirmation.
    if (backup.ragged &&
        !prompter.askYesNo(
            QStringLiteral("Backuppen slutar med en ofullständig post.\rÅterställ de hela posterna?"),
            platform::MessageKind::Warning)) {
        Edit1->clear();
        return;
    }
    // The restored data invalidates earlier calculations. The current section is kept within the
    // restored count: section 12 with 8 restored sections becomes 8.
    state_.CalcValidFlag = false;
    state_.SectionCount = calc::restoreBackup(files, backup);
    state_.CurrentSection = std::clamp(state_.CurrentSection, 1, state_.SectionCount);
    setStatus(QStringLiteral("Klar"));
}

// --- Column widths ----------------------------------------------------------------------------

void GeneralChangesPage::KolumnBredd() {
    // Both columns of a grid get the same width, the largest of half the grid and the widest
    // header or cell in either column. If half the grid is 140 and the widest text 90, both
    // columns get 140. If half is 40 and the widest 70, both get 70 and the grid scrolls sideways.
    for (QTableWidget* grid : {BefRoer, NyRoer}) {
        reports::GridGeometry geometry;
        geometry.width = grid->width();
        // A vertical scroll bar is expected when the rows are taller than the viewport. Its
        // presence and the style's bar width go to halfColumnWidth.
        geometry.verticalScrollBar = grid->verticalHeader()->length() > grid->viewport()->height();
        geometry.scrollBarWidth = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
        // Half the grid each, but never narrower than a header or a cell of the column: a narrow
        // grid scrolls sideways rather than cut "Inv.diam".
        const int width =
            std::max({reports::halfColumnWidth(geometry), widestInColumn(grid, 0), widestInColumn(grid, 1)});
        grid->setColumnWidth(0, width);
        grid->setColumnWidth(1, width);
    }
}

void GeneralChangesPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The base handler runs first, then the widths are fitted to the new size.
    KolumnBredd();
}

// Runs KolumnBredd for grid resizes and font changes, and never consumes the event.
bool GeneralChangesPage::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == BefRoer || watched == NyRoer) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        KolumnBredd();
    return QWidget::eventFilter(watched, event);
}

} // namespace vesklar::ui

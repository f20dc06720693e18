/*
 * Builds the main window and drives it. The constructor creates the six tab pages, which share one
 * ProgramState, then the side windows and menus. It then connects every button and menu item so
 * that its handler runs inside the HandlerGuard. A tab change runs in two steps:
 * PageControl1Changing runs the save test of the page being left, and the tab is switched back
 * when that page still has a pending edit; otherwise PageControl1Change runs the entered page's
 * set-up and one repaint. FormCreate must run after construction for start-up, and closeEvent
 * repeats the save test before it lets the program end.
 */
#include "ui/main/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "model/Errors.h"
#include "model/RecordFile.h"
#include "model/Registers.h"
#include "model/UsersFile.h"
#include "platform/AppServices.h"
#include "platform/ErrorGuard.h"
#include "ui/common/BandPaintingStyle.h"
#include "ui/common/FittingLabel.h"
#include "ui/main/CalculationPage.h"
#include "ui/main/Controls.h"
#include "ui/main/ErrorListWindow.h"
#include "ui/main/FileHandlingPage.h"
#include "ui/main/GeneralChangesPage.h"
#include "ui/main/GeneralDataPage.h"
#include "ui/main/PageScaler.h"
#include "ui/main/ProjectRecords.h"
#include "ui/main/ReviewListsPage.h"
#include "ui/main/SectionInputPage.h"
#include "ui/main/SectionSearchDialog.h"
#include "ui/side/FileListDialog.h"
#include "ui/side/FolderDialog.h"
#include "ui/side/MultiCopyDialog.h"
#include "ui/side/RadiatorListWindow.h"

namespace vesklar::ui {

// The pages are built in dependency order, because later pages take references to earlier ones.
// AllmIndata needs *Filhantering, StrackInMatning needs *AllmIndata, and Granska needs both.
MainWindow::MainWindow(platform::AppServices& services, QWidget* parent)
    : QMainWindow(parent), services_(services), guarded(services.prompter) {
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("VESKLAR - RÖRBERÄKNINGSPROGRAM"));
    state_.DecimalPointFlag = services_.decimalPointFlag;
    state_.ProgramDir = services_.programDir;

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Sökväg:"), central));
    VisaFilNamn = new FittingLabel(QStringLiteral("..."), central);
    VisaFilNamn->setObjectName("VisaFilNamn");
    top->addWidget(VisaFilNamn, 1);
    SearchFelSpeedButton = new QToolButton(central);
    SearchFelSpeedButton->setObjectName("SearchFelSpeedButton");
    SearchFelSpeedButton->setText(QStringLiteral("Sök Fel"));
    SearchFelSpeedButton->setFocusPolicy(Qt::NoFocus);
    top->addWidget(SearchFelSpeedButton);
    VisaFelButton = new QPushButton(QStringLiteral("Visa Fel"), central);
    VisaFelButton->setObjectName("VisaFelButton");
    top->addWidget(VisaFelButton);
    AvslutaButton = new QPushButton(QStringLiteral("E&xit"), central);
    AvslutaButton->setObjectName("AvslutaButton");
    top->addWidget(AvslutaButton);
    layout->addLayout(top);

    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName("PageControl1");
    BandPaintingStyle::install(PageControl1);
    Filhantering = new FileHandlingPage(state_, PageControl1);
    AllmIndata = new GeneralDataPage(state_, services_, *Filhantering, PageControl1);
    StrackInMatning = new SectionInputPage(state_, services_, *AllmIndata, PageControl1);
    // This can only run once StrackInMatning exists, since it hands that page's flow box and label
    // to the general data page.
    AllmIndata->attachSectionFlow(StrackInMatning->Flode, StrackInMatning->LabelFlode);
    Kalkyl = new CalculationPage(PageControl1);
    Granska = new ReviewListsPage(state_, services_, *AllmIndata, *StrackInMatning, PageControl1);
    // Both callbacks capture this. Setting the index emits currentChanged, so jumping to the
    // section page from the review page still runs the save test of the review page.
    Granska->showSectionPage = [this] { PageControl1->setCurrentIndex(SectionPage); };
    Granska->searchDialog = [this](const QString& caption) { return searchWithDialog(caption, {}); };
    Generellt = new GeneralChangesPage(state_, services_, PageControl1);
    // The addTab order must match the Page enum (FilePage = 0 up to ChangesPage = 5). Every switch
    // on currentIndex() and every setCurrentIndex(Page) relies on that mapping.
    PageControl1->addTab(Filhantering, QStringLiteral("Filhantering"));
    PageControl1->addTab(AllmIndata, QStringLiteral("Allmänna indata"));
    PageControl1->addTab(StrackInMatning, QStringLiteral("Sträckinmatning"));
    PageControl1->addTab(Kalkyl, QStringLiteral("Beräkning"));
    PageControl1->addTab(Granska, QStringLiteral("Indata o Resultat"));
    PageControl1->addTab(Generellt, QStringLiteral("Generella ändringar"));
    // The page-change handler is not yet connected (wireHandlers runs below), so this runs no save
    // test. It agrees with shownPage_'s initial FilePage.
    PageControl1->setCurrentIndex(FilePage);
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);

    buildMenus();

    // The side windows, in the order the program creates them; they live as long as this window.
    Form2 = new ErrorListWindow(this);
    MyFilDlg = new FileListDialog(this, services_.prompter);
    MyFilDlg->closeIfOpenProject = [this](const std::filesystem::path& base) {
        return closeIfOpenProject(base);
    };
    ChooseDirForm = new FolderDialog(this, services_.prompter);
    Form3 = new RadiatorListWindow(services_, this);
    StrakDlg = new SectionSearchDialog(this);
    SubBox = new MultiCopyDialog(this, services_);

    // No project is open at start, so the controls that need one stay disabled until a project is
    // bound.
    setProjectControlsEnabled(false);
    // Wiring comes after every page, side window and menu item exists, because the connect calls
    // and lambdas dereference those pointers.
    wireHandlers();
    wireCalculationHandlers();
    wirePrintHandlers();
    wireMultiCopy();
    // The window sees keys before its controls.
    qApp->installEventFilter(this);
    new PageScaler(*this);
    resize(1000, 700);
}

MainWindow::~MainWindow() {
    // Undoes the application-wide event filter the constructor installed.
    qApp->removeEventFilter(this);
}

void MainWindow::buildMenus() {
    // Each action gets an object name that matches its member name, so it can be found by name
    // like the other controls.
    auto action = [this](QMenu* menu, const char* name, const QString& caption) {
        auto* a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    QMenu* files = menuBar()->addMenu(QStringLiteral("&Filer"));
    files->setObjectName("Filer1");
    Ny1 = action(files, "Ny1", QStringLiteral("&Ny"));
    Oppna1 = action(files, "Oppna1", QStringLiteral("&Öppna..."));
    SaveAs1 = action(files, "SaveAs1", QStringLiteral("Spara &Som..."));
    KopieraInFil1 = action(files, "KopieraInFil1", QStringLiteral("Kopiera In Fil"));
    files->addSeparator();
    RaderaFil1 = action(files, "RaderaFil1", QStringLiteral("&Radera Fil"));
    RaderaBibl1 = action(files, "RaderaBibl1", QStringLiteral("Radera &Bibl"));
    files->addSeparator();
    Materialdata1 = action(files, "Materialdata1", QStringLiteral("&Materialdata"));
    Konvertering1 = action(files, "Konvertering1", QStringLiteral("&Konvertering"));
    files->addSeparator();
    Avsluta1 = action(files, "Avsluta1", QStringLiteral("&Avsluta"));
    QMenu* errors = menuBar()->addMenu(QStringLiteral("F&el"));
    errors->setObjectName("Fel1");
    Sk1 = action(errors, "Sk1", QStringLiteral("&Sök"));
    Visa1 = action(errors, "Visa1", QStringLiteral("&Visa"));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Hjälp"));
    help->setObjectName("Hjalp1");
    Manual1 = action(help, "Manual1", QStringLiteral("&Manual"));
    Vattendata1 = action(help, "Vattendata1", QStringLiteral("&Vattendata"));
    Om1 = action(help, "Om1", QStringLiteral("&Om.."));
}

void MainWindow::wireHandlers() {
    // Each handler is called through a member-function pointer inside guarded, so a throwing
    // handler is caught by the HandlerGuard and never reaches Qt's event loop.
    auto onClick = [this](QAbstractButton* button, void (MainWindow::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    auto onAction = [this](QAction* item, void (MainWindow::*handler)()) {
        connect(item, &QAction::triggered, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    onClick(Filhantering->NyFilButton, &MainWindow::NyFilButtonClick);
    onClick(Filhantering->SaveAsButton, &MainWindow::SaveAsButtonClick);
    onClick(Filhantering->RaderaFilButton, &MainWindow::RaderaFilButtonClick);
    onClick(Filhantering->RaderBiblButton, &MainWindow::RaderBiblButtonClick);
    onClick(Filhantering->UppdateraMaterial, &MainWindow::UppdateraMaterialClick);
    onClick(Filhantering->NyAnvButton, &MainWindow::NyAnvButtonClick);
    onClick(Filhantering->MaterialButton, &MainWindow::MaterialButtonClick);
    onClick(Filhantering->KonverteringsButton, &MainWindow::KonverteringButtonClick);
    onClick(Filhantering->RedigeraUserButton, &MainWindow::RedigeraUserButtonClick);
    onClick(AvslutaButton, &MainWindow::AvslutaClick);
    onAction(Ny1, &MainWindow::NyFilButtonClick);
    // "Öppna" and "Ny" run the same handler.
    onAction(Oppna1, &MainWindow::NyFilButtonClick);
    onAction(SaveAs1, &MainWindow::SaveAsButtonClick);
    onAction(RaderaFil1, &MainWindow::RaderaFilButtonClick);
    onAction(RaderaBibl1, &MainWindow::RaderBiblButtonClick);
    onAction(Materialdata1, &MainWindow::MaterialButtonClick);
    onAction(Konvertering1, &MainWindow::KonverteringButtonClick);
    onAction(Avsluta1, &MainWindow::AvslutaClick);
    onAction(Manual1, &MainWindow::Manual1Click);
    onAction(Vattendata1, &MainWindow::Vattendata1Click);
    onAction(Om1, &MainWindow::Om1Click);
    onClick(StrackInMatning->StrackSoek, &MainWindow::StrackSoekClick);
    onClick(StrackInMatning->KopiaStracka, &MainWindow::KopiaStrackaClick);
    wireRadiatorList();
    connect(Filhantering->UserComboBox, &QComboBox::textActivated, this,
            [this] { guarded([this] { UserComboBoxClick(); }); });
    Filhantering->onUserDoubleClick = [this] { guarded([this] { UserComboBoxDblClick(); }); };
    // currentChanged reports a change that has already happened. That is why the page being left
    // comes from shownPage_, and why a refused change is undone by setting the old index back. The
    // blocker keeps that reversal from re-entering this lambda. shownPage_ only advances when a
    // change is accepted.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        const int leaving = shownPage_;
        if (!PageControl1Changing(leaving)) {
            // Entering the next page would clear the pending flag and the edit would never be saved.
            const QSignalBlocker block(PageControl1);
            PageControl1->setCurrentIndex(leaving);
            return;
        }
        shownPage_ = page;
        PageControl1Change();
    });
}

void MainWindow::setProjectControlsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             Filhantering->SaveAsButton, Filhantering->KopieraInFil, SearchFelSpeedButton, VisaFelButton})
        control->setEnabled(enabled);
    for (QAction* item : {SaveAs1, KopieraInFil1, Sk1, Visa1})
        item->setEnabled(enabled);
}

void MainWindow::FormCreate(const QStringList& arguments, const std::function<void()>& releaseSplash) {
    // This repeats the constructor's copies from the services, so the state matches them at
    // start-up.
    state_.DecimalPointFlag = services_.decimalPointFlag;
    setWindowTitle(windowTitle() + QStringLiteral(" Version ") + QString::fromLatin1(ProgramVersion));
    state_.ProgramDir = services_.programDir;
    // The splash is released before any step below that can show a message box.
    if (releaseSplash)
        releaseSplash();
    StrackInMatning->MaxAntal->setText(QString::number(MaxSections));
    // Qt scales the window by the screen's factor and reports 96 logical dots per inch at any
    // factor: the screen's own pixels per inch are the two together (144 at 1.5).
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    // The pixel count is rounded, not truncated. For example, 96 logical dots per inch at a ratio
    // of 1.25 gives 120. A window with no screen at all falls back to the widget's own logical
    // value.
    const int pixelsPerInch =
        shownOn
            ? static_cast<int>(std::nearbyint(shownOn->logicalDotsPerInchY() * shownOn->devicePixelRatio()))
            : logicalDpiY();
    Filhantering->Pixels->setText(QStringLiteral("Din skärmupplösning är ") + QString::number(pixelsPerInch) +
                                  QStringLiteral(" pixels / tum"));
    // Each start-up step has its own guard, so a failing register listing does not keep the users
    // file from loading, and neither keeps a project argument from opening.
    guarded([this] { VisaMaterial(); });
    guarded([this] {
        state_.UsersFilePath = usersFilePath(state_.ProgramDir);
        setItems(Filhantering->UserComboBox, openOrCreateUsersFile(state_.UsersFilePath), true);
    });
    // Argument 0 is the program itself. A second argument names a project, which is made absolute
    // before it is bound, and only then are the side windows pointed at it.
    if (arguments.size() > 1)
        guarded([this, &arguments] {
            FilValKontroll(std::filesystem::absolute(std::filesystem::path(toStd(arguments.at(1)))));
            pointSideWindowsAtProject();
        });
    // The suffixes are appended to the titles as they currently stand, so running FormCreate a
    // second time would append them again.
    AllmIndata->GroupBox1->setTitle(AllmIndata->GroupBox1->title() + QStringLiteral(" - Max antal tecken ") +
                                    QString::number(AllmIndata->Anl1->maxLength()) +
                                    QStringLiteral(" per rad"));
    AllmIndata->GroupBox2->setTitle(AllmIndata->GroupBox2->title() + QStringLiteral(" - Max antal tecken ") +
                                    QString::number(AllmIndata->Sign->maxLength()));
    StrackInMatning->InfoStracka->setText(StrackInMatning->InfoStracka->text() + QStringLiteral(" - Max ") +
                                          QString::number(StrackInMatning->StrakInfo->maxLength()) +
                                          QStringLiteral(" tkn"));
}

void MainWindow::noProjectMessage() {
    services_.prompter.beep();
    services_.prompter.message(QStringLiteral("Fil måste väljas före hantering av data"));
}

bool MainWindow::requireOpenProject() {
    if (state_.FileOpenFlag)
        return true;
    noProjectMessage();
    return false;
}

bool MainWindow::PageControl1Changing(int leavingPage) {
    // guarded absorbs any exception from the save, leaving the page's changed flag set.
    // pendingEditOf then reports the edit as pending, so the tab change is refused.
    guarded([this, leavingPage] { SkallSparaTest(leavingPage); });
    // An edit that could not be saved keeps its page, whatever stopped the save.
    return !pendingEditOf(leavingPage);
}

bool MainWindow::pendingEditOf(int page) const {
    // With no project open, nothing can be pending, so page changes and closing are never held.
    if (!state_.FileOpenFlag)
        return false;
    switch (page) {
    // On the file page, the only edit that counts as pending is the print settings.
    case FilePage:
        return state_.PrintSettingsChanged;
    case GeneralPage:
        return state_.GeneralInputChanged;
    case SectionPage:
        return state_.SectionInputChanged;
    default:
        return false;
    }
}

void MainWindow::PageControl1Change() {
    guarded([this] {
        switch (PageControl1->currentIndex()) {
        case ReviewPage:
            enterReviewPage();
            break;
        case CalcPage:
            // The calculation page only clears its two output boxes, and only when a project is
            // open.
            if (requireOpenProject()) {
                // The window's repaint below shows both; a repaint of its own here would paint the
                // whole page before it is laid out.
                Kalkyl->Aktion->clear();
                Kalkyl->Utskrifter->clear();
            }
            break;
        case SectionPage:
            enterSectionPage();
            break;
        case GeneralPage:
            enterGeneralPage();
            break;
        case ChangesPage:
            enterChangesPage();
            break;
        default:
            break;
        }
    });
    // Showing the page posted layout requests up to the window, and the tab widget repaints itself
    // whole once it lays out again: settled first, the one repaint below paints the final layout.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    repaint();
    // Showing the page asked each of its widgets to paint later; the repaint has just painted them
    // all (or, on a window not yet shown, showing it will), and a second paint of the whole page
    // would double the cost of every page change.
    if (QWidget* page = PageControl1->currentWidget(); page && isVisible() && updatesEnabled()) {
        QCoreApplication::removePostedEvents(page, QEvent::UpdateLater);
        for (QWidget* widget : page->findChildren<QWidget*>())
            QCoreApplication::removePostedEvents(widget, QEvent::UpdateLater);
    }
}

void MainWindow::enterReviewPage() {
    // When none of the three views is chosen, the input list is chosen by default.
    if (!Granska->viewChosen())
        Granska->IndatListButton->setChecked(true);
    if (state_.FileOpenFlag) {
        Granska->VentilFortButton->setEnabled(true);
        // When the project's error file resolves to an existing file, the path and material check
        // boxes are cleared and disabled before the view is filled.
        if (resolveExisting(state_.project().errors())) {
            for (QCheckBox* box : {Granska->DimWayCheckBox, Granska->MtrlCheckBoxVal}) {
                box->setChecked(false);
                box->setEnabled(false);
            }
        }
        Granska->refillView();
        return;
    }
    // With no project, the valve list and both check boxes are unavailable, and the user is told
    // to choose a file.
    Granska->VentilFortButton->setEnabled(false);
    Granska->MtrlCheckBoxVal->setEnabled(false);
    Granska->DimWayCheckBox->setChecked(false);
    Granska->DimWayCheckBox->setEnabled(false);
    noProjectMessage();
}

void MainWindow::enterSectionPage() {
    auto* page = StrackInMatning;
    page->Startnr->setFocus();
    if (!state_.FileOpenFlag)
        noProjectMessage();
    // "Ny sträcka" is only enabled while the section count is below MaxSections.
    page->NyStracka->setEnabled(state_.SectionCount < MaxSections);
    // Refreshing the page is no change of the input: the results stay as valid as they were.
    const bool calcValid = state_.CalcValidFlag;
    // Empty numeric boxes get "0" (and the reduction factor gets "1"), so the page never shows an
    // empty number.
    for (QLineEdit* edit :
         {page->OvergKod, page->Langd, page->Flode, page->SpecMotst, page->KSI, page->Bojar})
        if (edit->text().isEmpty())
            edit->setText(QStringLiteral("0"));
    if (page->RedFakt->text().isEmpty())
        page->RedFakt->setText(QStringLiteral("1"));
    page->StrackNr->setText(QString::number(state_.CurrentSection));
    if (state_.FileOpenFlag) {
        // The section is read from the file first, then the page is refreshed from what was read.
        page->LaesFraanStrackFil();
        page->Uppfriska();
        state_.NumberCheckOk = true;
    }
    state_.CalcValidFlag = calcValid;
}

void MainWindow::enterGeneralPage() {
    if (!state_.FileOpenFlag)
        noProjectMessage();
    // CheckBox4Click may change CalcValidFlag. The flag is saved here and restored after the call,
    // so merely entering the page does not mark results invalid.
    const bool calcValid = state_.CalcValidFlag;
    AllmIndata->CheckBox4Click();
    state_.CalcValidFlag = calcValid;
    AllmIndata->Anl->setFocus();
    AllmIndata->UppfriskaIndata();
}

void MainWindow::enterChangesPage() {
    Generellt->ValMtrlComboBoxChange();
    if (!state_.FileOpenFlag)
        return;
    const auto sections = readAllRecords<SectionRecord>(state_.project().sections());
    std::vector<std::string> materials;
    // Record 0 of the section file is skipped. Only records from index 1 onward add their pipe
    // material to the list.
    for (std::size_t j = 1; j < sections.size(); ++j)
        materials.push_back(sections[j].PipeMaterial);
    Generellt->addPipeMaterials(materials);
}

bool MainWindow::SkallSparaTest() {
    return SkallSparaTest(PageControl1->currentIndex());
}

bool MainWindow::SkallSparaTest(int page) {
    const bool open = state_.FileOpenFlag;
    // The print settings are saved with the general record.
    if (page == FilePage && state_.PrintSettingsChanged && open && !AllmIndata->SparaAllmIndata())
        return false;
    if (page == GeneralPage && state_.GeneralInputChanged && open && !AllmIndata->SparaAllmIndata())
        return false;
    if (page == SectionPage && state_.SectionInputChanged && open && !StrackInMatning->SparaTillStrackFil())
        return false;
    // Entering the calculation page re-reads whether the stored results are valid from the general
    // record. A nonzero ResultsValid means valid.
    if (page == CalcPage && open)
        state_.CalcValidFlag = readGeneralLenient(state_.project().general()).ResultsValid != 0;
    // The revision stamp is written only for a project that is open and not new. The date comes
    // from the services' clock and is saved with the general record.
    if (state_.RevisionStampPending && open && !state_.NewProjectFlag) {
        AllmIndata->RevDatum->setText(platform::shortDateText(services_.clock.today()));
        // The new date is painted at once, before the save that follows.
        AllmIndata->RevDatum->repaint();
        // A stamp that cannot be written is tried again at the next save test; no edit of the
        // user's hangs on it.
        if (AllmIndata->SparaAllmIndata())
            state_.RevisionStampPending = false;
    }
    return true;
}

void MainWindow::VisaMaterial() {
    const RegisterLists lists = listRegisters(state_.ProgramDir);
    setItems(StrackInMatning->RorMaterialBox, lists.pipes, true);
    setItems(StrackInMatning->VentilValBox, lists.throttleValves, true);
    setItems(StrackInMatning->AventilValBox, lists.shutOffValves, true);
    setItems(StrackInMatning->StyrValBox, lists.controlValves, true);
    setItems(AllmIndata->KopplLednVentil, lists.defaultValves, true);
}

void MainWindow::UppdateraMaterialClick() {
    VisaMaterial();
}

void MainWindow::Om1Click() {
    if (!AboutBox)
        return;
    if (auto* version = AboutBox->findChild<QLabel*>("Version"))
        version->setText(QStringLiteral("Version ") + QString::fromLatin1(ProgramVersion));
    services_.dialogs.exec(*AboutBox);
}

void MainWindow::AvslutaClick() {
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    auto& prompter = services_.prompter;
    prompter.beep();
    if (!prompter.askYesNo(QStringLiteral("Avsluta programmet ?"))) {
        event->ignore();
        return;
    }
    // An input to mend keeps the program open; an edit that cannot be written is given up only
    // when the user says so, so a failing disk never holds the program open for good.
    bool mendable = false;
    // closeEvent does not run inside the guard, so the save test's exceptions are caught here,
    // each with its own message.
    try {
        SkallSparaTest();
    } catch (const ConversionError& e) {
        prompter.message(platform::errorMessage(e), platform::MessageKind::Error);
        platform::focusRefusedField(e);
        mendable = true;
    } catch (const InputError& e) {
        prompter.beep();
        prompter.message(platform::errorMessage(e), platform::MessageKind::Error);
        mendable = true;
    } catch (const CalcError& e) {
        prompter.message(platform::errorMessage(e), platform::MessageKind::Error);
        mendable = true;
    } catch (const std::exception& e) {
        prompter.message(platform::errorMessage(e), platform::MessageKind::Error);
    }
    // Only the page showing is checked, because SkallSparaTest() above tested only that page.
    if (pendingEditOf(PageControl1->currentIndex())) {
        if (mendable || !prompter.askYesNo(QStringLiteral("Ändringen kunde inte sparas.\rAvsluta ändå ?"),
                                           platform::MessageKind::Warning)) {
            event->ignore();
            return;
        }
    }
    // The two side windows are closed with the main window; a refused close never reaches this
    // point.
    Form2->close();
    Form3->close();
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are inspected; every other event passes on unchanged.
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter is installed on the whole application, so keys aimed at other windows (side
    // windows, dialogs) pass through untouched.
    if (!widget || widget->window() != this)
        return QMainWindow::eventFilter(watched, event);
    // Consumed here, so a focused spin or combo box does not also move.
    switch (static_cast<QKeyEvent*>(event)->key()) {
    // F1 opens the manual from anywhere in this window and is consumed.
    case Qt::Key_F1:
        guarded([this] { Manual1Click(); });
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Elsewhere the keys are the focused control's own (the review grid scrolls).
        if (PageControl1->currentIndex() != SectionPage)
            break;
        // PageUp shows the previous section, PageDown the next.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_PageUp)
            guarded([this] { StrackInMatning->BlaeddraUpClick(); });
        else
            guarded([this] { StrackInMatning->BlaeddraDownClick(); });
        return true;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::startCompanion(const QString& program, const QString& failure) {
    Filhantering->MaterialButton->repaint();
    Filhantering->RedigeraUserButton->repaint();
    const auto path = resolveOrNew(state_.ProgramDir / toStd(program));
    // Only a failed start is reported, with the program-specific message its caller gave.
    if (!services_.shell.startProgram(toQt(path.string()))) {
        services_.prompter.beep();
        services_.prompter.message(failure, platform::MessageKind::Error);
    }
}

void MainWindow::MaterialButtonClick() {
    startCompanion(
        QStringLiteral("Korpade.exe"),
        QStringLiteral(
            "Misslyckades med att starta KORPADE.exe.\rFinns programmet i samma bibliotek som VESKLAR?"));
}

void MainWindow::KonverteringButtonClick() {
    startCompanion(
        QStringLiteral("Tramsel.exe"),
        QStringLiteral(
            "Misslyckades med att starta Tramsel.exe.\rFinns programmet i samma bibliotek som VESKLAR?"));
}

void MainWindow::RedigeraUserButtonClick() {
    startCompanion(
        QStringLiteral("Dunabel.exe"),
        QStringLiteral(
            "Misslyckades med att starta Dunabel.exe.\rFinns programmet i samma bibliotek som VESKLAR?"));
}

void MainWindow::openHelpDocument(const QString& document, const QString& missing) {
    const auto wanted = state_.ProgramDir / "Manualer" / toStd(document);
    const auto found = resolveExisting(wanted);
    // ManualFil is set even when the document is missing, to the path that was looked for.
    ManualFil = toQt((found ? *found : wanted).string());
    if (!found) {
        services_.prompter.beep();
        services_.prompter.message(missing);
        return;
    }
    // Opening is left to the shell's document handler. A failure suggests that the PDF reader is
    // missing.
    if (!services_.shell.openDocument(ManualFil))
        services_.prompter.message(QStringLiteral("Finns Acrobat Reader i datorn?"));
}

void MainWindow::Manual1Click() {
    // "Vesklar" + the major version; version 1 had no number in the name.
    const int major = static_cast<int>(parseNumber(ProgramVersion));
    const QString name = QStringLiteral("Vesklar") + (major == 1 ? QString() : QString::number(major)) +
                         QStringLiteral(".pdf");
    openHelpDocument(name, QStringLiteral("Hittar ej manual"));
}

void MainWindow::Vattendata1Click() {
    openHelpDocument(QStringLiteral("Glykol.pdf"), QStringLiteral("Hittar ej vattendata"));
}

} // namespace vesklar::ui

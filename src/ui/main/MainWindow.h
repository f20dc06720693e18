#pragma once

#include <QMainWindow>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/ProjectLock.h"
#include "platform/ErrorGuard.h"
#include "reports/ReportFrame.h"
#include "reports/ReportPrinter.h"
#include "ui/main/ProgramState.h"

class QAction;
class QDialog;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace vesklar {
class IoError;
}

namespace vesklar::platform {
struct AppServices;
}

namespace vesklar::ui {

class GeneralDataPage;
class FileHandlingPage;
class GeneralChangesPage;
class ReviewListsPage;
class CalculationPage;
class SectionInputPage;
class FolderDialog;
class ErrorListWindow;
class RadiatorListWindow;
class FileListDialog;
class SectionSearchDialog;
class MultiCopyDialog;

// The main window: six pages of project input, calculation and review, composed of one class per
// page. Construction builds every control and the side windows; FormCreate runs the start-up.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    enum Page { FilePage = 0, GeneralPage, SectionPage, CalcPage, ReviewPage, ChangesPage };

    MainWindow(platform::AppServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up steps, once every window exists. arguments as QCoreApplication::arguments().
    void FormCreate(const QStringList& arguments, const std::function<void()>& releaseSplash = {});
    // The about box lives in the application layer; main() hands it over.
    void setAboutBox(QDialog* aboutBox) { AboutBox = aboutBox; }

    ProgramState& state() { return state_; }
    platform::AppServices& services() { return services_; }
    std::string DecimalFormat(std::string_view text) const { return state_.decimal(text); }

    // Pages and side windows.
    QTabWidget* PageControl1 = nullptr;
    FileHandlingPage* Filhantering = nullptr;
    GeneralDataPage* AllmIndata = nullptr;
    SectionInputPage* StrackInMatning = nullptr;
    CalculationPage* Kalkyl = nullptr;
    ReviewListsPage* Granska = nullptr;
    GeneralChangesPage* Generellt = nullptr;
    ErrorListWindow* Form2 = nullptr;
    FileListDialog* MyFilDlg = nullptr;
    FolderDialog* ChooseDirForm = nullptr;
    QDialog* AboutBox = nullptr;
    RadiatorListWindow* Form3 = nullptr;
    SectionSearchDialog* StrakDlg = nullptr;
    MultiCopyDialog* SubBox = nullptr;

    // Above the pages.
    QLabel* VisaFilNamn = nullptr;
    QToolButton* SearchFelSpeedButton = nullptr;
    QPushButton* VisaFelButton = nullptr;
    QPushButton* AvslutaButton = nullptr;

    // Menu items.
    QAction* Ny1 = nullptr;
    QAction* Oppna1 = nullptr;
    QAction* SaveAs1 = nullptr;
    QAction* KopieraInFil1 = nullptr;
    QAction* RaderaFil1 = nullptr;
    QAction* RaderaBibl1 = nullptr;
    QAction* Materialdata1 = nullptr;
    QAction* Konvertering1 = nullptr;
    QAction* Avsluta1 = nullptr;
    QAction* Sk1 = nullptr;
    QAction* Visa1 = nullptr;
    QAction* Manual1 = nullptr;
    QAction* Vattendata1 = nullptr;
    QAction* Om1 = nullptr;

    // The path of the document last opened from the help menu.
    QString ManualFil;

    // Page changes.
    // Runs the save test of the page being left; false when its edit could not be saved, so the
    // page stays with the edit pending.
    bool PageControl1Changing(int leavingPage);
    void PageControl1Change();
    // The save test, for the page given (the page showing by default); false when the page's edit
    // could not be saved and is still pending, so the step that asked stops.
    bool SkallSparaTest();
    bool SkallSparaTest(int page);
    // Whether the page holds input of the open project not yet saved.
    bool pendingEditOf(int page) const;

    // Project operations.
    void NyFilButtonClick();
    // Binds the project named by `chosen` (any extension), opening or creating it. False when
    // another window holds it: the user is told, and this window stays as it was.
    bool FilValKontroll(const std::filesystem::path& chosen);
    void ResetDialog();
    void SaveAsButtonClick();
    void RaderaFilButtonClick();
    void RaderBiblButtonClick();

    // Registers and users.
    void VisaMaterial();
    void UppdateraMaterialClick();
    void NyAnvButtonClick();
    void UserInfoUpDate();
    void UserComboBoxClick();
    void UserComboBoxDblClick();

    // Companion programs and documents.
    void MaterialButtonClick();
    void KonverteringButtonClick();
    void RedigeraUserButtonClick();
    void Manual1Click();
    void Vattendata1Click();

    void Om1Click();
    void AvslutaClick();

    // Section search: shows the search dialog and searches the section file. The result is in
    // state().SearchDialogOk, SearchStart and SearchEnd and, for the section found, in the
    // dialog's section-number box. A section number that is no whole number throws
    // ConversionError. The callers save pending input first.
    void DialogBoxRutin();
    // The section a successful search found: the number in the dialog's section-number box,
    // else the first section from SearchStart to SearchEnd; 0 = none.
    int searchedSection();
    // The section page's "Sök" and "En sträcka".
    void StrackSoekClick();
    void KopiaStrackaClick();

    // The multi-section copy from the section page and the copy-in of another project.
    void SubrutinButtonClick();
    void KopieraInFilClick();

    // The calculation run and the error list.
    void BeraeknaClick();
    void SearchFelSpeedButtonClick();
    void SearchFel();
    void VisaFelSpeedButton1Click();
    void VisaFel();
    // Opens the section of the error double-clicked in the error list window.
    void FelAendra();
    // The review page's print button: the printer set-up, then the report of the view shown.
    void UtskriftButtonClick();
    // The printer the reports draw on, made once by the services.
    reports::ReportPrinter& reportPrinter();
    // The print settings as the file and general pages show them, saved or not.
    reports::PrintSettings printSettings() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void wireHandlers();
    // The radiator list window's ties to the pages (RadiatorListLink.cpp).
    void wireRadiatorList();
    void setProjectControlsEnabled(bool enabled);
    // Leaves the window with no project open; the path label shows the given text.
    void closeProject(const QString& pathLabel);
    // Empties the section page, with no edit pending.
    void emptySectionPage();
    // Closes the open project when base names it (the same files on disk); true then.
    bool closeIfOpenProject(const std::filesystem::path& base);
    void openProjectFiles();
    bool createProject();
    // A name no project can have, or (with wholeProject) a file of the project's set that is no
    // regular file: says so, naming the path; true then.
    bool refuseUnusableName(const std::filesystem::path& path, bool wholeProject = false);
    // Finishes or takes back an interrupted save onto the project whose lock is held, telling the
    // user in one line; false when it could not be finished, and the project must not be used yet.
    bool recoverInterruptedSave(const ProjectLock& lock);
    // The lock of the project at `base` for a command that `refused` ("öppnas", ...) names; nullopt
    // when another window holds it, after telling the user so.
    std::optional<ProjectLock> takeProjectLock(const std::filesystem::path& base, const QString& refused);
    // A base name too long for the files a save stages beside it: says so, naming the project; true
    // then.
    bool refuseLongName(const std::filesystem::path& base);
    // A project file shorter than one record: says so, naming it; true then.
    bool refuseDamagedFile(const std::filesystem::path& file, std::size_t recordSize);
    void pointSideWindowsAtProject();
    // One warning that the users file failed; the operation goes on without it.
    void usersFileMessage(const IoError& error);
    void enterSectionPage();
    void enterGeneralPage();
    void enterReviewPage();
    void enterChangesPage();
    void noProjectMessage();
    // True when a project is open; otherwise says that one must be chosen first.
    bool requireOpenProject();
    // Saves pending section input, runs the search under the caption after propose() has
    // filled the emptied boxes, and gives the section found; 0 = none.
    int searchWithDialog(const QString& caption, const std::function<void()>& propose);
    void startCompanion(const QString& program, const QString& failure);
    void openHelpDocument(const QString& document, const QString& missing);

    // The review page's print button (ReviewPrint.cpp).
    void wirePrintHandlers();

    // Multi-section copy (MainWindowMultiCopy.cpp).
    void wireMultiCopy();
    // A copy from the modeless copy dialog: the numbering guard and the save test run first, and
    // the section page shows the last section afterwards.
    void runCopyFromModelessDialog(const std::function<void()>& copy);
    // The save test, and the section page's pending edit saved; false when an edit stays pending.
    bool saveBeforeCopy();
    // The section count read again, the last section shown, "Ny sträcka" as the count allows.
    void followAppendedSections();

    // Calculation run and error search (MainWindowCalculation.cpp).
    void wireCalculationHandlers();
    void showErrorList();
    void printChosenReports();
    void followSectionFile();
    void markResultsNotValid() noexcept;
    void followShownSection(const std::optional<std::string>& startNode);
    // The start node of the section the section page shows, as stored; nullopt when none is.
    std::optional<std::string> shownSectionStart();
    // After a check or calculation that may have reordered the file: the section page follows its
    // section, and the review list shown is filled again.
    void followFileAfterCheck(const std::optional<std::string>& shownStart);
    void reloadSectionPage();
    void showSectionPageQuietly();

    platform::AppServices& services_;
    // Runs a handler the user triggered inside the error guard.
    platform::HandlerGuard guarded;
    ProgramState state_;
    int shownPage_ = FilePage;
    // The open dialog's initial folder and file name, as the users box or "Spara som" left them.
    QString openDialogFolder_;
    QString openDialogFileName_;
    std::unique_ptr<reports::ReportPrinter> reportPrinter_;
    // The lock of the open project: no other copy of the program opens, replaces or deletes it
    // while this window has it open.
    std::optional<ProjectLock> projectLock_;
};

} // namespace vesklar::ui

// A walk over every window and dialog of the program, filled with the longest values a user
// meets, that fails on any text its widget shows cut.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "app/AboutBox.h"
#include "model/RecordFile.h"
#include "platform/QtReportPrinter.h"
#include "platform/QtServices.h"
#include "support/HeatLossFiles.h"
#include "support/RecordingPrinter.h"
#include "support/SampleData.h"
#include "ui/CutTexts.h"
#include "ui/main/CalculationPage.h"
#include "ui/main/ErrorListWindow.h"
#include "ui/main/FileHandlingPage.h"
#include "ui/main/GeneralChangesPage.h"
#include "ui/main/GeneralDataPage.h"
#include "ui/main/ReviewListsPage.h"
#include "ui/main/SectionInputPage.h"
#include "ui/main/SectionSearchDialog.h"
#include "ui/MainWindowFixture.h"
#include "ui/side/FileListDialog.h"
#include "ui/side/FolderDialog.h"
#include "ui/side/MultiCopyDialog.h"
#include "ui/side/RadiatorListWindow.h"

namespace vesklar::test {
namespace {

using ui::MainWindow;

// A node number of the example widened to the 10 characters a node number holds, each still
// its own: "21" becomes "VS00000021".
std::string longNode(const std::string& node) {
    // Pads with zeros to 8 characters after "VS": "21" gets 6 zeros. A node already 8 or more
    // characters long gets no zeros and is kept whole.
    return "VS" + std::string(8 - std::min<std::size_t>(node.size(), 8), '0') + node;
}

// Opens the example project with long texts, already calculated, in a main window. Each public
// member then walks one window or dialog and checks it with cutTexts.
class EveryWindowReadable : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // Qt's own dialogs and buttons are in Swedish through the test entry, as main() sets them up.
        writeSampleRegisters(programDir.path());
        // The example project with its texts as long as the fields hold.
        tools::ProjectTable villa = sampleVilla();
        // The project's texts are lengthened here, and every section gets long node numbers and an
        // info text if it had none.
        villa.general.PlantName1 = "Brf Ekbackens Trädgårdsstad hus 14, Björkvägen 14-22, Uppsala";
        villa.general.PlantName2 = "Radiatorsystem 60/40 °C, två plan med källare och undercentral";
        villa.general.Signature = "Kristina Berglund-Söderström";
        for (SectionRecord& s : villa.sections) {
            s.StartNode = longNode(s.StartNode);
            s.EndNode = longNode(s.EndNode);
            if (s.InfoText.empty())
                s.InfoText = "Kopplingsledning till radiator i vardagsrummet";
        }
        // The project sits in nested folders under projects, which must exist before writeProject
        // writes into them.
        std::filesystem::create_directories(base.parent_path());
        tools::writeProject(villa, base);
        start({path(ProjectFiles{base}.general())});
        showActive();
        // Checked and calculated as "Beräkna" does, so every list holds results.
        services->makeReportPrinter = [](QWidget*) -> std::unique_ptr<reports::ReportPrinter> {
            return std::make_unique<RecordingPrinter>();
        };
        showPage(MainWindow::CalcPage);
        // The run can show the error list window Form2, which is closed again so the walk starts
        // from the main window alone.
        form->Kalkyl->Beraekna->click();
        form->Form2->close();
        showPage(MainWindow::FilePage);
        // Messages from set-up are cleared so the checks that follow see only their own.
        prompter.clear();
    }

    void expectReadable(QWidget* window, const std::string& what) {
        // Pending layout and resize events are processed first, so the widgets are measured at
        // their final geometry.
        QApplication::processEvents();
        const std::vector<CutText> cuts = cutTexts(window);
        EXPECT_TRUE(cuts.empty()) << what << ":\n" << describe(cuts);
    }

    // Runs open(), which shows a modal window, checks that window once it is laid out and ready
    // (a file dialog lists its folder while it is open) and closes it.
    void expectModalReadable(const std::function<void()>& open, const std::string& what,
                             const std::function<bool(QWidget*)>& ready = {}) {
        // open() blocks in the modal window's own event loop, so the check runs from a timer that
        // fires every 20 ms inside that loop. seen makes sure the window is checked only once.
        // Closing it makes open() return. If no modal window ever appears, open() returns on its
        // own and seen stays false.
        bool seen = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || seen)
                return;
            seen = true;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(modal)) << what;
            if (ready) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return ready(modal); })) << what << ": never ready";
            }
            QApplication::processEvents();
            expectReadable(modal, what);
            // A dialog is ended with done(Rejected) so its exec returns. Any other modal widget is
            // closed.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(QDialog::Rejected);
            else
                modal->close();
        });
        timer.start();
        open();
        EXPECT_TRUE(seen) << what << ": no window was shown";
    }

    static std::string sizeText(const QSize& size) {
        return std::to_string(size.width()) + "x" + std::to_string(size.height());
    }

    // A side window at the size it opens at, its smallest size and a large one.
    void expectReadableAtSizes(QWidget* window, const std::string& what) {
        // The three sizes are the one the window opened at, the larger of its minimum size hint
        // and its minimum size, and 1200×800. The window is resized back afterwards so later rows
        // see it as before.
        const QSize opened = window->size();
        for (const QSize& size :
             {opened, window->minimumSizeHint().expandedTo(window->minimumSize()), QSize(1200, 800)}) {
            window->resize(size);
            expectReadable(window, what + " " + sizeText(window->size()));
        }
        window->resize(opened);
    }

public:
    // --- The rows of the walk ------------------------------------------------------------------

    void mainPages() {
        // Four main-window sizes, from 740×514 upward. The page loop relies on the page numbers
        // from FilePage to ChangesPage being consecutive.
        for (const QSize size : {QSize(740, 514), QSize(1000, 700), QSize(1024, 768), QSize(1920, 1080)}) {
            form->resize(size);
            QApplication::processEvents();
            const std::string at = sizeText(size) + " ";
            for (int p = MainWindow::FilePage; p <= MainWindow::ChangesPage; ++p) {
                showPage(p);
                expectReadable(form.get(), at + form->PageControl1->widget(p)->objectName().toStdString());
            }
            calculation(at);
            reviewViews(at);
            generalChanges(at);
            showPage(MainWindow::FilePage);
        }
    }

    // The calculation page after a run that printed all four reports: its status and one line
    // for each report.
    void calculation(const std::string& at) {
        // The printer factory is set again here so this run also prints into a RecordingPrinter.
        services->makeReportPrinter = [](QWidget*) -> std::unique_ptr<reports::ReportPrinter> {
            return std::make_unique<RecordingPrinter>();
        };

        showPage(MainWindow::CalcPage);
        ui::CalculationPage* page = form->Kalkyl;
        // All four report boxes are ticked, so the run prints every report. The Utskrifter line
        // must then mention "Materialmängd", and the Aktion text is shown if it does not.
        for (QCheckBox* box :
             {page->CheckBox1, page->CheckBox2, page->MtrlCheckBox, page->VentilFortCheckBox})
            box->setChecked(true);
        page->Beraekna->click();
        form->Form2->close();
        EXPECT_TRUE(page->Utskrifter->text().contains(QStringLiteral("Materialmängd")))
            << at << page->Aktion->text().toStdString();
        expectReadable(form.get(), at + "calculation page after a run");
        prompter.clear();
    }

    // Each list view is shown on its own: every option turned on is turned off before the next
    // one. The walk ends back on the input list.
    void reviewViews(const std::string& at) {
        showPage(MainWindow::ReviewPage);
        ui::ReviewListsPage* review = form->Granska;
        review->ResultListButton->setChecked(true);
        expectReadable(form.get(), at + "result list");
        review->DimWayCheckBox->setChecked(true);
        expectReadable(form.get(), at + "result list, dimensioning path");
        review->DimWayCheckBox->setChecked(false);
        review->MtrlCheckBoxVal->setChecked(true);
        expectReadable(form.get(), at + "material view");
        review->MtrlCheckBoxVal->setChecked(false);
        review->VentilFortButton->setChecked(true);
        expectReadable(form.get(), at + "valve list");
        review->SortCheckBox->setChecked(true);
        expectReadable(form.get(), at + "valve list, sorted");
        review->SortCheckBox->setChecked(false);
        review->IndatListButton->setChecked(true);
    }

    void generalChanges(const std::string& at) {
        showPage(MainWindow::ChangesPage);
        ui::GeneralChangesPage* changes = form->Generellt;
        // setCurrentIndex alone does not emit activated; Qt emits that only for a user's choice.
        // Emitting it here runs the page's handler as a real choice would.
        const auto choose = [](QComboBox* box, int index) {
            box->setCurrentIndex(index);
            Q_EMIT box->activated(index);
        };
        // For each material kind 1 to 4: the first existing material and the last offered material
        // are chosen when their lists have entries. Kind 0 is restored at the end.
        for (int kind = 1; kind <= 4; ++kind) {
            choose(changes->ValMtrlComboBox, kind);
            if (changes->BefMtrlComboBox->count() > 0)
                choose(changes->BefMtrlComboBox, 0);
            if (changes->MtrlComboBox->count() > 0)
                choose(changes->MtrlComboBox, changes->MtrlComboBox->count() - 1);
            expectReadable(form.get(), at + "general changes, kind " + std::to_string(kind));
        }
        choose(changes->ValMtrlComboBox, 0);
    }

    void errorList() {
        std::vector<ErrorRecord> errors;
        // Each error has 10-character node numbers and a four-digit section number, which are the
        // widest values the list shows.
        const auto add = [&](std::uint8_t kind, int number, const char* message) {
            ErrorRecord e;
            e.Kind = kind;
            e.SectionNumber = static_cast<std::int16_t>(number);
            e.StartNode = "1234567890";
            e.EndNode = "1234567891";
            e.Message = message;
            errors.push_back(e);
        };
        add(0, 1000, "Strypventil klarar ej grundstrypning");
        add(0, 999, "Styrventil har för låg auktoritet");
        add(1, 998, "Sträckan saknar fortsättning");
        // The errors are written to the project's error file before VisaFelButton is clicked.
        writeAllRecords(ProjectFiles{base}.errors(), errors);
        form->VisaFelButton->click();
        ASSERT_TRUE(form->Form2->isVisible());
        expectReadableAtSizes(form->Form2, "error list");
        form->Form2->close();
        // The longest caption it is given: a copy-in that found double numbering.
        form->SubBox->host.showErrorList(QStringLiteral("FELMEDDELANDE - Dubbel numrering i båda filerna"));
        ASSERT_TRUE(form->Form2->isVisible());
        expectReadableAtSizes(form->Form2, "error list of a copy-in");
        form->Form2->close();
    }

    void radiatorList() {
        const std::filesystem::path heatFile = projects / "Plan 1 och 2 med vind.tdi";
        // Long room names and radiator texts. The scripted file chooser hands this file to the
        // next open, which SpeedButton1 starts, and more than two rows must be loaded.
        writeHeatLossFile(heatFile, {{"1014 Vardagsrum med matplats",
                                      {{"Kompakt C22 600x1800 höger", "12500", "10,5", "", "1234567890", 0},
                                       {"Kompakt C33 900x3000", "", "25,5", "4500", "", 0}}},
                                     {"1015 Badrum", {{"Handdukstork 500x1200", "350", "2,5", "", "", 0}}}});
        showPage(MainWindow::SectionPage);
        form->StrackInMatning->VisaRadiatorCheckBox->setChecked(true);
        files.nextOpen(path(heatFile));
        form->Form3->SpeedButton1->click();
        ASSERT_GT(form->Form3->StringGrid1->rowCount(), 2);
        expectReadableAtSizes(form->Form3, "radiator list");
        form->StrackInMatning->VisaRadiatorCheckBox->setChecked(false);
    }

    void multiCopy() {
        ui::MultiCopyDialog* box = form->SubBox;
        // Wide "W" characters and numbers of full length fill each field.
        box->Bokstav->setText(QStringLiteral("WWWWW"));
        box->StartNr->setText(QStringLiteral("WW12345678"));
        box->SlutNr->setText(QStringLiteral("1234567890"));
        box->AnslPunkt->setText(QStringLiteral("8888888888"));
        box->show();
        expectReadableAtSizes(box, "multi-section copy");
        box->hide();
    }

    void search() {
        ui::SectionSearchDialog* dialog = form->StrakDlg;
        // Every combo box in the dialog gets the same wide 10-character text.
        for (QComboBox* box : dialog->findChildren<QComboBox*>())
            box->setEditText(QStringLiteral("WW12345678"));
        dialog->show();
        expectReadableAtSizes(dialog, "section search");
        dialog->hide();
    }

    // Folders with names as long as users give them.
    QString deepFolder() {
        // Folder names as long as real ones. The file of 293 bytes gives the dialogs a long file
        // name to show.
        const std::filesystem::path folder =
            projects / "Kunder 2026" / "Brf Ekbackens Trädgårdsstad" / "Värmesystem hus 14-22";
        std::filesystem::create_directories(folder);
        writeBytes(folder / "Ekbacken radiatorsystem etapp 2.rd1", std::vector<std::uint8_t>(293));
        return path(folder);
    }

    void folderDialog() {
        ui::FolderDialog* dialog = form->ChooseDirForm;
        dialog->setDirectory(deepFolder());
        dialog->show();
        expectReadableAtSizes(dialog, "folder dialog");
        dialog->hide();
    }

    void fileListDialog() {
        ui::FileListDialog* dialog = form->MyFilDlg;
        dialog->setFileName(deepFolder() + QStringLiteral("/Ekbacken radiatorsystem etapp 2.rd1"));
        dialog->show();
        expectReadableAtSizes(dialog, "file-list dialog");
        dialog->hide();
    }

    void messages() {
        // QtPrompter shows real message boxes, each checked while open. The texts break lines with
        // "\r", and each check is named after the first 20 characters of its text.
        platform::QtPrompter real;
        for (const QString& text :
             {QStringLiteral("Valt temperatursystem i TELMARIN och VESKLAR är olika.\rTemp i rörberäkning "
                             "60-40\rTemp i transmissionsberäkning 55-45\rKorrigera systemtemperaturer till "
                             "rätt värde i något av programmen"),
              QStringLiteral("Vattendata i filerna är ej lika\rkontrollera temperatur, viskositet, densitet "
                             "och värmekapacitet"),
              QStringLiteral("Ett skrivfel uppstod för sträckdata.\rKan ej spara sista ändringen")})
            expectModalReadable([&] { real.message(text, platform::MessageKind::Warning); },
                                "message " + text.left(20).toStdString());
        expectModalReadable(
            [&] { real.askYesNo(QStringLiteral("Avsluta programmet ?"), MessageKind::Question); },
            "question");
    }

    // The program's own open and save dialogs, as its buttons open them on the project's folder.
    void fileDialogs() {
        // The scripted chooser passes its calls on to the real one through forwardTo until that is
        // set back to nullptr at the end of this method.
        platform::QtFileChooser real(prompter);
        files.forwardTo = &real;
        // Ready once the folder's files are listed with their sizes and dates.
        const auto listed = [](QWidget* dialog) {
            for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
                if (view->isVisible() && view->model() && view->model()->rowCount(view->rootIndex()) > 0 &&
                    !view->model()->index(0, 3, view->rootIndex()).data().toString().isEmpty())
                    return true;
            return false;
        };
        const std::pair<const char*, QAbstractButton*> buttons[] = {
            {"Öppna", form->Filhantering->NyFilButton},
            {"Spara som", form->Filhantering->SaveAsButton},
            {"Kopiera In Fil", form->Filhantering->KopieraInFil},
            {"Radera Fil", form->Filhantering->RaderaFilButton},
        };
        showPage(MainWindow::FilePage);
        // The button is copied into clicked so the lambda captures a plain pointer by value.
        for (const auto& [name, button] : buttons) {
            QAbstractButton* clicked = button;
            expectModalReadable([clicked] { clicked->click(); }, std::string("file dialog ") + name, listed);
        }
        // A heat-loss file in the project's own folder, for the dialog that the radiator list's
        // SpeedButton1 opens.
        const std::filesystem::path heatFile = base.parent_path() / "Plan 1 och 2 med vind.tdi";
        writeHeatLossFile(heatFile, {{"1014 Vardagsrum", {{"C22 600x1000", "1000", "2,5", "", "", 0}}}});
        form->StrackInMatning->VisaRadiatorCheckBox->setChecked(true);
        expectModalReadable([this] { form->Form3->SpeedButton1->click(); }, "file dialog heat-loss file",
                            listed);
        form->StrackInMatning->VisaRadiatorCheckBox->setChecked(false);
        files.forwardTo = nullptr;
        prompter.clear();
    }

    void printDialog() {
        QPrinter printer;
        // The dialog is held by the returned owner and is destroyed when this method ends.
        const auto dialog = platform::printerSetUpDialog(printer, form.get());
        dialog->show();
        expectReadable(dialog.get(), "print dialog");
        dialog->hide();
    }

    void aboutBox() {
        app::AboutBox about(form.get());
        about.show();
        expectReadable(&about, "about box");
    }

    // The project's base path. ProjectFiles derives the general and error file names from it.
    std::filesystem::path base = projects / "Kunder 2026" / "Ekbacken radiatorsystem etapp 2";
};

// All rows run in one test, in order, on the same main window and project, so each row starts from
// the state the rows before it left.
TEST_F(EveryWindowReadable, NoTextIsShownCut) {
    // Each row names a window; a row is off only while the window is being mended elsewhere.
    const struct {
        const char* window;
        void (EveryWindowReadable::*walk)();
        bool on;
    } rows[] = {
        {"main window pages", &EveryWindowReadable::mainPages, true},
        {"error list", &EveryWindowReadable::errorList, true},
        {"radiator list", &EveryWindowReadable::radiatorList, true},
        {"multi-section copy", &EveryWindowReadable::multiCopy, true},
        {"section search", &EveryWindowReadable::search, true},
        {"folder dialog", &EveryWindowReadable::folderDialog, true},
        {"file-list dialog", &EveryWindowReadable::fileListDialog, true},
        {"messages", &EveryWindowReadable::messages, true},
        {"file dialogs", &EveryWindowReadable::fileDialogs, true},
        {"print dialog", &EveryWindowReadable::printDialog, true},
        {"about box", &EveryWindowReadable::aboutBox, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.window);
        if (!row.on) {
            // A skipped row is printed in gtest's own style so it shows in the run's output.
            std::cout << "[ SKIPPED  ] " << row.window << '\n';
            continue;
        }
        (this->*row.walk)();
    }
}

} // namespace
} // namespace vesklar::test

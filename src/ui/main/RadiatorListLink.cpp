// What the radiator list window reads from and writes into the main window's pages.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>

#include "ui/main/Controls.h"
#include "ui/main/FileHandlingPage.h"
#include "ui/main/GeneralDataPage.h"
#include "ui/main/MainWindow.h"
#include "ui/main/SectionInputPage.h"
#include "ui/side/RadiatorListWindow.h"

namespace vesklar::ui {

void MainWindow::wireRadiatorList() {
    StrackInMatning->showRadiatorList = [this](bool shown) {
        if (!shown) {
            Form3->close();
            return;
        }
        Form3->show();
        Form3->raise();
    };
    RadiatorListHost& host = Form3->host;
    host.projectPath = [this] { return state_.FileOpenFlag ? state_.ProjectPath : std::filesystem::path(); };
    host.temperatures = [this] {
        return std::pair{AllmIndata->TilloppsTemp->text(), AllmIndata->ReturTemp->text()};
    };
    // A transfer belongs to the section on the section page: shown on another page it would
    // be dropped by the next load of the section.
    host.showSectionPage = [this] {
        if (PageControl1->currentIndex() != SectionPage)
            PageControl1->setCurrentIndex(SectionPage);
        return PageControl1->currentIndex() == SectionPage;
    };
    host.transferInputs = [this] {
        return RadiatorTransferInputs{AllmIndata->TilloppsTemp->text(), AllmIndata->ReturTemp->text(),
                                      AllmIndata->Varmekapaciteten->text(), AllmIndata->flowUnit(),
                                      StrackInMatning->Startnr->text()};
    };
    host.writeSection = [this](const QString& flow, const QString& volume) {
        StrackInMatning->takeOverRadiator(flow, volume);
    };
    // The folder the project open dialog would start in.
    host.projectDialogFolder = [this] {
        if (!Filhantering->UserComboBox->currentText().isEmpty())
            return openDialogFolder_;
        return toQt((state_.FileOpenFlag ? state_.ProjectPath.parent_path() : state_.ProgramDir).string());
    };
    host.closed = [this] {
        const QSignalBlocker block(StrackInMatning->VisaRadiatorCheckBox);
        StrackInMatning->VisaRadiatorCheckBox->setChecked(false);
    };
    host.printSettings = [this] { return printSettings(); };
    host.printer = [this]() -> reports::ReportPrinter& { return reportPrinter(); };
}

} // namespace vesklar::ui

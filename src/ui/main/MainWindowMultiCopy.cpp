// The main window's side of the multi-section copy and of the copy-in of another project.

#include <QAction>
#include <QPushButton>

#include "model/RecordFile.h"
#include "platform/AppServices.h"
#include "ui/main/ErrorListWindow.h"
#include "ui/main/FileHandlingPage.h"
#include "ui/main/MainWindow.h"
#include "ui/main/SectionInputPage.h"
#include "ui/side/MultiCopyDialog.h"

namespace vesklar::ui {

void MainWindow::wireMultiCopy() {
    SubBox->host.projectPath = [this] {
        return state_.FileOpenFlag ? state_.ProjectPath : std::filesystem::path();
    };
    SubBox->host.showErrorList = [this](const QString& caption) {
        if (!caption.isEmpty())
            Form2->setWindowTitle(caption);
        Form2->showList();
    };
    SubBox->host.resultsNotValid = [this] { state_.CalcValidFlag = false; };
    SubBox->host.runFromSectionPage = [this](const std::function<void()>& copy) {
        runCopyFromModelessDialog(copy);
    };
    SubBox->host.setCopyButtonEnabled = [this](bool enabled) {
        StrackInMatning->SubRutinButton->setEnabled(enabled);
    };
    connect(StrackInMatning->SubRutinButton, &QPushButton::clicked, this,
            [this] { guarded([this] { SubrutinButtonClick(); }); });
    Filhantering->KopieraInFil->setToolTip(QStringLiteral("Kopiera in en annan fil i denna fil"));
    connect(Filhantering->KopieraInFil, &QPushButton::clicked, this,
            [this] { guarded([this] { KopieraInFilClick(); }); });
    connect(KopieraInFil1, &QAction::triggered, this, [this] { guarded([this] { KopieraInFilClick(); }); });
}

void MainWindow::SubrutinButtonClick() {
    auto* page = StrackInMatning;
    if (!page->commandAllowed())
        return;
    page->withNumberingGuard([this, page] {
        // A save that failed keeps the page as it is, with its edit pending.
        if (state_.SectionInputChanged && !page->SparaTillStrackFil())
            return;
        if (!services_.dialogs.exec(*SubBox))
            return;
        if (SubBox->SubFel) {
            SubBox->showModeless();
            Form2->showList();
            return;
        }
        followAppendedSections();
    });
}

void MainWindow::runCopyFromModelessDialog(const std::function<void()>& copy) {
    if (!requireOpenProject())
        return;
    StrackInMatning->withNumberingGuard([this, &copy] {
        if (!saveBeforeCopy())
            return;
        copy();
        followAppendedSections();
    });
}

void MainWindow::KopieraInFilClick() {
    if (!requireOpenProject())
        return;
    if (!saveBeforeCopy())
        return;
    SubBox->KopieraInFil();
    followAppendedSections();
}

bool MainWindow::saveBeforeCopy() {
    // The section page is loaded anew after the copy: an edit it holds is stored first, whichever
    // page shows, and one that could not be stored stays on the page.
    if (!SkallSparaTest())
        return false;
    return !state_.SectionInputChanged || StrackInMatning->SparaTillStrackFil();
}

void MainWindow::followAppendedSections() {
    state_.SectionCount = sectionCount(state_.project().sections());
    state_.CurrentSection = state_.SectionCount;
    reloadSectionPage();
    StrackInMatning->NyStracka->setEnabled(state_.SectionCount < MaxSections);
}

} // namespace vesklar::ui

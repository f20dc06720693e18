// The project commands of the file page: open or create, save under a new name, delete.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <array>
#include <cstring>

#include "model/Errors.h"
#include "model/FileDeletion.h"
#include "model/FileSwap.h"
#include "model/RecordFile.h"
#include "model/Win1252.h"
#include "platform/AppServices.h"
#include "platform/ErrorGuard.h"
#include "ui/main/AllmIndataPage.h"
#include "ui/main/Controls.h"
#include "ui/main/FilhanteringPage.h"
#include "ui/main/GranskaPage.h"
#include "ui/main/StrackInMatningPage.h"
#include "ui/main/TForm1.h"
#include "ui/main/TForm2.h"
#include "ui/side/TChooseDirForm.h"
#include "ui/side/TForm3.h"
#include "ui/side/TMyFilDlg.h"
#include "ui/side/TSubBox.h"

namespace vesklar::ui {
namespace fs = std::filesystem;
namespace {

const QString ProjectFilter = QStringLiteral("Indata filer (*.rd1);;Alla filer (*)");

// The path without the extension of its file name (the last "." and what follows it).
fs::path withoutExtension(const fs::path& path) {
    std::string name = path.filename().string();
    if (auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return path.parent_path() / name;
}

fs::path withExtension(const fs::path& base, const char* extension) {
    fs::path p = base;
    p += extension;
    return p;
}

// Two base paths name the same project when their general (or section) files are one file. Names
// that differ in case are two projects, as on any Linux file system.
bool sameProject(const fs::path& a, const fs::path& b) {
    for (const char* extension : {".rd1", ".rd2"}) {
        const auto fileA = resolveProjectFile(a, extension);
        const auto fileB = resolveProjectFile(b, extension);
        if (fileA && fileB) {
            std::error_code ec;
            return fs::equivalent(*fileA, *fileB, ec);
        }
    }
    return false;
}

// Several files that differ from the wanted name only in case, where the resolver cannot pick one.
bool ambiguousCaseVariant(const fs::path& wanted) {
    if (resolveExisting(wanted))
        return false;
    const fs::path folder = wanted.parent_path().empty() ? fs::path(".") : wanted.parent_path();
    const std::string lower = win1252::toLower(wanted.filename().string());
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && win1252::toLower(it->path().filename().string()) == lower)
            return true;
    }
    return false;
}

// The first whole records of a file (at most maxRecords); fewer than minRecords is a damaged file.
std::vector<std::uint8_t> wholeRecords(const fs::path& source, std::size_t recordSize, std::size_t minRecords,
                                       std::size_t maxRecords) {
    auto in = RecordFile::open(source, recordSize, RecordFile::Mode::ReadOnly);
    const std::size_t n = std::min(in.count(), maxRecords);
    if (n < minRecords)
        throw IoError(source.string(), "filen är kortare än en hel post");
    return in.read(n);
}

// What the user is told of files that are not where they belong.
QString strandedText(const std::vector<StrandedFile>& stranded) {
    QString text;
    for (const StrandedFile& file : stranded)
        text += QStringLiteral("\r") + toQt(file.name.string()) + QStringLiteral(" ligger nu som ") +
                toQt(file.liesAs.string());
    return text;
}

} // namespace

bool TForm1::refuseUnusableName(const fs::path& path) {
    const bool unusable = withoutExtension(path).filename().empty() || occupiedByNonFile(path) ||
                          occupiedByNonFile(withExtension(withoutExtension(path), ".rd1"));
    if (unusable) {
        services_.prompter.beep();
        services_.prompter.message(QStringLiteral("Ogiltigt filnamn för ett projekt:\r") +
                                       toQt(path.string()),
                                   platform::MessageKind::Error);
    }
    return unusable;
}

void TForm1::closeProject(const QString& pathLabel) {
    state_.FileOpenFlag = false;
    emptySectionPage();
    // No list of a closed project stays on the review page to be clicked.
    Granska->NollstaelGrid1();
    state_.GeneralInputChanged = false;
    state_.PrintSettingsChanged = false;
    setProjectControlsEnabled(false);
    state_.ProjectPath.clear();
    VisaFilNamn->setText(pathLabel);
}

void TForm1::emptySectionPage() {
    // The page's widgets belong to the project they were loaded from: nothing of them may be
    // saved into another one.
    const bool calcValid = state_.CalcValidFlag;
    StrackInMatning->emptyPage();
    state_.CalcValidFlag = calcValid;
    state_.SectionInputChanged = false;
    state_.NumberCheckPending = false;
}

void TForm1::NyFilButtonClick() {
    // A pending edit that could not be saved keeps the project open.
    if (!SkallSparaTest())
        return;
    platform::FileDialogOptions options;
    options.title = QStringLiteral("Öppna");
    options.confirmCreate = true;
    options.filter = ProjectFilter;
    std::error_code ec;
    // A remembered folder removed since is not offered.
    if (Filhantering->UserComboBox->currentText().isEmpty() ||
        !fs::is_directory(fs::path(toStd(openDialogFolder_)), ec)) {
        options.folder =
            toQt((state_.FileOpenFlag ? state_.ProjectPath.parent_path() : state_.ProgramDir).string());
    } else {
        options.folder = openDialogFolder_;
        options.fileName = openDialogFileName_;
    }
    if (const auto chosen = services_.files.openFile(options)) {
        state_.ProjectPath = fs::path(toStd(*chosen));
        try {
            FilValKontroll();
        } catch (...) {
            ResetDialog();
            PageControl1Change();
            throw;
        }
        ResetDialog();
    }
    PageControl1Change();
}

void TForm1::FilValKontroll() {
    if (refuseUnusableName(state_.ProjectPath)) {
        closeProject(QStringLiteral("..."));
        return;
    }
    emptySectionPage();
    setProjectControlsEnabled(true);
    state_.FileOpenFlag = true;
    state_.NewProjectFlag = false;
    state_.RevisionStampPending = false;
    Granska->MtrlCheckBoxVal->setChecked(false);
    state_.ProjectPath = withoutExtension(state_.ProjectPath);
    const fs::path general = withExtension(state_.ProjectPath, ".rd1");
    if (ambiguousCaseVariant(general)) {
        // A new empty project would shadow the ones already there.
        services_.prompter.beep();
        services_.prompter.message(QStringLiteral("Flera filer med namnet ") +
                                       toQt(general.filename().string()) +
                                       QStringLiteral(" finns, med olika stora och små bokstäver"),
                                   platform::MessageKind::Error);
        closeProject(QStringLiteral("..."));
        return;
    }
    // Whatever fails on the way leaves no project half open.
    try {
        if (const auto found = resolveExisting(general)) {
            // The other files go by the name as it is on disk, never by another project's.
            state_.ProjectPath = withoutExtension(*found);
            if (refuseDamagedFile(*found, GeneralRecord::Size) ||
                refuseDamagedFile(state_.project().sections(), SectionRecord::Size)) {
                closeProject(QStringLiteral("..."));
                return;
            }
            AllmIndata->HamtaAllmIndata();
            if (state_.FileVersion != FileVersionNumber) {
                services_.prompter.beep();
                services_.prompter.message(toQt(fileVersionRefusalText(state_.FileVersion)),
                                           platform::MessageKind::Information);
                closeProject(QString());
                return;
            }
            AllmIndata->UppfriskaIndata();
        } else if (!createProject()) {
            closeProject(QStringLiteral("..."));
            return;
        }
        VisaFilNamn->setText(toQt(state_.ProjectPath.string()));
        UserInfoUpDate();
        state_.SectionCount = sectionCount(state_.project().sections());
        state_.CurrentSection = state_.SectionCount;
    } catch (...) {
        closeProject(QStringLiteral("..."));
        throw;
    }
}

bool TForm1::refuseDamagedFile(const fs::path& file, std::size_t recordSize) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    // A missing file is the runtime's error further on; only a short one is refused here.
    if (ec || size >= recordSize)
        return false;
    services_.prompter.beep();
    services_.prompter.message(QStringLiteral("Filen ") + toQt(file.string()) +
                                   QStringLiteral(" är skadad: den är kortare än en hel post. "
                                                  "Projektet öppnas inte."),
                               platform::MessageKind::Error);
    return true;
}

bool TForm1::createProject() {
    const ProjectFiles files = state_.project();
    // Files of a project whose general file is gone are never emptied by a new one.
    for (const char* extension : {".rd2", ".rf", ".rmd"}) {
        if (const auto found = resolveProjectFile(files.base, extension)) {
            services_.prompter.beep();
            services_.prompter.message(QStringLiteral("Filen ") + toQt(found->string()) +
                                           QStringLiteral(" finns men inte ") +
                                           toQt(withExtension(files.base, ".rd1").string()) +
                                           QStringLiteral(". Inget nytt projekt skapas."),
                                       platform::MessageKind::Error);
            return false;
        }
    }
    AllmIndata->VattenDataBer();
    state_.NewProjectFlag = true;
    state_.CalcValidFlag = false;
    const fs::path generalFile = withExtension(files.base, ".rd1");
    const fs::path sectionFile = withExtension(files.base, ".rd2");
    bool madeGeneral = false;
    bool madeSections = false;
    // A creation that fails part-way takes back the files it made: an empty general file left
    // behind would read as version 0 and refuse every later try under the same name.
    auto takeBack = [&] {
        std::error_code ec;
        if (madeGeneral)
            fs::remove(generalFile, ec);
        if (madeSections)
            fs::remove(sectionFile, ec);
    };
    try {
        RecordFile::createNew(generalFile, GeneralRecord::Size).close();
        madeGeneral = true;
        AllmIndata->Datum->setText(platform::shortDateText(services_.clock.today()));
        AllmIndata->RevDatum->clear();
        if (!AllmIndata->SparaAllmIndata()) {
            takeBack();
            return false;
        }
        RecordFile::createNew(sectionFile, SectionRecord::Size).close();
        madeSections = true;
        state_.CurrentSection = 1;
        state_.SectionCount = 1;
        StrackInMatning->NollstaelBlanket();
        if (!StrackInMatning->SparaTillStrackFil()) {
            takeBack();
            return false;
        }
    } catch (...) {
        takeBack();
        throw;
    }
    return true;
}

void TForm1::pointSideWindowsAtProject() {
    if (state_.ProjectPath.empty())
        return;
    const fs::path general = withExtension(state_.ProjectPath, ".rd1");
    MyFilDlg->setFileName(toQt(general.string()));
    ChooseDirForm->setDirectory(toQt(general.parent_path().string()));
}

void TForm1::ResetDialog() {
    state_.CopySourceIndex = 0;
    state_.CopySourceStart.clear();
    state_.CopySourceEnd.clear();
    SubBox->clearEntries();
    Form2->close();
    Form3->close();
    Form3->Nollstaell();
    pointSideWindowsAtProject();
}

void TForm1::SaveAsButtonClick() {
    if (!state_.FileOpenFlag) {
        noProjectMessage();
        return;
    }
    platform::FileDialogOptions options;
    options.title = QStringLiteral("Spara som");
    options.filter = ProjectFilter;
    options.folder = toQt(state_.ProjectPath.parent_path().string());
    const auto chosen = services_.files.saveFile(options);
    if (!chosen)
        return;
    const fs::path target = fs::path(toStd(*chosen));
    if (refuseUnusableName(target))
        return;
    const fs::path newBase = withoutExtension(target);
    const ProjectFiles from = state_.project();
    if (sameProject(from.base, newBase)) {
        services_.prompter.message(QStringLiteral("Data är redan sparade under detta filnamn"));
        return;
    }
    const std::vector<fs::path> old = projectFilesOf(newBase);
    if (!old.empty() && !services_.prompter.askYesNo(toQt(withExtension(newBase, ".rd1").string()) +
                                                     QStringLiteral(" finns redan.\rVill du ersätta den?")))
        return;

    // Every copy goes to a temporary file of its own, synced, first; only when all of them are
    // written do they replace the target's files, and only then does the window switch to the copy.
    struct Copy {
        fs::path source;
        const char* extension;
        std::size_t recordSize;
        std::size_t minRecords;
        std::size_t maxRecords;
    };
    std::vector<Copy> copies = {{from.sections(), ".rd2", SectionRecord::Size, 1, SIZE_MAX},
                                {from.general(), ".rd1", GeneralRecord::Size, 1, 1}};
    if (fileExists(from.materials()))
        copies.push_back({from.materials(), ".rmd", MaterialQuantityRecord::Size, 0, SIZE_MAX});
    if (fileExists(from.errors()))
        copies.push_back({from.errors(), ".rf", ErrorRecord::Size, 0, SIZE_MAX});
    std::vector<std::pair<fs::path, fs::path>> staged; // temporary file, final name
    try {
        for (const Copy& copy : copies) {
            const fs::path final = withExtension(newBase, copy.extension);
            staged.emplace_back(stageFileContents(final, wholeRecords(copy.source, copy.recordSize,
                                                                      copy.minRecords, copy.maxRecords)),
                                final);
        }
    } catch (...) {
        std::error_code ec;
        for (const auto& [temp, final] : staged)
            fs::remove(temp, ec);
        throw;
    }
    // The target's older files (results, errors, links of another network) step aside and come
    // back when the copies cannot all be put in place, so a failure leaves the target whole.
    std::vector<StrandedFile> left;
    try {
        left = swapInFiles(staged, old);
    } catch (const FileSwapError& e) {
        services_.prompter.beep();
        QString text = platform::errorMessage(e);
        if (!e.stranded().empty())
            text += QStringLiteral("\rFiler som inte kunde återställas:") + strandedText(e.stranded());
        services_.prompter.message(text, platform::MessageKind::Error);
        return;
    }
    if (!left.empty()) {
        services_.prompter.beep();
        services_.prompter.message(
            QStringLiteral("Projektet sparades, men gamla filer kunde inte tas bort:") + strandedText(left),
            platform::MessageKind::Warning);
    }

    state_.ProjectPath = newBase;
    VisaFilNamn->setText(toQt(state_.ProjectPath.string()));
    pointSideWindowsAtProject();
    UserInfoUpDate();
    openDialogFileName_ = toQt(state_.ProjectPath.string());
}

void TForm1::RaderaFilButtonClick() {
    platform::FileDialogOptions options;
    options.title = QStringLiteral("Radera");
    options.acceptLabel = QStringLiteral("Radera");
    options.mustExist = true;
    options.filter = QStringLiteral("Rördatafiler (*.rd1);;Alla filer (*)");
    options.folder =
        toQt((state_.FileOpenFlag ? state_.ProjectPath.parent_path() : state_.ProgramDir).string());
    const auto chosen = services_.files.openFile(options);
    if (!chosen)
        return;
    services_.prompter.beep();
    if (!services_.prompter.askYesNo(QStringLiteral("Radera ") + *chosen + QStringLiteral("?")))
        return;
    const fs::path base = withoutExtension(fs::path(toStd(*chosen)));
    closeIfOpenProject(base);
    // Exactly the project's own files: never "Net.rtf", nor another project's files.
    for (const fs::path& file : projectFilesOf(base)) {
        std::error_code ec;
        if (!fs::remove(file, ec) || ec) {
            services_.prompter.beep();
            services_.prompter.message(QStringLiteral("Gick ej att radera filen\r") + toQt(file.string()) +
                                       QStringLiteral("\rradera manuellt"));
            return;
        }
    }
}

bool TForm1::closeIfOpenProject(const fs::path& base) {
    if (!state_.FileOpenFlag || !sameProject(base, state_.ProjectPath))
        return false;
    StrackInMatning->clearAsBlank();
    ResetDialog();
    closeProject(QStringLiteral("..."));
    return true;
}

void TForm1::RaderBiblButtonClick() {
    std::vector<std::pair<fs::path, QString>> kept{{state_.ProgramDir, QStringLiteral("programmets katalog")}};
    if (state_.FileOpenFlag)
        kept.emplace_back(state_.ProjectPath.parent_path(), QStringLiteral("det öppna projektets katalog"));
    ChooseDirForm->setKeptFolders(std::move(kept));
    ChooseDirForm->setWindowTitle(QStringLiteral("Bibliotekshantering - Radera bibliotek"));
    ChooseDirForm->Edit1->clear();
    ChooseDirForm->RaderaButton->setVisible(true);
    ChooseDirForm->Edit1->setReadOnly(true);
    services_.dialogs.exec(*ChooseDirForm);
    ChooseDirForm->Edit1->setReadOnly(false);
}

} // namespace vesklar::ui

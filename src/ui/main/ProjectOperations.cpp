// The project commands of the file page: open or create, save under a new name, delete.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "model/Errors.h"
#include "model/FileDeletion.h"
#include "model/RecordFile.h"
#include "model/SaveJournal.h"
#include "model/Win1252.h"
#include "platform/AppServices.h"
#include "platform/ErrorGuard.h"
#include "reports/ReportPrinter.h"
#include "ui/main/Controls.h"
#include "ui/main/ErrorListWindow.h"
#include "ui/main/FileHandlingPage.h"
#include "ui/main/GeneralDataPage.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ReviewListsPage.h"
#include "ui/main/SectionInputPage.h"
#include "ui/side/FileListDialog.h"
#include "ui/side/FolderDialog.h"
#include "ui/side/MultiCopyDialog.h"
#include "ui/side/RadiatorListWindow.h"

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

// A file of the project's set that is a FIFO, a device or a socket (or a link to one): opening it
// could wait forever. A folder there waits for nothing; the operation that needs the file says so.
bool projectSetHoldsNonFile(const fs::path& base) {
    std::vector<fs::path> files;
    for (const char* extension : ProjectExtensions)
        files.push_back(withExtension(base, extension));
    files.push_back(withExtension(base, ".Bak"));
    return std::any_of(files.begin(), files.end(), [](const fs::path& file) {
        std::error_code ec;
        const auto type = fs::status(file, ec).type();
        return type == fs::file_type::fifo || type == fs::file_type::block ||
               type == fs::file_type::character || type == fs::file_type::socket;
    });
}

// The files a copy onto the project replaces or removes: its own and the backup of its sections.
std::vector<fs::path> filesReplacedBySaveAs(const fs::path& base) {
    std::vector<fs::path> files = projectFilesOf(base);
    const fs::path folder = base.parent_path().empty() ? fs::path(".") : base.parent_path();
    const std::string backup = base.filename().string() + ".bak";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (win1252::toLower(it->path().filename().string()) == win1252::toLower(backup) &&
            it->path().filename().string().starts_with(base.filename().string()) &&
            !it->is_directory(typeError))
            files.push_back(base.parent_path() / it->path().filename());
    }
    return files;
}

} // namespace

bool MainWindow::refuseUnusableName(const fs::path& path, bool wholeProject) {
    const bool unusable = withoutExtension(path).filename().empty() || occupiedByNonFile(path) ||
                          occupiedByNonFile(withExtension(withoutExtension(path), ".rd1")) ||
                          (wholeProject && projectSetHoldsNonFile(withoutExtension(path)));
    if (unusable) {
        services_.prompter.beep();
        services_.prompter.message(QStringLiteral("Ogiltigt filnamn för ett projekt:\r") +
                                       toQt(path.string()),
                                   platform::MessageKind::Error);
    }
    return unusable;
}

void MainWindow::closeProject(const QString& pathLabel) {
    projectLock_.reset();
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

void MainWindow::emptySectionPage() {
    // The page's widgets belong to the project they were loaded from: nothing of them may be
    // saved into another one.
    const bool calcValid = state_.CalcValidFlag;
    StrackInMatning->emptyPage();
    state_.CalcValidFlag = calcValid;
    state_.SectionInputChanged = false;
    state_.NumberCheckPending = false;
}

void MainWindow::NyFilButtonClick() {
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
        bool bound = false;
        try {
            bound = FilValKontroll(fs::path(toStd(*chosen)));
        } catch (...) {
            ResetDialog();
            PageControl1Change();
            throw;
        }
        if (bound)
            ResetDialog();
    }
    PageControl1Change();
}

std::optional<ProjectLock> MainWindow::takeProjectLock(const fs::path& base, const QString& refused) {
    auto lock = ProjectLock::tryTake(base);
    if (!lock) {
        services_.prompter.beep();
        services_.prompter.message(QStringLiteral("Projektet ") + toQt(base.string()) +
                                       QStringLiteral(" är öppet i ett annat fönster och kan inte ") +
                                       refused + QStringLiteral(" här."),
                                   platform::MessageKind::Error);
    }
    return lock;
}

bool MainWindow::refuseLongName(const fs::path& base) {
    const std::size_t longest = longestProjectName(base.parent_path());
    if (base.filename().string().size() <= longest)
        return false;
    services_.prompter.beep();
    services_.prompter.message(
        QStringLiteral("Namnet på projektet ") + toQt(base.string()) +
            QStringLiteral(" är för långt för att filerna ska kunna sparas säkert. Det "
                           "får vara högst ") +
            QString::number(longest) + QStringLiteral(" byte (å, ä och ö räknas som två)."),
        platform::MessageKind::Error);
    return true;
}

bool MainWindow::recoverInterruptedSave(const ProjectLock& lock) {
    const fs::path& base = lock.base();
    const SaveRecovery recovery = vesklar::recoverInterruptedSave(lock);
    // A report killed while it was written to its PDF beside the project.
    removeStagedLeftovers(base.parent_path(),
                          [&](const std::string& target) { return reports::isReportFileName(base, target); });
    const QString project = toQt(base.string());
    const QString start = recovery.kind == SaveRecovery::Creation
                              ? QStringLiteral("Ett avbrutet skapande av projektet ") + project
                          : recovery.kind == SaveRecovery::Copy
                              ? QStringLiteral("Ett avbrutet \"Spara som\" till ") + project
                              : QStringLiteral("Ett avbrutet sparande till ") + project;
    switch (recovery.outcome) {
    case SaveRecovery::Nothing:
        return true;
    case SaveRecovery::Finished: {
        QString text = start + QStringLiteral(" har slutförts");
        if (!recovery.error.empty())
            text += QStringLiteral(", men dessa filer är som förut: ") + toQt(recovery.error);
        if (!recovery.journalLeft.empty())
            text += QStringLiteral(". Journalen ") + toQt(saveJournalPath(base).string()) +
                    QStringLiteral(" kunde inte tas bort (") + toQt(recovery.journalLeft) +
                    QStringLiteral(") och ligger kvar");
        const bool whole = recovery.error.empty() && recovery.journalLeft.empty();
        services_.prompter.message(text + QStringLiteral("."), whole ? platform::MessageKind::Information
                                                                     : platform::MessageKind::Warning);
        return true;
    }
    case SaveRecovery::TakenBack:
        services_.prompter.message(
            start + (recovery.kind == SaveRecovery::Creation
                         ? QStringLiteral(" har tagits tillbaka.")
                         : QStringLiteral(" har tagits tillbaka; projektet är som förut.")),
            platform::MessageKind::Information);
        return true;
    case SaveRecovery::Failed:
        break;
    }
    services_.prompter.beep();
    services_.prompter.message(start + QStringLiteral(" kunde inte slutföras (") + toQt(recovery.error) +
                                   QStringLiteral("). Det görs om nästa gång projektet öppnas."),
                               platform::MessageKind::Error);
    return false;
}

bool MainWindow::FilValKontroll(const fs::path& chosen) {
    const fs::path base = withoutExtension(chosen);
    // Every file of the set is looked at before any is opened: a FIFO would stop the program.
    if (refuseUnusableName(chosen, true) || refuseLongName(base)) {
        closeProject(QStringLiteral("..."));
        return true;
    }
    // Taken before anything of the project is read or changed, and kept while it is open; by the
    // project's name as it stands on the disk, which its journal and its files go by. What the
    // lock shares with the one of the project open so far stays held.
    const auto onDisk = resolveExisting(withExtension(base, ".rd1"));
    auto lock = takeProjectLock(onDisk ? withoutExtension(*onDisk) : base, QStringLiteral("öppnas"));
    if (!lock)
        return false;
    projectLock_ = std::move(lock);
    state_.ProjectPath = chosen;
    if (!recoverInterruptedSave(*projectLock_)) {
        closeProject(QStringLiteral("..."));
        return true;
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
        return true;
    }
    // Whatever fails on the way leaves no project half open.
    try {
        if (const auto found = resolveExisting(general)) {
            // The other files go by the name as it is on disk, never by another project's.
            state_.ProjectPath = withoutExtension(*found);
            if (refuseDamagedFile(*found, GeneralRecord::Size) ||
                refuseDamagedFile(state_.project().sections(), SectionRecord::Size)) {
                closeProject(QStringLiteral("..."));
                return true;
            }
            AllmIndata->HamtaAllmIndata();
            if (state_.FileVersion != GeneralRecord::CurrentFileVersion) {
                services_.prompter.beep();
                services_.prompter.message(toQt(fileVersionRefusalText(state_.FileVersion)),
                                           platform::MessageKind::Information);
                closeProject(QString());
                return true;
            }
            AllmIndata->UppfriskaIndata();
        } else if (!createProject()) {
            closeProject(QStringLiteral("..."));
            return true;
        }
        VisaFilNamn->setText(toQt(state_.ProjectPath.string()));
        UserInfoUpDate();
        state_.SectionCount = sectionCount(state_.project().sections());
        state_.CurrentSection = state_.SectionCount;
    } catch (...) {
        closeProject(QStringLiteral("..."));
        throw;
    }
    return true;
}

bool MainWindow::refuseDamagedFile(const fs::path& file, std::size_t recordSize) {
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

bool MainWindow::createProject() {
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
    // Which of the two files this run has put in place: a failure takes back only those, never a
    // file or a link that stood at the name before.
    bool made[2] = {false, false};
    auto takeBack = [&] {
        std::error_code ec;
        if (made[0])
            fs::remove(generalFile, ec);
        if (made[1])
            fs::remove(sectionFile, ec);
    };
    try {
        AllmIndata->Datum->setText(platform::shortDateText(services_.clock.today()));
        AllmIndata->RevDatum->clear();
        // Both files are made whole and together, as a "Spara som" puts a project in place: a run
        // killed half-way leaves no file of the project, or one that the next opening completes.
        // The general file goes first, which tells a new project's journal from a copy's.
        const auto general = encodeRecord(AllmIndata->pageToRecord(GeneralRecord{}));
        std::vector<std::uint8_t> sections(SectionRecord::Size, 0);
        const auto firstSection = encodeRecord(StrackInMatning->newSectionRecord());
        sections.insert(sections.end(), firstSection.begin(), firstSection.end());
        // The files are renamed in their order; a rename whose folder sync then fails has still put
        // its file in place: what tells is that its temporary is gone.
        SaveHooks hooks;
        std::size_t renames = 0;
        hooks.rename = [&made, &renames](const fs::path& from, const fs::path& to) {
            const std::size_t index = renames++;
            try {
                renameFile(from, to);
            } catch (...) {
                std::error_code ec;
                made[index] = !fs::exists(fs::symlink_status(from, ec));
                throw;
            }
            made[index] = true;
        };
        try {
            replaceProjectFiles(*projectLock_, {{generalFile, general}, {sectionFile, sections}}, {}, hooks);
        } catch (const SaveLeftPending&) {
            dropInterruptedSave(*projectLock_);
            throw;
        }
        if (!AllmIndata->SparaAllmIndata()) {
            takeBack();
            return false;
        }
        state_.CurrentSection = 1;
        state_.SectionCount = 1;
        // The file holds the new section already.
        StrackInMatning->clearAsBlank();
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

void MainWindow::pointSideWindowsAtProject() {
    if (state_.ProjectPath.empty())
        return;
    const fs::path general = withExtension(state_.ProjectPath, ".rd1");
    MyFilDlg->setFileName(toQt(general.string()));
    ChooseDirForm->setDirectory(toQt(general.parent_path().string()));
}

void MainWindow::ResetDialog() {
    state_.CopySourceIndex = 0;
    state_.CopySourceStart.clear();
    state_.CopySourceEnd.clear();
    SubBox->clearEntries();
    Form2->close();
    Form3->close();
    Form3->Nollstaell();
    pointSideWindowsAtProject();
}

void MainWindow::SaveAsButtonClick() {
    if (!requireOpenProject())
        return;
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
    if (refuseLongName(newBase))
        return;
    // The target's lock, held through the save and then kept as the open project's.
    std::optional<ProjectLock> targetLock = takeProjectLock(newBase, QStringLiteral("ersättas"));
    if (!targetLock)
        return;
    const ProjectLock& lock = *targetLock;
    // An interrupted save onto the name is dealt with before the name is looked at.
    if (!recoverInterruptedSave(lock))
        return;
    const std::vector<fs::path> old = projectFilesOf(newBase);
    if (!old.empty() && !services_.prompter.askYesNo(toQt(withExtension(newBase, ".rd1").string()) +
                                                     QStringLiteral(" finns redan.\rVill du ersätta den?")))
        return;

    // Every copy is read whole before anything is written; the target's files are replaced all or
    // nothing, also when the program is killed half-way.
    struct Copy {
        fs::path source;
        const char* extension;
        std::size_t recordSize;
        std::size_t minRecords;
        std::size_t maxRecords;
    };
    // The section file first: that tells a copy's journal from a new project's.
    std::vector<Copy> copies = {{from.sections(), ".rd2", SectionRecord::Size, 1, SIZE_MAX},
                                {from.general(), ".rd1", GeneralRecord::Size, 1, 1}};
    if (fileExists(from.materials()))
        copies.push_back({from.materials(), ".rmd", MaterialQuantityRecord::Size, 0, SIZE_MAX});
    if (fileExists(from.errors()))
        copies.push_back({from.errors(), ".rf", ErrorRecord::Size, 0, SIZE_MAX});
    std::vector<std::vector<std::uint8_t>> contents;
    std::vector<FileContents> files;
    contents.reserve(copies.size());
    for (const Copy& copy : copies)
        contents.push_back(wholeRecords(copy.source, copy.recordSize, copy.minRecords, copy.maxRecords));
    for (std::size_t i = 0; i < copies.size(); ++i)
        files.push_back({withExtension(newBase, copies[i].extension), contents[i]});
    // The target's other files (results, errors, links and the section backup of another network)
    // go; so does a name of its that differs from a copy's only in the extension's case.
    std::vector<fs::path> removals;
    for (const fs::path& file : filesReplacedBySaveAs(newBase))
        if (std::none_of(files.begin(), files.end(), [&](const FileContents& f) { return f.path == file; }))
            removals.push_back(file);
    try {
        replaceProjectFiles(lock, files, removals);
    } catch (const SaveLeftPending& e) {
        services_.prompter.beep();
        services_.prompter.message(platform::errorMessage(e) +
                                       QStringLiteral("\rKopian läggs på plats när ") +
                                       toQt(newBase.string()) + QStringLiteral(" öppnas nästa gång."),
                                   platform::MessageKind::Error);
        return;
    }

    projectLock_ = std::move(targetLock);
    state_.ProjectPath = newBase;
    VisaFilNamn->setText(toQt(state_.ProjectPath.string()));
    pointSideWindowsAtProject();
    UserInfoUpDate();
    openDialogFileName_ = toQt(state_.ProjectPath.string());
}

void MainWindow::RaderaFilButtonClick() {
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
    // Held through the deletion, also when it is the open project's, which closes.
    const std::optional<ProjectLock> deletionLock = takeProjectLock(base, QStringLiteral("raderas"));
    if (!deletionLock)
        return;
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
    try {
        dropInterruptedSave(*deletionLock);
    } catch (const IoError&) {
        // The project's own files are gone; a journal left names only temporaries of its own.
    }
}

bool MainWindow::closeIfOpenProject(const fs::path& base) {
    if (!state_.FileOpenFlag || !sameProject(base, state_.ProjectPath))
        return false;
    StrackInMatning->clearAsBlank();
    ResetDialog();
    closeProject(QStringLiteral("..."));
    return true;
}

void MainWindow::RaderBiblButtonClick() {
    std::vector<std::pair<fs::path, QString>> kept{
        {state_.ProgramDir, QStringLiteral("programmets katalog")}};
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

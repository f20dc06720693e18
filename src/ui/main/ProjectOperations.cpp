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
#include "model/RecordFile.h"
#include "model/Win1252.h"
#include "platform/AppServices.h"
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

// Two base paths name the same project when their general (or section) files are one file.
bool sameProject(const fs::path& a, const fs::path& b) {
    for (const char* extension : {".rd1", ".rd2"}) {
        const auto fileA = resolveExisting(withExtension(a, extension));
        const auto fileB = resolveExisting(withExtension(b, extension));
        if (fileA && fileB) {
            std::error_code ec;
            return fs::equivalent(*fileA, *fileB, ec);
        }
    }
    return false;
}

// Another file that differs from the wanted name only in case, where the resolver cannot pick one.
bool ambiguousCaseVariant(const fs::path& wanted) {
    if (resolveExisting(wanted))
        return false;
    const fs::path folder = wanted.parent_path().empty() ? fs::path(".") : wanted.parent_path();
    const std::string lower = win1252::toLower(wanted.filename().string());
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (win1252::toLower(it->path().filename().string()) == lower)
            return true;
    return false;
}

// Writes the first whole records of a file (at most maxRecords) to a new file.
void copyWholeRecords(const fs::path& source, const fs::path& target, std::size_t recordSize,
                      std::size_t maxRecords) {
    auto in = RecordFile::open(source, recordSize, RecordFile::Mode::ReadOnly);
    auto out = RecordFile::create(target, recordSize);
    const std::size_t n = std::min(in.count(), maxRecords);
    for (std::size_t i = 0; i < n; ++i)
        out.write(in.read());
    out.close();
}

} // namespace

bool TForm1::refuseUnusableName(const fs::path& path) {
    std::error_code ec;
    const bool unusable = withoutExtension(path).filename().empty() || fs::is_directory(path, ec);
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
    if (Filhantering->UserComboBox->currentText().isEmpty()) {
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
        if (!resolveExisting(general)) {
            if (!createProject()) {
                closeProject(QStringLiteral("..."));
                return;
            }
        } else {
            AllmIndata->HamtaAllmIndata();
            if (state_.FileVersion != FileVersionNumber) {
                services_.prompter.beep();
                services_.prompter.message(
                    QStringLiteral("Filen är skapad av programversion ") +
                        QString::number(state_.FileVersion) +
                        QStringLiteral(".x. Konvertering till denna programversion ") +
                        QString::fromLatin1(ProgramVersionText) +
                        QStringLiteral(" behövs. Använd medföljande konverteringsprogram. Se manual"),
                    platform::MessageKind::Information);
                closeProject(QString());
                return;
            }
            AllmIndata->UppfriskaIndata();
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

bool TForm1::createProject() {
    AllmIndata->VattenDataBer();
    state_.NewProjectFlag = true;
    state_.CalcValidFlag = false;
    const ProjectFiles files = state_.project();
    const bool hadSections = fileExists(files.sections());
    // A creation that fails part-way takes back the files it made: an empty general file left
    // behind would read as version 0 and refuse every later try under the same name.
    auto takeBack = [&] {
        std::error_code ec;
        fs::remove(files.general(), ec);
        if (!hadSections)
            fs::remove(files.sections(), ec);
    };
    try {
        RecordFile::create(files.general(), GeneralRecord::Size).close();
        AllmIndata->Datum->setText(platform::shortDateText(services_.clock.today()));
        AllmIndata->RevDatum->clear();
        if (!AllmIndata->SparaAllmIndata()) {
            takeBack();
            return false;
        }
        RecordFile::create(files.sections(), SectionRecord::Size).close();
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

    // Every copy goes to a temporary file first; only when all of them are written do they
    // replace the target's files, and only then does the window switch to the copy.
    struct Copy {
        fs::path source;
        const char* extension;
        std::size_t recordSize;
        std::size_t maxRecords;
    };
    std::vector<Copy> copies = {{from.sections(), ".rd2", SectionRecord::Size, SIZE_MAX},
                                {from.general(), ".rd1", GeneralRecord::Size, 1}};
    if (fileExists(from.materials()))
        copies.push_back({from.materials(), ".rmd", MaterialQuantityRecord::Size, SIZE_MAX});
    if (fileExists(from.errors()))
        copies.push_back({from.errors(), ".rf", ErrorRecord::Size, SIZE_MAX});
    std::vector<std::pair<fs::path, fs::path>> written; // temporary file, final name
    try {
        for (const Copy& copy : copies) {
            const fs::path final = withExtension(newBase, copy.extension);
            fs::path temp = final;
            temp += ".tmp";
            written.emplace_back(temp, final);
            copyWholeRecords(copy.source, temp, copy.recordSize, copy.maxRecords);
        }
    } catch (...) {
        for (const auto& [temp, final] : written)
            eraseFile(temp);
        throw;
    }
    // The target's older files (results, errors, links of another network) step aside first and
    // come back when the copies cannot all be put in place, so a failure leaves the target whole.
    std::vector<std::pair<fs::path, fs::path>> setAside; // own name, name aside
    std::vector<fs::path> placed;
    try {
        for (const fs::path& file : old) {
            fs::path aside = file;
            aside += ".old";
            fs::rename(file, aside);
            setAside.emplace_back(file, aside);
        }
        for (const auto& [temp, final] : written) {
            fs::rename(temp, final);
            placed.push_back(final);
        }
    } catch (...) {
        std::error_code ec;
        for (const fs::path& file : placed)
            fs::remove(file, ec);
        for (const auto& [temp, final] : written)
            fs::remove(temp, ec);
        for (const auto& [file, aside] : setAside)
            fs::rename(aside, file, ec);
        throw;
    }
    for (const auto& [file, aside] : setAside) {
        std::error_code ec;
        fs::remove(aside, ec);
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

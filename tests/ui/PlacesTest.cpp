// Every place users keep projects, and every project operation there as a user runs it from the
// window: what the window says, what stands in the folder while the window holds the project, and
// what is on the disk afterwards. Where an operation cannot work by the nature of the place (no
// room, no right to write), the outcome is one Swedish message and the files as they were: never a
// lost or a mixed project.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/ProjectLock.h"
#include "model/RecordFile.h"
#include "model/UsersFile.h"
#include "support/DenyWrites.h"
#include "support/ExfatMount.h"
#include "support/HeatLossFiles.h"
#include "support/HeldProcess.h"
#include "support/LikeFuseExfat.h"
#include "support/ProjectFixture.h"
#include "support/SampleData.h"
#include "support/TempDir.h"
#include "support/TmpfsMount.h"
#include "ui/ScriptedWindow.h"
#include "ui/main/CalculationPage.h"
#include "ui/main/FileHandlingPage.h"
#include "ui/main/GeneralChangesPage.h"
#include "ui/main/MainWindow.h"
#include "ui/side/FolderDialog.h"
#include "ui/side/RadiatorListWindow.h"

namespace vesklar::test {
namespace {

using ui::MainWindow;
namespace fs = std::filesystem;

enum class Place {
    Plain,                  // a folder on the system disk
    ExfatStick,             // an exFAT file system mounted through FUSE
    LikeFuseExfat,          // a plain folder, the calls answering as on that mount
    NoFreeInode,            // a full disk: no file can be made, files can grow
    NoFreeInodeOnceOpen,    // the same, filled while the project is open
    NoFreeBlock,            // a full disk: files can be made, nothing written
    ReadOnlyFolder,         // mode 0555, the project files writable
    ReadOnlyFolderAndFiles, // mode 0555, the project files read-only
    OtherUsersFolder,       // mode 0777, the project and a killed window's lock file another user's
    LinksToFiles,           // a folder of symbolic links to the project's files
    LinkToFolder,           // a symbolic link to the project's folder
};

const Place everyPlace[] = {Place::Plain,
                            Place::ExfatStick,
                            Place::LikeFuseExfat,
                            Place::NoFreeInode,
                            Place::NoFreeInodeOnceOpen,
                            Place::NoFreeBlock,
                            Place::ReadOnlyFolder,
                            Place::ReadOnlyFolderAndFiles,
                            Place::OtherUsersFolder,
                            Place::LinksToFiles,
                            Place::LinkToFolder};

std::string nameOf(Place place) {
    switch (place) {
    case Place::Plain:
        return "Plain";
    case Place::ExfatStick:
        return "ExfatStick";
    case Place::LikeFuseExfat:
        return "LikeFuseExfat";
    case Place::NoFreeInode:
        return "NoFreeInode";
    case Place::NoFreeInodeOnceOpen:
        return "NoFreeInodeOnceOpen";
    case Place::NoFreeBlock:
        return "NoFreeBlock";
    case Place::ReadOnlyFolder:
        return "ReadOnlyFolder";
    case Place::ReadOnlyFolderAndFiles:
        return "ReadOnlyFolderAndFiles";
    case Place::OtherUsersFolder:
        return "OtherUsersFolder";
    case Place::LinksToFiles:
        return "LinksToFiles";
    case Place::LinkToFolder:
        return "LinkToFolder";
    }
    return "?";
}

enum class Op {
    Open,              // "Ny / Öppna Fil" of Net
    New,               // "Ny / Öppna Fil" of the missing Ny
    SaveAsNewName,     // Net "Spara som" Kopia
    SaveAsOntoProject, // Net "Spara som" the existing Arkiv
    CopyIn,            // "Kopiera In Fil" of Annan into Net
    DeleteProject,     // "Radera Fil" of Net
    DeleteEmptyFolder, // "Radera Bibl" of Tom
    Calculate,         // "Beräkna" of Net
    GeneralChange,     // every "Radvent" valve of Net made "Injust"
    FirstRadiatorLink, // "Öppna" of a room file in the radiator list of Net
};

const Op everyOp[] = {Op::Open,
                      Op::New,
                      Op::SaveAsNewName,
                      Op::SaveAsOntoProject,
                      Op::CopyIn,
                      Op::DeleteProject,
                      Op::DeleteEmptyFolder,
                      Op::Calculate,
                      Op::GeneralChange,
                      Op::FirstRadiatorLink};

const char* nameOf(Op op) {
    switch (op) {
    case Op::Open:
        return "open";
    case Op::New:
        return "new project";
    case Op::SaveAsNewName:
        return "\"Spara som\" onto a new name";
    case Op::SaveAsOntoProject:
        return "\"Spara som\" onto a project";
    case Op::CopyIn:
        return "\"Kopiera In Fil\"";
    case Op::DeleteProject:
        return "\"Radera Fil\"";
    case Op::DeleteEmptyFolder:
        return "\"Radera Bibl\"";
    case Op::Calculate:
        return "\"Beräkna\"";
    case Op::GeneralChange:
        return "general change";
    case Op::FirstRadiatorLink:
        return "first radiator link";
    }
    return "?";
}

// Operations on the open project Net; the others start with no project open.
bool onOpenProject(Op op) {
    return op != Op::Open && op != Op::New && op != Op::DeleteProject && op != Op::DeleteEmptyFolder;
}

// The files of the project that an operation that works writes, makes or removes, by their names
// in the folder the user goes through.
std::vector<std::string> namesWritten(Op op) {
    switch (op) {
    case Op::Open:
        return {};
    case Op::New:
        return {"Ny.rd1", "Ny.rd2"};
    case Op::SaveAsNewName:
        return {"Kopia.rd1", "Kopia.rd2"};
    case Op::SaveAsOntoProject:
        return {"Arkiv.rd1", "Arkiv.rd2", "Arkiv.rf"};
    case Op::CopyIn:
        return {"Net.rd1", "Net.rd2", "Net.rs", "Net.rf"};
    case Op::DeleteProject:
        return {"Net.rd1", "Net.rd2"};
    case Op::DeleteEmptyFolder:
        return {"Tom"};
    case Op::Calculate:
        return {"Net.rd1", "Net.rd2", "Net.rf", "Net.rmd"};
    case Op::GeneralChange:
        return {"Net.rd1", "Net.rd2", "Net.Bak"};
    case Op::FirstRadiatorLink:
        return {"Net.rtl"};
    }
    return {};
}

// What the user sees of an operation: it works, with no message; or it is refused with one message
// that begins so, and the files stay as they were but for `mayChange`.
struct Expected {
    bool works = true;
    QString message;
    std::set<std::string> mayChange = {};
    bool asks = true; // the operation's question comes ("Radera ...?", "... finns redan")
};

const QString IoFailure = QStringLiteral("In/ut-fel: ");

Expected expected(Place place, Op op) {
    const Expected works;
    const Expected refused{false, IoFailure};
    switch (place) {
    case Place::Plain:
    case Place::ExfatStick:
    case Place::LikeFuseExfat:
    case Place::LinksToFiles:
    case Place::LinkToFolder:
        return works;
    case Place::NoFreeInode:
    case Place::NoFreeInodeOnceOpen:
    case Place::NoFreeBlock:
        // Removing needs no room; everything else makes a file.
        if (op == Op::Open || op == Op::DeleteProject || op == Op::DeleteEmptyFolder)
            return works;
        // An emptied error list is made in place, needing no block, before the files that do.
        if (op == Op::Calculate && place == Place::NoFreeBlock)
            return {false, IoFailure, {"Net.rf"}};
        return refused;
    case Place::ReadOnlyFolder:
    case Place::ReadOnlyFolderAndFiles:
        if (op == Op::Open)
            return works;
        if (op == Op::DeleteProject)
            return {false, QStringLiteral("Gick ej att radera filen\r")};
        return refused;
    case Place::OtherUsersFolder:
        // Files are made and replaced whole in the shared folder, but the owner's files are
        // written in place by no one else.
        switch (op) {
        case Op::CopyIn:
            return {false, IoFailure, {"Net.rs", "Net.rf"}};
        case Op::GeneralChange:
            return {false, IoFailure, {"Net.Bak"}};
        case Op::DeleteEmptyFolder:
            return {false, QStringLiteral("Kan ej radera katalogen\r"), {}, false};
        default:
            return works;
        }
    }
    return works;
}

// What the window showed and held after an operation, as plain data: a window run by another
// user in a child process sends it back over a pipe.
struct Seen {
    std::vector<std::string> openingMessages; // of opening Net first
    bool opened = false;
    std::vector<std::string> messages; // of the operation
    bool open = false;
    bool newProject = false;
    std::string project;
    int sections = 0;
    // Hidden files in the project's folders while the window still holds the project, but for
    // the lock files.
    std::vector<std::string> hiddenWhileOpen;
    std::vector<std::string> failures; // of checks made in a child process
};

void put(std::string& out, const std::string& text) {
    out += std::to_string(text.size()) + ':' + text;
}
void put(std::string& out, const std::vector<std::string>& texts) {
    put(out, std::to_string(texts.size()));
    for (const auto& text : texts)
        put(out, text);
}

std::string encode(const Seen& s) {
    std::string out;
    put(out, s.openingMessages);
    put(out, std::to_string(s.opened));
    put(out, s.messages);
    put(out, std::to_string(s.open));
    put(out, std::to_string(s.newProject));
    put(out, s.project);
    put(out, std::to_string(s.sections));
    put(out, s.hiddenWhileOpen);
    put(out, s.failures);
    return out;
}

struct Reader {
    std::string_view rest;
    bool ok = true;
    std::string text() {
        const auto colon = rest.find(':');
        if (colon == std::string_view::npos) {
            ok = false;
            return {};
        }
        const std::size_t length = std::stoul(std::string(rest.substr(0, colon)));
        if (colon + 1 + length > rest.size()) {
            ok = false;
            return {};
        }
        std::string out(rest.substr(colon + 1, length));
        rest.remove_prefix(colon + 1 + length);
        return out;
    }
    int number() {
        const std::string t = text();
        return ok && !t.empty() ? std::stoi(t) : 0;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out(static_cast<std::size_t>(number()));
        for (auto& t : out)
            t = text();
        return out;
    }
};

std::optional<Seen> decode(const std::string& bytes) {
    Reader r{bytes};
    Seen s;
    s.openingMessages = r.texts();
    s.opened = r.number() != 0;
    s.messages = r.texts();
    s.open = r.number() != 0;
    s.newProject = r.number() != 0;
    s.project = r.text();
    s.sections = r.number();
    s.hiddenWhileOpen = r.texts();
    s.failures = r.texts();
    if (!r.ok || !r.rest.empty())
        return std::nullopt;
    return s;
}

QString q(const fs::path& p) {
    return QString::fromStdString(p.string());
}

std::vector<std::string> texts(const std::vector<QString>& messages) {
    std::vector<std::string> out;
    for (const auto& m : messages)
        out.push_back(m.toStdString());
    return out;
}

// The folders of one operation's place: the files lie in `home`, the user goes through `where`
// (the same folder, or one that reaches it by links).
struct Layout {
    fs::path root;
    fs::path home;
    fs::path where;
};

// Everything under the folder, links not followed: a file's bytes, a link's target. The lock
// files of the windows are left out: they come and go with the windows.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const fs::path& root) {
    Snapshot out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(".") && name.ends_with(".lock"))
            continue;
        const std::string relative = it->path().lexically_relative(root).string();
        if (it->is_symlink())
            out[relative] = "link to " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            out[relative] = "folder";
        else {
            const auto bytes = readBytes(it->path());
            out[relative] = "file of " + std::to_string(bytes.size()) +
                            " bytes: " + std::string(bytes.begin(), bytes.end());
        }
    }
    return out;
}

std::string shortly(const std::string& entry) {
    return entry.substr(0, std::min<std::size_t>(entry.find(':'), 60));
}

const std::string NetName = "Net";
constexpr uid_t Owner = 4801; // made the project in the shared folder
constexpr uid_t Other = 4802; // works on it

class Places : public ::testing::TestWithParam<Place> {
protected:
    void SetUp() override {
        writeSampleRegisters(programDir.path());
        // The users file as the installation leaves it, for a user who may not write there.
        openOrCreateUsersFile(usersFilePath(programDir.path()));
        writeHeatLossFile(heatFile, sampleRooms());
        for (const fs::path& folder : {programDir.path(), heatDir.path()})
            ::chmod(folder.c_str(), 0755);
        ::chmod(heatFile.c_str(), 0644);
        villa = sampleVilla();
    }

    // The projects of every operation: Net (the example house, its results valid but for a
    // calculation to make them so), Annan (two sections to copy in), Arkiv (with an error list)
    // and the empty folder Tom.
    void makeProjects(const fs::path& home, Op op) const {
        GeneralRecord g = villa.general;
        g.ResultsValid = op != Op::Calculate;
        writeProject(home / NetName, g, villa.sections);
        g.ResultsValid = 0;
        writeProject(home / "Annan", g,
                     {makeSection("K2", "K1", "Koppar", 3.0f), makeSection("K3", "K2", "Koppar", 3.0f)});
        const auto arkiv = writeProject(home / "Arkiv", g, {makeSection("9", "8")});
        writeAllRecords(arkiv.errors(), std::vector<ErrorRecord>(3));
        fs::create_directory(home / "Tom");
    }

    Layout layOut(Place place, Op op, const fs::path& root) const {
        Layout at{root, root, root};
        if (place == Place::LinksToFiles || place == Place::LinkToFolder) {
            at.home = root / "Projekt";
            at.where = root / "Länkar";
            fs::create_directory(at.home);
        }
        if (place == Place::OtherUsersFolder) {
            ::chmod(root.c_str(), 0777);
            // The owner's window, killed with its projects open, under a umask that lets no one in.
            HeldProcess owner([&](const std::function<void()>& hold) {
                if (::setgroups(0, nullptr) != 0 || ::setresgid(Owner, Owner, Owner) != 0 ||
                    ::setresuid(Owner, Owner, Owner) != 0)
                    return 99;
                ::umask(077);
                makeProjects(at.home, op);
                const auto net = ProjectLock::tryTake(at.home / NetName);
                const auto arkiv = ProjectLock::tryTake(at.home / "Arkiv");
                if (!net || !arkiv)
                    return 98;
                hold();
                return 0;
            });
            EXPECT_TRUE(owner.held()) << "the owner's window never had its projects open";
            owner.kill();
            struct stat lockFile {};
            EXPECT_EQ(::lstat(projectLockPath(at.home / NetName).c_str(), &lockFile), 0)
                << "its lock file is left";
            EXPECT_EQ(lockFile.st_uid, Owner);
        } else {
            makeProjects(at.home, op);
        }
        if (place == Place::LinksToFiles) {
            fs::create_directory(at.where);
            for (const auto& entry : fs::directory_iterator(at.home))
                if (entry.is_regular_file())
                    fs::create_symlink(entry.path(), at.where / entry.path().filename());
            fs::create_directory(at.where / "Tom");
        }
        if (place == Place::LinkToFolder)
            fs::create_directory_symlink(at.home, at.where);
        return at;
    }

    // The operation in a window, from its start to its end; the place is made what it is by
    // `restrict`, before the project is opened or once it is, as the place has it.
    Seen operate(Place place, Op op, const Layout& at, const std::function<void()>& restrict) const {
        const bool asks = expected(place, op).asks;
        Seen seen;
        ScriptedWindow w(programDir.path());
        const bool onceOpen = place == Place::NoFreeInodeOnceOpen;
        if (!onceOpen)
            restrict();
        if (onOpenProject(op)) {
            w.open(at.where / (NetName + ".rd1"));
            seen.openingMessages = texts(w.prompter.messages());
            seen.opened = w.form.state().FileOpenFlag;
            w.prompter.clear();
        }
        if (onceOpen)
            restrict();
        switch (op) {
        case Op::Open:
            w.open(at.where / (NetName + ".rd1"));
            break;
        case Op::New:
            w.open(at.where / "Ny.rd1");
            break;
        case Op::SaveAsNewName:
            w.saveAs(at.where / "Kopia.rd1", false);
            break;
        case Op::SaveAsOntoProject:
            w.saveAs(at.where / "Arkiv.rd1", asks);
            break;
        case Op::CopyIn:
            w.files.nextOpen(q(at.where / "Annan.rd1"));
            w.form.Filhantering->KopieraInFil->click();
            break;
        case Op::DeleteProject: {
            const fs::path file = at.where / (NetName + ".rd1");
            w.files.nextOpen(q(file));
            if (asks)
                w.prompter.answer(QStringLiteral("Radera ") + q(file) + QStringLiteral("?"), true);
            w.form.Filhantering->RaderaFilButton->click();
            break;
        }
        case Op::DeleteEmptyFolder: {
            const fs::path folder = at.where / "Tom";
            w.dialogs.next([folder](QDialog& dialog) {
                auto& form = static_cast<ui::FolderDialog&>(dialog);
                form.setDirectory(q(folder));
                form.RaderaButton->click();
                return false;
            });
            if (asks)
                w.prompter.answer(QStringLiteral("Radera ") + q(folder) + QStringLiteral(" ?"), true);
            w.form.Filhantering->RaderBiblButton->click();
            break;
        }
        case Op::Calculate:
            w.form.PageControl1->setCurrentIndex(MainWindow::CalcPage);
            w.form.Kalkyl->Beraekna->click();
            break;
        case Op::GeneralChange: {
            w.form.PageControl1->setCurrentIndex(MainWindow::ChangesPage);
            auto* page = w.form.Generellt;
            page->ValMtrlComboBox->setCurrentIndex(2); // throttle valves
            emit page->ValMtrlComboBox->activated(2);
            for (auto [box, text] :
                 {std::pair{page->BefMtrlComboBox, "Radvent"}, std::pair{page->MtrlComboBox, "Injust"}}) {
                box->lineEdit()->setText(QString::fromLatin1(text));
                emit box->lineEdit()->textEdited(QString::fromLatin1(text));
            }
            page->BytMtrlSpeedButton->click();
            break;
        }
        case Op::FirstRadiatorLink:
            w.files.nextOpen(q(heatFile));
            w.form.Form3->SpeedButton1->click();
            break;
        }
        seen.messages = texts(w.prompter.messages());
        seen.open = w.form.state().FileOpenFlag;
        seen.newProject = w.form.state().NewProjectFlag;
        seen.project = w.form.state().ProjectPath.string();
        seen.sections = w.form.state().SectionCount;
        for (const fs::path& folder : std::set<fs::path>{fs::canonical(at.home), fs::canonical(at.where)}) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (name.starts_with(".") && !name.ends_with(".lock"))
                    seen.hiddenWhileOpen.push_back((folder / name).lexically_relative(at.root).string());
            }
        }
        EXPECT_FALSE(w.prompter.unanswered()) << "a question of the operation never came";
        return seen;
    }

    // The same, run by the other user in a child process; what it saw comes back over a pipe, and
    // what failed there fails here.
    Seen operateAsOtherUser(Op op, const Layout& at) const {
        int told[2];
        if (::pipe(told) != 0)
            throw std::runtime_error("pipe");
        HeldProcess child([&](const std::function<void()>&) {
            ::close(told[0]);
            if (::setgroups(0, nullptr) != 0 || ::setresgid(Other, Other, Other) != 0 ||
                ::setresuid(Other, Other, Other) != 0)
                return 99;
            const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
            const int before = result->total_part_count();
            Seen seen = operate(Place::OtherUsersFolder, op, at, [] {});
            for (int i = before; i < result->total_part_count(); ++i) {
                const auto& part = result->GetTestPartResult(i);
                if (part.failed())
                    seen.failures.push_back(std::string(part.file_name() ? part.file_name() : "") + ":" +
                                            std::to_string(part.line_number()) + ": " + part.summary());
            }
            const std::string bytes = encode(seen);
            for (std::size_t done = 0; done < bytes.size();) {
                const ssize_t n = ::write(told[1], bytes.data() + done, bytes.size() - done);
                if (n <= 0)
                    return 97;
                done += static_cast<std::size_t>(n);
            }
            ::close(told[1]);
            return 0;
        });
        ::close(told[1]);
        std::string bytes;
        char buffer[4096];
        for (ssize_t n; (n = ::read(told[0], buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(n));
        ::close(told[0]);
        EXPECT_EQ(child.ended(), 0) << "the other user's window did not end as it should";
        const auto seen = decode(bytes);
        if (!seen) {
            ADD_FAILURE() << "the other user's window told nothing";
            return {};
        }
        for (const auto& failure : seen->failures)
            ADD_FAILURE() << "as the other user: " << failure;
        return *seen;
    }

    void runOperation(Place place, Op op, const std::optional<ExfatMount>& stick);

    TempDir programDir;
    TempDir heatDir;
    fs::path heatFile = heatDir / "Plan1.tdi";
    tools::ProjectTable villa;
};

std::vector<SectionRecord> sectionsIn(const fs::path& file) {
    auto all = readAllRecords<SectionRecord>(file);
    if (!all.empty())
        all.erase(all.begin());
    return all;
}

void Places::runOperation(Place place, Op op, const std::optional<ExfatMount>& stick) {
    // The operation's own folder in the place.
    std::optional<TempDir> folder;
    std::optional<TmpfsMount> disk;
    fs::path root;
    if (place == Place::NoFreeInode || place == Place::NoFreeInodeOnceOpen || place == Place::NoFreeBlock) {
        disk.emplace();
        root = disk->path();
    } else {
        if (stick)
            folder.emplace(stick->path());
        else
            folder.emplace();
        root = folder->path();
    }
    root = fs::canonical(root);
    const Layout at = layOut(place, op, root);
    const fs::path net = at.where / NetName;
    const auto general = readBytes(net.string() + ".rd1");
    const auto sections = readBytes(net.string() + ".rd2");
    const auto sectionsBefore = sectionsIn(net.string() + ".rd2");
    const int n = static_cast<int>(sectionsBefore.size());
    const Snapshot before = snapshot(root);
    // The entries the operation may change: by the names the user goes through, and the files
    // their links name.
    std::set<std::string> written;
    for (const auto& name : namesWritten(op)) {
        written.insert((fs::canonical(at.where) / name).lexically_relative(root).string());
        written.insert(fs::weakly_canonical(at.where / name).lexically_relative(root).string());
    }

    std::optional<DenyWrites> deny;
    std::optional<LikeFuseExfat> likeFuse;
    const auto restrict = [&] {
        switch (place) {
        case Place::NoFreeInode:
        case Place::NoFreeInodeOnceOpen:
            disk->useUpInodes();
            break;
        case Place::NoFreeBlock:
            disk->useUpBlocks();
            break;
        case Place::ReadOnlyFolder:
            deny.emplace(at.home, DenyWrites::Files::Writable);
            break;
        case Place::ReadOnlyFolderAndFiles:
            deny.emplace(at.home, DenyWrites::Files::ReadOnly);
            break;
        case Place::LikeFuseExfat:
            likeFuse.emplace();
            break;
        default:
            break;
        }
    };
    const int refusalsBefore = LikeFuseExfat::refusals();
    const Seen seen =
        place == Place::OtherUsersFolder ? operateAsOtherUser(op, at) : operate(place, op, at, restrict);
    const int refusals = LikeFuseExfat::refusals() - refusalsBefore;
    likeFuse.reset();
    deny.reset();
    if (disk)
        disk->giveBack();
    const Snapshot after = snapshot(root);

    if (onOpenProject(op)) {
        EXPECT_EQ(seen.openingMessages, std::vector<std::string>{}) << "opening Net";
        EXPECT_TRUE(seen.opened) << "Net did not open";
    }
    EXPECT_EQ(seen.hiddenWhileOpen, std::vector<std::string>{}) << "a hidden file beside the open project";
    const Expected e = expected(place, op);
    std::set<std::string> changed;
    if (e.works) {
        EXPECT_EQ(seen.messages, std::vector<std::string>{});
        changed = written;
    } else {
        ASSERT_EQ(seen.messages.size(), 1u) << "one message that says why";
        EXPECT_TRUE(QString::fromStdString(seen.messages[0]).startsWith(e.message)) << seen.messages[0];
        EXPECT_TRUE(seen.messages[0].find(root.string()) != std::string::npos)
            << "the message names the file: " << seen.messages[0];
        changed = e.mayChange;
        // What a refused operation may leave holds nothing of another state of the project: an
        // error list with no errors, a backup of the sections as they are.
        if (e.mayChange.count("Net.rf") && fs::exists(net.string() + ".rf")) {
            EXPECT_EQ(fs::file_size(net.string() + ".rf"), 0u);
        }
        if (e.mayChange.count("Net.Bak") && fs::exists(net.string() + ".Bak")) {
            EXPECT_EQ(readBytes(net.string() + ".Bak"), sections);
        }
    }
    // Nothing else changed; no temporary or journal is left; a link stays a link to its file.
    std::string said;
    for (const auto& m : seen.messages)
        said += "\"" + m + "\" ";
    std::set<std::string> names;
    for (const auto& [name, entry] : before)
        names.insert(name);
    for (const auto& [name, entry] : after)
        names.insert(name);
    for (const auto& name : names) {
        const auto was = before.find(name);
        const auto is = after.find(name);
        const bool wasLink = was != before.end() && was->second.starts_with("link to ");
        if (changed.count(name) && !(wasLink && is != after.end()))
            continue;
        EXPECT_TRUE(was != before.end() && is != after.end() && was->second == is->second)
            << name << ": " << (was == before.end() ? "new" : shortly(was->second)) << " -> "
            << (is == after.end() ? "gone" : shortly(is->second)) << "; the window said: " << said;
    }

    const fs::path netGeneral = net.string() + ".rd1";
    const fs::path netSections = net.string() + ".rd2";
    const auto stillOpenOnNet = [&] {
        EXPECT_TRUE(seen.open);
        EXPECT_EQ(seen.project, net.string());
    };
    if (!e.works) {
        if (op == Op::New) {
            EXPECT_FALSE(seen.open);
        } else if (onOpenProject(op)) {
            stillOpenOnNet();
        }
        return;
    }
    switch (op) {
    case Op::Open:
        stillOpenOnNet();
        EXPECT_EQ(seen.sections, n);
        break;
    case Op::New:
        EXPECT_TRUE(seen.open && seen.newProject);
        EXPECT_EQ(seen.project, (at.where / "Ny").string());
        EXPECT_EQ(seen.sections, 1);
        EXPECT_EQ(readBytes(at.where / "Ny.rd1").size(), GeneralRecord::Size);
        EXPECT_EQ(readBytes(at.where / "Ny.rd2").size(), 2 * SectionRecord::Size);
        break;
    case Op::SaveAsNewName:
    case Op::SaveAsOntoProject: {
        const fs::path copy = at.where / (op == Op::SaveAsNewName ? "Kopia" : "Arkiv");
        EXPECT_TRUE(seen.open);
        EXPECT_EQ(seen.project, copy.string());
        EXPECT_EQ(readBytes(copy.string() + ".rd1"), general);
        EXPECT_EQ(readBytes(copy.string() + ".rd2"), sections);
        EXPECT_FALSE(fs::exists(fs::symlink_status(copy.string() + ".rf"))) << "the old error list goes";
        break;
    }
    case Op::CopyIn: {
        stillOpenOnNet();
        EXPECT_EQ(seen.sections, n + 2);
        const auto now = sectionsIn(netSections);
        ASSERT_EQ(static_cast<int>(now.size()), n + 2);
        const auto bytes = readBytes(netSections);
        EXPECT_TRUE(bytes.size() > sections.size() &&
                    std::equal(sections.begin(), sections.end(), bytes.begin()))
            << "the sections there stay as they were";
        EXPECT_EQ(now[static_cast<std::size_t>(n)].StartNode, "K2");
        EXPECT_EQ(now[static_cast<std::size_t>(n) + 1].StartNode, "K3");
        EXPECT_EQ(readRecordAt<GeneralRecord>(netGeneral, 0).ResultsValid, 0) << "results no longer valid";
        break;
    }
    case Op::DeleteProject:
        EXPECT_FALSE(seen.open);
        EXPECT_FALSE(fs::exists(fs::symlink_status(netGeneral)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(netSections)));
        break;
    case Op::DeleteEmptyFolder:
        EXPECT_FALSE(fs::exists(fs::symlink_status(at.where / "Tom")));
        break;
    case Op::Calculate:
        stillOpenOnNet();
        EXPECT_EQ(readRecordAt<GeneralRecord>(netGeneral, 0).ResultsValid, 1) << "results valid";
        EXPECT_TRUE(fs::exists(net.string() + ".rf"));
        EXPECT_TRUE(fs::exists(net.string() + ".rmd"));
        EXPECT_EQ(sectionsIn(netSections).size(), sectionsBefore.size());
        break;
    case Op::GeneralChange: {
        stillOpenOnNet();
        EXPECT_EQ(readBytes(net.string() + ".Bak"), sections) << "the backup is the sections before";
        const auto now = sectionsIn(netSections);
        ASSERT_EQ(now.size(), sectionsBefore.size());
        int swapped = 0;
        for (std::size_t k = 0; k < now.size(); ++k) {
            const bool wasRadvent = sectionsBefore[k].ThrottleValve == "Radvent";
            swapped += wasRadvent;
            EXPECT_EQ(now[k].ThrottleValve, wasRadvent ? "Injust" : sectionsBefore[k].ThrottleValve) << k;
        }
        EXPECT_GT(swapped, 0);
        EXPECT_EQ(readRecordAt<GeneralRecord>(netGeneral, 0).ResultsValid, 0);
        break;
    }
    case Op::FirstRadiatorLink: {
        stillOpenOnNet();
        const auto links = readAllRecords<RadiatorLinkRecord>(net.string() + ".rtl");
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0].HeatLossPath, heatFile.string());
        break;
    }
    }
    // The switch of that place was asked: a save there takes its names without them.
    if (place == Place::LikeFuseExfat &&
        (op == Op::New || op == Op::SaveAsNewName || op == Op::SaveAsOntoProject)) {
        EXPECT_GT(refusals, 0);
    }
}

TEST_P(Places, EveryOperationEndsAsTheUserExpects) {
    const Place place = GetParam();
    std::optional<ExfatMount> stick;
    if (place == Place::ExfatStick) {
        stick.emplace();
        if (!stick->unavailable().empty())
            GTEST_SKIP() << stick->unavailable();
    }
    if (place == Place::NoFreeInode || place == Place::NoFreeInodeOnceOpen || place == Place::NoFreeBlock) {
        const TmpfsMount disk;
        if (!disk.unavailable().empty())
            GTEST_SKIP() << disk.unavailable();
    }
    if (place == Place::OtherUsersFolder && ::geteuid() != 0)
        GTEST_SKIP() << "acting as two other users needs root";
    for (const Op op : everyOp) {
        SCOPED_TRACE(nameOf(place) + ", " + nameOf(op));
        runOperation(place, op, stick);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, Places, ::testing::ValuesIn(everyPlace),
                         [](const ::testing::TestParamInfo<Place>& info) { return nameOf(info.param); });

} // namespace
} // namespace vesklar::test

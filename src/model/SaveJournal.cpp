#include "model/SaveJournal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "model/Durability.h"
#include "model/FileDeletion.h"
#include "model/Paths.h"
#include "model/Win1252.h"

namespace vesklar {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view Magic = "vesklar-journal 2\n";
// Written before files carried their size and time in the journal; still carried out.
constexpr std::string_view FirstMagic = "vesklar-journal 1\n";
constexpr std::string_view End = "end\n";
// A journal names a handful of files; anything larger at its name is not one of ours.
constexpr std::uintmax_t LargestJournal = 1 << 20;

// A file as it was when the journal was written: the same name may hold another file later, and
// a removed file's inode number is soon given to a new one, so size and time are compared too.
struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::optional<std::uint64_t> size;     // not in a first-version removal line
    std::optional<std::uint64_t> modified; // nanoseconds; not in a first-version line

    bool matches(const struct stat& st) const;
};

struct RenameEntry {
    fs::path from; // the synced temporary
    fs::path to;   // the file it replaces (a symbolic link's target, never the link)
    Identity id;   // the temporary's, which its target has once it is renamed
};

struct RemoveEntry {
    fs::path path;
    Identity id;
};

struct Journal {
    std::vector<RenameEntry> renames;
    std::vector<RemoveEntry> removals;
    bool whole = false; // written to its end marker
};

std::string errnoText() {
    return std::strerror(errno);
}

// The file at the path (not following a link), or nullopt when there is none.
std::optional<struct stat> statOwn(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return st;
}

std::uint64_t modifiedOf(const struct stat& st) {
    return static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1'000'000'000u +
           static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
}

Identity identityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size), modifiedOf(st)};
}

bool Identity::matches(const struct stat& st) const {
    return static_cast<std::uint64_t>(st.st_dev) == device &&
           static_cast<std::uint64_t>(st.st_ino) == inode &&
           (!size || *size == static_cast<std::uint64_t>(st.st_size)) &&
           (!modified || *modified == modifiedOf(st));
}

bool isFile(const fs::path& path, const Identity& id) {
    const auto st = statOwn(path);
    return st && id.matches(*st);
}

fs::path folderOf(const fs::path& file) {
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

void addField(std::string& out, const fs::path& path) {
    const std::string text = path.string();
    out += ' ' + std::to_string(text.size()) + ':' + text;
}

void addField(std::string& out, std::uint64_t number) {
    out += ' ' + std::to_string(number);
}

void addIdentity(std::string& out, const Identity& id) {
    addField(out, id.device);
    addField(out, id.inode);
    addField(out, id.size.value_or(0));
    addField(out, id.modified.value_or(0));
}

std::string journalText(const Journal& journal) {
    std::string out(Magic);
    for (const auto& r : journal.renames) {
        out += "rename";
        addIdentity(out, r.id);
        addField(out, r.from);
        addField(out, r.to);
        out += '\n';
    }
    for (const auto& r : journal.removals) {
        out += "remove";
        addIdentity(out, r.id);
        addField(out, r.path);
        out += '\n';
    }
    out += End;
    return out;
}

// Reads the fields of one journal line; any damage ends the reading.
class Reader {
public:
    explicit Reader(std::string_view text) : rest_(text) {}

    bool take(std::string_view word) {
        if (rest_.substr(0, word.size()) != word)
            return false;
        rest_.remove_prefix(word.size());
        return true;
    }
    bool number(std::uint64_t& value) {
        if (!take(" "))
            return false;
        const auto [end, ec] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
        if (ec != std::errc() || end == rest_.data())
            return false;
        rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
        return true;
    }
    bool path(fs::path& value) {
        std::uint64_t length = 0;
        if (!number(length) || !take(":") || length == 0 || length > rest_.size())
            return false;
        value = fs::path(std::string(rest_.substr(0, length)));
        rest_.remove_prefix(length);
        return true;
    }
    bool optionalNumber(std::optional<std::uint64_t>& value) {
        std::uint64_t number = 0;
        if (!this->number(number))
            return false;
        value = number;
        return true;
    }
    // Device, inode, size and time; a first-version line has no time, and its removals no size.
    bool identity(Identity& id, bool first, bool withSize) {
        if (!number(id.device) || !number(id.inode))
            return false;
        if (first)
            return !withSize || optionalNumber(id.size);
        return optionalNumber(id.size) && optionalNumber(id.modified);
    }
    bool atEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

// What lies at the journal's name.
struct JournalFile {
    enum Kind {
        Absent,
        Ours,
        NotOurs,    // not written by this program: left alone
        Unreadable, // it cannot be told what it is: left alone, and the project not used
    };
    Kind kind = Absent;
    Journal journal;   // for Ours
    std::string error; // for Unreadable
};

JournalFile readJournal(const fs::path& file) {
    const auto st = statOwn(file);
    if (!st)
        return {JournalFile::Absent, {}, {}};
    if (!S_ISREG(st->st_mode) || static_cast<std::uintmax_t>(st->st_size) > LargestJournal)
        return {JournalFile::NotOurs, {}, {}};
    std::string text;
    if (st->st_size > 0) {
        // Every byte stat counted, or the journal cannot be read: never taken for a shorter one.
        try {
            auto in = RecordFile::open(file, 1, RecordFile::Mode::ReadOnly);
            const auto bytes = in.read(static_cast<std::size_t>(st->st_size));
            text.assign(bytes.begin(), bytes.end());
        } catch (const IoError& e) {
            return {JournalFile::Unreadable, {}, e.reason()};
        }
    }
    // Killed before its first line was on the disk: a save cut short that named nothing yet.
    if (text.size() < Magic.size() && (Magic.starts_with(text) || FirstMagic.starts_with(text)))
        return {JournalFile::Ours, {}, {}};
    Reader reader(text);
    const bool first = reader.take(FirstMagic);
    if (!first && !reader.take(Magic))
        return {JournalFile::NotOurs, {}, {}};
    JournalFile found{JournalFile::Ours, {}, {}};
    Journal& journal = found.journal;
    for (;;) {
        if (reader.take(End)) {
            journal.whole = reader.atEnd();
            return found;
        }
        if (reader.take("rename")) {
            RenameEntry r;
            if (!reader.identity(r.id, first, true) || !reader.path(r.from) || !reader.path(r.to) ||
                !reader.take("\n"))
                return found;
            journal.renames.push_back(std::move(r));
        } else if (reader.take("remove")) {
            RemoveEntry r;
            if (!reader.identity(r.id, first, false) || !reader.path(r.path) || !reader.take("\n"))
                return found;
            journal.removals.push_back(std::move(r));
        } else {
            return found;
        }
    }
}

// A project extension or ".Bak", in any case.
bool isProjectExtension(const std::string& extension) {
    const std::string lower = win1252::toLower(extension);
    return lower == ".bak" ||
           std::find(ProjectExtensions.begin(), ProjectExtensions.end(), lower) != ProjectExtensions.end();
}

// A name of the project's own files: the base's name exactly, then a project extension or ".Bak"
// in any case, as the save and the deletion pick them.
bool isOwnFileName(const std::string& name, const std::string& stem) {
    return !stem.empty() && name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0 &&
           isProjectExtension(name.substr(stem.size()));
}

// One of the project's files by its name: the base's name with a project extension or ".Bak"
// (any case), in the base's folder however either is spelled.
bool isProjectFile(const fs::path& file, const fs::path& base) {
    if (!sameFolder(file, base))
        return false;
    const std::string name = win1252::toLower(file.filename().string());
    const std::string stem = win1252::toLower(base.filename().string());
    if (stem.empty() || name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0)
        return false;
    return isProjectExtension(name.substr(stem.size()));
}

// The file a project file's symbolic link names, which a save writes through the link.
bool isLinkedFromProject(const fs::path& target, const fs::path& base) {
    std::error_code ec;
    std::error_code targetError;
    const fs::path resolvedTarget = fs::weakly_canonical(target, targetError);
    for (fs::directory_iterator it(folderOf(base), ec), end; !targetError && !ec && it != end;
         it.increment(ec)) {
        std::error_code linkError;
        if (!it->is_symlink(linkError) || !isProjectFile(it->path(), base))
            continue;
        std::error_code resolveError;
        const fs::path resolved = fs::canonical(it->path(), resolveError);
        if (!resolveError && resolved == resolvedTarget)
            return true;
    }
    return false;
}

// A journal lies in a folder others may have written: it is carried out only when every file it
// names is one a save of this project writes or removes, so it can never rename over or remove
// anything else.
bool namesOnlyProjectFiles(const Journal& journal, const fs::path& base) {
    for (const auto& r : journal.renames) {
        if (!isProjectFile(r.to, base) && !isLinkedFromProject(r.to, base))
            return false;
        if (!sameFolder(r.from, r.to) ||
            !isStagedNameOf(r.from.filename().string(), r.to.filename().string()))
            return false;
    }
    return std::all_of(journal.removals.begin(), journal.removals.end(),
                       [&](const RemoveEntry& r) { return isProjectFile(r.path, base); });
}

constexpr const char* JournalNameTaken = "en fil med detta namn finns redan och lämnas orörd";

// Whether the answer tells that the file system lacks the call, as a FUSE exFAT mount lacks that
// rename and hard links.
bool lacks(int error, std::initializer_list<int> answers) {
    return std::find(answers.begin(), answers.end(), error) != answers.end();
}

// Where no staged file can take the journal's name exclusively, the journal takes it by an
// exclusive create and is written and synced there. Killed part-way it is cut short, and the
// opening takes such a journal back; a failure here removes it, only while it is the file this
// call made.
void createJournalInPlace(const fs::path& file, std::span<const std::uint8_t> bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        throw IoError(file.string(), error == EEXIST ? JournalNameTaken : std::strerror(error));
    }
    ::fchmod(fd, 0644); // as a staged file's: no umask cuts it
    struct stat made {};
    int error = ::fstat(fd, &made) == 0 ? 0 : errno;
    for (std::size_t done = 0; error == 0 && done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR)
            error = n == 0 ? EIO : errno;
    }
    if (error == 0 && !syncDescriptor(fd, file))
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0)
        return;
    const auto now = statOwn(file);
    if (now && made.st_ino != 0 && now->st_dev == made.st_dev && now->st_ino == made.st_ino)
        ::unlink(file.c_str());
    throw IoError(file.string(), std::strerror(error));
}

// Staged, then given its name only where nothing stands there, so the name holds the whole journal
// or nothing, and no save ever replaces another's journal; where the file system can give no
// staged file a name exclusively, made at its name. Its folder is synced with the temporaries' by
// the caller.
void writeJournal(const fs::path& file, const Journal& journal) {
    const std::string text = journalText(journal);
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const fs::path staged = stageFileContents(file, bytes);
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0)
        return;
    int error = errno;
    // A file system without that rename: a hard link is just as exclusive.
    bool lacking = lacks(error, {EINVAL, ENOSYS, EOPNOTSUPP});
    bool linked = false;
    if (lacking) {
        linked = ::link(staged.c_str(), file.c_str()) == 0;
        error = linked ? 0 : errno;
        lacking = !linked && lacks(error, {EPERM, ENOSYS, EOPNOTSUPP, EINVAL});
    }
    ::unlink(staged.c_str());
    if (linked)
        return;
    if (!lacking)
        throw IoError(file.string(), error == EEXIST ? JournalNameTaken : std::strerror(error));
    // Neither (a FUSE exFAT mount): the journal is made at its name.
    createJournalInPlace(file, bytes);
}

void syncFolders(const std::vector<fs::path>& files) {
    std::vector<fs::path> folders;
    for (const auto& file : files)
        if (std::find(folders.begin(), folders.end(), folderOf(file)) == folders.end())
            folders.push_back(folderOf(file));
    for (const auto& folder : folders)
        syncFolder(folder);
}

void removeFile(const fs::path& file) {
    if (::unlink(file.c_str()) != 0 && errno != ENOENT)
        throw IoError(file.string(), errnoText());
}

void notify(const SaveHooks& hooks, SaveStep step, std::size_t index) {
    if (hooks.after)
        hooks.after(step, index);
}

// Steps 3 to 6 of a save. In its own run a temporary that is gone is a failure; run again after
// an interruption (`resumed`), a temporary already renamed and a file already removed are passed
// over, and a journal whose work is all done but that cannot be removed stays: the reason is
// returned.
std::string finishSave(const ProjectLock& lock, const fs::path& journalFile, const Journal& journal,
                       const SaveHooks& hooks, bool resumed) {
    std::vector<fs::path> touched{journalFile};
    for (std::size_t i = 0; i < journal.renames.size(); ++i) {
        const RenameEntry& r = journal.renames[i];
        if (isFile(r.from, r.id))
            lock.replace(r.from, r.to, [&] { hooks.rename(r.from, r.to); });
        else if (!resumed)
            throw IoError(r.from.string(), "den tillfälliga kopian finns inte längre");
        touched.push_back(r.to);
        notify(hooks, SaveStep::Renamed, i);
    }
    for (std::size_t i = 0; i < journal.removals.size(); ++i) {
        const RemoveEntry& r = journal.removals[i];
        if (isFile(r.path, r.id))
            removeFile(r.path);
        touched.push_back(r.path);
        notify(hooks, SaveStep::Removed, i);
    }
    syncFolders(touched);
    notify(hooks, SaveStep::FolderSynced, 0);
    if (::unlink(journalFile.c_str()) != 0 && errno != ENOENT) {
        if (!resumed)
            throw IoError(journalFile.string(), errnoText());
        return errnoText();
    }
    syncFolder(folderOf(journalFile));
    notify(hooks, SaveStep::JournalRemoved, 0);
    return {};
}

// A new project's save puts its general file in place first, "Spara som" its section file.
SaveRecovery::Kind kindOf(const Journal& journal) {
    if (journal.renames.empty())
        return SaveRecovery::Unknown;
    const std::string first = win1252::toLower(journal.renames.front().to.extension().string());
    if (first == ".rd1")
        return SaveRecovery::Creation;
    return first == ".rd2" ? SaveRecovery::Copy : SaveRecovery::Unknown;
}

// Removes the temporaries of a save that never got as far as its renames.
void takeBack(const fs::path& journalFile, const Journal& journal) {
    std::vector<fs::path> touched{journalFile};
    for (const auto& r : journal.renames) {
        if (isFile(r.from, r.id))
            removeFile(r.from);
        touched.push_back(r.from);
    }
    removeFile(journalFile);
    syncFolders(touched);
}

// Temporaries that a killed run left for the project's files and its journal: exactly the names
// the staging of those files gives, for this base name and no other, also beside the file that a
// project file's symbolic link names. There only while no other copy of the program holds the
// lock of that file's project, which may be saving it.
void removeLeftoverTemporaries(const ProjectLock& lock) {
    const fs::path& base = lock.base();
    const std::string stem = base.filename().string();
    if (stem.empty())
        return;
    const std::string journalName = saveJournalPath(base).filename().string();
    removeStagedLeftovers(folderOf(base), [&](const std::string& target) {
        return target == journalName || isOwnFileName(target, stem);
    });
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(base), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkError;
        if (!it->is_symlink(linkError) || !isOwnFileName(it->path().filename().string(), stem))
            continue;
        std::error_code resolveError;
        const fs::path linked = fs::canonical(it->path(), resolveError);
        if (resolveError || !linked.has_filename())
            continue;
        // Held by this process it is shared; held by another, its leftovers wait.
        std::optional<ProjectLock> linkedLock;
        try {
            linkedLock = ProjectLock::tryTake(linked.parent_path() / linked.stem());
        } catch (const IoError&) {
        }
        if (!linkedLock)
            continue;
        removeStagedLeftovers(linked.parent_path(), [&](const std::string& target) {
            return target == linked.filename().string();
        });
    }
}

} // namespace

fs::path saveJournalPath(const fs::path& base) {
    return base.parent_path() / ("." + base.filename().string() + ".journal");
}

std::size_t longestProjectName(const fs::path& folder) {
    long longestName = ::pathconf(folderOf(folder / "x").c_str(), _PC_NAME_MAX);
    if (longestName <= 0)
        longestName = 255;
    // The journal's staged name is the longest a save makes.
    const std::size_t extra = saveJournalPath("x").filename().string().size() - 1 + StagedNameExtra;
    const auto longest = static_cast<std::size_t>(longestName);
    return longest > extra ? longest - extra : 0;
}

void replaceProjectFiles(const ProjectLock& lock, const std::vector<FileContents>& files,
                         const std::vector<fs::path>& removals, const SaveHooks& hooks) {
    const fs::path journalFile = saveJournalPath(lock.base());
    if (statOwn(journalFile))
        throw IoError(journalFile.string(), JournalNameTaken);
    Journal journal;
    bool journalMade = false;
    try {
        for (std::size_t i = 0; i < files.size(); ++i) {
            RenameEntry r;
            r.to = fs::absolute(replacementTarget(files[i].path));
            r.from = fs::absolute(stageFileContents(files[i].path, files[i].bytes));
            const auto st = statOwn(r.from);
            if (!st) {
                const std::string reason = errnoText();
                const std::string name = r.from.string();
                journal.renames.push_back(std::move(r));
                throw IoError(name, reason);
            }
            r.id = identityOf(*st);
            journal.renames.push_back(std::move(r));
            notify(hooks, SaveStep::Staged, i);
        }
        for (const auto& file : removals)
            if (const auto st = statOwn(file))
                journal.removals.push_back({fs::absolute(file), identityOf(*st)});
        writeJournal(journalFile, journal);
        journalMade = true;
        std::vector<fs::path> named{journalFile};
        for (const auto& r : journal.renames)
            named.push_back(r.from);
        syncFolders(named);
    } catch (...) {
        if (journalMade)
            ::unlink(journalFile.c_str());
        for (const auto& r : journal.renames)
            ::unlink(r.from.c_str());
        throw;
    }
    try {
        notify(hooks, SaveStep::JournalWritten, 0);
        finishSave(lock, journalFile, journal, hooks, false);
    } catch (const IoError& e) {
        throw SaveLeftPending(e);
    }
}

void dropInterruptedSave(const ProjectLock& lock) {
    const fs::path journalFile = saveJournalPath(lock.base());
    const JournalFile found = readJournal(journalFile);
    if (found.kind == JournalFile::Ours && namesOnlyProjectFiles(found.journal, lock.base()))
        takeBack(journalFile, found.journal);
    else if (found.kind != JournalFile::Absent)
        return; // left alone, with whatever it names
    removeLeftoverTemporaries(lock);
}

SaveRecovery recoverInterruptedSave(const ProjectLock& lock, const RenameFile& rename) {
    const fs::path& base = lock.base();
    const fs::path journalFile = saveJournalPath(base);
    const JournalFile found = readJournal(journalFile);
    SaveRecovery result;
    if (found.kind == JournalFile::Unreadable) {
        result.outcome = SaveRecovery::Failed;
        result.error = IoError(journalFile.string(), "kan inte läsas: " + found.error).what();
        return result;
    }
    // Left alone, with every temporary it may name.
    if (found.kind == JournalFile::NotOurs ||
        (found.kind == JournalFile::Ours && !namesOnlyProjectFiles(found.journal, base)))
        return result;
    if (found.kind == JournalFile::Ours) {
        const Journal& journal = found.journal;
        result.kind = kindOf(journal);
        std::size_t done = 0;
        std::vector<fs::path> lost;
        for (const auto& r : journal.renames) {
            if (isFile(r.from, r.id))
                continue;
            if (isFile(r.to, r.id))
                ++done;
            else
                lost.push_back(r.to);
        }
        try {
            // A journal cut short was written before any rename; one whose temporaries are gone
            // while no target holds its copy was never carried out either.
            if (!journal.whole || (done == 0 && !lost.empty())) {
                takeBack(journalFile, journal);
                result.outcome = SaveRecovery::TakenBack;
            } else {
                result.journalLeft = finishSave(lock, journalFile, journal, SaveHooks{{}, rename}, true);
                result.outcome = SaveRecovery::Finished;
                for (const auto& file : lost)
                    result.error += (result.error.empty() ? "" : ", ") + file.string();
            }
        } catch (const IoError& e) {
            result.outcome = SaveRecovery::Failed;
            result.error = e.what();
            return result;
        }
    }
    removeLeftoverTemporaries(lock);
    return result;
}

} // namespace vesklar

#include "model/SaveJournal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "model/Durability.h"
#include "model/FileDeletion.h"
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

// The journal at the path, or nullopt when what lies there was not written by this program.
std::optional<Journal> readJournal(const fs::path& file) {
    const auto st = statOwn(file);
    if (!st || !S_ISREG(st->st_mode) || static_cast<std::uintmax_t>(st->st_size) > LargestJournal)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Killed before its first line was on the disk: a save cut short that named nothing yet.
    if (text.size() < Magic.size() && (Magic.starts_with(text) || FirstMagic.starts_with(text)))
        return Journal{};
    Reader reader(text);
    const bool first = reader.take(FirstMagic);
    if (!first && !reader.take(Magic))
        return std::nullopt;
    Journal journal;
    for (;;) {
        if (reader.take(End)) {
            journal.whole = reader.atEnd();
            return journal;
        }
        if (reader.take("rename")) {
            RenameEntry r;
            if (!reader.identity(r.id, first, true) || !reader.path(r.from) || !reader.path(r.to) ||
                !reader.take("\n"))
                return journal;
            journal.renames.push_back(std::move(r));
        } else if (reader.take("remove")) {
            RemoveEntry r;
            if (!reader.identity(r.id, first, false) || !reader.path(r.path) || !reader.take("\n"))
                return journal;
            journal.removals.push_back(std::move(r));
        } else {
            return journal;
        }
    }
}

fs::path normalFolderOf(const fs::path& file) {
    return fs::absolute(folderOf(file)).lexically_normal();
}

// A project extension or ".Bak", in any case.
bool isProjectExtension(const std::string& extension) {
    const std::string lower = win1252::toLower(extension);
    return lower == ".bak" ||
           std::find(ProjectExtensions.begin(), ProjectExtensions.end(), lower) != ProjectExtensions.end();
}

// One of the project's files by its name: the base's name with a project extension or ".Bak"
// (any case), in the base's folder.
bool isProjectFile(const fs::path& file, const fs::path& base) {
    if (normalFolderOf(file) != normalFolderOf(base))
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
    for (fs::directory_iterator it(normalFolderOf(base), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkError;
        if (!it->is_symlink(linkError) || !isProjectFile(it->path(), base))
            continue;
        std::error_code resolveError;
        const fs::path resolved = fs::canonical(it->path(), resolveError);
        if (!resolveError && resolved == target.lexically_normal())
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
        if (normalFolderOf(r.from) != normalFolderOf(r.to) ||
            !isStagedNameOf(r.from.filename().string(), r.to.filename().string()))
            return false;
    }
    return std::all_of(journal.removals.begin(), journal.removals.end(),
                       [&](const RemoveEntry& r) { return isProjectFile(r.path, base); });
}

// Staged and renamed, so the journal's name holds the whole journal or nothing; its folder is
// synced with the temporaries' by the caller.
void writeJournal(const fs::path& file, const Journal& journal) {
    const std::string text = journalText(journal);
    const fs::path staged = stageFileContents(
        file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (::rename(staged.c_str(), file.c_str()) != 0) {
        const std::string reason = errnoText();
        ::unlink(staged.c_str());
        throw IoError(file.string(), reason);
    }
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

// Steps 3 to 6 of a save, also when run again after an interruption: a temporary already renamed
// and a file already removed are passed over.
void finishSave(const fs::path& journalFile, const Journal& journal, const SaveHooks& hooks) {
    std::vector<fs::path> touched{journalFile};
    for (std::size_t i = 0; i < journal.renames.size(); ++i) {
        const RenameEntry& r = journal.renames[i];
        if (isFile(r.from, r.id))
            hooks.rename(r.from, r.to);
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
    removeFile(journalFile);
    syncFolder(folderOf(journalFile));
    notify(hooks, SaveStep::JournalRemoved, 0);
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
// project file's symbolic link names.
void removeLeftoverTemporaries(const fs::path& base) {
    const std::string stem = base.filename().string();
    if (stem.empty())
        return;
    const std::string journalName = saveJournalPath(base).filename().string();
    removeStagedLeftovers(folderOf(base), [&](const std::string& target) {
        return target == journalName || (target.size() > stem.size() && target.compare(0, stem.size(), stem) == 0 &&
                                         isProjectExtension(target.substr(stem.size())));
    });
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(base), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkError;
        if (!it->is_symlink(linkError) || !isProjectFile(it->path(), base))
            continue;
        std::error_code resolveError;
        const fs::path linked = fs::canonical(it->path(), resolveError);
        if (!resolveError && linked.has_filename())
            removeStagedLeftovers(linked.parent_path(),
                                  [&](const std::string& target) { return target == linked.filename().string(); });
    }
}

} // namespace

fs::path saveJournalPath(const fs::path& base) {
    return base.parent_path() / ("." + base.filename().string() + ".journal");
}

void replaceProjectFiles(const fs::path& base, const std::vector<FileContents>& files,
                         const std::vector<fs::path>& removals, const SaveHooks& hooks) {
    const fs::path journalFile = saveJournalPath(base);
    if (statOwn(journalFile))
        throw IoError(journalFile.string(), "ett tidigare \"Spara som\" är inte avslutat");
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
        finishSave(journalFile, journal, hooks);
    } catch (const IoError& e) {
        throw SaveLeftPending(e);
    }
}

void dropInterruptedSave(const fs::path& base) {
    const fs::path journalFile = saveJournalPath(base);
    if (const auto journal = readJournal(journalFile); journal && namesOnlyProjectFiles(*journal, base))
        takeBack(journalFile, *journal);
    removeLeftoverTemporaries(base);
}

SaveRecovery recoverInterruptedSave(const fs::path& base, const RenameFile& rename) {
    const fs::path journalFile = saveJournalPath(base);
    SaveRecovery result;
    if (const auto journal = readJournal(journalFile); journal && namesOnlyProjectFiles(*journal, base)) {
        std::size_t done = 0;
        std::vector<fs::path> lost;
        for (const auto& r : journal->renames) {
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
            if (!journal->whole || (done == 0 && !lost.empty())) {
                takeBack(journalFile, *journal);
                result.outcome = SaveRecovery::TakenBack;
            } else {
                finishSave(journalFile, *journal, SaveHooks{{}, rename});
                result.outcome = SaveRecovery::Finished;
                for (const auto& file : lost)
                    result.error += (result.error.empty() ? "" : ", ") + file.string();
            }
        } catch (const IoError& e) {
            return {SaveRecovery::Failed, e.what()};
        }
    }
    removeLeftoverTemporaries(base);
    return result;
}

} // namespace vesklar

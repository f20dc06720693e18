#pragma once

// Puts a whole new set of project files in the place of a project's old ones, all or nothing,
// also when the program is killed half-way: every new file is written and synced under a
// temporary name beside its target, a small journal names the renames and removals to come and
// is synced, and only then are the files renamed and the old ones removed. An interrupted save is
// finished (or taken back, when its journal was never whole) the next time the project is opened.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/Errors.h"
#include "model/FileSwap.h"
#include "model/ProjectLock.h"
#include "model/RecordFile.h"

namespace vesklar {

// The journal of an interrupted save of the project with this base path: hidden, beside it.
std::filesystem::path saveJournalPath(const std::filesystem::path& base);

// The longest base name a project in the folder can have: every file a save stages for it, its
// journal's included, must have a name the folder takes.
std::size_t longestProjectName(const std::filesystem::path& folder);

// The points between the steps of a save, for tests that stop it there.
enum class SaveStep {
    Staged,         // one temporary written and synced (index: which)
    JournalWritten, // the journal is on the disk: from here on the save is finished on open
    Renamed,        // one temporary renamed over its target (index: which)
    Removed,        // one old file removed (index: which)
    FolderSynced,
    JournalRemoved,
};

struct SaveHooks {
    std::function<void(SaveStep, std::size_t index)> after;
    RenameFile rename = renameFile;
};

// The save failed after its journal was on the disk: the files named there are not all in place
// yet, and the next opening of the project finishes the save.
class SaveLeftPending : public IoError {
public:
    explicit SaveLeftPending(const IoError& cause) : IoError(cause) {}
};

// Replaces the project whose lock is held by `files` (each at its final name beside the lock's
// base) and removes `removals`, the old files that have no new counterpart. A failure before the
// journal is on the disk removes what was written and throws IoError: the old project is as it
// was. A failure after it, a temporary of its own that is gone when its rename comes included,
// throws SaveLeftPending. A file at the journal's name (an earlier save that could not be
// finished, or one this program did not write) is an IoError naming it, before anything is
// written, and is never replaced.
void replaceProjectFiles(const ProjectLock& lock, const std::vector<FileContents>& files,
                         const std::vector<std::filesystem::path>& removals, const SaveHooks& hooks = {});

// What was found beside a project about to be opened.
struct SaveRecovery {
    enum Outcome {
        Nothing,   // no journal
        Finished,  // an interrupted save was finished: the project is the saved copy
        TakenBack, // its journal was never whole: the temporaries are gone, the project as before
        Failed,    // it could not be finished now, or its journal could not be read: it stays
    };
    Outcome outcome = Nothing;
    // Which save it was, where its journal tells: a new project's puts its general file in place
    // first, a copy ("Spara som") its section file.
    enum Kind { Unknown, Copy, Creation };
    Kind kind = Unknown;
    // For Failed: what failed. For Finished: the files that keep their old contents because their
    // temporaries were gone (removed by someone else); empty when the whole copy is in place.
    std::string error;
    // For Finished: why the journal, whose work is all done, could not be removed; it stays, and
    // the next opening finds the project whole again.
    std::string journalLeft;
};

// Finishes or takes back an interrupted save of the project whose lock is held (only a journal
// that names nothing but the project's own files and their temporaries), then removes
// temporaries of this program's naming that a killed run left for the project's files. A file
// at the journal's name that this program did not write, or that names other files, is left
// alone with every temporary it may name; so is every other file.
SaveRecovery recoverInterruptedSave(const ProjectLock& lock, const RenameFile& rename = renameFile);

// For a project being deleted: an interrupted save onto it is dropped (its journal and
// temporaries removed), so that it cannot bring the project back on a later opening.
void dropInterruptedSave(const ProjectLock& lock);

} // namespace vesklar

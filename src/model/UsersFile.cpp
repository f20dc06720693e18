#include "model/UsersFile.h"

#include "model/FileLock.h"
#include "model/Paths.h"
#include "model/RecordFile.h"
#include "model/Win1252.h"

namespace vesklar {
namespace {

// Every copy of the program that makes or changes the users file holds this lock, hidden beside
// it, from its read to its write, so none writes over what another made or added meanwhile. Where
// no lock can be had (a folder that cannot be written, a full disk), the file is used as it always
// was. Its name ends otherwise than a project's lock file, which may lie in the same folder.
FileLock lockUsersFile(const std::filesystem::path& usersFile) {
    return FileLock::take(usersLockPath(usersFile));
}

} // namespace

std::filesystem::path usersLockPath(const std::filesystem::path& usersFile) {
    return usersFile.parent_path() / ("." + usersFile.filename().string() + ".lck");
}

std::filesystem::path usersFilePath(const std::filesystem::path& programDir) {
    return resolveOrNew(programDir / "Custom.rui");
}

std::vector<std::string> openOrCreateUsersFile(const std::filesystem::path& usersFile) {
    const FileLock lock = lockUsersFile(usersFile);
    // What a start-up killed while it made the file left; under the lock no other start-up is
    // still writing one.
    removeStagedLeftovers(usersFile.parent_path(),
                          [&](const std::string& target) { return target == usersFile.filename().string(); });
    if (!fileExists(usersFile)) {
        // Through a temporary file: a failed write never leaves an empty users file.
        writeAllRecords(usersFile, std::vector<UserRecord>{UserRecord{}});
        return {""};
    }
    std::vector<std::string> names;
    for (const auto& r : readAllRecords<UserRecord>(usersFile))
        names.push_back(r.UserName);
    return names;
}

AddUserResult addUser(const std::filesystem::path& usersFile, const std::string& name,
                      const std::string& folder, std::string* storedName) {
    if (name.empty())
        return AddUserResult::EmptyName;
    // Compared as it would be stored (cut, in the code page), so a long name or one with
    // characters the code page lacks is found again.
    const std::string stored = win1252::fit(name, UserNameCapacity);
    const std::string lower = win1252::toLower(stored);
    const FileLock lock = lockUsersFile(usersFile);
    for (const auto& r : readAllRecords<UserRecord>(usersFile))
        if (win1252::toLower(r.UserName) == lower)
            return AddUserResult::Duplicate;
    UserRecord record;
    record.UserName = stored;
    record.LastFolder = folder;
    appendRecord(usersFile, record);
    if (storedName)
        *storedName = record.UserName;
    return AddUserResult::Added;
}

bool storeLastFolder(const std::filesystem::path& usersFile, const std::string& name,
                     const std::string& folder) {
    if (name.empty())
        return false;
    const FileLock lock = lockUsersFile(usersFile);
    auto records = readAllRecords<UserRecord>(usersFile);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].UserName != name)
            continue;
        records[i].LastFolder = folder;
        writeRecordAt(usersFile, i, records[i]);
        return true;
    }
    return false;
}

std::optional<UserRecord> findUser(const std::filesystem::path& usersFile, const std::string& name) {
    for (auto& r : readAllRecords<UserRecord>(usersFile))
        if (r.UserName == name)
            return r;
    return std::nullopt;
}

std::optional<std::string> lastFolderOf(const std::filesystem::path& usersFile, const std::string& name) {
    if (name.empty())
        return std::nullopt;
    for (auto& r : readAllRecords<UserRecord>(usersFile))
        if (r.UserName == name && !r.LastFolder.empty())
            return r.LastFolder;
    return std::nullopt;
}

} // namespace vesklar

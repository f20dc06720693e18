#include "model/UsersFile.h"

#include "model/Paths.h"
#include "model/RecordFile.h"
#include "model/Win1252.h"

namespace vesklar {

std::filesystem::path usersFilePath(const std::filesystem::path& programDir) {
    return resolveOrNew(programDir / "Custom.rui");
}

std::vector<std::string> openOrCreateUsersFile(const std::filesystem::path& usersFile) {
    if (!fileExists(usersFile)) {
        auto file = RecordFile::create(usersFile, UserRecord::Size);
        file.writeRecord(UserRecord{});
        file.close();
        return {""};
    }
    std::vector<std::string> names;
    for (const auto& r : readAllRecords<UserRecord>(usersFile))
        names.push_back(r.UserName);
    return names;
}

AddUserResult addUser(const std::filesystem::path& usersFile, const std::string& name, const std::string& folder,
                      std::string* storedName) {
    if (name.empty())
        return AddUserResult::EmptyName;
    std::string lower = win1252::toLower(name);
    for (const auto& r : readAllRecords<UserRecord>(usersFile))
        if (win1252::toLower(r.UserName) == lower)
            return AddUserResult::Duplicate;
    UserRecord record;
    record.UserName = win1252::fit(name, 20);
    record.LastFolder = folder;
    appendRecord(usersFile, record);
    if (storedName)
        *storedName = record.UserName;
    return AddUserResult::Added;
}

bool storeLastFolder(const std::filesystem::path& usersFile, const std::string& name, const std::string& folder) {
    if (name.empty())
        return false;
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

#pragma once

// The users file "Custom.rui" of the program folder: one UserRecord per user, in the order added.
// Every copy of the program makes and changes it under a lock of its own beside it
// (".Custom.rui.lck"); readers take none, as the file is only appended to, changed a record at a
// time in place, or made whole by a rename.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/Records.h"

namespace vesklar {

inline constexpr std::size_t UserNameCapacity = 20;

std::filesystem::path usersFilePath(const std::filesystem::path& programDir);
// The lock file of the users file.
std::filesystem::path usersLockPath(const std::filesystem::path& usersFile);

// Creates the file with one empty record when it is missing; returns every stored name.
std::vector<std::string> openOrCreateUsersFile(const std::filesystem::path& usersFile);

enum class AddUserResult { Added, EmptyName, Duplicate };

// Appends a user unless the name is empty or exists, as it would be stored, without regard to
// case (å, ä, ö included).
// storedName receives the name as stored (cut to 20 characters).
AddUserResult addUser(const std::filesystem::path& usersFile, const std::string& name,
                      const std::string& folder, std::string* storedName = nullptr);

// Stores the folder as the last folder of the first user named exactly so; false when none is.
bool storeLastFolder(const std::filesystem::path& usersFile, const std::string& name,
                     const std::string& folder);

// The first record named exactly so.
std::optional<UserRecord> findUser(const std::filesystem::path& usersFile, const std::string& name);

// The last folder of the first record named exactly so whose folder is not empty.
std::optional<std::string> lastFolderOf(const std::filesystem::path& usersFile, const std::string& name);

} // namespace vesklar

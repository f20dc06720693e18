#pragma once

// Putting written bytes and renamed names on the disk, so that a crash or a power cut after the
// program said "done" loses nothing.

#include <filesystem>
#include <functional>

namespace vesklar {

// fsync of an open file; false with errno set when it fails.
bool syncDescriptor(int fd, const std::filesystem::path& name);

// fsync of a folder, after a name in it was made, renamed or removed. IoError when it fails; a
// file system that cannot sync a folder at all is no error.
void syncFolder(const std::filesystem::path& folder);
// The same for the folder that holds the file.
void syncFolderOf(const std::filesystem::path& file);

// Told of every sync that succeeded: the file or folder synced. Tests count them with it.
using SyncObserver = std::function<void(const std::filesystem::path& synced, bool isFolder)>;
// Sets the observer; returns the one set before.
SyncObserver observeSyncs(SyncObserver observer);

} // namespace vesklar

#pragma once
// Making renames durable: a renamed file is only safe from a power cut once
// its folder's entries are on the disk too.

#include <string>

namespace platform {

// Asks the system to put the folder's entries (new names, renames) on the
// disk; false when it cannot.  Every writer that renames a finished file
// into place goes through this (RenameFile does it).
bool SyncFolder(const std::string& folder);
// The folder part of a path ("." for a bare name), for SyncFolder.
std::string FolderOf(const std::string& path);
// Tests: called with the folder (as resolved) after each folder sync; null
// removes it.
using FolderSyncHook = void (*)(const std::string& folder);
void SetFolderSyncHookForTesting(FolderSyncHook hook);

}  // namespace platform

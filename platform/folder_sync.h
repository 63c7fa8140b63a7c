#pragma once
// Making renames durable: a renamed file is only safe from a power cut once
// its folder's entries are on the disk too.

#include <string>

namespace platform {

// Asks the system to put the folder's entries (new names, renames) on the
// disk; false when it cannot.  Every writer that renames a finished file
// into place goes through this (RenameFile does it).  On the writer's thread
// of write_behind.h, a folder the next queued write renames a file into is
// left to that write's own flush, which puts both renames on the disk.
bool SyncFolder(const std::string& folder);
// The folder part of a path ("." for a bare name), for SyncFolder.
std::string FolderOf(const std::string& path);
// Tests: called with the folder (as resolved) after each folder sync; null
// removes it.
using FolderSyncHook = void (*)(const std::string& folder);
void SetFolderSyncHookForTesting(FolderSyncHook hook);

}  // namespace platform

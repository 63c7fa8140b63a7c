#pragma once
// The save file as a whole: its version check, its deletion through an open
// handle, and its writing.
//
// A save is built in memory and then put on the disk in one piece: written
// to a temporary file in the save's own folder, flushed and synced, renamed
// over the old save, and the folder synced.  A failure at any step removes
// the temporary file and leaves the old save as it was, so a crash or a
// full disk never leaves half a save behind.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/files/file_object.h"
#include "foundation/ini/ini_file.h"

namespace Saves {

// "SaveGameVersion" of the configuration's top section (0 when missing).
std::int32_t SaveGameVersion(const KrInifile& gameIni);

// What the first int32 of a save, its version, says of it, read against
// the version this build writes.
enum class SaveHeader {
    kCurrent,  // this build's version: the save can be read
    // A version an earlier build wrote (1 or more and below this build's,
    // which is raised whenever the saved records change): it cannot be read
    // here.
    kEarlierVersion,
    // Too short to hold a version, unreadable, or a version no build wrote
    // (below 1, or above this build's): the file is damaged.
    kDamaged,
};
// Reads the open file's version; the file's position is left where it was.
SaveHeader ReadSaveHeader(const FileHandle& file, std::int32_t version);
// True when the open file's first int32 equals version (ReadSaveHeader
// says kCurrent).  The file's position is left where it was.
bool CheckSaveVersion(const FileHandle& file, std::int32_t version);

// Releases the handle (set to null; the file closes with its last
// reference) and removes the file by the path it had; true when removed.
// False, and nothing removed, for an empty handle or a handle without a path.
bool CloseAndDeleteFile(FileHandle& file);

// The name a save that could not be read is kept under, beside the saves.
std::string DamagedSavePath(const std::string& path);
// Keeps the save at path under DamagedSavePath (an older one of that name
// is replaced), so that it is never offered again but is not lost.  When it
// cannot be moved it is removed.  The path it is kept under, or "" when it
// was removed or there was none.
std::string KeepAside(const std::string& path);
// Releases the handle as CloseAndDeleteFile does, then KeepAside.
std::string CloseAndKeepAside(FileHandle& file);

// The steps of putting a finished file on the disk; tests replace them to
// fail one step.
class SaveFileSystem {
public:
    virtual ~SaveFileSystem() = default;
    // A new temporary file beside path, open for writing; null on failure.
    virtual std::FILE* CreateTemp(const std::string& path, std::string* tempPath);
    virtual bool Write(std::FILE* file, const std::uint8_t* bytes, std::size_t count);
    // Flush and sync to the disk.
    virtual bool Sync(std::FILE* file);
    virtual bool Close(std::FILE* file);
    // Replaces `to` atomically and syncs its folder.
    virtual bool Rename(const std::string& from, const std::string& to);
    virtual bool Remove(const std::string& path);

    // The platform's file system.
    static SaveFileSystem& Default();
};

// Puts bytes at path as described above; false (old file untouched, no
// temporary file left) when a step fails.  error, when given, receives the
// platform's last error of the step that failed (ERROR_DISK_FULL,
// ERROR_ACCESS_DENIED...; ERROR_SUCCESS when the step gave none).
bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                         SaveFileSystem& files = SaveFileSystem::Default(), std::uint32_t* error = nullptr);

}  // namespace Saves

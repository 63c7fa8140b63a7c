#pragma once
// The per-user registry: a tree of keys holding typed values.
//
// Key and value names compare without regard to case and keep the spelling
// they were created with; sub keys are listed in name order.  The store is
// one file per user, "$XDG_CONFIG_HOME/krandell/registry.txt" (default
// ~/.config); the environment variable KR_REGISTRY_FILE, or
// SetRegistryFile, names another file.  Every change rewrites the file
// through a temporary file renamed over the old one (or, held, the changes
// of one moment together; see HoldRegistryWrites), and every call sees the
// changes other processes made (a write reads, changes and writes the file
// under its cross-process lock).  A damaged file is read as far as it is
// sound; the rest is reported on stderr, never fatal, and the damaged file is
// kept beside as ".damaged".  A file that exists but cannot be read (another
// account's, or without read permission) is never written over: the values
// start empty, changes are kept in memory for the rest of the run, and
// RegistryFileUnreadable says so, for the program to tell the player.  With
// no home folder to put the file in, the values live in memory the same way.
//
// Calls return a system result code (ERROR_SUCCESS and the codes of
// last_error.h); they do not set the thread's last-error value themselves.

#include <cstdint>
#include <string>

namespace platform {

struct RegKeyObject;
using HKEY = RegKeyObject*;

// The root of the current user's keys; never closed.
extern const HKEY HKEY_CURRENT_USER;

// Access rights.
inline constexpr std::uint32_t KEY_READ = 0x20019;
inline constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;

// Value types.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

// Dispositions of RegCreateKey.
inline constexpr std::uint32_t REG_CREATED_NEW_KEY = 1;
inline constexpr std::uint32_t REG_OPENED_EXISTING_KEY = 2;

using LSTATUS = std::uint32_t;

// Creates (with every missing key on the way) or opens parent\sub_key; names
// are separated by backslashes; an empty or null name means the parent itself.
// Needs a parent opened with write access.
LSTATUS RegCreateKey(HKEY parent, const char* sub_key, std::uint32_t access, HKEY* result,
                     std::uint32_t* disposition = nullptr);
// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist.
LSTATUS RegOpenKey(HKEY parent, const char* sub_key, std::uint32_t access, HKEY* result);
LSTATUS RegCloseKey(HKEY key);

// Reads a value.  With data null only the type and size are returned; with a
// buffer too small for it the call answers ERROR_MORE_DATA and the size needed.
// A null or empty name is the key's default value.
LSTATUS RegQueryValue(HKEY key, const char* name, std::uint32_t* type, void* data, std::uint32_t* size);
// Writes a value of any type, replacing what the name held.  Needs write access.
LSTATUS RegSetValue(HKEY key, const char* name, std::uint32_t type, const void* data, std::uint32_t size);
LSTATUS RegDeleteValue(HKEY key, const char* name);
// Deletes a sub key with everything below it.  Needs write access on key.
LSTATUS RegDeleteKey(HKEY key, const char* sub_key);

// The name of the sub key at index (0-based, in name order), NUL-terminated.
// name_size holds the buffer size and receives the name's length without NUL;
// ERROR_NO_MORE_ITEMS past the last one, ERROR_MORE_DATA when it does not fit.
LSTATUS RegEnumKey(HKEY key, std::uint32_t index, char* name, std::uint32_t* name_size);

// Uses this file from now on (an empty path returns to the default location).
void SetRegistryFile(const std::string& path);
// The file in use; empty when there is no home folder to hold one.
std::string GetRegistryFile();

// Whether the file in use exists but cannot be read (or there is no place
// for one): changes are then kept for this run only, the file left as it is.
bool RegistryFileUnreadable();

// Held writes: between HoldRegistryWrites and its ReleaseRegistryWrites
// (they nest) changes are made in memory at once, seen by every call of this
// process, and written to the file together by CommitRegistryWrites (and by
// the last release), so what belongs together is written in one piece.
// With write-behind on (platform/write_behind.h) a held commit's write runs
// on the writer's thread.  A commit that would write what the file holds
// once the writes already queued have run writes nothing (so a change undone
// while its write waits for the disk is written undone).  A write reads the
// file again under the file's lock when another process changed it since,
// and makes this process's changes on what it finds: another process's
// change is kept, and seen by this process's calls at once, also while its
// own writes wait.  A held write that fails keeps its changes in
// memory; they are written with the next commit after more changes, one
// with retry_failed set, or a few seconds later, and RegistryWriteError
// tells the failure (ERROR_DISK_FULL, ERROR_ACCESS_DENIED...; 0 once a write
// reached the file).
void HoldRegistryWrites();
void ReleaseRegistryWrites();
void CommitRegistryWrites(bool retry_failed = false);
std::uint32_t RegistryWriteError();
// Gives up the held changes that could not be written (the end of a run):
// they stay in memory but are no longer written, and the failure is
// forgotten.
void AbandonRegistryWrites();

// Holds writes for its lifetime.
class RegistryWriteBatch {
public:
    RegistryWriteBatch() { HoldRegistryWrites(); }
    ~RegistryWriteBatch() { ReleaseRegistryWrites(); }
    RegistryWriteBatch(const RegistryWriteBatch&) = delete;
    RegistryWriteBatch& operator=(const RegistryWriteBatch&) = delete;
};

// Whether each rewrite is flushed to the disk before it replaces the old file
// (on by default).  Tests turn it off for speed; a rewrite stays atomic.
void SetRegistryFlushToDisk(bool flush);

}  // namespace platform

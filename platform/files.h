#pragma once
// The program's one door to the file system.
//
// Data files name paths with backslashes or slashes and in any letter case
// ("Config\factory_data.ini", "states/PLAYING/x.png").  Every file access of
// the program goes through ResolvePath: separators become '/', empty
// components are dropped, and each component is matched exactly first, then
// without regard to ASCII letter case (the byte-wise smallest name wins when
// several differ only in case).  The first component that matches nothing
// and everything after it keep the spelling given, so writes create files
// and folders exactly as named.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/folder_sync.h"

namespace platform {

// The path as the file system spells it (see above).  An empty path stays
// empty; a path that starts with a separator stays absolute.
std::string ResolvePath(const std::string& path);

// fopen of the resolved path with a C library mode ("rb", "r+b", "w+b"...).
// Null when the file cannot be opened; errno tells why.
std::FILE* OpenStream(const std::string& path, const char* mode);

// Opens the file at exactly this path (not resolved) for reading, closed on
// exec: the descriptor, or -1 with errno telling why.
int OpenForReading(const std::string& path);

// Flushes the stream and asks the system to put its bytes on the disk; false
// when either step fails.  Used before a finished temporary file is renamed
// over the file it replaces.
bool SyncStream(std::FILE* stream);

// Writes count bytes to an open stream; false when they cannot all be
// written (the last error says why: ERROR_DISK_FULL when the disk is full,
// ERROR_ACCESS_DENIED when the file may not be written).
bool WriteStream(std::FILE* stream, const void* bytes, std::size_t count);

// Closes the stream, flushing what it holds; false, the last error set,
// when the flush or the close fails.  The stream is gone either way.
bool CloseStream(std::FILE* stream);

// Reopens an open stream on the resolved path with a new mode (freopen);
// the stream is closed and null returned on failure.
std::FILE* ReopenStream(const std::string& path, const char* mode, std::FILE* stream);

// Appends bytes to a file, creating it (0644 before the umask) when it is
// missing.  Open, write everything, close: false when any step fails.
class AppendFile {
public:
    explicit AppendFile(const std::string& path);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    bool Write(const char* bytes, std::size_t count);
    // Closes the file; false when it is not open or closing fails.
    bool Close();

private:
    int fd_ = -1;
    bool diskFull_ = false;  // its folder is under a ScopedWriteFault of a full disk
};

// Writes all count bytes to an open descriptor, retrying writes the system
// interrupted; false when a write fails.
bool WriteAllToDescriptor(int fd, const char* bytes, std::size_t count);

// The file's last modification, in seconds since 1 January 1970 (UTC);
// nothing when it cannot be read.
std::optional<std::int64_t> ModifiedTime(const std::string& path);

// Tests.  Both follow symbolic links.
bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);

// The file's size in bytes; nothing when it cannot be read.
std::optional<std::uint64_t> FileSize(const std::string& path);

// Identity of an existing file (device and inode): two paths with equal
// identities name the same file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOf(const std::string& path);

// Creates one folder, for the account alone (mode 0700): the folders the
// program makes hold its players' data, which no other account may open.
enum class MakeDirectoryResult { kCreated, kAlreadyExists, kFailed };
MakeDirectoryResult MakeDirectory(const std::string& path);

// The names in a folder (without "." and ".."), sorted byte-wise; empty when
// the folder cannot be read.
struct DirectoryEntry {
    std::string name;
    bool is_directory = false;
};
std::vector<DirectoryEntry> ListDirectory(const std::string& path);

// Renames, replacing an existing target atomically, then syncs the target's
// folder so that the rename itself survives a power cut.  Removes a file.
bool RenameFile(const std::string& from, const std::string& to);

bool RemoveFile(const std::string& path);

// Renames a file only when nothing of the target's name exists: the rename
// fails (last error ERROR_ALREADY_EXISTS) instead of replacing the target,
// so no file is ever lost to it.  Where the file system has no such rename
// and no links either (FAT), the target is looked for first.  The target's
// folder is synced afterwards.
bool RenameFileNoReplace(const std::string& from, const std::string& to);

// Creates a new empty file, private to the user (0600), failing when any
// file or link of that name exists already.
bool CreateNewFile(const std::string& path);

// Opens a new private temporary file in the folder of `path` for writing
// ("wb"), for writers that finish with RenameFile over `path`.  Returns null
// on failure; *temp_path receives the temporary file's name.
std::FILE* CreateTempFileBeside(const std::string& path, std::string* temp_path);

// Removes the temporary files CreateTempFileBeside made for `path` that are
// still there (a writer killed before its rename leaves one behind).  Call it
// while no writer of that file is running.  The count removed.
int RemoveStaleTempFilesBeside(const std::string& path);

// The folder for temporary files ($TMPDIR, else /tmp), ending with '/'.
std::string TempDirectory();

// The process's working folder (no trailing separator); empty on failure.
std::string CurrentDirectory();

// The running program's own file, absolute.  Tests may substitute another
// path; an empty override restores the real one.
std::string ExecutablePath();
void SetExecutablePathOverride(const std::string& path);

// Makes the folder the process's current folder; false when it cannot.
bool SetCurrentFolder(const std::string& path);

// For the object's lifetime, the file at `path` cannot be opened for
// writing (OpenStream with a mode that writes, AppendFile): it fails with
// ERROR_ACCESS_DENIED as a read-only file does, whoever the process runs as.
class ScopedWriteDenied {
public:
    explicit ScopedWriteDenied(const std::string& path);
    ~ScopedWriteDenied();
    ScopedWriteDenied(const ScopedWriteDenied&) = delete;
    ScopedWriteDenied& operator=(const ScopedWriteDenied&) = delete;

private:
    std::string native_;
};

// Reads the whole file at exactly this path (not resolved), at most
// max_bytes of it.  False, errno telling why (ENOENT when it is missing),
// when it cannot be opened or a read fails: no part of a file is ever
// taken for the whole.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::size_t max_bytes);

// How a file under ScopedReadDenied fails, whoever the process runs as:
//   kDenied        it cannot be opened for reading (OpenStream with any
//                  mode, OpenForReading): EACCES and ERROR_ACCESS_DENIED,
//                  as another account's private file;
//   kFailsPartWay  it opens, but its reads (a stream OpenStream opened for
//                  reading, ReadWholeFile) fail with EIO past its first
//                  half, as on a failing disk.
// It still exists.
enum class ReadFault { kDenied, kFailsPartWay };
class ScopedReadDenied {
public:
    explicit ScopedReadDenied(const std::string& path, ReadFault fault = ReadFault::kDenied);
    ~ScopedReadDenied();
    ScopedReadDenied(const ScopedReadDenied&) = delete;
    ScopedReadDenied& operator=(const ScopedReadDenied&) = delete;

private:
    std::string native_;
    ReadFault fault_;
};

// For the object's lifetime, the files in `folder` and below it cannot be
// written, whoever the process runs as, for one of two causes:
//   kNotWritable  as in a read-only folder: creating a file there or opening
//                 one for writing (OpenStream with a mode that writes,
//                 AppendFile, CreateNewFile, CreateTempFileBeside) and a
//                 rename into the folder fail with ERROR_ACCESS_DENIED;
//   kDiskFull     as on a full disk: files open and empty ones are created,
//                 but their bytes cannot be written: the stream's writes,
//                 flush and sync (WriteStream, SyncStream, CloseStream) and
//                 AppendFile::Write fail with ERROR_DISK_FULL.
// The innermost object of a folder decides.
enum class WriteFault { kNotWritable, kDiskFull };
class ScopedWriteFault {
public:
    ScopedWriteFault(const std::string& folder, WriteFault fault);
    ~ScopedWriteFault();
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;

private:
    std::uint64_t id_ = 0;
};

// A whole file mapped read-only into memory.  Closing (or destruction)
// unmaps it.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps an existing file whose size is between 1 and max_size bytes.
    // False (and nothing mapped) otherwise.
    bool Open(const std::string& path, std::uint64_t max_size);
    void Close();

    bool IsOpen() const { return data_ != nullptr; }
    const std::uint8_t* Data() const { return data_; }
    std::uint64_t Size() const { return size_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::uint64_t size_ = 0;
};

}  // namespace platform

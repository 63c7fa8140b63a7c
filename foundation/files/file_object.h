#pragma once
// Reference-counted file objects behind one process-wide lock.
//
// Every file the program reads or writes is an IFILE_POINTER: a plain stream
// (KrFileImpl), a read-only memory-mapped view (KrMapfileImpl), or an entry
// of the packed archive (built by the archive module).  OpenFileObject hands
// out the one shared object per file: holders of different spellings of one
// path share it, and with it its position.  Every call on a file object is
// made under FileLock(), through the KrFileLocked* operations below or with
// the lock held explicitly around several calls.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "foundation/text/kr_string.h"
#include "foundation/threads/locks.h"
#include "foundation/files/refs.h"
#include "platform/files.h"

// The process-wide file lock: one re-entrant critical section around every
// file, INI and archive operation and the open-file registries.  Never
// destroyed, so objects released at process exit can still take it.
CSECTION& FileLock();

// A growable byte buffer whose block is never null while it lives (an empty
// buffer holds a zero-size allocation).
class FileBuffer {
public:
    FileBuffer();
    ~FileBuffer();
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    // Resizes the block to n bytes (keeping the bytes that fit), then copies
    // n bytes from source when given.  When the block cannot be grown the
    // buffer keeps its old block and size and nothing is copied.
    void SetData(std::uint32_t n, const void* source = nullptr);
    // Resizes to n and reads up to n bytes; on a short read shrinks to the
    // bytes read.  True only when all n bytes were read.
    bool FillFromStream(std::uint32_t n, std::FILE* stream);
    // Frees the block (the buffer's end of life): Data() is null afterwards.
    void Free();

    std::uint8_t* Data() { return data_.get(); }
    const std::uint8_t* Data() const { return data_.get(); }
    std::uint32_t Size() const { return size_; }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::uint32_t size_ = 0;
};

// Seek origins.
inline constexpr int kSeekFromStart = 0;
inline constexpr int kSeekFromCurrent = 1;
inline constexpr int kSeekFromEnd = 2;

// The shared file interface.  A file that is not open answers every call with
// its "not open" value (null, 0, -1 or false).
class IFILE_POINTER : public REFS {
public:
    ~IFILE_POINTER() override = default;
    virtual KrString GetPath() const = 0;
    virtual bool IsOpen() const = 0;
    virtual bool IsEof() const = 0;
    virtual std::uint32_t GetSize() = 0;
    // One line into buffer, as fgets; null at the end or when not open.
    virtual char* GetLine(char* buffer, int capacity) = 0;
    // The next byte (0..255), or -1 at the end.
    virtual int GetChar() = 0;
    virtual bool PutString(const char* text) = 0;
    // Whole elements read / written.
    virtual std::size_t Read(void* buffer, std::size_t element_size, std::size_t count) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t element_size, std::size_t count) = 0;
    virtual bool ReadBuffer(FileBuffer& buffer, std::uint32_t n) = 0;
    virtual bool WriteBuffer(const FileBuffer& buffer) = 0;
    // Closes and opens the path again with a C library mode ("w+b").
    virtual bool Reopen(const char* mode) = 0;
    virtual bool Seek(std::int32_t offset, int origin) = 0;
    virtual std::int32_t Tell() = 0;
    // The underlying C stream, or null.
    virtual std::FILE* GetHandle() = 0;
};

using FileHandle = SMARTPTR<IFILE_POINTER>;

// A C stream on a file, unbuffered from its opening.  Registered in the plain
// registry under its path for its whole life.
class KrFileImpl : public IFILE_POINTER {
public:
    KrFileImpl(const KrString& path, bool read_only);
    ~KrFileImpl() override;

    KrString GetPath() const override { return path_; }
    bool IsOpen() const override { return stream_ != nullptr; }
    bool IsEof() const override;
    std::uint32_t GetSize() override;
    char* GetLine(char* buffer, int capacity) override;
    int GetChar() override;
    bool PutString(const char* text) override;
    std::size_t Read(void* buffer, std::size_t element_size, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t element_size, std::size_t count) override;
    bool ReadBuffer(FileBuffer& buffer, std::uint32_t n) override;
    bool WriteBuffer(const FileBuffer& buffer) override;
    bool Reopen(const char* mode) override;
    bool Seek(std::int32_t offset, int origin) override;
    std::int32_t Tell() override;
    std::FILE* GetHandle() override { return stream_; }

private:
    KrString path_;
    std::FILE* stream_ = nullptr;
};

// A read-only view of a whole file (1 byte to under 4 GB) with its own
// cursor.  Seek from the end counts the offset back from the end.
// Registered in the mapped registry under its path for its whole life.
class KrMapfileImpl : public IFILE_POINTER {
public:
    explicit KrMapfileImpl(const KrString& path);
    ~KrMapfileImpl() override;

    KrString GetPath() const override { return path_; }
    bool IsOpen() const override { return view_.IsOpen(); }
    bool IsEof() const override { return false; }
    std::uint32_t GetSize() override { return size_; }
    char* GetLine(char*, int) override { return nullptr; }
    int GetChar() override;
    bool PutString(const char*) override { return false; }
    std::size_t Read(void* buffer, std::size_t element_size, std::size_t count) override;
    std::size_t Write(const void*, std::size_t, std::size_t) override { return 0; }
    bool ReadBuffer(FileBuffer& buffer, std::uint32_t n) override;
    bool WriteBuffer(const FileBuffer&) override { return false; }
    bool Reopen(const char*) override { return false; }
    bool Seek(std::int32_t offset, int origin) override;
    std::int32_t Tell() override { return static_cast<std::int32_t>(cursor_); }
    std::FILE* GetHandle() override { return nullptr; }

private:
    KrString path_;
    platform::MappedFile view_;
    std::uint32_t size_ = 0;
    std::uint32_t cursor_ = 0;
};

// Open modes of OpenFileObject.
inline constexpr int kOpenReadWrite = 0;  // KrFileImpl, "r+b"
inline constexpr int kOpenReadOnly = 1;   // KrFileImpl, "rb"
inline constexpr int kOpenMapped = 2;     // KrMapfileImpl

// The shared object for the path (keyed by Path::FullPath; another spelling
// of an already open file gets that file's object, which keeps the access it
// was first opened with).  An open object is rewound.  The handle is returned
// whether or not the file opened; any other mode gives an empty handle.
// Takes FileLock.
FileHandle OpenFileObject(int mode, const KrString& path);

// OpenFileObject with mode 1 ("rb") or 0 ("r+b") into an out handle.
void KrOpenSharedFile(const KrString& path, FileHandle& out, bool read_only);

// --- Archive seam ---------------------------------------------------------
// The packed archive plugs in here.  While an opener is installed,
// OpenFileArchiveFirst asks it first (under FileLock) with the full path of
// the file; an opener answers an entry handle for a file the archive holds,
// or an empty / not-open handle for one it does not.  The file layer itself
// never depends on the archive.
using ArchiveEntryOpener = FileHandle (*)(const KrString& full_path);
namespace Kr {
void SetArchiveEntryOpener(ArchiveEntryOpener opener);  // null removes it
ArchiveEntryOpener GetArchiveEntryOpener();

// The archive's entry when the installed opener has one open, else
// OpenFileObject(fallback_mode, path).  Takes FileLock.
FileHandle OpenFileArchiveFirst(int fallback_mode, const KrString& path);
}  // namespace Kr

// --- Locked operations ----------------------------------------------------
// Each enters FileLock, makes one call on the object and leaves the lock.
// An empty handle answers the "not open" value.
bool KrFileLockedIsOpen(const FileHandle& file);
bool KrFileLockedIsEof(const FileHandle& file);
std::uint32_t KrFileLockedGetSize(const FileHandle& file);
KrString KrFileLockedGetPath(const FileHandle& file);
int KrFileLockedGetChar(const FileHandle& file);
char* KrFileLockedGetLine(const FileHandle& file, char* buffer, int capacity);
bool KrFileLockedPutString(const FileHandle& file, const char* text);
std::size_t KrFileLockedRead(const FileHandle& file, void* buffer, std::size_t element_size,
                             std::size_t count);
// Writes one element of `size` bytes; 1 on success, 0 on failure.
std::size_t KrFileLockedWrite(const FileHandle& file, const void* buffer, std::size_t size);
bool KrFileLockedReadBuffer(const FileHandle& file, FileBuffer& buffer, std::uint32_t n);
// Empties or creates the file for writing ("w+b").
bool KrFileLockedReopenForWrite(const FileHandle& file);
bool KrFileLockedSeek(const FileHandle& file, std::int32_t offset, int origin);
std::int32_t KrFileLockedTell(const FileHandle& file);
namespace Kr {
// Size minus position, read under one hold of the lock; 0 when not open.
std::uint32_t KrFileLockedBytesLeft(const FileHandle& file);
}  // namespace Kr

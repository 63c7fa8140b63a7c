#pragma once
// One entry of the packed archive as a read-only file object.
//
// Every entry reads through the one shared archive file object.  Each
// operation holds FileLock from its seek to the entry's cursor until its read
// ends, so entries of one archive can be read from several threads and
// interleave without disturbing each other's positions.  Entries are not
// registered anywhere: each open makes a new object with its own cursor.

#include <cstdint>

#include "foundation/files/archive_format.h"
#include "foundation/files/file_object.h"

class KrArchivedFileImpl : public IFILE_POINTER {
public:
    // Looks the name up in the archive.  The name is normalised first (runs
    // of '/' or '\' collapse, '/' becomes '\') and must be relative; the
    // object is "not open" when the archive is not open, its header is not
    // 12 / 0x00010001, or no entry of that name (any case) exists.
    KrArchivedFileImpl(const FileHandle& archive, const KrString& name);
    // The same, looking the name up in the archive's index (built once over
    // this archive) instead of reading the archive's entry headers.
    KrArchivedFileImpl(const FileHandle& archive, const KrArchiveFormat::EntryIndex& index, const KrString& name);
    ~KrArchivedFileImpl() override = default;

    // The archive's folder followed by the entry name; empty when the name
    // was not relative (or the archive could not be read).
    KrString GetPath() const override { return path_; }
    bool IsOpen() const override { return found_; }
    bool IsEof() const override { return cursor_ == End(); }
    std::uint32_t GetSize() override { return size_; }
    // One line that never runs past the entry's end; null at the end.
    char* GetLine(char* buffer, int capacity) override;
    int GetChar() override;
    bool PutString(const char*) override { return false; }
    std::size_t Read(void* buffer, std::size_t element_size, std::size_t count) override;
    std::size_t Write(const void*, std::size_t, std::size_t) override { return 0; }
    // Reads n bytes; when fewer remain, reads those and answers false.
    bool ReadBuffer(FileBuffer& buffer, std::uint32_t n) override;
    bool WriteBuffer(const FileBuffer&) override { return false; }
    bool Reopen(const char*) override { return false; }
    // Origin 2 counts the offset back from the entry's end.  Fails outside
    // the entry, leaving the cursor.
    bool Seek(std::int32_t offset, int origin) override;
    std::int32_t Tell() override { return static_cast<std::int32_t>(cursor_ - start_); }
    // The archive's stream moved to the cursor; the caller must stop at the
    // entry's end.
    std::FILE* GetHandle() override;

private:
    std::uint64_t End() const { return start_ + size_; }
    std::uint64_t Left() const { return End() - cursor_; }
    // Moves the archive to the cursor; the caller holds FileLock.
    bool SeekArchive();
    // Checks the header and the name, then asks find for the entry; the
    // caller holds FileLock.
    template <typename Find>
    void Locate(const std::optional<KrArchiveFormat::Header>& header, const std::string& normalized, Find find);

    KrString path_;
    FileHandle archive_;
    std::uint64_t start_ = 0;
    std::uint64_t cursor_ = 0;
    std::uint32_t size_ = 0;
    bool found_ = false;
};

// Builds the entry object for the name under FileLock.  The handle is
// returned also when the entry was not found (it is then not open).
FileHandle OpenArchiveEntry(const FileHandle& archive, const KrString& name);
FileHandle OpenArchiveEntry(const FileHandle& archive, const KrArchiveFormat::EntryIndex& index,
                            const KrString& name);

// Reads the archive's entry headers once into an index; the caller holds
// FileLock.  An unopened archive gives an empty index without a header.
KrArchiveFormat::EntryIndex IndexArchive(const FileHandle& archive);

#pragma once
// A file object over a byte buffer in memory: save streams that are not
// files (blocks taken apart before they are applied, round trips in tests,
// fuzz inputs).  Reads and writes move one cursor; writing past the end
// grows the buffer.  Not registered anywhere; its path is empty.

#include <cstdint>
#include <vector>

#include "foundation/files/file_object.h"

class KrMemoryFile : public IFILE_POINTER {
public:
    KrMemoryFile() = default;
    explicit KrMemoryFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    // A shared handle on a new memory file holding bytes.
    static FileHandle Open(std::vector<std::uint8_t> bytes = {});
    static FileHandle Open(const std::uint8_t* data, std::size_t size);

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

    KrString GetPath() const override { return KrString(); }
    bool IsOpen() const override { return true; }
    bool IsEof() const override { return cursor_ >= bytes_.size(); }
    std::uint32_t GetSize() override { return static_cast<std::uint32_t>(bytes_.size()); }
    char* GetLine(char* buffer, int capacity) override;
    int GetChar() override;
    bool PutString(const char* text) override;
    std::size_t Read(void* buffer, std::size_t element_size, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t element_size, std::size_t count) override;
    bool ReadBuffer(FileBuffer& buffer, std::uint32_t n) override;
    bool WriteBuffer(const FileBuffer& buffer) override;
    // Any mode empties the buffer.
    bool Reopen(const char* mode) override;
    // Refuses a position outside 0..size.
    bool Seek(std::int32_t offset, int origin) override;
    std::int32_t Tell() override { return static_cast<std::int32_t>(cursor_); }
    std::FILE* GetHandle() override { return nullptr; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t cursor_ = 0;
};

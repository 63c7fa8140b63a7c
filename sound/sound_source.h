#pragma once
// A sound file's bytes, read through the program's file layer (so sounds may
// also come from the packed archive).  Each source keeps its own position:
// every read seeks and reads under the file lock, because holders of one
// path share one file object.

#include <cstdint>
#include <string>

#include "foundation/files/file_object.h"

class SoundSource {
public:
    // Opens the path read-only, the archive first; false when it is not there.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return open_; }

    // Bytes read (fewer at the end, 0 on failure).
    std::uint32_t Read(void* buffer, std::uint32_t size);
    bool Seek(std::int64_t offset, int origin);
    std::uint32_t Tell() const { return position_; }
    std::uint32_t Size() const { return size_; }
    const FileHandle& File() const { return file_; }

private:
    FileHandle file_;
    std::uint32_t position_ = 0;
    std::uint32_t size_ = 0;
    bool open_ = false;
};

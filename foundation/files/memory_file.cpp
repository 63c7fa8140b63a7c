/*
 * Implements file calls over a byte vector and one cursor. Reads, writes and seeks share that
 * cursor, and Seek keeps it within 0..size, so a write can extend the data but cannot leave a gap.
 * Text output and buffer output both go through Write.
 */
#include "foundation/files/memory_file.h"

#include <algorithm>
#include <cstring>

FileHandle KrMemoryFile::Open(std::vector<std::uint8_t> bytes) { return FileHandle(new KrMemoryFile(std::move(bytes))); }

FileHandle KrMemoryFile::Open(const std::uint8_t* data, std::size_t size) {
    return Open(std::vector<std::uint8_t>(data, data + size));
}

char* KrMemoryFile::GetLine(char* buffer, int capacity) {
    // One byte of capacity is kept for the terminator, so a longer line is returned in pieces over
    // several calls.
    if (buffer == nullptr || capacity <= 0 || cursor_ >= bytes_.size()) return nullptr;
    int n = 0;
    while (n < capacity - 1 && cursor_ < bytes_.size()) {
        const char c = static_cast<char>(bytes_[cursor_++]);
        buffer[n++] = c;
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return buffer;
}

int KrMemoryFile::GetChar() { return cursor_ < bytes_.size() ? bytes_[cursor_++] : -1; }

bool KrMemoryFile::PutString(const char* text) {
    return text != nullptr && Write(text, std::strlen(text), 1) == 1;
}

std::size_t KrMemoryFile::Read(void* buffer, std::size_t element_size, std::size_t count) {
    if (element_size == 0 || buffer == nullptr) return 0;
    // Only whole elements are copied: 7 bytes left with elements of 3 give 2, and the last byte
    // stays unread.
    const std::size_t whole = std::min(count, (bytes_.size() - std::min(cursor_, bytes_.size())) / element_size);
    if (whole == 0) return 0;
    std::memcpy(buffer, bytes_.data() + cursor_, whole * element_size);
    cursor_ += whole * element_size;
    return whole;
}

std::size_t KrMemoryFile::Write(const void* buffer, std::size_t element_size, std::size_t count) {
    const std::size_t size = element_size * count;
    if (buffer == nullptr || size == 0) return 0;
    if (cursor_ + size > bytes_.size()) bytes_.resize(cursor_ + size);
    std::memcpy(bytes_.data() + cursor_, buffer, size);
    cursor_ += size;
    return count;
}

bool KrMemoryFile::ReadBuffer(FileBuffer& buffer, std::uint32_t n) {
    // All or nothing: the cursor moves only after the buffer has really reached n bytes, since
    // SetData keeps the old size when it cannot grow.
    if (bytes_.size() - std::min(cursor_, bytes_.size()) < n) return false;
    buffer.SetData(n, bytes_.data() + cursor_);
    if (buffer.Size() != n) return false;
    cursor_ += n;
    return true;
}

bool KrMemoryFile::WriteBuffer(const FileBuffer& buffer) {
    return buffer.Size() == 0 || Write(buffer.Data(), buffer.Size(), 1) == 1;
}

bool KrMemoryFile::Reopen(const char*) {
    bytes_.clear();
    cursor_ = 0;
    return true;
}

bool KrMemoryFile::Seek(std::int32_t offset, int origin) {
    // An origin other than current or end counts from the start. From the end the offset is added,
    // so -3 in 10 bytes gives 7, the opposite sign to a mapped file.
    std::int64_t base = 0;
    if (origin == kSeekFromCurrent) base = static_cast<std::int64_t>(cursor_);
    if (origin == kSeekFromEnd) base = static_cast<std::int64_t>(bytes_.size());
    const std::int64_t target = base + offset;
    if (target < 0 || target > static_cast<std::int64_t>(bytes_.size())) return false;
    cursor_ = static_cast<std::size_t>(target);
    return true;
}

#pragma once
// SaveStream: the argument of every save and load operation, and the helpers
// that move fixed-width values through it.
//
// One Serialize operation both saves and loads, chosen by the stream's
// loading flag.  Values are stored little-endian at their stated width; every
// read and write is one locked call on the shared file (FileLock).  Counts
// and lengths read from a stream are checked against the bytes left before
// anything is allocated.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "foundation/files/file_object.h"

struct SaveStream {
    FileHandle file;
    bool loading = false;

    SaveStream() = default;
    SaveStream(FileHandle f, bool is_loading) : file(std::move(f)), loading(is_loading) {}
};

namespace Kr {
// Bytes from the stream's position to its end (0 when not open).
std::uint32_t SaveStreamBytesLeft(const SaveStream& stream);

// A raw block of `size` bytes, saved or loaded as it is.  True when the whole
// block moved; a failed load may leave the block partly filled.
bool SerializeBytes(void* data, std::size_t size, SaveStream stream);

// Fixed-width values, little-endian.  A failed load leaves the value unchanged.
bool SerializeValue(std::int8_t& value, SaveStream stream);
bool SerializeValue(std::uint8_t& value, SaveStream stream);
bool SerializeValue(std::int16_t& value, SaveStream stream);
bool SerializeValue(std::uint16_t& value, SaveStream stream);
bool SerializeValue(std::int32_t& value, SaveStream stream);
bool SerializeValue(std::uint32_t& value, SaveStream stream);
bool SerializeValue(std::int64_t& value, SaveStream stream);
bool SerializeValue(std::uint64_t& value, SaveStream stream);
// One byte, 0 or 1 (any non-zero byte loads as true).
bool SerializeValue(bool& value, SaveStream stream);
// IEEE bits, 4 and 8 bytes.
bool SerializeValue(float& value, SaveStream stream);
bool SerializeValue(double& value, SaveStream stream);

// A 32-bit element count followed by that many elements of element_size
// bytes: saves `count` as it is; on load reads it and accepts it only when it
// is not negative and count * element_size bytes are left.  A refused count
// leaves `count` unchanged and returns false.
bool SerializeCount(std::int32_t& count, std::size_t element_size, SaveStream stream);

// A string as a 32-bit length and its bytes (KrString::Serialize).
bool SerializeString(std::string& value, SaveStream stream);
}  // namespace Kr

/*
 * Moves values between memory and a locked file handle in the direction given by the stream's
 * loading flag. Numbers become an unsigned type of equal width and are shifted into bytes, so the
 * stored form does not depend on the machine's byte order. Strings and counts start with a 32-bit
 * number sent the same way, and on load it is checked before it is used. Loaded numbers, counts
 * and strings pass through locals first, which is why a failed load leaves the caller's value
 * alone.
 */
#include "foundation/files/save_stream.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

// Moves one fixed-width value as `Width` little-endian bytes.
template <typename Bits, typename T>
bool SerializeLittleEndian(T& value, SaveStream stream) {
    // The copies below move sizeof(T) bytes between the two types, so their widths must agree.
    static_assert(sizeof(Bits) == sizeof(T));
    std::uint8_t bytes[sizeof(T)];
    if (stream.loading) {
        if (!Kr::SerializeBytes(bytes, sizeof(bytes), stream)) return false;
        Bits bits = 0;
        // Each byte is widened before its shift: 34 12 gives 0x34 | 0x12 << 8 = 0x1234. The outer
        // cast undoes the promotion to int for narrow types.
        for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<Bits>(Bits{bytes[i]} << (8 * i));
        std::memcpy(&value, &bits, sizeof(T));
        return true;
    }
    Bits bits;
    // Copies the bit pattern instead of converting the number: 1.0f becomes 0x3F800000 and is
    // written as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return Kr::SerializeBytes(bytes, sizeof(bytes), stream);
}

}  // namespace

std::uint32_t Kr::SaveStreamBytesLeft(const SaveStream& stream) { return Kr::KrFileLockedBytesLeft(stream.file); }

bool Kr::SerializeBytes(void* data, std::size_t size, SaveStream stream) {
    // Succeeds without touching the file, even on a stream that is not open.
    if (size == 0) return true;
    // The whole block is read as one element, so a short read counts 0 and fails.
    if (stream.loading) return KrFileLockedRead(stream.file, data, size, 1) == 1;
    return KrFileLockedWrite(stream.file, data, size) == 1;
}

bool Kr::SerializeValue(std::int8_t& value, SaveStream stream) { return SerializeLittleEndian<std::uint8_t>(value, stream); }
bool Kr::SerializeValue(std::uint8_t& value, SaveStream stream) { return SerializeLittleEndian<std::uint8_t>(value, stream); }
bool Kr::SerializeValue(std::int16_t& value, SaveStream stream) { return SerializeLittleEndian<std::uint16_t>(value, stream); }
bool Kr::SerializeValue(std::uint16_t& value, SaveStream stream) { return SerializeLittleEndian<std::uint16_t>(value, stream); }
bool Kr::SerializeValue(std::int32_t& value, SaveStream stream) { return SerializeLittleEndian<std::uint32_t>(value, stream); }
bool Kr::SerializeValue(std::uint32_t& value, SaveStream stream) { return SerializeLittleEndian<std::uint32_t>(value, stream); }
bool Kr::SerializeValue(std::int64_t& value, SaveStream stream) { return SerializeLittleEndian<std::uint64_t>(value, stream); }
bool Kr::SerializeValue(std::uint64_t& value, SaveStream stream) { return SerializeLittleEndian<std::uint64_t>(value, stream); }
bool Kr::SerializeValue(float& value, SaveStream stream) { return SerializeLittleEndian<std::uint32_t>(value, stream); }
bool Kr::SerializeValue(double& value, SaveStream stream) { return SerializeLittleEndian<std::uint64_t>(value, stream); }

bool Kr::SerializeValue(bool& value, SaveStream stream) {
    std::uint8_t byte = value ? 1 : 0;
    if (!Kr::SerializeValue(byte, stream)) return false;
    if (stream.loading) value = byte != 0;
    return true;
}

bool Kr::SerializeCount(std::int32_t& count, std::size_t element_size, SaveStream stream) {
    if (!stream.loading) return Kr::SerializeValue(count, stream);
    std::int32_t stored = 0;
    if (!Kr::SerializeValue(stored, stream) || stored < 0) return false;
    // The 64-bit product does not wrap where a 32-bit one would: 0x40000001 elements of 4 bytes
    // would shrink to 4. The bytes left are asked for after the count was read, so its own four
    // are not included.
    if (std::uint64_t(stored) * element_size > Kr::SaveStreamBytesLeft(stream)) return false;
    count = stored;
    return true;
}

bool Kr::SerializeString(std::string& value, SaveStream stream) { return KrString::Serialize(value, stream); }

bool KrString::Serialize(std::string& s, SaveStream stream) {
    if (!stream.loading) {
        // A larger size would not fit the signed length, and loading refuses negative lengths.
        if (s.size() > std::size_t(std::numeric_limits<std::int32_t>::max())) return false;
        std::int32_t length = static_cast<std::int32_t>(s.size());
        if (!Kr::SerializeValue(length, stream)) return false;
        // An empty string consists of its length alone, so no zero-byte write is tried.
        return length == 0 || KrFileLockedWrite(stream.file, s.data(), s.size()) == 1;
    }
    std::int32_t length = 0;
    if (!Kr::SerializeValue(length, stream) || length < 0) return false;
    if (length == 0) {
        s.clear();
        return true;
    }
    // A damaged length never becomes an allocation larger than the stream.
    if (std::uint32_t(length) > Kr::SaveStreamBytesLeft(stream)) return false;
    // A failed allocation returns null here instead of throwing. The length is widened before the
    // extra byte for the terminator is added, so the largest length cannot overflow.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[std::size_t(length) + 1]);
    if (!buffer) return false;
    if (KrFileLockedRead(stream.file, buffer.get(), std::size_t(length), 1) != 1) return false;
    buffer[std::size_t(length)] = '\0';
    // Assigns as a C string, so the text ends at the first zero byte: "a\0bc" loads as "a", though
    // the stream has moved past all four bytes.
    s.assign(buffer.get());
    return true;
}

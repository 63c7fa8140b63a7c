/*
 * Computes an MD5 digest from input that may arrive in pieces. Update counts the bits, collects
 * partial input in a 64-byte buffer and passes each full block to Transform, which mixes it into
 * the four state words. Final sends the padding and the message length through Update as well,
 * then writes out the state. HexDigest runs the whole sequence on a fresh object. Final does not
 * reset anything, so one object serves one message.
 */
#include "foundation/text/md5.h"

#include <algorithm>
#include <cstring>

namespace {

// n must lie between 1 and 31, because a shift by 32 is undefined; the table's shifts run from 4
// to 23.
std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

std::uint32_t LoadLittleEndian(const std::uint8_t* p) {
    // Each byte is widened before its shift, so the top byte cannot run into the sign bit of an
    // int. Building the word from bytes also makes the result independent of the host's byte order
    // and alignment.
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

void StoreLittleEndian(std::uint32_t v, std::uint8_t* p) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Per-step shift amounts and sine constants of the four rounds.
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

}  // namespace

CMD5Checksum::CMD5Checksum() : state_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476} {}

KrString CMD5Checksum::HexDigest(const void* bytes, std::size_t length) {
    CMD5Checksum md5;
    md5.Update(static_cast<const std::uint8_t*>(bytes), length);
    std::uint8_t digest[16];
    md5.Final(digest);
    static constexpr char kHex[] = "0123456789abcdef";
    KrString text;
    text.reserve(32);
    for (std::uint8_t b : digest) {
        // The high half comes first and every byte gives two digits, so 0x0a becomes "0a" and the
        // text is 32 long.
        text += kHex[b >> 4];
        text += kHex[b & 0x0F];
    }
    return text;
}

void CMD5Checksum::Update(const std::uint8_t* bytes, std::size_t length) {
    // Leaving early means that memcpy is not reached with a null pointer when the input is empty.
    if (length == 0) return;
    // Bytes waiting in the buffer, taken from the count before it grows: after 70 bytes the count
    // is 560 bits, and 70 & 63 gives 6.
    std::size_t used = (bit_count_[0] >> 3) & 0x3F;
    // The two halves are joined in 64 bits so that a carry out of the low word reaches the high
    // one.
    const std::uint64_t bits = (std::uint64_t{bit_count_[1]} << 32 | bit_count_[0]) + std::uint64_t{length} * 8;
    bit_count_[0] = static_cast<std::uint32_t>(bits);
    bit_count_[1] = static_cast<std::uint32_t>(bits >> 32);

    std::size_t offset = 0;
    if (used > 0) {
        const std::size_t take = std::min<std::size_t>(64 - used, length);
        std::memcpy(buffer_ + used, bytes, take);
        used += take;
        offset = take;
        if (used < 64) return;
        Transform(buffer_);
    }
    // Full blocks are read straight from the caller's memory. The buffer is empty at this point,
    // so the remainder below can go to its start.
    for (; offset + 64 <= length; offset += 64) Transform(bytes + offset);
    if (offset < length) std::memcpy(buffer_, bytes + offset, length - offset);
}

void CMD5Checksum::Final(std::uint8_t digest[16]) {
    std::uint8_t length_bytes[8];
    // The length is saved before padding, because the Update calls below add the padding to the
    // count too.
    StoreLittleEndian(bit_count_[0], length_bytes);
    StoreLittleEndian(bit_count_[1], length_bytes + 4);

    const std::size_t used = (bit_count_[0] >> 3) & 0x3F;
    // Pads to 56 bytes modulo 64, leaving room for the 8 length bytes. With 55 bytes used the pad
    // is 1, with 56 it is 64, so it is never 0 and never exceeds the array.
    const std::size_t pad = used < 56 ? 56 - used : 120 - used;
    std::uint8_t padding[64] = {0x80};
    Update(padding, pad);
    Update(length_bytes, 8);

    for (int i = 0; i < 4; ++i) StoreLittleEndian(state_[i], digest + 4 * i);
}

void CMD5Checksum::Transform(const std::uint8_t block[64]) {
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i) m[i] = LoadLittleEndian(block + 4 * i);

    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            // g selects the message word; each round visits all 16 in its own order, here 1, 6, 11
            // and so on.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // The sum wraps modulo 2^32 as intended, and it must be formed before the four variables
        // move along.
        const std::uint32_t rotated = RotateLeft(a + f + kSine[i] + m[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    // Adding to the old state instead of replacing it chains this block to the ones before it.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

#pragma once
// CMD5Checksum: the MD5 message digest, as lowercase hexadecimal text.
//
// Used to sign protected INI values and highscore records: a checksum against
// tampering, not a security measure.

#include <cstddef>
#include <cstdint>

#include "foundation/text/kr_string.h"

class CMD5Checksum {
public:
    // The digest of exactly `length` bytes: 32 lowercase hex digits.
    static KrString HexDigest(const void* bytes, std::size_t length);

    CMD5Checksum();
    virtual ~CMD5Checksum() = default;

    // Adds input, transforming each full 64-byte block.
    void Update(const std::uint8_t* bytes, std::size_t length);
    // Pads the message and writes the 16 digest bytes.
    void Final(std::uint8_t digest[16]);

private:
    void Transform(const std::uint8_t block[64]);

    std::uint8_t buffer_[64] = {};
    std::uint32_t bit_count_[2] = {0, 0};  // message length in bits: low, high
    std::uint32_t state_[4];
};

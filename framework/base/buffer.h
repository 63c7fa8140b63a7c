#pragma once
// A growable byte buffer whose length is counted in bits.

#include <vector>

namespace Pyxa {

class Buffer {
public:
    Buffer() = default;
    virtual ~Buffer() = default;

    // The bytes, or null when there are none.
    const unsigned char* GetData() const { return bytes.empty() ? nullptr : bytes.data(); }
    // (bit length + 7) / 8.
    int GetByteLength() const { return (bitLength + 7) / 8; }

    std::vector<unsigned char> bytes;
    int bitLength = 0;
};

}  // namespace Pyxa

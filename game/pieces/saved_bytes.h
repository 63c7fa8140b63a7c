#pragma once
// Little-endian values at fixed offsets of the pieces' saved blocks.

#include <bit>
#include <cstdint>

namespace Pieces {

// Saved positions and pixel coordinates lie within this magnitude; a larger
// one marks a damaged block.
inline constexpr std::int32_t kMaxPosition = 1 << 24;
inline constexpr std::int32_t kMaxPixel = 1 << 24;
// A saved object's update counter stops here (years of play), and a larger
// saved one marks a damaged block: counting on from it never overflows.
inline constexpr std::int32_t kMaxTick = 1 << 30;

// A saved flag is the byte 0 or 1.
inline bool IsBool(std::uint8_t b) { return b <= 1; }

inline void PutInt32(std::uint8_t* at, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

inline std::int32_t GetInt32(const std::uint8_t* at) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

inline void PutDouble(std::uint8_t* at, double value) {
    const auto u = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

inline double GetDouble(const std::uint8_t* at) {
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    return std::bit_cast<double>(u);
}

}  // namespace Pieces

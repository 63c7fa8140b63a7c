#pragma once
// Access to the pixels of a locked 16-bit or 32-bit DirectDraw surface for the
// software drawing kernels of the display image, and the channel arithmetic
// they share.  Rows are pitch bytes apart and need not be word aligned, so
// pixels are read and written through memcpy.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/ddraw.h"

namespace Pyxa {

class DDInterface;

// One row of a locked surface.
struct SurfaceRow {
    uint8_t* first = nullptr;
    bool sixteen = false;

    uint32_t Get(int x) const {
        if (sixteen) {
            uint16_t v;
            std::memcpy(&v, first + 2 * static_cast<ptrdiff_t>(x), sizeof(v));
            return v;
        }
        uint32_t v;
        std::memcpy(&v, first + 4 * static_cast<ptrdiff_t>(x), sizeof(v));
        return v;
    }
    void Set(int x, uint32_t value) const {
        if (sixteen) {
            const auto v = static_cast<uint16_t>(value);
            std::memcpy(first + 2 * static_cast<ptrdiff_t>(x), &v, sizeof(v));
        } else {
            std::memcpy(first + 4 * static_cast<ptrdiff_t>(x), &value, sizeof(value));
        }
    }
};

// A locked surface as the kernels see it.
struct SurfacePixels {
    uint8_t* first = nullptr;
    int pitch = 0;
    int depth = 0;  // bits per pixel
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;

    // Reads the lock description; depth is 0 unless it is 16 or 32 bits.
    static SurfacePixels FromLock(const DDSURFACEDESC& locked) {
        SurfacePixels s;
        s.first = static_cast<uint8_t*>(locked.surface);
        s.pitch = locked.pitch;
        const uint32_t depth = locked.pixelFormat.bitCount;
        s.depth = (depth == 16 || depth == 32) && s.first != nullptr ? static_cast<int>(depth) : 0;
        s.redMask = locked.pixelFormat.redMask;
        s.greenMask = locked.pixelFormat.greenMask;
        s.blueMask = locked.pixelFormat.blueMask;
        return s;
    }
    bool Drawable() const { return depth == 16 || depth == 32; }
    bool Sixteen() const { return depth == 16; }
    SurfaceRow Row(int y) const {
        return SurfaceRow{first + static_cast<ptrdiff_t>(y) * static_cast<ptrdiff_t>(pitch), depth == 16};
    }
    // The spread mask of the 5-6-5 and 5-5-5 layouts (told apart by the green
    // mask); 0 for any other layout, which takes the per-channel formulas.
    uint32_t SpreadMask() const {
        if (depth != 16) return 0;
        if (greenMask == 0x07E0) return 0x07E0F81Fu;
        if (greenMask == 0x03E0) return 0x03E07C1Fu;
        return 0;
    }
};

// The two halves of a 16-bit pixel spread into one word so that three
// channels can be scaled by one multiplication, and folded back.
inline uint32_t Spread(uint32_t v, uint32_t spreadMask) { return (v | (v << 16)) & spreadMask; }
inline uint32_t Fold(uint32_t t) { return (t | (t >> 16)) & 0xFFFFu; }

// One channel of the surface: its mask, the display's shift and bit count,
// and the display's clamp table (entry i = min(i, channel maximum)).
struct SurfaceChannel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    const int* clamp = nullptr;
};

// Red, green and blue of the locked surface with the display's tables; false
// when the display has no clamp tables.
bool SurfaceChannels(const SurfacePixels& surface, const DDInterface& display, SurfaceChannel out[3]);

}  // namespace Pyxa

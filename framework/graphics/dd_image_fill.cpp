// DDImage: rectangle fills, on the surface when the image can have one.

#include <algorithm>
#include <cstring>

#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/draw_mode.h"
#include "framework/graphics/pixel_fill.h"

namespace Pyxa {
namespace {

// Fills a rectangle of an image with one colour by replacing, blending or adding. FillRect chooses
// between the Direct3D target, the memory image and the surface; on the surface it calls one of
// two kernels between BeginSurfaceDraw and EndSurfaceDraw. Each kernel takes its own lock, reads
// depth and channel masks from the lock description and releases the lock on the way out. Opaque
// colours are written as whole rows, while blended and added ones go through a read and write of
// each pixel.
struct ChannelMask {
    uint32_t colour;  // 0..255
    uint32_t mask;
    int shift;
    int bits;
    // Indexed by the sum of two field values, so up to 62 for a 5-bit field; the entry is the
    // value to store. The table belongs to the display.
    const int* clamp;
};

// Calls write(pixel) -> new pixel for every pixel of rect on a locked surface.
template <typename Write>
void ForEachPixel(const DDSURFACEDESC& locked, const Rect& rect, Write write) {
    auto* first = static_cast<uint8_t*>(locked.surface);
    // Anything other than 16 is treated as 4 bytes a pixel, so callers must let through depths 16
    // and 32 alone.
    const bool sixteen = locked.pixelFormat.bitCount == 16;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        uint8_t* row = first + static_cast<size_t>(y) * static_cast<size_t>(locked.pitch);
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            if (sixteen) {
                uint16_t d = 0;
                // memcpy is used because a pitch that is no multiple of the pixel size puts rows
                // at unaligned addresses.
                std::memcpy(&d, row + 2 * x, sizeof(d));
                const auto v = static_cast<uint16_t>(write(static_cast<uint32_t>(d)));
                std::memcpy(row + 2 * x, &v, sizeof(v));
            } else {
                uint32_t d = 0;
                std::memcpy(&d, row + 4 * x, sizeof(d));
                const uint32_t v = write(d);
                std::memcpy(row + 4 * x, &v, sizeof(v));
            }
        }
    }
}

// Every pixel of rect takes value: the first row is built by doubling what
// is already written, every other row is a copy of the first.
void FillWithValue(const DDSURFACEDESC& locked, const Rect& rect, uint32_t value) {
    // Needed because the first pixel is written below without a further test, which would change a
    // pixel for an empty rectangle.
    if (rect.width <= 0 || rect.height <= 0) return;
    const size_t bytes = locked.pixelFormat.bitCount == 16 ? 2 : 4;
    const auto pitch = static_cast<size_t>(locked.pitch);
    uint8_t* first = static_cast<uint8_t*>(locked.surface) + static_cast<size_t>(rect.y) * pitch +
                     static_cast<size_t>(rect.x) * bytes;
    const size_t rowBytes = static_cast<size_t>(rect.width) * bytes;
    if (bytes == 2) {
        const auto v = static_cast<uint16_t>(value);
        std::memcpy(first, &v, sizeof(v));
    } else {
        std::memcpy(first, &value, sizeof(value));
    }
    for (size_t done = bytes; done < rowBytes;) {
        // n is never more than done, so source and target do not overlap. A row of 10 bytes with
        // 2-byte pixels grows from 2 to 4 to 8, and then the last 2 are copied.
        const size_t n = std::min(done, rowBytes - done);
        std::memcpy(first + done, first, n);
        done += n;
    }
    // Copies rowBytes rather than the pitch, so pixels beside the rectangle and the row padding
    // keep their values.
    for (int y = 1; y < rect.height; ++y) std::memcpy(first + static_cast<size_t>(y) * pitch, first, rowBytes);
}

}  // namespace

void DDImage::FillRect(const Rect& rect, const Rgba& colour, int mode) {
    if (IsD3DTarget()) {
        display->GetD3D()->FillRect(rect, colour, mode);
        return;
    }
    RescanTransparency();
    if (NeedsMemoryRoad(false)) {
        MemoryImage::FillRect(rect, colour, mode);
        return;
    }
    // The mode is tested on the surface road alone; the two roads above pass it on as it is.
    // Returning here, before BeginSurfaceDraw, keeps begin and end paired.
    if (mode != kDrawModeNormal && mode != kDrawModeColourOnly && mode != kDrawModeAdditive) return;
    if (!BeginSurfaceDraw()) {
        // No surface could be built: draw in memory.  A surface that exists
        // but cannot be locked gets nothing, and the memory copies stay.
        if (surface == nullptr && !lockForbidden) MemoryImage::FillRect(rect, colour, mode);
        return;
    }
    if (mode == kDrawModeAdditive) {
        SurfaceFillRectAdditive(rect, colour);
    } else {
        // Normal and colour-only fills share this kernel.
        SurfaceFillRect(rect, colour);
    }
    EndSurfaceDraw();
}

void DDImage::SurfaceFillRect(const Rect& rect, const Rgba& colour) {
    if (lockForbidden || !LockSurface()) return;
    const DDSURFACEDESC& locked = lockDescription;
    const uint32_t depth = locked.pixelFormat.bitCount;
    if (depth == 16 || depth == 32) {
        const uint32_t a = ClampChannel(colour.alpha);
        const uint32_t masks[3] = {locked.pixelFormat.redMask, locked.pixelFormat.greenMask,
                                   locked.pixelFormat.blueMask};
        const uint32_t channels[3] = {ClampChannel(colour.red), ClampChannel(colour.green), ClampChannel(colour.blue)};
        const uint32_t round = depth == 16 ? 128u : 127u;
        if (a == 255) {
            uint32_t value = 0;
            for (int i = 0; i < 3; ++i) {
                // The extra 1 lets 255 fill a 16-bit field: 256 * 0xF800 >> 8 is 0xF800. At 32
                // bits 255 is used as it is and gives 254.
                const uint32_t c = depth == 16 ? channels[i] + 1 : channels[i];
                value |= ((c * masks[i]) >> 8) & masks[i];
            }
            FillWithValue(locked, rect, value);
        } else {
            uint32_t premultiplied = 0;
            for (int i = 0; i < 3; ++i) {
                // At 32 bits, colour 200 with alpha 128 gives (25600 + 127) >> 8 = 100, then 101 *
                // 255 >> 8 = 100. This part does not depend on the destination, so it is computed
                // once.
                premultiplied += (((((channels[i] * a + round) >> 8) + 1) * masks[i]) >> 8) & masks[i];
            }
            const bool sixteen = depth == 16;
            ForEachPixel(locked, rect, [&](uint32_t d) {
                uint32_t value = premultiplied;
                for (int i = 0; i < 3; ++i) {
                    // The added mask stops full 16-bit fields from losing a step: at alpha 1 a
                    // 5-bit field gives 31 * 255 + 31 = 7936, and >> 8 is 31 instead of 30.
                    const uint32_t scaled = (d & masks[i]) * (256 - a) + (sixteen ? masks[i] : 0u);
                    value += (scaled >> 8) & masks[i];
                }
                return value;
            });
        }
    }
    // Also reached when the depth is neither 16 nor 32, so the lock is released although nothing
    // was drawn.
    UnlockSurface();
}

void DDImage::SurfaceFillRectAdditive(const Rect& rect, const Rgba& colour) {
    if (lockForbidden || !LockSurface()) return;
    const DDSURFACEDESC& locked = lockDescription;
    const uint32_t depth = locked.pixelFormat.bitCount;
    // Without all three clamp tables nothing is drawn.
    if ((depth == 16 || depth == 32) && display->GetRedClamp() && display->GetGreenClamp() && display->GetBlueClamp()) {
        // Channels outside 0..255 would index past the clamp tables.
        const uint32_t a = ClampChannel(colour.alpha);
        // Masks come from the locked surface, but shifts, widths and tables come from the display,
        // so both must describe the same pixel format.
        const ChannelMask channels[3] = {
            {ClampChannel(colour.red), locked.pixelFormat.redMask, display->redShift, display->redBits,
             display->GetRedClamp()},
            {ClampChannel(colour.green), locked.pixelFormat.greenMask, display->greenShift, display->greenBits,
             display->GetGreenClamp()},
            {ClampChannel(colour.blue), locked.pixelFormat.blueMask, display->blueShift, display->blueBits,
             display->GetBlueClamp()},
        };
        uint32_t add[3];
        // Scales the colour by alpha and cuts it to the field: 200 at alpha 128 is 100, which is
        // 12 in a 5-bit field.
        for (int i = 0; i < 3; ++i) add[i] = (channels[i].colour * a / 255) >> (8 - channels[i].bits);
        ForEachPixel(locked, rect, [&](uint32_t d) {
            uint32_t value = 0;
            for (int i = 0; i < 3; ++i) {
                const ChannelMask& c = channels[i];
                const uint32_t sum = ((d & c.mask) >> c.shift) + add[i];
                // Clamped values stay within their own fields, so they can be joined with or.
                value |= static_cast<uint32_t>(c.clamp[sum]) << c.shift;
            }
            return value;
        });
    }
    UnlockSurface();
}

}  // namespace Pyxa

// A window surface of deep channels gets the program's colours exactly: each
// 8-bit channel widened by repeating its top bits, in the surface's layout.

#include "platform/window_canvas.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace platform {
namespace {

// The formats are filled in by hand, masks only, so neither a display nor SDL's start is needed.
TEST(WindowCanvasTest, ThirtyTwoBitPixelsBecomeEveryPackedLayoutsOwn) {
    struct Case {
        const char* layout;
        std::uint32_t red, green, blue, alpha;
        bool deep;
        std::uint32_t green89d393, white, black;
    };
    // In 0x89D393 red 0x89 widens to 0x226, green 0xD3 to 0x34F and blue 0x93 to 0x24E;
    // XBGR2101010 puts red lowest, which gives 0x24ED3E26. The 8-bit layouts only move channels.
    // Where there is an alpha mask its bits are set even for black.
    const Case cases[] = {
        {"XRGB2101010", 0x3FF00000, 0x000FFC00, 0x000003FF, 0, true, 0x226D3E4E, 0x3FFFFFFF, 0},
        {"ARGB2101010", 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000, true, 0xE26D3E4E, 0xFFFFFFFF, 0xC0000000},
        {"XBGR2101010", 0x000003FF, 0x000FFC00, 0x3FF00000, 0, true, 0x24ED3E26, 0x3FFFFFFF, 0},
        {"XRGB8888", 0x00FF0000, 0x0000FF00, 0x000000FF, 0, false, 0x0089D393, 0x00FFFFFF, 0},
        {"XBGR8888", 0x000000FF, 0x0000FF00, 0x00FF0000, 0, false, 0x0093D389, 0x00FFFFFF, 0},
    };
    const std::uint32_t from[3] = {0x0089D393, 0x00FFFFFF, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        SDL_PixelFormat format{};
        format.BytesPerPixel = 4;
        format.Rmask = c.red;
        format.Gmask = c.green;
        format.Bmask = c.blue;
        format.Amask = c.alpha;
        EXPECT_EQ(HasDeepChannels(format), c.deep);
        std::uint32_t to[3] = {};
        // Each array is one row of three pixels, so its size in bytes, 12, is also its pitch.
        ConvertToPacked(from, sizeof from, to, sizeof to, 3, 1, format);
        EXPECT_EQ(to[0], c.green89d393);
        EXPECT_EQ(to[1], c.white);
        EXPECT_EQ(to[2], c.black);
    }
}

}  // namespace
}  // namespace platform

#include "framework/graphics/display_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Pyxa {
namespace {

// The row form gives what the pixel form gives, on the usual 32-bit display
// (its own loop) and on a 16-bit one, for every alpha and channel value.
TEST(DisplayFormat, RowsConvertLikeSinglePixels) {
    NativeDisplay sixteen;
    sixteen.bitsPerPixel = 16;
    sixteen.redMask = 0xF800, sixteen.greenMask = 0x07E0, sixteen.blueMask = 0x1F;
    sixteen.redBits = 5, sixteen.greenBits = 6, sixteen.blueBits = 5;
    sixteen.redShift = 11, sixteen.greenShift = 5, sixteen.blueShift = 0;
    std::vector<uint32_t> in;
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c = 0; c < 256; ++c) in.push_back(a << 24 | c << 16 | (255 - c) << 8 | (c * 7 & 0xFF));
    for (const NativeDisplay* display : {&DefaultDisplayFormat(), static_cast<const NativeDisplay*>(&sixteen)}) {
        std::vector<uint32_t> out(in.size());
        ToDisplayFormatRow(in.data(), out.data(), static_cast<int>(in.size()), *display);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(out[i], ToDisplayFormat(in[i], *display)) << std::hex << in[i] << " at " << display->bitsPerPixel;
    }
}

}  // namespace
}  // namespace Pyxa

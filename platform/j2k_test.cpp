/*
 * Checks the kit's version floor and its refusals: input that is foreign, empty or cut short must
 * give a null image, and a null image must give error codes, so no picture is decoded here.
 */
#include "platform/j2k.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace platform {
namespace {

TEST(J2k, VersionIsAboveTheLoadersFloor) { EXPECT_GT(J2K_GetVersion(), 0x11FFFFu); }

TEST(J2k, NonJpeg2000BytesDoNotOpen) {
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_EQ(J2K_OpenMemory(png.data(), png.size()), nullptr);
    EXPECT_EQ(J2K_OpenMemory(nullptr, 0), nullptr);
    // A codestream start with nothing after it.
    const std::vector<std::uint8_t> cut = {0xFF, 0x4F, 0xFF, 0x51, 0x00};
    EXPECT_EQ(J2K_OpenMemory(cut.data(), cut.size()), nullptr);
    // A JP2 signature box alone.
    const std::vector<std::uint8_t> box = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    EXPECT_EQ(J2K_OpenMemory(box.data(), box.size()), nullptr);
}

// J2K_Close returns nothing, so its part of the test is just that the call comes back.
TEST(J2k, NullHandleFailsEveryCall) {
    int w = 0, h = 0, c = 0;
    EXPECT_NE(J2K_GetInfo(nullptr, &w, &h, &c), 0);
    std::uint8_t pixel[4];
    EXPECT_NE(J2K_Decode(nullptr, pixel, sizeof pixel, "bpp=4", 4), 0);
    J2K_Close(nullptr);
}

}  // namespace
}  // namespace platform

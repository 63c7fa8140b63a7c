// Opaque fills on the display image's surface: whole rows at a time, every
// pixel of the rectangle taking the depth's rounded value and nothing else
// changing, on every pixel layout (rows padded to odd lengths).

#include <gtest/gtest.h>

#include <vector>

#include "framework/graphics/dd_image.h"
#include "framework/graphics/testing/surface_fixture.h"

namespace Pyxa {
namespace {

using testing::SurfaceFixture;
using testing::SurfaceLayout;

class SurfaceFillTest : public testing::SurfaceLayoutTest {};

INSTANTIATE_TEST_SUITE_P(Layouts, SurfaceFillTest,
                         ::testing::Values(SurfaceLayout::k565, SurfaceLayout::k555, SurfaceLayout::k8888,
                                           SurfaceLayout::k565Reversed, SurfaceLayout::k8888Reversed),
                         [](const auto& info) { return testing::LayoutName(info.param); });

// The value an opaque fill writes: each channel scaled into its mask, the
// 16-bit layouts from the channel plus one.
TEST_P(SurfaceFillTest, AnOpaqueFillWritesTheRoundedValue) {
    struct Case {
        Rgba colour;
        uint32_t value[5];  // 565, 555, 8888, 565 reversed, 8888 reversed
    };
    const Case cases[] = {
        {Rgba(40, 30, 60), {0x20E7u, 0x1067u, 0x271D3Bu, 0x38E4u, 0x3B1D27u}},
        {Rgba(255, 255, 255), {0xFFFFu, 0x7FFFu, 0xFEFEFEu, 0xFFFFu, 0xFEFEFEu}},
        {Rgba(0, 0, 0), {0x0000u, 0x0000u, 0x000000u, 0x0000u, 0x000000u}},
        {Rgba(255, 0, 128), {0xF80Fu, 0x7C0Fu, 0xFE007Fu, 0x781Fu, 0x7F00FEu}},
    };
    for (const Case& c : cases) {
        auto image = f_.Filled(3, 2, 0xFF808080u);
        image->FillRect(Rect(0, 0, 3, 2), c.colour, 0);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(SurfaceFixture::Get(*image, x, y), c.value[static_cast<int>(GetParam())])
                    << c.colour.red << "," << c.colour.green << "," << c.colour.blue << " at " << x << "," << y;
            }
        }
    }
}

// Every pixel inside the rectangle takes one value, every pixel outside keeps
// its own: narrow, odd, edge-touching and whole-image rectangles.
TEST_P(SurfaceFillTest, AnOpaqueFillChangesExactlyItsRectangle) {
    constexpr int kWidth = 37, kHeight = 9;
    std::vector<uint32_t> pattern(kWidth * kHeight);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010305u);
    const Rect rects[] = {Rect(0, 0, 1, 1),  Rect(5, 2, 1, 6),   Rect(3, 4, 17, 1),  Rect(1, 1, 33, 5),
                          Rect(36, 8, 1, 1), Rect(0, 3, 37, 2),  Rect(20, 0, 17, 9), Rect(0, 0, 37, 9),
                          Rect(4, 4, 0, 3),  Rect(4, 4, 3, 0)};
    for (const Rect& rect : rects) {
        auto image = f_.Image(kWidth, kHeight, pattern);
        image->DropMemoryCopies();
        std::vector<uint32_t> before(pattern.size());
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) before[y * kWidth + x] = SurfaceFixture::Get(*image, x, y);
        }
        auto single = f_.Filled(1, 1, 0xFF000000u);
        single->FillRect(Rect(0, 0, 1, 1), Rgba(200, 90, 10), 0);
        const uint32_t value = SurfaceFixture::Get(*single, 0, 0);

        image->FillRect(rect, Rgba(200, 90, 10), 0);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool inside = rect.Contains(x, y);
                EXPECT_EQ(SurfaceFixture::Get(*image, x, y), inside ? value : before[y * kWidth + x])
                    << "rect " << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height << " at " << x
                    << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace Pyxa

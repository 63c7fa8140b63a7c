// A sprite batch draws exactly the pixels of the single stretched and
// turned draws it stands for, on the 3D path, the surface road, and the
// roads that take the sprites one by one.

#include "framework/graphics/sprite_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/d3d_display.h"
#include "platform/ddraw_present.h"

namespace Pyxa {
namespace {

using testing::D3DDisplay;

// Narrow and low enough that several sprite boxes hang over the screen's edges, which puts the
// cutting there under test too.
constexpr int kBatchW = 96, kBatchH = 72;

// Red rises to 197 and green to 157, so added sprites have room to brighten the backdrop before a
// channel saturates; column 48, for example, has red 48 * 200 / 96 = 100.
std::vector<uint32_t> Backdrop() {
    std::vector<uint32_t> pixels(static_cast<size_t>(kBatchW) * kBatchH);
    for (int y = 0; y < kBatchH; ++y)
        for (int x = 0; x < kBatchW; ++x)
            pixels[static_cast<size_t>(y * kBatchW + x)] =
                0xFF000000u | static_cast<uint32_t>(x * 200 / kBatchW) << 16 | static_cast<uint32_t>(y * 160 / kBatchH) << 8 | 0x30;
    return pixels;
}

// A 2 x 2 sheet of 8 x 8 soft glows in four colours.
std::vector<uint32_t> Sheet() {
    const uint32_t colours[4] = {0xFFE080u, 0x80C0FFu, 0xA0FF90u, 0xFF90D0u};
    std::vector<uint32_t> pixels(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The 0.5 moves to pixel centres, and d is 1 at a radius of 4. A pixel beside the
            // cell's centre gets alpha 209; a corner has d about 1.24, which the clamp below turns
            // into 0 before the cast to unsigned.
            const double d = std::hypot(x % 8 + 0.5 - 4, y % 8 + 0.5 - 4) / 4;
            const auto a = static_cast<uint32_t>(std::clamp(1 - d, 0.0, 1.0) * 255);
            pixels[static_cast<size_t>(y * 16 + x)] = a << 24 | colours[(y / 8) * 2 + x / 8];
        }
    return pixels;
}

// The order counts: the first two boxes overlap, so blending them the other way round would change
// pixels. A batch has to keep the order of the list to match the single draws.
std::vector<Sprite> Sprites() {
    const auto sprite = [](Rect src, Rect box, double angle, Rgba colour) {
        Sprite s;
        s.src = src, s.box = box, s.angle = angle, s.colour = colour;
        return s;
    };
    return {
        sprite(Rect(0, 0, 8, 8), Rect(4, 4, 20, 14), 0, Rgba::White),
        sprite(Rect(8, 0, 8, 8), Rect(14, 8, 12, 12), 0.6, Rgba(255, 255, 255, 140)),
        sprite(Rect(0, 8, 8, 8), Rect(30, 20, 9, 17), -1.2, Rgba(255, 120, 60, 255)),
        sprite(Rect(8, 8, 8, 8), Rect(40, 30, 25, 25), 0, Rgba(90, 255, 200, 200)),
        // Reaching past the sheet: cut with the box when unturned, dropped when turned.
        sprite(Rect(12, 4, 8, 8), Rect(60, 10, 16, 16), 0, Rgba::White),
        sprite(Rect(12, 4, 8, 8), Rect(60, 40, 16, 16), 0.3, Rgba::White),
        // Empty, and past the screen's edges.
        sprite(Rect(0, 0, 0, 8), Rect(10, 50, 10, 10), 0, Rgba::White),
        sprite(Rect(0, 0, 8, 8), Rect(-6, 60, 18, 18), 0, Rgba(255, 255, 255, 60)),
        sprite(Rect(8, 0, 8, 8), Rect(88, -5, 14, 14), 2.5, Rgba::White),
        sprite(Rect(0, 8, 8, 8), Rect(20, 40, 30, 20), 0, Rgba(255, 255, 255, 255)),
    };
}

struct BatchCase {
    const char* name;
    bool threeD;
    bool offScreen;  // drawn into an image of the display rather than onto its screen
    int mode;
    bool nearest;
    int translate;
    Rect clip;
};

void Configure(Graphics& g, const BatchCase& c) {
    // With translate 3 the offset is (3, -1), as the integer division drops the half; with -4 it
    // is (-4, 2).
    g.Translate(c.translate, -c.translate / 2);
    if (c.clip.width > 0) g.SetClipRect(c.clip);
    g.SetDrawMode(c.mode);
    g.SetNearestStretch(c.nearest);
}

// Draws one case from scratch on a display of its own, so the two frames that are compared share
// no display and differ only in how the sprites are handed over.
std::vector<uint32_t> DrawFrame(const BatchCase& c, bool batched) {
    D3DDisplay d(kBatchW, kBatchH, c.threeD);
    EXPECT_TRUE(d.Ready());
    std::unique_ptr<DDImage> backdrop = d.Image(kBatchW, kBatchH, Backdrop());
    std::unique_ptr<DDImage> sheet = d.Image(16, 16, Sheet());
    Image* target = d.Display().GetScreenImage();
    // An image target already holds the backdrop's pixels, so the backdrop is drawn only for
    // screen targets, and before Configure, so that clip and translation leave it whole.
    if (c.offScreen) target = backdrop.get();
    Graphics g(target);
    if (!c.offScreen) g.DrawImage(backdrop.get(), 0, 0);
    Configure(g, c);
    const std::vector<Sprite> sprites = Sprites();
    if (batched) {
        // A colour that no sprite uses, so a batch that drew with the context's colour or changed
        // it would show up.
        g.SetColor(Rgba(1, 2, 3, 4));
        g.DrawSprites(sheet.get(), sprites.data(), static_cast<int>(sprites.size()));
        // The context's own colour and tint stay as they were.
        EXPECT_EQ(g.GetColor(), Rgba(1, 2, 3, 4));
        EXPECT_FALSE(g.GetTintImages());
    } else {
        // Single draws take their colour from the context, so tinting is switched on and the
        // colour set before each sprite.
        g.SetTintImages(true);
        for (const Sprite& s : sprites) {
            g.SetColor(s.colour);
            if (s.angle == 0)
                g.DrawImageStretched(sheet.get(), s.box, s.src);
            else
                g.DrawImageStretchedRotated(sheet.get(), s.box.x + s.box.width / 2, s.box.y + s.box.height / 2,
                                            s.box.width, s.box.height, s.angle, &s.src);
        }
    }
    // The pixels are read where each case leaves them: the image's own bits, the 3D frame, or the
    // 2D draw surface.
    if (c.offScreen) {
        const uint32_t* bits = backdrop->GetBits();
        return std::vector<uint32_t>(bits, bits + static_cast<size_t>(kBatchW) * kBatchH);
    }
    if (c.threeD) return d.Frame();
    return platform::ddraw::ReadSurface(d.Display().GetDrawSurface()).pixels;
}

TEST(SpriteBatch, DrawsThePixelsOfEachSpriteDrawnAlone) {
    const BatchCase cases[] = {
        {"3D, blended", true, false, kDrawModeNormal, false, 0, Rect()},
        {"3D, added, translated and clipped", true, false, kDrawModeAdditive, false, 3, Rect(10, 6, 60, 50)},
        {"3D, point-sampled", true, false, kDrawModeNormal, true, 0, Rect()},
        {"surface road, blended", false, false, kDrawModeNormal, false, 0, Rect()},
        {"surface road, added, translated and clipped", false, false, kDrawModeAdditive, false, -4,
         Rect(8, 4, 70, 40)},
        {"surface road, point-sampled", false, false, kDrawModeAdditive, true, 0, Rect()},
        {"an image of the 3D display, one by one", true, true, kDrawModeNormal, false, 0, Rect()},
        {"an image of the 2D display", false, true, kDrawModeAdditive, false, 2, Rect()},
    };
    // Each case is drawn three times. The third run shrinks the clip to one pixel, and its frame
    // must differ from the full one; without that check, two frames that both lack the sprites
    // would pass as equal.
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> alone = DrawFrame(c, false);
        const std::vector<uint32_t> batched = DrawFrame(c, true);
        ASSERT_EQ(alone.size(), batched.size());
        // The sprites drew something, and every pixel agrees.
        EXPECT_NE(alone, DrawFrame(BatchCase{c.name, c.threeD, c.offScreen, c.mode, c.nearest, c.translate, Rect(0, 0, 1, 1)}, true));
        EXPECT_EQ(alone, batched);
    }
}

}  // namespace
}  // namespace Pyxa

// The fast kernel of the turned draws against the plain one: both must give
// the same pixels for every form of draw, source and destination.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "framework/graphics/draw_mode.h"
#include "framework/graphics/pixel_runs.h"
#include "framework/graphics/rotated_blit.h"
#include "platform/random.h"

namespace Pyxa {
namespace {

// Switches the kernel for one scope and back to the fast one after it.
class KernelScope {
public:
    explicit KernelScope(TurnKernel kernel) { SetTurnKernel(kernel); }
    // Chooses kFast whatever kernel was set before, so scopes must not be nested: the end of an
    // inner one would switch the outer one's remaining draws to the fast kernel.
    ~KernelScope() { SetTurnKernel(TurnKernel::kFast); }
    KernelScope(const KernelScope&) = delete;
    KernelScope& operator=(const KernelScope&) = delete;
};

enum class Texels { kSoftDisc, kNoise, kOpaque };
enum class Under { kOpaque, kClear, kMixed };
enum class Draw { kRotate, kTransform, kStretchRotate, kStretchRotateLarge };

// A picture with clear corners, a soft rim and a translucent or opaque
// middle, or random pixels of any alpha (a fifth of them clear).
std::vector<uint32_t> Picture(int w, int h, Texels kind, platform::RandomGenerator& random) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t colour = static_cast<uint32_t>(random.Next()) << 9 ^ static_cast<uint32_t>(random.Next());
            uint32_t alpha = 255;
            if (kind == Texels::kSoftDisc) {
                // r is 0 at the centre and 1 at the middle of each edge; whatever lies further out
                // is clear. In a 4 x 4 picture, texel (1, 1) has dx = dy = -0.125, so r * r =
                // 0.125 and alpha is 223, while texel (0, 0) has r of about 1.06 and gets 0.
                const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
                const double r = 2 * std::sqrt(dx * dx + dy * dy);
                alpha = r >= 1 ? 0 : static_cast<uint32_t>(255 * (1 - r * r));
            } else if (kind == Texels::kNoise) {
                alpha = random.Next() % 5 == 0 ? 0 : static_cast<uint32_t>(random.Next() & 0xFF);
            }
            pixels.push_back(alpha << 24 | (colour & 0xFFFFFF));
        }
    }
    return pixels;
}

std::vector<uint32_t> Backdrop(int w, int h, Under kind, platform::RandomGenerator& random) {
    std::vector<uint32_t> pixels;
    for (int i = 0; i < w * h; ++i) {
        const uint32_t colour = static_cast<uint32_t>(random.Next()) << 9 ^ static_cast<uint32_t>(random.Next());
        uint32_t alpha = 255;
        if (kind == Under::kClear) alpha = 0;
        // A third of the pixels are made opaque outright, so opaque and translucent destinations
        // lie side by side within a row.
        if (kind == Under::kMixed) alpha = random.Next() % 3 == 0 ? 255 : static_cast<uint32_t>(random.Next() & 0xFF);
        pixels.push_back(alpha << 24 | (colour & 0xFFFFFF));
    }
    return pixels;
}

struct KernelCase {
    std::string name;
    Draw draw;
    Texels texels;
    Under under;
    bool palettised;
    Rgba colour;
    int mode;
};

// Each table row runs 12 trials. A trial makes one random picture, backdrop and placement, draws
// them with the plain kernel and again with the fast one, and compares the two results pixel by
// pixel.
TEST(RotatedBlitKernelTest, FastKernelDrawsTheSamePixelsAsThePlainOne) {
    const Rgba faded(255, 255, 255, 140), tinted(200, 90, 255, 230), dim(30, 250, 120, 17);
    const KernelCase cases[] = {
        {"soft disc turned onto opaque", Draw::kRotate, Texels::kSoftDisc, Under::kOpaque, false, Rgba::White,
         kDrawModeNormal},
        {"noise turned onto mixed alpha", Draw::kRotate, Texels::kNoise, Under::kMixed, false, faded,
         kDrawModeNormal},
        {"opaque turned onto clear", Draw::kRotate, Texels::kOpaque, Under::kClear, false, Rgba::White,
         kDrawModeNormal},
        {"palettised disc, mirrored and scaled", Draw::kTransform, Texels::kSoftDisc, Under::kOpaque, true, tinted,
         kDrawModeNormal},
        {"noise mirrored and scaled onto mixed", Draw::kTransform, Texels::kNoise, Under::kMixed, false, dim,
         kDrawModeNormal},
        {"opaque scaled, tinted, onto clear", Draw::kTransform, Texels::kOpaque, Under::kClear, false, tinted,
         kDrawModeNormal},
        {"disc stretched and turned, faded (particles)", Draw::kStretchRotate, Texels::kSoftDisc, Under::kOpaque,
         false, faded, kDrawModeNormal},
        {"noise stretched and turned onto mixed", Draw::kStretchRotate, Texels::kNoise, Under::kMixed, true,
         Rgba::White, kDrawModeNormal},
        {"additive white", Draw::kRotate, Texels::kNoise, Under::kMixed, false, Rgba::White, kDrawModeAdditive},
        {"additive tinted, mirrored and scaled", Draw::kTransform, Texels::kSoftDisc, Under::kOpaque, false, tinted,
         kDrawModeAdditive},
        {"additive faded, stretched", Draw::kStretchRotate, Texels::kNoise, Under::kOpaque, true, faded,
         kDrawModeAdditive},
        // Stretched past the size the fast kernel copies: read through the tables.
        {"disc stretched large and turned", Draw::kStretchRotateLarge, Texels::kSoftDisc, Under::kOpaque, false,
         faded, kDrawModeNormal},
        {"palettised noise stretched large onto mixed", Draw::kStretchRotateLarge, Texels::kNoise, Under::kMixed,
         true, tinted, kDrawModeNormal},
    };
    // One generator with a fixed seed feeds all the cases, so a failing trial can be repeated.
    // Adding a row or another call to Next changes the pictures and placements of the trials after
    // it.
    platform::RandomGenerator random(7);
    // The product is a double before the division, so nothing is lost to integer division.
    const auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * random.Next() / platform::kRandomMax; };
    for (const KernelCase& c : cases) {
        int changedInCase = 0;
        for (int trial = 0; trial < 12; ++trial) {
            // Sides run from 3 to 42. The 3 matters below, where up to 2 is taken off each side
            // and at least one pixel must remain.
            const int W = 3 + random.Next() % 40, H = 3 + random.Next() % 40;
            std::vector<uint32_t> picture = Picture(W, H, c.texels, random);
            // Palettised: the picture's first 256 pixels make the palette.
            std::vector<uint32_t> palette(256);
            std::vector<uint8_t> indices;
            // Index i stands for palette entry i in the first 256 texels, so these keep their
            // colours; later texels take a random entry. A 10 x 10 picture fills entries 0 to 99
            // and uses no index above 99, so the zeros left in the rest of the palette are not
            // read.
            for (size_t i = 0; i < picture.size(); ++i) {
                if (i < 256) palette[i] = picture[i];
                indices.push_back(static_cast<uint8_t>(i < 256 ? i : random.Next() & 0xFF));
            }
            PixelSource source{picture.data(), nullptr, nullptr, W, H};
            std::vector<uint8_t> runs(picture.size() + 1);
            if (c.palettised) source = PixelSource{nullptr, indices.data(), palette.data(), W, H};
            // The alpha runs, as the memory image keeps them: clear, opaque, translucent.
            BuildRunLengths(W, H, [&](size_t i) {
                // Classed through source and not from picture, because a palettised texel past the
                // first 256 can have another alpha than the picture gave it.
                const uint32_t alpha = source.At(static_cast<int>(i % W), static_cast<int>(i / W)) >> 24;
                return alpha == 0 ? 0 : alpha == 255 ? 1 : 2;
            }, runs.data());
            const int DW = 70, DH = 60;
            const std::vector<uint32_t> backdrop = Backdrop(DW, DH, c.under, random);
            // Part of the picture, anywhere (partly off the clip too), any turn.
            const Rect part(random.Next() % 2, random.Next() % 2, W - 2 + random.Next() % 2, H - 2 + random.Next() % 2);
            // The origin runs from -5 to 14 and the size up to 89 x 79, so the clip can reach past
            // the 70 x 60 target on each side and has to be limited by the draw.
            const Rect clip(random.Next() % 20 - 5, random.Next() % 20 - 5, 30 + random.Next() % 60,
                            30 + random.Next() % 50);
            const float x = static_cast<float>(uniform(-20, 60)), y = static_cast<float>(uniform(-20, 50));
            // The first two trials fix the exact cases, no turn and a quarter turn, which random
            // angles would hardly hit. The others reach past a full turn in both directions.
            const double angle = trial == 0 ? 0.0 : trial == 1 ? std::numbers::pi / 2 : uniform(-7, 7);
            const float cx = static_cast<float>(uniform(0, part.width)), cy = static_cast<float>(uniform(0, part.height));
            const double sx = uniform(0.3, 3), sy = uniform(0.3, 3);
            const bool mirrored = random.Next() % 2 == 0;
            const bool large = c.draw == Draw::kStretchRotateLarge;
            // The added 1 keeps a side from becoming 0: a part 2 wide at scale 0.3 gives 0.6, cut
            // to 0, and so 1. Large sides run from 260 to 359.
            const int wide = large ? 260 + random.Next() % 100 : 1 + static_cast<int>(part.width * sx);
            const int high = large ? 260 + random.Next() % 100 : 1 + static_cast<int>(part.height * sy);
            const auto drawn = [&](TurnKernel kernel) {
                KernelScope scope(kernel);
                // Both kernels start from their own copy of the same backdrop, since blending
                // depends on what is already there.
                std::vector<uint32_t> pixels = backdrop;
                const PixelTarget dest{pixels.data(), DW, DH};
                // The large draw turns about its own middle, and taking half its size from the
                // position puts that middle on (x, y); otherwise much of so big a picture could
                // swing clear of the small target. Trials 0, 3, 6 and 9 pass no alpha runs, so
                // stretched draws are compared both with and without them.
                if (c.draw == Draw::kRotate)
                    RotatePixels(dest, source, x, y, part, clip, c.colour, c.mode, angle, cx, cy);
                else if (c.draw == Draw::kTransform)
                    TransformPixels(dest, source, x, y, part, clip, c.colour, c.mode, angle, cx, cy, sx, sy, mirrored);
                else if (large)
                    StretchRotatePixels(dest, source, x - wide / 2.0f, y - high / 2.0f, part, wide, high, clip, c.colour,
                                        c.mode, angle, wide / 2.0f, high / 2.0f, trial % 3 == 0 ? nullptr : runs.data());
                else
                    StretchRotatePixels(dest, source, x, y, part, wide, high, clip, c.colour, c.mode, angle, cx, cy,
                                        trial % 3 == 0 ? nullptr : runs.data());
                return pixels;
            };
            const std::vector<uint32_t> reference = drawn(TurnKernel::kReference);
            const std::vector<uint32_t> fast = drawn(TurnKernel::kFast);
            int changed = 0;
            for (int i = 0; i < DW * DH; ++i) {
                changed += reference[i] != backdrop[i] ? 1 : 0;
                // Stops the whole test at the first difference, so later cases do not run. The
                // position is printed as column, row.
                ASSERT_EQ(fast[i], reference[i]) << c.name << ", trial " << trial << ", pixel " << i % DW << ","
                                                 << i / DW << std::hex << ", backdrop " << backdrop[i];
            }
            changedInCase += changed;
        }
        // Most draws land inside the clip: the comparison saw drawn pixels.
        EXPECT_GT(changedInCase, 500) << c.name;
    }
}

TEST(RotatedBlitKernelTest, PictureDrawnOntoItselfReadsEachSampleBeforeItsOwnWrite) {
    // The destination is the source: the samples go one after another, as
    // the plain kernel takes them, whichever kernel is chosen.
    platform::RandomGenerator random(3);
    const std::vector<uint32_t> start = Picture(24, 24, Texels::kNoise, random);
    const auto drawn = [&](TurnKernel kernel) {
        KernelScope scope(kernel);
        // pixels is both target and source here, so a written pixel can be read again by a later
        // sample. The result then depends on the order of reads and writes, and a kernel that
        // loaded several samples before storing the first could differ from the plain one.
        std::vector<uint32_t> pixels = start;
        RotatePixels(PixelTarget{pixels.data(), 24, 24}, PixelSource{pixels.data(), nullptr, nullptr, 24, 24}, 1.5f,
                     0.25f, Rect(0, 0, 24, 24), Rect(0, 0, 24, 24), Rgba::White, kDrawModeNormal, 0.3, 12, 12);
        return pixels;
    };
    EXPECT_EQ(drawn(TurnKernel::kFast), drawn(TurnKernel::kReference));
}

}  // namespace
}  // namespace Pyxa

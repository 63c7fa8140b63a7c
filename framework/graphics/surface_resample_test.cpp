// Rotated and stretched blits onto 5-6-5 and 8-8-8-8 surfaces.

#include "framework/graphics/surface_resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/graphics/dd_image.h"
#include "framework/graphics/draw_mode.h"
#include "framework/graphics/rotated_blit.h"
#include "framework/graphics/testing/surface_fixture.h"
#include "platform/random.h"

namespace Pyxa {
namespace {

using testing::SurfaceFixture;
using testing::SurfaceLayout;

// Draws small, known pictures through the display image's blits and compares the values read back
// from its surface with values worked out by hand or produced by a reference kernel. Each test
// builds a plain memory image and a destination through the shared fixture f_, draws, then reads
// pixels with SurfaceFixture::Get, raw, masked by Colour or split by Fields. The early tests pin
// down exact rules: edges, clipping, saturation and mirroring. The last two switch the process's
// turn kernel, so they must set it before drawing and put kFast back afterwards.
class SurfaceResampleTest : public testing::SurfaceLayoutTest {
protected:
    // The mask drops the top byte of a 32-bit value, so comparisons with Encode rest on the colour
    // channels alone. A 16-bit value lies wholly below the mask and passes unchanged.
    uint32_t Colour(DDImage& image, int x, int y) const { return SurfaceFixture::Get(image, x, y) & 0xFFFFFFu; }
    // A plain memory image: the stretches then take the software road.
    std::unique_ptr<MemoryImage> Source(int w, int h, const std::vector<uint32_t>& pixels) {
        return testing::MakeImage(w, h, pixels, &f_.Host().images);
    }
};

// Each TEST_P runs once for each layout listed here, so expected values must come from Encode,
// Fields or the fixture's depth queries, not from fixed words. The leading :: is needed because
// Pyxa has a testing namespace of its own, which would otherwise be found before GoogleTest's.
INSTANTIATE_TEST_SUITE_P(Layouts, SurfaceResampleTest,
                         ::testing::Values(SurfaceLayout::k565, SurfaceLayout::k8888, SurfaceLayout::k8888Reversed),
                         [](const auto& info) { return testing::LayoutName(info.param); });

// With no turn and a whole-number position the filter still does not copy the source one to one.
// Source columns 0 and 3 and row 2 are left out, and what is drawn loses a little strength: a
// channel of 200 becomes (200 * 254) >> 8 = 198.
TEST_P(SurfaceResampleTest, AngleZeroAtAnIntegerPositionLeavesOutTheEdgesAndKeepsTwo256ths) {
    // 4 x 3 source of distinct opaque colours.
    std::vector<uint32_t> pixels;
    // The steps of 20 keep both varying channels within a byte: the last texel, i = 11, has red
    // 220 and green 35. Distinct colours make a draw that is off by one texel fail.
    for (uint32_t i = 0; i < 12; ++i) pixels.push_back(0xFF000000u | ((i * 20) << 16) | ((255 - i * 20) << 8) | 200);
    pixels[5] = 0xFFFFFFFFu;  // (1, 1) is white
    auto source = Source(4, 3, pixels);
    auto dest = f_.Filled(10, 10, 0xFF000000u);
    dest->BltSubpixel(source.get(), 3.0f, 2.0f, Rect(0, 0, 4, 3), Rect(0, 0, 10, 10), Rgba::White, 0);
    // A null bits shows that the draw took place on the surface and the memory copy was given up.
    // Had no surface been locked, the copy would have stayed.
    EXPECT_EQ(dest->bits, nullptr);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const int i = x - 3, j = y - 2;
            // Placed at (3, 2), this leaves destination columns 4 and 5 and rows 2 and 3.
            // Everything else must still be the black fill.
            const bool drawn = i >= 1 && i <= 2 && j >= 0 && j <= 1;
            if (!drawn) {
                EXPECT_EQ(Colour(*dest, x, y), 0u) << x << "," << y;
                continue;
            }
            const uint32_t p = pixels[static_cast<size_t>(j * 4 + i)];
            // Each channel (c * 254) >> 8 over black; the 5-6-5 form keeps
            // the top bits of that.
            const uint32_t r = (((p >> 16) & 0xFF) * 254) >> 8, g = (((p >> 8) & 0xFF) * 254) >> 8,
                           b = ((p & 0xFF) * 254) >> 8;
            EXPECT_EQ(Colour(*dest, x, y), f_.Encode(r, g, b)) << x << "," << y;
        }
    }
    // White: 253 with 8-bit channels, full white in 5-6-5.
    const std::vector<uint32_t> white =
        f_.Sixteen() ? std::vector<uint32_t>{31, 63, 31} : std::vector<uint32_t>{253, 253, 253};
    // The white texel (1, 1) lands on (3 + 1, 2 + 1) = (4, 3). There 255 becomes 253, whose top
    // five bits are 31 and top six bits 63, so the loss can't be seen in 5-6-5.
    EXPECT_EQ(Fields(SurfaceFixture::Get(*dest, 4, 3)), white);
}

TEST_P(SurfaceResampleTest, ATransparentSourceChangesNothing) {
    // The texels are white under zero alpha, so a draw that ignored alpha would brighten the
    // background in either mode.
    auto source = Source(4, 4, std::vector<uint32_t>(16, 0x00FFFFFFu));
    auto dest = f_.Filled(8, 8, 0xFF406080u);
    // One reading stands for the whole picture because the fill is uniform. Both modes draw onto
    // the same image, so neither may leave a trace.
    const uint32_t before = SurfaceFixture::Get(*dest, 3, 3);
    for (int mode : {0, 2}) {
        dest->BltRotated(source.get(), 1.0f, 1.0f, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Rgba::White, mode, 0.3, 2.0f,
                         2.0f);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(SurfaceFixture::Get(*dest, x, y), before) << mode;
    }
}

TEST_P(SurfaceResampleTest, ABoxOutsideTheClipChangesAndDropsNothing) {
    auto source = Source(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu));
    auto dest = f_.Image(8, 8, std::vector<uint32_t>(64, 0xFF000000u));
    // The 4 x 4 box turns about (22, 22) and at no angle comes near the 8 x 8 clip, so this must
    // end as a draw of nothing.
    dest->BltRotated(source.get(), 20.0f, 20.0f, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Rgba::White, 0, 0.5, 2.0f,
                     2.0f);
    // When nothing is drawn the memory copy still matches the surface, so both have to survive.
    // Dropping bits here would throw away a valid copy for no change.
    ASSERT_NE(dest->bits, nullptr);
    EXPECT_NE(dest->surface, nullptr);
    EXPECT_EQ(Colour(*dest, 4, 4), 0u);
}

// Fixes the direction of a positive angle: with y running down the screen, a turn of pi / 2 is
// counter-clockwise, carrying the top to the left.
TEST_P(SurfaceResampleTest, AQuarterTurnMovesTheTopEdgeToTheLeft) {
    std::vector<uint32_t> pixels(64, 0xFF00FF00u);
    // Rows 0 and 1 become red and the other six stay green, so the red band marks the source's top
    // edge.
    for (int x = 0; x < 8; ++x) pixels[static_cast<size_t>(x)] = pixels[static_cast<size_t>(8 + x)] = 0xFFFF0000u;
    auto source = Source(8, 8, pixels);
    auto dest = f_.Filled(20, 20, 0xFF000000u);
    dest->BltRotated(source.get(), 6.0f, 6.0f, Rect(0, 0, 8, 8), Rect(0, 0, 20, 20), Rgba::White, 0, M_PI / 2, 4.0f,
                     4.0f);
    // The turn is about (6 + 4, 6 + 4) = (10, 10). The probe at x = 7 is 3 left of it and reads
    // near source row 1, in the red; x = 12 is 2 right of it and reads near row 6, in the green.
    // Comparing channels instead of exact values allows for the filter mixing neighbouring rows.
    const std::vector<uint32_t> left = Fields(SurfaceFixture::Get(*dest, 7, 10));
    const std::vector<uint32_t> right = Fields(SurfaceFixture::Get(*dest, 12, 10));
    EXPECT_GT(left[0], left[1]);    // red
    EXPECT_GT(right[1], right[0]);  // green
}

TEST_P(SurfaceResampleTest, TintedAndAdditiveRotationCompose) {
    auto source = Source(4, 3, std::vector<uint32_t>(12, 0xFFFFFFFFu));
    auto dest = f_.Filled(8, 8, 0xFF000000u);
    dest->BltSubpixel(source.get(), 0.0f, 0.0f, Rect(0, 0, 4, 3), Rect(0, 0, 8, 8), Rgba(255, 0, 0, 255), 0);
    // The probe is (1, 0) because column 0 is among the edges an unturned draw leaves out.
    const std::vector<uint32_t> tinted = Fields(SurfaceFixture::Get(*dest, 1, 0));
    EXPECT_GT(tinted[0], 0u);
    EXPECT_EQ(tinted[1], 0u);
    EXPECT_EQ(tinted[2], 0u);
    auto white = f_.Filled(8, 8, 0xFFFFFFFFu);
    // Adding white to white must stop at each field's largest value. A sum that wrapped or carried
    // into the next field would give something else.
    white->BltSubpixel(source.get(), 0.0f, 0.0f, Rect(0, 0, 4, 3), Rect(0, 0, 8, 8), Rgba::White, 2);
    // Green has its own maximum because only 5-6-5 gives it six bits; the other fields of that
    // layout end at 31.
    const uint32_t full = f_.Sixteen() ? 31 : 255, fullGreen = f_.Is565() ? 63 : full;
    EXPECT_EQ(Fields(SurfaceFixture::Get(*white, 1, 0)), (std::vector<uint32_t>{full, fullGreen, full}));
}

TEST_P(SurfaceResampleTest, FastStretchRepeatsAndSamplesPixels) {
    const uint32_t a = 0xFFFF0000u, b = 0xFF00FF00u, c = 0xFF0000FFu, d = 0xFFFFFFFFu;
    auto small = Source(2, 2, {a, b, c, d});
    auto dest = f_.Filled(4, 4, 0xFF000000u);
    dest->StretchBlt(small.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Rgba::White, 0, true);
    // Doubling the size makes each texel a 2 x 2 block, so destination (x, y) shows texel (x / 2,
    // y / 2), with no blending at the seams.
    const uint32_t expected[2][2] = {{f_.Encode(255, 0, 0), f_.Encode(0, 255, 0)},
                                     {f_.Encode(0, 0, 255), f_.Encode(255, 255, 255)}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Colour(*dest, x, y), expected[y / 2][x / 2]) << x << "," << y;

    std::vector<uint32_t> big;
    // Red is 16 times the texel's index, so the value read back tells which texel was sampled. The
    // four expected ones, 0, 32, 128 and 160, remain distinct in five bits.
    for (uint32_t i = 0; i < 16; ++i) big.push_back(0xFF000000u | (i * 16) << 16);
    auto large = Source(4, 4, big);
    auto into = f_.Filled(2, 2, 0xFF000000u);
    into->StretchBlt(large.get(), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rgba::White, 0, true);
    // Halving takes the first texel of each 2 x 2 block, without averaging: indices 0, 2, 8 and
    // 10, that is (0, 0), (2, 0), (0, 2) and (2, 2).
    EXPECT_EQ(Colour(*into, 0, 0), f_.Encode(0 * 16, 0, 0));
    EXPECT_EQ(Colour(*into, 1, 0), f_.Encode(2 * 16, 0, 0));
    EXPECT_EQ(Colour(*into, 0, 1), f_.Encode(8 * 16, 0, 0));
    EXPECT_EQ(Colour(*into, 1, 1), f_.Encode(10 * 16, 0, 0));
}

TEST_P(SurfaceResampleTest, FastAdditiveStretchSkipsZeroWordsAndSaturates) {
    // The first texel overflows when added to mid grey and must saturate; the second is a zero
    // word and must leave the grey beneath it exactly as it was.
    auto source = Source(2, 1, {0xFFFFFFFFu, 0x00000000u});
    auto dest = f_.Filled(2, 1, 0xFF808080u);
    const uint32_t grey = SurfaceFixture::Get(*dest, 1, 0);
    dest->StretchBlt(source.get(), Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), Rgba::White, 2, true);
    const uint32_t full = f_.Sixteen() ? 31 : 255, fullGreen = f_.Is565() ? 63 : full;
    EXPECT_EQ(Fields(SurfaceFixture::Get(*dest, 0, 0)), (std::vector<uint32_t>{full, fullGreen, full}));
    EXPECT_EQ(SurfaceFixture::Get(*dest, 1, 0), grey);
}

TEST_P(SurfaceResampleTest, TheMirroredFastStretchPutsTheFirstColumnOnTheRight) {
    auto source = Source(4, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    auto dest = f_.Filled(4, 1, 0xFF000000u);
    // At equal size destination column x shows source column 3 - x, so exact colours can be
    // expected here although the last argument is false.
    dest->StretchBltMirror(source.get(), Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), Rgba::White, 0, false);
    EXPECT_EQ(Colour(*dest, 3, 0), f_.Encode(255, 0, 0));
    EXPECT_EQ(Colour(*dest, 0, 0), f_.Encode(255, 255, 255));
    // With the right half clipped off, the right-hand part of the source shows.
    auto clipped = f_.Filled(4, 1, 0xFF000000u);
    // The clip keeps destination columns 0 and 1, which mirror source columns 3 and 2: white, then
    // blue. Trimming the source as if it were unmirrored would show the red and green columns
    // instead.
    clipped->StretchBltMirror(source.get(), Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rgba::White, 0,
                              true);
    EXPECT_EQ(Colour(*clipped, 0, 0), f_.Encode(255, 255, 255));
    EXPECT_EQ(Colour(*clipped, 1, 0), f_.Encode(0, 0, 255));
    EXPECT_EQ(Colour(*clipped, 2, 0), 0u);
}

TEST_P(SurfaceResampleTest, SmoothStretchAppliesColourAndModeAfterStretching) {
    auto source = Source(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu));
    auto dest = f_.Filled(4, 4, 0xFF000000u);
    // Only red survives the tint. Stretching opaque white gives no other colour, so green and blue
    // must be exactly zero.
    dest->StretchBlt(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Rgba(255, 0, 0, 255), 0,
                     false);
    EXPECT_EQ(dest->bits, nullptr);
    const std::vector<uint32_t> tinted = Fields(SurfaceFixture::Get(*dest, 1, 1));
    EXPECT_GT(tinted[0], 0u);
    EXPECT_EQ(tinted[1], 0u);
    EXPECT_EQ(tinted[2], 0u);
    auto grey = f_.Filled(4, 4, 0xFF808080u);
    grey->StretchBlt(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Rgba::White, 2, false);
    const uint32_t full = f_.Sixteen() ? 31 : 255;
    // Grey plus white exceeds the field's range, so red must stop at its maximum, as in the fast
    // stretch.
    EXPECT_EQ(Fields(SurfaceFixture::Get(*grey, 2, 2))[0], full);
}

TEST_P(SurfaceResampleTest, AFullyClippedStretchChangesAndDropsNothing) {
    auto source = Source(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu));
    auto dest = f_.Image(4, 4, std::vector<uint32_t>(16, 0xFF000000u));
    for (bool fast : {false, true}) {
        // The clip starts at (10, 10), beyond the 4 x 4 destination box, so the clipped box is
        // empty for the smooth and fast roads, mirrored or not. The memory copy must outlive all
        // four calls.
        dest->StretchBlt(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(10, 10, 4, 4), Rgba::White, 0, fast);
        dest->StretchBltMirror(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(10, 10, 4, 4), Rgba::White, 0,
                               fast);
    }
    ASSERT_NE(dest->bits, nullptr);
    EXPECT_NE(dest->surface, nullptr);
    EXPECT_EQ(Colour(*dest, 1, 1), 0u);
}

}  // namespace
}  // namespace Pyxa

namespace Pyxa {
namespace {

// The four- and eight-at-a-time kernels of the turned draws on a surface
// give the surface values the one-at-a-time one gives: turned, mirrored, scaled,
// white, tinted, faded and added, over a background of mixed colours, from a
// rectangle inside a larger picture (plain or palettised), clipped.
TEST_P(SurfaceResampleTest, TurnedDrawsGiveTheSameValuesFourAtATime) {
    // The fixed seed makes a failing trial number lead back to the same pictures and placement on
    // the next run.
    platform::RandomGenerator random(11);
    const auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * random.Next() / platform::kRandomMax; };
    // The trial number picks the combination. Colour goes by trial % 4 and mode by trial % 3, so
    // the 24 trials meet each pairing twice. The road goes by trial % 2, which ties it to the
    // colour: the first and third colours are only turned, the others only mirrored and stretched.
    const Rgba colours[] = {Rgba::White, Rgba(255, 255, 255, 150), Rgba(200, 90, 255, 230), Rgba(30, 250, 120, 40)};
    for (int trial = 0; trial < 24; ++trial) {
        SCOPED_TRACE(trial);
        const int W = 4 + random.Next() % 30, H = 4 + random.Next() % 30;
        // The rectangle drawn sits at (3, 2) in a picture with a frame of other pixels round it.
        const int pictureW = W + 5, pictureH = H + 4;
        // The frame is 3 texels wide on the left and 2 on the other sides. A kernel that read past
        // the rectangle would pick up frame texels and differ from the reference.
        const Rect rect(3, 2, W, H);
        std::vector<uint32_t> pixels;
        for (int i = 0; i < pictureW * pictureH; ++i) {
            // About a quarter of the texels are clear, a quarter opaque and the rest mostly
            // partial, so the kernels meet mixed groups of weights.
            const uint32_t alpha = random.Next() % 4 == 0 ? 0 : random.Next() % 3 == 0 ? 255 : random.Next() & 0xFF;
            pixels.push_back(alpha << 24 | ((static_cast<uint32_t>(random.Next()) << 9 ^ random.Next()) & 0xFFFFFF));
        }
        auto source = Source(pictureW, pictureH, pixels);
        // A picture of few colours keeps a palette in place of its words.
        if (trial % 4 == 3) {
            // Two bits per channel leave at most 4 * 4 * 4 * 4 = 256 distinct words, few enough
            // for Palettize to succeed. The source is rebuilt first because the earlier image
            // holds the unreduced words.
            for (uint32_t& p : pixels) p &= 0xC0C0C0C0u;
            source = Source(pictureW, pictureH, pixels);
            ASSERT_TRUE(source->Palettize());
            ASSERT_TRUE(source->IsPalettised());
        }
        std::vector<uint32_t> backdrop;
        for (int i = 0; i < 48 * 40; ++i)
            backdrop.push_back(0xFF000000u | ((static_cast<uint32_t>(random.Next()) << 9 ^ random.Next()) & 0xFFFFFF));
        const Rgba colour = colours[trial % 4];
        const int mode = trial % 3 == 2 ? kDrawModeAdditive : kDrawModeNormal;
        // The clip can run past the 48 x 40 destination, for example 7 + 47 = 54 across, so the
        // image's own bounds are tested as well.
        const Rect clip(random.Next() % 8, random.Next() % 8, 30 + random.Next() % 18, 26 + random.Next() % 14);
        const float x = static_cast<float>(uniform(-5, 30)), y = static_cast<float>(uniform(-5, 25));
        // Angles from -4 to 4 radians span more than a full turn, so every quadrant can come up,
        // with scales that both shrink and enlarge.
        const double angle = uniform(-4, 4), sx = uniform(0.4, 2.5), sy = uniform(0.4, 2.5);
        const auto drawn = [&](TurnKernel kernel) {
            // The kernel is chosen globally, not per image, so it is set just before the draw and
            // put back to kFast before anything else can draw with it.
            SetTurnKernel(kernel);
            auto dest = f_.Image(48, 40, backdrop);
            // Only the surface is left to draw on, so the values read back come from the surface
            // kernels under test.
            dest->DropMemoryCopies();
            if (trial % 2 == 0)
                dest->BltRotated(source.get(), x, y, rect, clip, colour, mode, angle, W / 2.0f, H / 2.0f);
            else
                dest->BltMirrorStretchedRotated(source.get(), x + 10, y + 10, rect,
                                                static_cast<float>(W * sx), static_cast<float>(H * sy), clip, colour,
                                                mode, angle, W / 2, H / 2);
            SetTurnKernel(TurnKernel::kFast);
            std::vector<uint32_t> values;
            // The whole picture is compared, not just the covered box, so a wide kernel that
            // writes beyond the clip or the end of a row is caught too.
            for (int py = 0; py < 40; ++py)
                for (int px = 0; px < 48; ++px) values.push_back(SurfaceFixture::Get(*dest, px, py));
            return values;
        };
        const std::vector<uint32_t> one = drawn(TurnKernel::kReference);
        for (TurnKernel kernel : {TurnKernel::kFast, TurnKernel::kFourWide}) {
            const std::vector<uint32_t> many = drawn(kernel);
            for (size_t i = 0; i < one.size(); ++i)
                ASSERT_EQ(many[i], one[i]) << static_cast<int>(kernel) << " " << i % 48 << "," << i / 48;
        }
    }
}

// A soft puff as the town's mist and steam are: a rim of texels too faint
// for the filter to weigh (alpha 1, and faint enough for a faded draw) round
// a stronger middle, in a picture whose frame round the rectangle drawn is
// opaque.  Every road of the turned draws (turned, the particles' stretched
// and turned, mirrored, scaled) gives the same surface values with the fast
// kernel, which passes over the samples that read only faint texels, as
// with the plain one, which weighs them all.
TEST_P(SurfaceResampleTest, TurnedDrawsOfFaintPuffsGiveTheSameValuesWithoutWeighingTheirRims) {
    struct Case {
        const char* name;
        int peak;  // the alpha in the puff's middle
        Rgba colour;
        int mode;
        int road;  // 0 turned, 1 stretched and turned, 2 mirrored, stretched and turned
        double angle, scale;
        // Settled by texel alpha times colour alpha. A peak of 4 at colour alpha 40 gives 4 * 40 /
        // 255, about 0.6, and nothing shows; a peak of 152 at alpha 3 gives about 1.8 and still
        // draws.
        bool draws;  // whether any texel weighs
    };
    const Case cases[] = {
        {"mist, white", 4, Rgba::White, kDrawModeNormal, 1, 0.9, 1.13, true},
        {"mist, turned", 4, Rgba::White, kDrawModeNormal, 0, 2.2, 1, true},
        {"mist, fading", 4, Rgba(255, 255, 255, 130), kDrawModeNormal, 1, -1.3, 1.2, true},
        {"mist, fading in", 4, Rgba(255, 255, 255, 40), kDrawModeNormal, 1, 2.0, 1.1, false},
        {"steam, faded", 152, Rgba(255, 255, 255, 204), kDrawModeNormal, 1, 0.35, 0.6, true},
        {"steam, nearly gone", 152, Rgba(255, 255, 255, 3), kDrawModeNormal, 1, 2.9, 1.1, true},
        {"steam, tinted", 152, Rgba(90, 200, 255, 120), kDrawModeNormal, 0, -0.7, 1, true},
        {"steam, added", 152, Rgba::White, kDrawModeAdditive, 1, 1.7, 0.8, true},
        {"tinted and added", 30, Rgba(255, 40, 90, 255), kDrawModeAdditive, 0, 0.2, 1, true},
        {"mirrored", 60, Rgba(255, 255, 255, 150), kDrawModeNormal, 2, 0.5, 1.4, true},
        {"mirrored, shrunk", 60, Rgba::White, kDrawModeNormal, 2, -2.4, 0.45, true},
        {"all too faint", 1, Rgba::White, kDrawModeNormal, 0, 0.8, 1, false},
        {"unturned", 3, Rgba::White, kDrawModeNormal, 1, 0.0, 1.25, true},
    };
    const int W = 29, H = 23, pictureW = W + 4, pictureH = H + 4;
    const Rect rect(2, 2, W, H);
    platform::RandomGenerator random(29);
    std::vector<uint32_t> backdrop;
    for (int i = 0; i < 64 * 56; ++i)
        backdrop.push_back(0xFF000000u | ((static_cast<uint32_t>(random.Next()) << 9 ^ random.Next()) & 0xFFFFFF));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as all frame: strong, opaque texels that the loop below overwrites inside the
        // rectangle. A sample that strayed over the edge would show clearly against the faint rim.
        std::vector<uint32_t> pixels(static_cast<size_t>(pictureW * pictureH), 0xFFC02040u);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const double dx = (x + 0.5) / W - 0.5, dy = (y + 0.5) / H - 0.45;
                // The fall-off is 1 near the middle and reaches 0 at a distance of 1 / 2.2, about
                // 0.45 of the rectangle's size, so the edges keep alpha 1. The max stops the
                // square below from growing again farther out.
                const double fall = std::max(0.0, 1.0 - 2.2 * std::sqrt(dx * dx + dy * dy));
                // Alpha 1 out to the corners, 0 in a few texels, the peak in the middle.
                uint32_t alpha = 1 + static_cast<uint32_t>((c.peak - 1) * fall * fall + 0.5);
                // Scatters clear texels through rim and middle alike, about one in eleven, so
                // skipping can't rely on the faint texels forming one unbroken border.
                if ((x * 7 + y * 3) % 11 == 0) alpha = 0;
                // The colour changes slightly with position, and clear texels keep theirs, so a
                // shifted sample or a wrongly weighed faint texel can alter the result.
                const uint32_t rgb = (static_cast<uint32_t>(200 + x) << 16) | (static_cast<uint32_t>(180 + y) << 8) | 255u;
                pixels[static_cast<size_t>((y + 2) * pictureW + x + 2)] = alpha << 24 | rgb;
            }
        }
        auto source = Source(pictureW, pictureH, pixels);
        const Rect clip(3, 2, 58, 50);
        // With draw false it returns the backdrop as the surface stores it, which gives a baseline
        // already rounded to the layout's depth.
        const auto drawn = [&](TurnKernel kernel, bool draw) {
            SetTurnKernel(kernel);
            auto dest = f_.Image(64, 56, backdrop);
            dest->DropMemoryCopies();
            // Road 0 has no size argument and ignores these, which is why its cases have scale 1.
            const float w = static_cast<float>(W * c.scale), h = static_cast<float>(H * c.scale);
            if (draw && c.road == 0)
                dest->BltRotated(source.get(), 15.3f, 14.6f, rect, clip, c.colour, c.mode, c.angle, W / 2.0f, H / 2.0f);
            if (draw && c.road == 1)
                dest->BltStretchedRotated(source.get(), 31.0f, 27.0f, rect, w, h, clip, c.colour, c.mode, c.angle,
                                          W / 2, H / 2);
            if (draw && c.road == 2)
                dest->BltMirrorStretchedRotated(source.get(), 30.0f, 28.0f, rect, w, h, clip, c.colour, c.mode,
                                                c.angle, W / 2, H / 2);
            SetTurnKernel(TurnKernel::kFast);
            std::vector<uint32_t> values;
            for (int py = 0; py < 56; ++py)
                for (int px = 0; px < 64; ++px) values.push_back(SurfaceFixture::Get(*dest, px, py));
            return values;
        };
        const std::vector<uint32_t> plain = drawn(TurnKernel::kReference, true),
                                    before = drawn(TurnKernel::kFast, false);
        for (TurnKernel kernel : {TurnKernel::kFast, TurnKernel::kFourWide}) {
            const std::vector<uint32_t> fast = drawn(kernel, true);
            for (size_t i = 0; i < plain.size(); ++i)
                ASSERT_EQ(fast[i], plain[i]) << static_cast<int>(kernel) << " " << i % 64 << "," << i / 64;
        }
        int changed = 0;
        for (size_t i = 0; i < plain.size(); ++i) changed += plain[i] != before[i] ? 1 : 0;
        // A puff whose every texel is too faint leaves the surface as it was.
        EXPECT_EQ(changed > 0, c.draws);
    }
}

}  // namespace
}  // namespace Pyxa

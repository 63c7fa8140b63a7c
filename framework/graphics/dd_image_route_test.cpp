// Which road each drawing operation of the display image takes: the Direct3D
// path, the surface kernels or the memory image's drawing.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/dd_interface_probe.h"
#include "framework/graphics/testing/scaled_copy.h"
#include "framework/graphics/testing/surface_fixture.h"
#include "framework/graphics/triangle_rasterizer.h"
#include "platform/ddraw_present.h"

namespace Pyxa {
namespace {

using testing::SurfaceFixture;
using testing::SurfaceLayout;

// The Direct3D path, recording each call by name.
class RecordingD3D : public D3DInterface {
public:
    // The recorder paints nothing, so a pixel that changes while it is installed was put there by
    // another road. The pushed strings are compared literally by the tests below.
    void FillRect(const Rect&, const Rgba&, int) override { calls.push_back("FillRect"); }
    void FillPoly(const PolyPoint*, int, const Rgba&, const Rect*, int, int, int) override {
        calls.push_back("FillPoly3D");
    }
    void DrawLine(double, double, double, double, const Rgba&, int) override { calls.push_back("DrawLine"); }
    // The filtered flag goes into the recorded name, so a subpixel blit that lies wholly inside
    // its clip can be told from an ordinary blit, though both arrive here.
    void Blt(Image*, float, float, const Rect&, const Rgba&, int, bool filtered) override {
        calls.push_back(filtered ? "Blt filtered" : "Blt");
    }
    void BltClipped(Image*, float, float, const Rect&, const Rect&, const Rgba&, int) override {
        calls.push_back("BltClipped");
    }
    void BltMirror(Image*, int, int, const Rect&, const Rgba&, int) override { calls.push_back("BltMirror"); }
    // StretchBlt and StretchBltMirror on the image both end in this one call and differ only in
    // the last flag, so the name carries it.
    void StretchBlt(Image*, const Rect&, const Rect&, const Rect&, const Rgba&, int, bool, bool mirrored) override {
        calls.push_back(mirrored ? "StretchBlt mirrored" : "StretchBlt");
    }
    void BltRotated(Image*, float, float, const Rect&, const Rect&, const Rgba&, int, double, float, float) override {
        calls.push_back("BltRotated");
    }
    void BltStretchedRotated(Image*, float, float, const Rect&, float, float, const Rect&, const Rgba&, int, double,
                             int, int) override {
        calls.push_back("BltStretchedRotated");
    }
    void BltMirrorRotated(Image*, float, float, const Rect&, const Rect&, const Rgba&, int, double, int,
                          int) override {
        calls.push_back("BltMirrorRotated");
    }
    // Two image operations are expected to arrive here: BltTransformed itself and
    // BltMirrorStretchedRotated, which the Direct3D target turns into one transformed draw.
    void BltTransformed(Image*, const Rect&, const Matrix3&, const Rect*, const Rgba&, int, bool, float, float,
                        bool) override {
        calls.push_back("BltTransformed");
    }
    void BltTexturedTriangles(Image*, const TriVertex (*)[3], int, const Rgba&, int, float, float, bool) override {
        calls.push_back("BltTexturedTriangles");
    }
    // In call order, never cleared by the recorder itself. A test that checks in stages clears it
    // between them.
    std::vector<std::string> calls;
};

// A display image recording the blit kernels it is asked to run.
class KernelRecordingImage : public DDImage {
public:
    using DDImage::DDImage;
    // Each override notes its name first and then runs the real kernel, so a test can check both
    // which kernel was chosen and the pixels it left.
    void SurfaceBlt(Image* s, int x, int y, const Rect& r, const Rgba& c) override {
        kernels.push_back("SurfaceBlt");
        DDImage::SurfaceBlt(s, x, y, r, c);
    }
    void SurfaceBltAdditive(Image* s, int x, int y, const Rect& r, const Rgba& c) override {
        kernels.push_back("SurfaceBltAdditive");
        DDImage::SurfaceBltAdditive(s, x, y, r, c);
    }
    void SurfaceBltMirror(Image* s, int x, int y, const Rect& r, const Rgba& c) override {
        kernels.push_back("SurfaceBltMirror");
        DDImage::SurfaceBltMirror(s, x, y, r, c);
    }
    void SurfaceBltMirrorAdditive(Image* s, int x, int y, const Rect& r, const Rgba& c) override {
        kernels.push_back("SurfaceBltMirrorAdditive");
        DDImage::SurfaceBltMirrorAdditive(s, x, y, r, c);
    }
    // Kernel names in the order they ran. Empty means that the draw took another road or drew
    // nothing, so tests pair it with a check on surface, bits or pixels.
    std::vector<std::string> kernels;
};

// Base for the route tests on a 32-bit 8888 surface layout. A test tells the road from what the
// draw leaves behind: a draw on the surface leaves bits null, a draw in memory leaves surface
// null, and the recorders name the kernel or Direct3D call.
class RouteTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the
    // fixture's display without checking it again.
    void SetUp() override { ASSERT_TRUE(f_.Ready()); }

    // Makes a w x h image of one colour that already has its surface, so a draw that goes through
    // memory shows up as that surface being dropped. The surface is checked with EXPECT because
    // the ASSERT macros return without a value and so do not compile in a function that returns
    // one.
    std::unique_ptr<KernelRecordingImage> Recording(int w, int h, uint32_t argb) {
        auto image = std::make_unique<KernelRecordingImage>(&f_.Display());
        const std::vector<uint32_t> pixels(static_cast<size_t>(w * h), argb);
        image->SetBits(pixels.data(), w, h, true);
        EXPECT_TRUE(image->BuildSurface());
        return image;
    }
    // Drops the top byte, so only the 24 colour bits are compared and the expected values from
    // Encode need no alpha.
    uint32_t Colour(DDImage& image, int x, int y) { return SurfaceFixture::Get(image, x, y) & 0xFFFFFFu; }
    // Ownership moves into the display; the raw pointer is taken before the move because the
    // unique_ptr is null afterwards. The pointer returned is for reading the calls and must not be
    // deleted or used once the display has let go of the recorder.
    RecordingD3D* InstallD3D() {
        auto d3d = std::make_unique<RecordingD3D>();
        RecordingD3D* raw = d3d.get();
        testing::DDInterfaceProbe(f_.Display()).SetD3D(std::move(d3d));
        return raw;
    }

    // The tests' images are locals made for this display, so they are destroyed before it.
    SurfaceFixture f_{SurfaceLayout::k8888};
};

// Mode 0 runs the plain kernel, mode 2 the additive one, and mirroring picks the mirror version of
// each. Mode 1 must run none.
TEST_F(RouteTest, BlitsOntoAnOpaqueImageRunTheKernelsByMode) {
    auto source = f_.Image(2, 1, {0xFF102030u, 0xFF405060u}, false);
    // The whole list is compared, so a kernel that ran twice would fail as well as a wrong one.
    struct Case {
        int mode;
        bool mirror;
        std::vector<std::string> kernels;
    };
    const Case cases[] = {{0, false, {"SurfaceBlt"}},       {2, false, {"SurfaceBltAdditive"}},
                          {1, false, {}},                   {0, true, {"SurfaceBltMirror"}},
                          {2, true, {"SurfaceBltMirrorAdditive"}}, {1, true, {}}};
    for (const Case& c : cases) {
        // A new destination for each case, because both the kernel list and the dropped bits would
        // otherwise carry over from the case before.
        auto dest = Recording(4, 1, 0xFF000000u);
        if (c.mirror)
            dest->BltMirror(source.get(), 1, 0, Rect(0, 0, 2, 1), Rgba::White, c.mode);
        else
            dest->Blt(source.get(), 1, 0, Rect(0, 0, 2, 1), Rgba::White, c.mode);
        EXPECT_EQ(dest->kernels, c.kernels) << c.mode << c.mirror;
        // A draw on the surface leaves it the only copy; mode 1 draws nothing.
        EXPECT_EQ(dest->bits == nullptr, !c.kernels.empty()) << c.mode << c.mirror;
        // Column 1 is the left column of the blit. Both source pixels are non-black, so it changes
        // whether the blit puts the first pixel there or, mirrored, the second.
        EXPECT_EQ(Colour(*dest, 1, 0) != 0, !c.kernels.empty()) << c.mode << c.mirror;
    }
}

// Mirrored, the row red, green, blue becomes blue, green, red. Placed at x = -1, blue falls at -1
// and is cut off, green lands on 0 and red on 1, and column 2 keeps its black. Clipping the wrong
// end of the source would show blue at 0.
TEST_F(RouteTest, AMirroredBlitPastTheLeftEdgeLosesTheSourcesRightEnd) {
    auto source = f_.Image(3, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}, false);
    auto dest = Recording(3, 1, 0xFF000000u);
    dest->BltMirror(source.get(), -1, 0, Rect(0, 0, 3, 1), Rgba::White, 0);
    EXPECT_EQ(Colour(*dest, 0, 0), f_.Encode(0, 255, 0));
    EXPECT_EQ(Colour(*dest, 1, 0), f_.Encode(255, 0, 0));
    EXPECT_EQ(Colour(*dest, 2, 0), 0u);
}

// The first pixel is transparent, but no top-left key is declared for it, so the surface cannot
// stand for the picture and the draw has to happen on the bits.
TEST_F(RouteTest, TransparencyWithoutATopLeftKeyTakesTheMemoryRoad) {
    auto source = f_.Image(1, 1, {0xFFFF0000u}, false);
    auto dest = std::make_unique<KernelRecordingImage>(&f_.Display());
    const uint32_t pixels[] = {0x00000000u, 0xFF00FF00u};
    dest->SetBits(pixels, 2, 1, true);
    ASSERT_TRUE(dest->BuildSurface());
    dest->Blt(source.get(), 1, 0, Rect(0, 0, 1, 1), Rgba::White, 0);
    // The three checks together give the road: no kernel ran, the surface was given up, and the
    // bits hold the result.
    EXPECT_TRUE(dest->kernels.empty());
    EXPECT_EQ(dest->surface, nullptr);
    ASSERT_NE(dest->bits, nullptr);
    // Red arrives as 254 rather than 255, and nothing of the green pixel underneath is left.
    EXPECT_EQ(dest->bits[1], 0xFFFE0000u);  // the memory image's blend

    // Transparency carried by the top-left colour key stays on the surface.
    auto keyed = std::make_unique<KernelRecordingImage>(&f_.Display());
    const uint32_t keyedPixels[] = {0xFF00FF00u, 0xFF0000FFu};
    keyed->SetBits(keyedPixels, 2, 1, true);
    // The key flag and the transparency flags are set before ApplySurfaceColorKey is called, and
    // the key is in place before the draw. The blit goes to x = 1, so the top-left pixel that
    // supplies the key, 0xFF00FF00, is not drawn over.
    keyed->keyFromTopLeft = true;
    keyed->SetTransparencyFlags(true, false);
    ASSERT_TRUE(keyed->ApplySurfaceColorKey());
    keyed->Blt(source.get(), 1, 0, Rect(0, 0, 1, 1), Rgba::White, 0);
    EXPECT_EQ(keyed->kernels, std::vector<std::string>{"SurfaceBlt"});
    EXPECT_NE(keyed->surface, nullptr);
    EXPECT_EQ(keyed->bits, nullptr);
}

// While 3D mode is on, an ordinary image gives up its surface and is drawn in memory, whichever of
// blit, rotation or stretch is asked for. The old cursor image is the exception: it keeps drawing
// on the area the display holds for it.
TEST_F(RouteTest, InThreeDModeOnlyTheCursorAreasStayOnTheirSurfaces) {
    auto source = f_.Image(1, 1, {0xFFFF0000u}, false);
    // Built before 3D mode is switched on, so the image starts with a surface that the first draw
    // then has to release.
    auto ordinary = Recording(2, 2, 0xFF000000u);
    f_.Display().Set3D(true);
    ordinary->Blt(source.get(), 0, 0, Rect(0, 0, 1, 1), Rgba::White, 0);
    EXPECT_TRUE(ordinary->kernels.empty());
    EXPECT_EQ(ordinary->surface, nullptr);
    EXPECT_EQ(ordinary->bits[0], 0xFFFF0000u);
    // Each draw drops the surface, so it is built again before the next one; otherwise the null
    // check after that draw would pass without the draw having done anything.
    ASSERT_TRUE(ordinary->BuildSurface());
    ordinary->BltRotated(source.get(), 1.0f, 1.0f, Rect(0, 0, 1, 1), Rect(0, 0, 2, 2), Rgba::White, 0, 0.0, 0.0f,
                         0.0f);
    EXPECT_EQ(ordinary->surface, nullptr);
    ASSERT_TRUE(ordinary->BuildSurface());
    ordinary->StretchBlt(source.get(), Rect(0, 0, 2, 2), Rect(0, 0, 1, 1), Rect(0, 0, 2, 2), Rgba::White, 0, false);
    EXPECT_EQ(ordinary->surface, nullptr);

    DDImage* cursor = testing::DDInterfaceProbe(f_.Display()).OldCursorImage();
    ASSERT_NE(cursor, nullptr);
    cursor->Blt(source.get(), 0, 0, Rect(0, 0, 1, 1), Rgba::White, 0);
    // Compares the pointer, not just for null: the image must still be on the display's own cursor
    // area and not on a surface made anew.
    EXPECT_EQ(cursor->surface, testing::DDInterfaceProbe(f_.Display()).OldCursorArea());
    f_.Display().Set3D(false);
    EXPECT_EQ(Colour(*cursor, 0, 0), f_.Encode(255, 0, 0));
}

// Goes through the drawing operations of the screen image in 3D mode and checks which Direct3D
// call each becomes. The recorder has to be installed before the first draw, since the calls are
// taken from it.
TEST_F(RouteTest, OnTheThreeDTargetDrawsGoToDirect3D) {
    RecordingD3D* d3d = InstallD3D();
    DDImage* screen = f_.Display().GetScreenImage();
    auto opaque = f_.Image(2, 2, std::vector<uint32_t>(4, 0xFF0000FFu));
    // A single pixel with alpha 0x80 is enough to make the image count as not opaque, which rules
    // out the DirectDraw copy.
    auto translucent = f_.Image(2, 2, {0xFF0000FFu, 0x800000FFu, 0xFF0000FFu, 0xFF0000FFu}, false);
    f_.Display().Set3D(true);
    ASSERT_TRUE(screen->IsD3DTarget());

    // An untinted normal copy of an opaque surface image is DirectDraw's.
    screen->Blt(opaque.get(), 5, 5, Rect(0, 0, 2, 2), Rgba::White, 0);
    EXPECT_TRUE(d3d->calls.empty());
    // Each of these three draws breaks one condition of the DirectDraw copy: an alpha of 254 is
    // already a tint, mode 2 is not a normal draw, and the last source is not opaque. All three
    // must become Direct3D blits.
    screen->Blt(opaque.get(), 5, 5, Rect(0, 0, 2, 2), Rgba(255, 255, 255, 254), 0);
    screen->Blt(opaque.get(), 5, 5, Rect(0, 0, 2, 2), Rgba::White, 2);
    screen->Blt(translucent.get(), 5, 5, Rect(0, 0, 2, 2), Rgba::White, 0);
    EXPECT_EQ(d3d->calls, (std::vector<std::string>{"Blt", "Blt", "Blt"}));

    // Clears the three blits above, so the long list below starts from an empty record.
    d3d->calls.clear();
    const Rect clip(0, 0, 100, 100);
    // Three positions against a clip 100 wide. From 1.5 the picture ends at 3.5, wholly inside,
    // and becomes a filtered Blt. From 99.5 it would end at 101.5, across the edge, and becomes
    // BltClipped. At 200 it lies outside and must record nothing, so three calls give two entries.
    screen->BltSubpixel(opaque.get(), 1.5f, 1.5f, Rect(0, 0, 2, 2), clip, Rgba::White, 0);
    screen->BltSubpixel(opaque.get(), 99.5f, 1.5f, Rect(0, 0, 2, 2), clip, Rgba::White, 0);
    screen->BltSubpixel(opaque.get(), 200.0f, 1.5f, Rect(0, 0, 2, 2), clip, Rgba::White, 0);
    screen->BltRotated(opaque.get(), 1, 1, Rect(0, 0, 2, 2), clip, Rgba::White, 0, 1.0, 1, 1);
    screen->BltStretchedRotated(opaque.get(), 1, 1, Rect(0, 0, 2, 2), 4, 4, clip, Rgba::White, 0, 1.0, 1, 1);
    screen->BltMirrorRotated(opaque.get(), 1, 1, Rect(0, 0, 2, 2), clip, Rgba::White, 0, 1.0, 1, 1);
    screen->StretchBlt(opaque.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), clip, Rgba::White, 0, false);
    screen->StretchBltMirror(opaque.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), clip, Rgba::White, 0, false);
    screen->BltTransformed(opaque.get(), 1, 1, Matrix3(), clip, Rgba::White, 0, Rect(0, 0, 2, 2), true);
    const TriVertex triangle[1][3] = {{{0, 0, 0, 0, 0}, {1, 0, 1, 0, 0}, {0, 1, 0, 1, 0}}};
    screen->BltTexturedTriangles(opaque.get(), triangle, 1, clip, Rgba::White, 0, 0, 0, true);
    screen->BltMirror(opaque.get(), 1, 1, Rect(0, 0, 2, 2), Rgba::White, 0);
    screen->FillRect(Rect(0, 0, 2, 2), Rgba::White, 0);
    screen->DrawLine(0.0, 0.0, 5.0, 3.0, Rgba::White, 0);
    // The smoothed line is expected to record the same DrawLine call as the plain one, hence two
    // DrawLine entries in a row.
    screen->DrawLineAA(0.0, 0.0, 5.0, 3.0, Rgba::White, 0);
    const PolyPoint corners[3] = {{0, 0}, {4, 0}, {0, 4}};
    // The return value says whether the polygon was taken by Direct3D: true here, and false for
    // the same call once 3D mode is off, at the end of the test.
    EXPECT_TRUE(screen->FillPoly3D(corners, 3, clip, Rgba::White, 0, 0, 0, 0));
    // A span is written as y, x and then its length: the first covers x 4 and 5 on row 3, the
    // second x 5 on row 4. Both lie in the 2 x 2 coverage box whose corner is (4, 3).
    Span spans[2] = {{3, 4, 2}, {4, 5, 1}};
    const uint8_t coverage[4] = {255, 255, 255, 255};
    // However many spans there are, the Direct3D road is expected to show them as a single
    // unfiltered Blt, the last entry of the list.
    screen->FillSpansWithCoverage(spans, 2, Rgba::White, 0, coverage, 4, 3, 2, 2);
    EXPECT_EQ(spans[0].x, 4);  // the caller's spans are left as they were
    EXPECT_EQ(spans[1].y, 4);
    // Fifteen entries for sixteen calls, in order; the subpixel blit outside the clip is the one
    // that leaves none.
    const std::vector<std::string> expected = {
        "Blt filtered", "BltClipped",   "BltRotated", "BltStretchedRotated", "BltMirrorRotated",
        "StretchBlt",   "StretchBlt mirrored", "BltTransformed", "BltTexturedTriangles", "BltMirror",
        "FillRect",     "DrawLine",     "DrawLine",   "FillPoly3D",          "Blt"};
    EXPECT_EQ(d3d->calls, expected);

    f_.Display().Set3D(false);
    // The recorder draws nothing, so blue at (5, 5) can only come from the first, untinted blit.
    EXPECT_EQ(Colour(*screen, 5, 5), f_.Encode(0, 0, 255));  // the DirectDraw copy
    EXPECT_FALSE(screen->FillPoly3D(corners, 3, clip, Rgba::White, 0, 0, 0, 0));
}

// The 2D path draws a picture scaled and turned at once: a 6 x 4 fixture, red
// on its top two rows and blue below, drawn twice its size about its centre
// on (20, 20), unturned and a quarter turn.  It covers a box of about 12 x 8
// (8 x 12 turned) round (20, 20), the red half on top (on the left, turned).
TEST_F(RouteTest, StretchedRotationOffTheThreeDTargetDrawsInTwoD) {
    const int W = 6, H = 4;
    std::vector<uint32_t> pixels(W * H, 0xFF0000FFu);
    // The first 2 * W = 12 of the 24 pixels are rows 0 and 1.
    for (int x = 0; x < 2 * W; ++x) pixels[static_cast<size_t>(x)] = 0xFFFF0000u;
    auto source = f_.Image(W, H, pixels, false);
    struct Case {
        double angle;
        // The positive quarter turn takes the top of the picture to the left, so this also fixes
        // the direction of rotation.
        bool redOnLeft;  // else on top
        int boxWidth, boxHeight;
    };
    for (const Case c : {Case{0.0, false, 12, 8}, Case{1.5707963267948966, true, 8, 12}}) {
        SCOPED_TRACE(c.angle);
        auto dest = f_.Filled(40, 40, 0xFF000000u);
        // The pivot is given in source pixels, here (3, 2), and is placed on (20, 20). At twice
        // the size it lies 6 from the left and 4 from the top, so the unturned box runs from x 14
        // to 25 and y 16 to 23.
        dest->BltStretchedRotated(source.get(), 20, 20, Rect(0, 0, W, H), 2.0f * W, 2.0f * H, Rect(0, 0, 40, 40),
                                  Rgba::White, 0, c.angle, W / 2, H / 2);
        // The bounds start inside out, so if nothing is drawn minX stays 40 and maxX -1, and the
        // ASSERT_LT after the loops fails before the other checks use them.
        int minX = 40, maxX = -1, minY = 40, maxY = -1, red = 0, blue = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                uint32_t r = 0, g = 0, b = 0;
                f_.Decode(Colour(*dest, x, y), &r, &g, &b);
                // The background is black, so a pixel with no colour at all was not drawn and must
                // not widen the box.
                if (r + g + b == 0) continue;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
                const bool reddish = r > b;
                // Any drawn pixel must belong to the half its position says, the dividing line
                // being 20. This catches a picture that is flipped or turned the wrong way, which
                // the size of the box alone would not show.
                EXPECT_EQ(reddish, c.redOnLeft ? x < 20 : y < 20) << x << "," << y;
                (reddish ? red : blue) += 1;
            }
        ASSERT_LT(minX, maxX);
        // The filter leaves out the outermost samples: the box is at most a pixel short on a side.
        EXPECT_NEAR(maxX - minX + 1, c.boxWidth, 2);
        // Two pixels of slack is one for each side: an expected height of 8 passes from 6 to 10.
        EXPECT_NEAR(maxY - minY + 1, c.boxHeight, 2);
        // Adding 1 turns the last pixel's index into its far edge: a box from 14 to 25 gives (14 +
        // 25 + 1) / 2 = 20.
        EXPECT_NEAR((minX + maxX + 1) / 2.0, 20, 1.5);
        EXPECT_NEAR((minY + maxY + 1) / 2.0, 20, 1.5);
        // Each half of a 12 x 8 box is 48 pixels; more than 20 still holds once the rim is lost,
        // but not if one half is missing.
        EXPECT_GT(red, 20);
        EXPECT_GT(blue, 20);
    }
    // Nothing for a size beyond the limit, an empty size or a source outside the picture.
    auto dest = f_.Filled(8, 8, 0xFF000000u);
    struct Bad {
        float w, h;
        Rect src;
    };
    // A width of a million, a width of zero, and a source rectangle that starts at column 2 and
    // runs 6 wide to column 8 of a picture with only 6.
    for (const Bad& bad : {Bad{1e6f, 4, Rect(0, 0, W, H)}, Bad{0, 4, Rect(0, 0, W, H)}, Bad{4, 4, Rect(2, 0, W, H)}}) {
        dest->BltStretchedRotated(source.get(), 4, 4, bad.src, bad.w, bad.h, Rect(0, 0, 8, 8), Rgba::White, 0, 0.3, 1,
                                  1);
        // The destination is shared by the three cases and must be entirely black after each.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(Colour(*dest, x, y), 0u) << x << "," << y;
    }
}

// On a surface a picture scaled and turned at once draws what turning an
// explicit point-sampled copy of the scaled rectangle draws, from plain and
// palettised pixels, enlarged and reduced, tinted, faded and added.
TEST_F(RouteTest, StretchedRotationOnASurfaceMatchesTurningAScaledCopy) {
    const int W = 9, H = 7;
    // The 63 pixels hold at most 63 different colours, few enough for the cases that call
    // Palettize on them.
    const std::vector<uint32_t> pixels = testing::VariedTranslucentPixels(W, H);
    struct Case {
        Rect src;
        int wide, high;
        double angle;
        Rgba colour;
        int mode;
        bool palettised;
    };
    const Case cases[] = {
        {Rect(0, 0, W, H), 21, 16, 0.7, Rgba::White, kDrawModeNormal, false},
        {Rect(2, 1, 6, 5), 5, 4, -2.4, Rgba(255, 255, 255, 120), kDrawModeNormal, true},
        {Rect(1, 1, 7, 6), 30, 11, 1.5707963267948966, Rgba(200, 90, 40, 170), kDrawModeNormal, false},
        {Rect(0, 2, 9, 5), 17, 23, 3.0, Rgba(255, 255, 255, 60), kDrawModeAdditive, true},
    };
    for (const Case& c : cases) {
        // The trace shows the scaled size as one number, 2116 for 21 x 16.
        SCOPED_TRACE(c.wide * 100 + c.high);
        auto source = f_.Image(W, H, pixels, false);
        if (c.palettised) {
            ASSERT_TRUE(source->Palettize());
        }
        // Sampled from the plain pixels even when the source is palettised, so those cases also
        // check that reading through the palette gives the same colours.
        const std::vector<uint32_t> scaled = testing::PointSampledCopy(pixels, W, c.src, c.wide, c.high);
        auto copy = f_.Image(c.wide, c.high, scaled, false);
        // The pivot (the source rectangle's middle pixel) in scaled pixels.
        const float pivotX = static_cast<float>(c.src.width / 2) * static_cast<float>(c.wide) / c.src.width;
        // The halving is an integer division and comes first: a source 5 high scaled to 4 has its
        // middle at 5 / 2 = 2, which becomes 2 * 4 / 5 = 1.6 and not 2. It has to match the
        // integer pivot handed to the stretched rotation below.
        const float pivotY = static_cast<float>(c.src.height / 2) * static_cast<float>(c.high) / c.src.height;
        // Both destinations start from the same mid-tone, not black, so that faded and additive
        // draws show how they mix with what is underneath.
        auto expected = f_.Filled(40, 40, 0xFF406080u);
        auto actual = f_.Filled(40, 40, 0xFF406080u);
        // The two calls place the picture differently. BltRotated takes the top-left corner, so
        // the pivot is subtracted to bring it to (20, 19); BltStretchedRotated takes the pivot's
        // place directly, with the pivot counted in unscaled pixels from the corner of the source
        // rectangle.
        expected->BltRotated(copy.get(), 20 - pivotX, 19 - pivotY, Rect(0, 0, c.wide, c.high), Rect(0, 0, 40, 40),
                             c.colour, c.mode, c.angle, pivotX, pivotY);
        actual->BltStretchedRotated(source.get(), 20, 19, c.src, static_cast<float>(c.wide),
                                    static_cast<float>(c.high), Rect(0, 0, 40, 40), c.colour, c.mode, c.angle,
                                    c.src.width / 2, c.src.height / 2);
        int changed = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                // Exact equality, with no tolerance; the first differing pixel ends the test.
                ASSERT_EQ(Colour(*actual, x, y), Colour(*expected, x, y)) << x << "," << y;
                changed += Colour(*actual, x, y) != f_.Encode(0x40, 0x60, 0x80) ? 1 : 0;
            }
        // Two untouched destinations would also be equal, so at least one pixel has to differ from
        // the background.
        EXPECT_GT(changed, 0);
    }
}

// The scaled copies a picture keeps for its stretched and turned draws
// follow its pixels: drawn again at the same size after its pixels changed
// (written and marked, set anew, drawn onto on its surface, palettised), it
// gives what a picture that always had the new pixels gives.
TEST_F(RouteTest, StretchedRotationAtAKeptSizeReadsThePictureAsItIsNow) {
    const int W = 9, H = 7;
    const std::vector<uint32_t> before = testing::VariedTranslucentPixels(W, H);
    std::vector<uint32_t> after = before, opaque = before;
    // Inverts red and blue and leaves alpha and green, so every pixel differs from the one it
    // replaces.
    for (uint32_t& p : after) p ^= 0x00FF00FFu;
    // Only an opaque picture has a surface of its own.
    for (uint32_t& p : opaque) p |= 0xFF000000u;
    struct Case {
        const char* name;
        // A reference to one of the vectors above, which have to outlive the table.
        const std::vector<uint32_t>& start;
        bool onSurface;
        // Changes the picture's pixels; returns them as they are then.
        std::function<std::vector<uint32_t>(DDImage&)> change;
    };
    const Case cases[] = {
        {"written and marked", before, false,
         [&](DDImage& image) {
             // The write goes through the raw pointer and so past the image's own methods.
             // MarkBitsChanged is what tells it that a copy made from the old pixels no longer
             // holds.
             std::copy(after.begin(), after.end(), image.GetBits());
             image.MarkBitsChanged();
             return after;
         }},
        {"set anew", before, false,
         [&](DDImage& image) {
             image.SetBits(after.data(), W, H, true);
             return after;
         }},
        {"drawn onto on its surface", opaque, true,
         [&](DDImage& image) {
             // The fill changes only part of the picture, on its surface. GetBits then gives the
             // pixels as they are after it, and they are copied into a vector before the image is
             // used again.
             image.FillRect(Rect(2, 1, 4, 4), Rgba(10, 200, 30, 255), kDrawModeNormal);
             const uint32_t* bits = image.GetBits();
             return std::vector<uint32_t>(bits, bits + W * H);
         }},
        {"palettised", before, false,
         [&](DDImage& image) {
             // Changes only how the pixels are stored, so the starting pixels are returned and the
             // picture must look the same as before.
             EXPECT_TRUE(image.Palettize());
             return before;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = f_.Image(W, H, c.start, c.onSurface);
        // Draws with the same size, angle and tint every time, so the pixels of the picture are
        // the only thing that can make two results differ.
        const auto draw = [&](DDImage& from) {
            auto dest = f_.Filled(40, 40, 0xFF406080u);
            dest->BltStretchedRotated(&from, 20, 19, Rect(0, 0, W, H), 23.0f, 17.0f, Rect(0, 0, 40, 40),
                                      Rgba(255, 255, 255, 200), kDrawModeNormal, 0.6, W / 2, H / 2);
            std::vector<uint32_t> values;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) values.push_back(Colour(*dest, x, y));
            return values;
        };
        // This first draw has to come before the change: it gives the picture the chance to keep a
        // scaled copy, which the later draws must not use out of date.
        const std::vector<uint32_t> first = draw(*source);
        const std::vector<uint32_t> now = c.change(*source);
        // A picture that never had the old pixels and so can hold no copy of them.
        auto fresh = f_.Image(W, H, now, false);
        EXPECT_EQ(draw(*source), draw(*fresh));
        // When the pixels did change, the result must differ from the first draw too. The
        // palettised case returns its starting pixels and is left out here.
        if (now != c.start) {
            EXPECT_NE(draw(*source), first);
        }
    }
}

// The source is given three ways, as plain pixels, as palettised pixels and as a surface without
// its memory copies, and each must give the same mirrored picture.
TEST_F(RouteTest, MirroredRotationReadsEverySourceFormRightToLeft) {
    const std::vector<uint32_t> row = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    std::vector<uint32_t> pixels;
    for (int j = 0; j < 3; ++j) pixels.insert(pixels.end(), row.begin(), row.end());
    auto plain = f_.Image(4, 3, pixels, false);
    auto palettised = f_.Image(4, 3, pixels, false);
    ASSERT_TRUE(palettised->Palettize());
    auto onSurface = f_.Image(4, 3, pixels);
    // Leaves the surface as the place the draw has to get the pixels from.
    onSurface->DropMemoryCopies();
    for (DDImage* source : {plain.get(), palettised.get(), onSurface.get()}) {
        auto dest = f_.Filled(8, 4, 0xFF000000u);
        // Mirrored, the row reads yellow, blue, green, red from x = 2 on. At angle 0 that puts
        // blue on 3 and green on 4.
        dest->BltMirrorRotated(source, 2, 0, Rect(0, 0, 4, 3), Rect(0, 0, 8, 4), Rgba::White, 0, 0.0, 0, 0);
        // Columns 1 and 2 of the mirrored rectangle: source columns 2 and 1,
        // each (c * 254) >> 8.
        EXPECT_EQ(Colour(*dest, 3, 0), f_.Encode(0, 0, 253));
        // (255 * 254) >> 8 is 64770 >> 8 = 253, the small loss of the blend.
        EXPECT_EQ(Colour(*dest, 4, 0), f_.Encode(0, 253, 0));
        // Column 0 of the mirrored rectangle is an outermost sample, which the filter leaves out,
        // so the background stays.
        EXPECT_EQ(Colour(*dest, 2, 0), 0u);
        // The draw must not leave the source marked as keeping mirrored pixels.
        EXPECT_FALSE(source->keepMirroredBits);
    }
}

// Mirrored, scaled and turned at once, on the 2D path.
class MirrorStretchRotateTest : public RouteTest {
protected:
    // Both sides are even, so W / 2 and H / 2, used as the pivot throughout, are the exact centre
    // (4, 3).
    static constexpr int W = 8, H = 6;
    // Four blocks: red top left, green top right, blue bottom left, yellow
    // bottom right (the bottom rows are the taller half).
    std::vector<uint32_t> Quadrants() const {
        // Rows 0 and 1 are the upper blocks and rows 2 to 5 the lower ones. With four colours and
        // uneven halves, a picture that is mirrored, turned over or shifted shows the wrong block
        // somewhere.
        std::vector<uint32_t> p(W * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                p[static_cast<size_t>(y * W + x)] =
                    y < 2 ? (x < 4 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 4 ? 0xFF0000FFu : 0xFFFFFF00u);
        return p;
    }
    // Which block's colour a drawn pixel shows: 0..3, -1 for black or a mix.
    int Block(DDImage& image, int x, int y) {
        uint32_t r = 0, g = 0, b = 0;
        f_.Decode(Colour(image, x, y), &r, &g, &b);
        // The thresholds allow for the slight loss of the blend. A channel from 50 to 200 is
        // neither high nor low, so a pixel from the blended band between two blocks gives -1.
        const auto high = [](uint32_t v) { return v > 200; };
        const auto low = [](uint32_t v) { return v < 50; };
        if (high(r) && low(g) && low(b)) return 0;
        if (low(r) && high(g) && low(b)) return 1;
        if (low(r) && low(g) && high(b)) return 2;
        if (high(r) && high(g) && low(b)) return 3;
        return -1;
    }
    // Every pixel the reference shows well inside one block (its 3 x 3
    // neighbourhood all that block) shows that block in the result too, or
    // at worst black or a mix: the bilinear filter blends a pixel wide band
    // at each edge between blocks and leaves out the outermost samples.  No
    // pixel shows another block, nearly all show theirs, and the two cover
    // about the same area.
    void ExpectSamePicture(DDImage& result, DDImage& reference, int size) {
        // The drawn counts take in the whole picture, while inside and same count only the pixels
        // that are compared.
        int inside = 0, same = 0, drawnResult = 0, drawnReference = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                drawnResult += Colour(result, x, y) != 0 ? 1 : 0;
                drawnReference += Colour(reference, x, y) != 0 ? 1 : 0;
                // Pixels on the border have no full 3 x 3 neighbourhood; reading it would go
                // outside the image. They still count towards the drawn area.
                if (x == 0 || y == 0 || x == size - 1 || y == size - 1) continue;
                const int block = Block(reference, x, y);
                // A reference pixel that is black or a mix is never compared, since it belongs to
                // no block.
                bool uniform = block >= 0;
                for (int dy = -1; dy <= 1 && uniform; ++dy)
                    for (int dx = -1; dx <= 1 && uniform; ++dx) uniform = Block(reference, x + dx, y + dy) == block;
                if (!uniform) continue;
                ++inside;
                const int shown = Block(result, x, y);
                same += shown == block ? 1 : 0;
                // Showing -1 is allowed for a single pixel, but it does not add to same, so too
                // many of them fail the share checked below.
                EXPECT_TRUE(shown == block || shown == -1) << x << "," << y << " shows block " << shown << " for " << block;
            }
        // Without enough compared pixels the checks in the loop would pass for an empty picture.
        EXPECT_GT(inside, 30);
        // At least seven in ten, in integers: of 100 compared pixels 70 must show their block.
        EXPECT_GE(same * 10, inside * 7) << same << " of " << inside;
        // For a 16 x 12 picture of 192 pixels the areas may differ by 192 / 4 + 8 = 56.
        EXPECT_NEAR(drawnResult, drawnReference, drawnReference / 4 + 8);
    }
};

// With its own size the draw is the mirrored rotation, pixel for pixel, on
// the surface and in memory; only at the edges it reaches up to the half
// pixel the filter can reach, where the rotation stops a little short.
TEST_F(MirrorStretchRotateTest, UnscaledItIsTheMirroredRotation) {
    auto source = f_.Image(W, H, Quadrants(), false);
    for (const double angle : {0.0, 0.7, 2.0, -2.5}) {
        SCOPED_TRACE(angle);
        auto both = f_.Filled(24, 24, 0xFF000000u);
        auto mirrored = f_.Filled(24, 24, 0xFF000000u);
        // The size passed is the source's own, so the scale is 1. The pivot goes to (12, 11),
        // while BltMirrorRotated below takes the corner, (12 - 4, 11 - 3) = (8, 8), for the same
        // place.
        both->BltMirrorStretchedRotated(source.get(), 12, 11, Rect(0, 0, W, H), W, H, Rect(0, 0, 24, 24), Rgba::White,
                                        0, angle, W / 2, H / 2);
        mirrored->BltMirrorRotated(source.get(), 12 - W / 2, 11 - H / 2, Rect(0, 0, W, H), Rect(0, 0, 24, 24),
                                   Rgba::White, 0, angle, W / 2, H / 2);
        int drawn = 0, extra = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                // Wherever the rotation drew, the colours must be equal. A pixel that only the
                // stretched version drew is counted as rim instead, so the two are not required to
                // cover exactly the same pixels.
                if (Colour(*mirrored, x, y) != 0) {
                    EXPECT_EQ(Colour(*both, x, y), Colour(*mirrored, x, y)) << x << "," << y;
                    ++drawn;
                } else if (Colour(*both, x, y) != 0) {
                    ++extra;
                }
            }
        EXPECT_GT(drawn, 15);
        // W + H = 14 pixels is the limit for the rim at any of the four angles.
        EXPECT_LE(extra, W + H) << "no more than a rim";

        // Translucent destinations take the memory road.
        const std::vector<uint32_t> clear(24 * 24, 0x80000000u);
        // No surface, and half-transparent black throughout, so the result is read from the bits
        // with its alpha.
        auto memoryBoth = f_.Image(24, 24, clear, false);
        auto memoryMirrored = f_.Image(24, 24, clear, false);
        memoryBoth->BltMirrorStretchedRotated(source.get(), 12, 11, Rect(0, 0, W, H), W, H, Rect(0, 0, 24, 24),
                                              Rgba::White, 0, angle, W / 2, H / 2);
        memoryMirrored->BltMirrorRotated(source.get(), 12 - W / 2, 11 - H / 2, Rect(0, 0, W, H), Rect(0, 0, 24, 24),
                                         Rgba::White, 0, angle, W / 2, H / 2);
        const uint32_t* a = memoryBoth->GetBits();
        const uint32_t* b = memoryMirrored->GetBits();
        int same = 0;
        for (int i = 0; i < 24 * 24; ++i) {
            // Only pixels the rotation changed are compared, alpha included. What the stretched
            // version adds at the rim is not counted here.
            if (b[i] != clear[static_cast<size_t>(i)]) {
                EXPECT_EQ(a[i], b[i]) << i % 24 << "," << i / 24;
                ++same;
            }
        }
        // Guards against the loop having compared nothing because neither draw reached the bits.
        EXPECT_GT(same, 15) << "drawn in memory";
    }
}

// Scaled, it shows what the mirrored stretch shows, and turned, what the
// rotation of that stretched picture shows: every block where it belongs.
TEST_F(MirrorStretchRotateTest, ScaledAndTurnedItIsTheMirroredStretchTurned) {
    auto source = f_.Image(W, H, Quadrants(), false);
    constexpr int kSize = 48;
    struct Case {
        int w, h;
        double angle;
    };
    // 24 x 9 stretches the width by 3 and the height by 1.5, and 16 x 18 by 2 and 3, so mixing up
    // the two scales would not go unseen.
    for (const Case c : {Case{16, 12, 0.0}, Case{24, 9, 0.0}, Case{16, 12, 1.5707963267948966}, Case{16, 18, 0.6},
                         Case{12, 12, 3.141592653589793}, Case{20, 15, -2.2}}) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " turned " << c.angle);
        // The separate steps: stretched mirrored into a picture of its own,
        // then that picture turned about its centre onto (24, 24).
        auto stretched = f_.Filled(c.w, c.h, 0xFF000000u);
        stretched->StretchBltMirror(source.get(), Rect(0, 0, c.w, c.h), Rect(0, 0, W, H), Rect(0, 0, c.w, c.h),
                                    Rgba::White, 0, true);
        auto reference = f_.Filled(kSize, kSize, 0xFF000000u);
        // The halves are integer divisions: a height of 9 gives a pivot of 4, while H / 2 = 3 in
        // the draw under test scales to 4.5. The two pictures can therefore lie half a pixel
        // apart, and they are compared by block, not pixel for pixel.
        reference->BltRotated(stretched.get(), 24.0f - c.w / 2, 24.0f - c.h / 2, Rect(0, 0, c.w, c.h),
                              Rect(0, 0, kSize, kSize), Rgba::White, 0, c.angle, static_cast<float>(c.w / 2),
                              static_cast<float>(c.h / 2));
        auto result = f_.Filled(kSize, kSize, 0xFF000000u);
        result->BltMirrorStretchedRotated(source.get(), 24, 24, Rect(0, 0, W, H), static_cast<float>(c.w),
                                          static_cast<float>(c.h), Rect(0, 0, kSize, kSize), Rgba::White, 0, c.angle,
                                          W / 2, H / 2);
        ExpectSamePicture(*result, *reference, kSize);
    }
}

// Checks the limits of the draw: pixels outside the clip stay untouched, unusable sizes and source
// rectangles draw nothing, and the Direct3D target gets one call.
TEST_F(MirrorStretchRotateTest, ClippedOrUnusableItDrawsWithinTheClipOrNothing) {
    auto source = f_.Image(W, H, Quadrants(), false);
    auto dest = f_.Filled(24, 24, 0xFF000000u);
    // The clip is the right half, x from 12 to 23, and the pivot sits on its left edge, so about
    // half of the turned picture has to be cut away.
    dest->BltMirrorStretchedRotated(source.get(), 12, 12, Rect(0, 0, W, H), 16, 12, Rect(12, 0, 12, 24), Rgba::White,
                                    0, 0.4, W / 2, H / 2);
    int right = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            if (x < 12) {
                EXPECT_EQ(Colour(*dest, x, y), 0u) << x << "," << y;
            }
            // Pixels left of 12 are checked to be black above, so this counts what was drawn
            // inside the clip.
            right += Colour(*dest, x, y) != 0 ? 1 : 0;
        }
    EXPECT_GT(right, 30);
    struct Bad {
        float w, h;
        Rect src;
    };
    // Too large, zero, negative and not a number, then a source rectangle that runs from column 2
    // to 10 of a picture 8 wide. The NaN needs a case of its own because every ordered comparison
    // with it is false, so a test such as w <= 0 does not catch it.
    for (const Bad& bad : {Bad{1e9f, 4, Rect(0, 0, W, H)}, Bad{0, 4, Rect(0, 0, W, H)}, Bad{-8, 4, Rect(0, 0, W, H)},
                           Bad{std::numeric_limits<float>::quiet_NaN(), 4, Rect(0, 0, W, H)}, Bad{4, 4, Rect(2, 0, W, H)}}) {
        auto blank = f_.Filled(16, 16, 0xFF000000u);
        blank->BltMirrorStretchedRotated(source.get(), 8, 8, bad.src, bad.w, bad.h, Rect(0, 0, 16, 16), Rgba::White, 0,
                                         0.3, W / 2, H / 2);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) EXPECT_EQ(Colour(*blank, x, y), 0u) << bad.w << " " << x << "," << y;
    }
    // On the Direct3D target it is one transformed draw.
    RecordingD3D* d3d = InstallD3D();
    f_.Display().Set3D(true);
    f_.Display().GetScreenImage()->BltMirrorStretchedRotated(source.get(), 8, 8, Rect(0, 0, W, H), 16, 12,
                                                             Rect(0, 0, 100, 100), Rgba::White, 0, 0.3, W / 2, H / 2);
    f_.Display().Set3D(false);
    EXPECT_EQ(d3d->calls, std::vector<std::string>{"BltTransformed"});
}

// The source's surface is given a pixel its bits do not have, so the colour that arrives tells
// which of the two was read. A plain fast stretch reads the surface, a tinted one the bits.
TEST_F(RouteTest, AFastStretchOfAnOpaqueSurfaceImageIsDirectDraws) {
    auto source = f_.Image(2, 2, std::vector<uint32_t>(4, 0xFF0000FFu));
    // Let the surface differ from the bits so the road shows.
    SurfaceFixture::Set(*source, 0, 0, f_.Encode(0, 255, 0));
    auto dest = f_.Image(4, 4, std::vector<uint32_t>(16, 0xFF000000u));
    dest->StretchBlt(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Rgba::White, 0, true);
    // At twice the size, (1, 1) comes from source pixel (0, 0), the one made green on the surface;
    // blue would mean that the bits were read.
    EXPECT_EQ(Colour(*dest, 1, 1), f_.Encode(0, 255, 0));
    EXPECT_NE(dest->surface, nullptr);
    // The destination was drawn on its surface too, which leaves its old memory pixels out of date
    // and released.
    EXPECT_EQ(dest->bits, nullptr);
    // Tinted: the software stretch from the source's pixels in memory.
    dest->StretchBlt(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Rgba(255, 255, 255, 254), 0,
                     true);
    // Blue scaled by 254/255, 2/256 of the green underneath kept.
    EXPECT_EQ(Colour(*dest, 1, 1), f_.Encode(0, 1, 253));
    // A stretch onto a transparent image with fast clear goes through
    // memory, even with a top-left key.
    auto keyed = f_.Image(4, 4, std::vector<uint32_t>(16, 0xFF00FF00u));
    // The same key set-up that keeps a plain blit on the surface in the transparency test above;
    // for a stretch it is not enough.
    keyed->keyFromTopLeft = true;
    keyed->SetTransparencyFlags(true, false);
    ASSERT_TRUE(keyed->ApplySurfaceColorKey());
    keyed->StretchBlt(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Rgba::White, 0, false);
    EXPECT_EQ(keyed->surface, nullptr);
}

// Span routines record the target they were handed.
RasterTarget g_lastTarget;
// Shared by the whole process, so a test sets it to 0 before it counts.
int g_spanCalls = 0;
// Stands in for every routine of the span table. It draws nothing and keeps only the target of the
// last call, so the pixel pointer in g_lastTarget may be compared but not used after the draw,
// when the surface is no longer locked.
void RecordSpan(const FixedVertex&, const FixedVertex&, const FixedVertex&, const RasterTarget& target,
                const RasterTexture*, const Rgba&) {
    g_lastTarget = target;
    ++g_spanCalls;
}

TEST_F(RouteTest, GeometricDrawsReachTheRasterizerOnTheLockedSurface) {
    auto& table = SpanRoutineTable();
    // A copy, not a reference: the table is shared, and it is put back at the end. The checks in
    // between are all EXPECT, since an ASSERT that failed would return early and leave RecordSpan
    // in the table for later tests.
    const auto saved = table;
    table.fill(&RecordSpan);
    auto texture = f_.Image(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu), false);
    auto dest = f_.Image(16, 16, std::vector<uint32_t>(256, 0xFF000000u));
    g_spanCalls = 0;
    Matrix3 identity;
    dest->BltTransformed(texture.get(), 8, 8, identity, Rect(0, 0, 16, 16), Rgba::White, 0, Rect(0, 0, 4, 4), true);
    // The rectangle is drawn as two triangles, and the rasterizer calls the routine once for each.
    EXPECT_EQ(g_spanCalls, 2);
    EXPECT_EQ(g_lastTarget.layout, kLayout888);
    // The draw counts as one on the surface, so the memory pixels are released although the
    // recorder wrote nothing.
    EXPECT_EQ(dest->bits, nullptr);
    const TriVertex triangle[1][3] = {{{1, 1, 0, 0, 0}, {9, 1, 1, 0, 0}, {1, 9, 0, 1, 0}}};
    dest->BltTexturedTriangles(texture.get(), triangle, 1, Rect(0, 0, 16, 16), Rgba::White, 0, 0, 0, false);
    // One more call for the single triangle, 2 + 1 = 3.
    EXPECT_EQ(g_spanCalls, 3);
    EXPECT_NE(g_lastTarget.pixels, nullptr);
    table = saved;
}

TEST_F(RouteTest, PalettizeReleasesTheSurfaceOnlyWhenItSucceeds) {
    // Four pixels but only three different colours.
    auto few = f_.Image(2, 2, {0xFF000001u, 0xFF000002u, 0xFF000001u, 0xFF000003u});
    EXPECT_TRUE(few->Palettize());
    EXPECT_EQ(few->surface, nullptr);
    std::vector<uint32_t> many;
    // The numbers 0 to 299 in the low bits give 300 different colours, more than Palettize takes.
    for (uint32_t i = 0; i < 300; ++i) many.push_back(0xFF000000u | i);
    auto lots = f_.Image(300, 1, many);
    EXPECT_FALSE(lots->Palettize());
    // After a failure the image must be as usable as before, so the surface has to be still there.
    EXPECT_NE(lots->surface, nullptr);
}

// When no surface can be made, the draws must fall back to the memory pixels and leave the rest of
// the image intact.
TEST_F(RouteTest, ABlitOntoAnImageThatCannotHaveASurfaceKeepsItsPixels) {
    auto source = f_.Image(1, 1, {0xFFFF0000u}, false);
    auto dest = f_.Image(2, 1, {0xFF112233u, 0xFF445566u}, false);
    // Refuses every surface asked for until it is cleared. Neither image has one yet, so the draws
    // cannot fall back on an earlier surface.
    f_.Config()->createSurfaceHook = [](const DDSURFACEDESC2&) { return DDERR_OUTOFMEMORY; };
    dest->Blt(source.get(), 1, 0, Rect(0, 0, 1, 1), Rgba::White, 0);
    dest->BltMirror(source.get(), 1, 0, Rect(0, 0, 1, 1), Rgba::White, 0);
    // Aimed at pixel 0, which must still be 0x112233 below: turning a one-pixel source leaves
    // nothing there, and the attempt must not lose the picture.
    dest->BltRotated(source.get(), 0.0f, 0.0f, Rect(0, 0, 1, 1), Rect(0, 0, 2, 1), Rgba::White, 0, 0.0, 0, 0);
    f_.Config()->createSurfaceHook = nullptr;
    EXPECT_EQ(dest->surface, nullptr);
    ASSERT_NE(dest->bits, nullptr);
    EXPECT_EQ(dest->bits[0], 0xFF112233u);
    EXPECT_EQ(dest->bits[1], 0xFFFF0000u);
}

// Separate from RouteTest because it needs a 16-bit 565 surface, where the channels have 5, 6 and
// 5 bits.
class SpanRouteTest : public ::testing::Test {
protected:
    SurfaceFixture f_{SurfaceLayout::k565};
};

TEST_F(SpanRouteTest, CoverageSpansBlendOnTheSurface) {
    ASSERT_TRUE(f_.Ready());
    auto dest = f_.Image(4, 1, {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u});
    // Row 0, from x = 0, two pixels long: it covers the black pixel and the white one, and pixel 2
    // is left to show that the length is kept to.
    const Span spans[1] = {{0, 0, 2}};
    const uint8_t coverage[4] = {255, 255, 255, 255};
    dest->FillSpansWithCoverage(spans, 0, Rgba::White, 0, coverage, 0, 0, 4, 1);
    EXPECT_NE(dest->bits, nullptr);  // a count of 0 does nothing
    dest->FillSpansWithCoverage(spans, 1, Rgba::White, 0, coverage, 0, 0, 4, 1);
    EXPECT_EQ(dest->bits, nullptr);
    uint32_t r, g, b;
    f_.Decode(SurfaceFixture::Get(*dest, 0, 0), &r, &g, &b);
    // The values are in the surface's own ranges, up to 31, 63 and 31. Full coverage with white
    // comes close to the top but does not reach it, and over white, below, the result is one step
    // higher than over black.
    EXPECT_EQ((std::vector<uint32_t>{r, g, b}), (std::vector<uint32_t>{29, 61, 29}));
    f_.Decode(SurfaceFixture::Get(*dest, 1, 0), &r, &g, &b);
    EXPECT_EQ((std::vector<uint32_t>{r, g, b}), (std::vector<uint32_t>{30, 62, 30}));
    EXPECT_EQ(SurfaceFixture::Get(*dest, 2, 0), 0u);
}

// Drawing an image onto the screen image reaches the presented frame, and
// the screen image keeps drawing on the display's surface.
class ScreenPresentTest : public ::testing::Test {
protected:
    // The desktop size is set before the window and the display are made. Window and host have the
    // same size, so the presented frame is compared without scaling.
    void SetUp() override {
        config_->desktopWidth = 320;
        config_->desktopHeight = 240;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("route", 0, 0, 320, 240, 0);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        host_.width = 320;
        host_.height = 240;
        host_.images.display = &display_;
    }
    // The display is cleaned up while its window still exists, and the video subsystem is closed
    // last.
    void TearDown() override {
        display_.Cleanup();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Declared first, so it is in force before display_ is constructed and until after it is
    // destroyed. host_ likewise comes before display_, which is given its address.
    platform::ddraw::ScopedDDrawConfig config_;
    SDL_Window* window_ = nullptr;
    testing::FakeDisplayHost host_;
    DDInterface display_{&host_};
};

TEST_F(ScreenPresentTest, AnImageDrawnThroughGraphicsIsPresented) {
    ASSERT_EQ(display_.Init(window_, true), DDInterface::RESULT_OK) << display_.GetErrorText();
    DDImage* screen = display_.GetScreenImage();
    // A local, so it is gone before TearDown cleans up the display it was made for.
    DDImage picture(&display_);
    const uint32_t pixels[] = {0xFFFF0000u, 0x00000000u, 0xFF00FF00u, 0xFF0000FFu};
    picture.SetBits(pixels, 2, 2, true);
    Graphics g(screen);
    // Gives the frame a known background, so the transparent pixel can be told from leftover
    // contents.
    g.SetColor(Rgba(0, 0, 0));
    g.FillRect(0, 0, 320, 240);
    g.DrawImage(&picture, 10, 20);
    g.DrawImageMirror(&picture, 30, 20, Rect(0, 0, 2, 2));
    ASSERT_TRUE(display_.Redraw());
    // Drawing must not have moved the screen image onto a surface of its own, or later draws would
    // miss the one that is presented.
    EXPECT_EQ(screen->surface, display_.GetDrawSurface());
    const auto frame = platform::ddraw::LastPresentedFrame();
    ASSERT_EQ(frame.width, 320);
    // Rows follow one another without a gap, 320 pixels each: (10, 20) is entry 20 * 320 + 10 =
    // 6410.
    const auto at = [&](int x, int y) { return frame.pixels[static_cast<size_t>(y * 320 + x)]; };
    EXPECT_EQ(at(10, 20), 0xFFFF0000u);
    EXPECT_EQ(at(11, 20), 0xFF000000u);  // transparent: the fill shows
    EXPECT_EQ(at(10, 21), 0xFF00FF00u);
    EXPECT_EQ(at(11, 21), 0xFF0000FFu);
    EXPECT_EQ(at(31, 20), 0xFFFF0000u);  // mirrored
    // The blue pixel from the right of the bottom row lands on the left, at x = 30.
    EXPECT_EQ(at(30, 21), 0xFF0000FFu);
}

}  // namespace
}  // namespace Pyxa

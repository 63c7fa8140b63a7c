/*
 * Checks that a DDImage keeps its pixels and state as they move between the 32-bit memory copy and
 * a DirectDraw surface, for the 565, 555 and 8888 desktop formats. The fixture sets the desktop
 * format before it starts a windowed display, so surfaces made later take that format. A typical
 * test fills an image with SetBits, builds the surface, drops the memory copies and reads back, so
 * the answer has to come from the surface. Expected colours come from RoundTrip or from small
 * tables indexed by the layout. Other tests make locks fail, switch to 3D, outlive the display or
 * use a second thread.
 */
#include "framework/graphics/dd_image.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "framework/graphics/dd_interface.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/testing/dd_interface_probe.h"
#include "framework/graphics/testing/fake_display_host.h"
#include "platform/ddraw_config.h"

namespace Pyxa {
namespace {

using platform::ddraw::ScopedDDrawConfig;

// The order matters: several tests cast the layout to int and index a three-entry table of
// expected values with it.
enum class Layout { k565, k555, k8888 };

// The result also becomes the suffix of each test's name, where googletest accepts just letters,
// digits and underscores.
const char* LayoutName(Layout layout) {
    return layout == Layout::k565 ? "565" : layout == Layout::k555 ? "555" : "8888";
}
// googletest finds this overload by argument lookup and uses it to print the parameter in failure
// messages instead of raw bytes.
void PrintTo(Layout layout, std::ostream* os) { *os << LayoutName(layout); }

// A windowed display in the chosen desktop format, with padded surface rows.
class DDImageTest : public ::testing::TestWithParam<Layout> {
protected:
    // The configuration has to be complete before Init, which creates the surfaces and reads the
    // pixel format from the primary.
    void SetUp() override {
        config_->desktopWidth = 320;
        config_->desktopHeight = 240;
        config_->desktopBits = GetParam() == Layout::k8888 ? 32 : 16;
        config_->sixteenBitIs555 = GetParam() == Layout::k555;
        // Makes each row longer than its pixels need, so code that steps by width instead of pitch
        // lands on wrong pixels and fails.
        config_->pitchPadding = 6;
        host_.width = 320;
        host_.height = 240;
        host_.images.display = &display_;
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs on a
        // display that did not start.
        ASSERT_EQ(display_.Init(nullptr, true), DDInterface::RESULT_OK) << display_.GetErrorText();
    }

    bool Sixteen() const { return GetParam() != Layout::k8888; }

    // What a pixel reads back as after a trip through the surface.
    uint32_t RoundTrip(uint32_t argb) const {
        const int greenBits = GetParam() == Layout::k565 ? 6 : 5;
        // Keeps the top bits of a channel and leaves the low ones zero, without copying high bits
        // down: 0xFF with 5 bits gives 0xF8, with 6 bits 0xFC. So 0xFF123456 reads back as
        // 0xFF103450 in 565 and as 0xFF103050 in 555.
        auto keep = [](uint32_t c, int bits) { return c & (0xFFu << (8 - bits)) & 0xFFu; };
        // At 32 bits the colour survives whole and just the alpha is forced opaque. Pixels that
        // match the colour key are outside this helper; they read back as 0.
        if (!Sixteen()) return argb | 0xFF000000u;
        return 0xFF000000u | keep((argb >> 16) & 0xFF, 5) << 16 | keep((argb >> 8) & 0xFF, greenBits) << 8 |
               keep(argb & 0xFF, 5);
    }

    // The raw surface value at (x, y).
    static uint32_t SurfaceValue(DDImage& image, int x, int y) {
        // EXPECT rather than ASSERT, because googletest's fatal assertions need a function that
        // returns void.
        EXPECT_TRUE(image.LockSurface());
        const DDSURFACEDESC& d = image.lockDescription;
        const auto* row = static_cast<const uint8_t*>(d.surface) + static_cast<size_t>(y) * static_cast<size_t>(d.pitch);
        uint32_t value = 0;
        // Copies 2 or 4 bytes into the low end of a zeroed value, so at 16 bits the upper half
        // stays 0. The byte order is the little-endian one of the platform.
        std::memcpy(&value, row + x * static_cast<int>(d.pixelFormat.bitCount / 8), d.pixelFormat.bitCount / 8);
        image.UnlockSurface();
        return value;
    }

    // Members are destroyed in reverse order, so the display goes first, while the host it points
    // to and the configuration it was made under still exist. Keep this order.
    ScopedDDrawConfig config_;
    testing::FakeDisplayHost host_;
    DDInterface display_{&host_};
};

INSTANTIATE_TEST_SUITE_P(Layouts, DDImageTest, ::testing::Values(Layout::k565, Layout::k555, Layout::k8888),
                         [](const auto& info) { return std::string(LayoutName(info.param)); });

// The count is compared with its value beforehand, not with zero, since the display already owns
// its screen and cursor images.
TEST_P(DDImageTest, JoinsAndLeavesBothImageSets) {
    const size_t before = testing::DDInterfaceProbe(display_).ImageCount();
    {
        DDImage image(&display_);
        EXPECT_EQ(testing::DDInterfaceProbe(display_).ImageCount(), before + 1);
        EXPECT_EQ(host_.images.images.count(&image), 1u);
    }
    EXPECT_EQ(testing::DDInterfaceProbe(display_).ImageCount(), before);
}

TEST_P(DDImageTest, PixelsSurviveATripThroughThePaddedSurface) {
    DDImage image(&display_);
    std::vector<uint32_t> pixels;
    // Steps every channel by a different amount, which gives fifteen distinct colours; a swapped
    // row, column or channel shows up as a mismatch.
    for (uint32_t i = 0; i < 5 * 3; ++i) pixels.push_back(0xFF000000u | (i * 0x112233u & 0xFFFFFFu));
    image.SetBits(pixels.data(), 5, 3, true);
    ASSERT_NE(image.GetSurface(), nullptr);
    EXPECT_NE(image.bits, nullptr);  // both copies, equal
    // Leaves the surface as the sole copy, so GetBits below has to convert it back.
    image.DropMemoryCopies();
    const uint32_t* back = image.GetBits();
    ASSERT_NE(back, nullptr);
    for (size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(back[i], RoundTrip(pixels[i])) << i;
    // Index 15 is the word just past the 5 x 3 pixels. The guard word must be there again after
    // the read back, which shows that no row was written too far.
    EXPECT_EQ(back[15], MemoryImage::kGuardWord);
    EXPECT_NE(image.surface, nullptr);  // the surface stays
}

TEST_P(DDImageTest, WhiteReadsBackWithTheLowBitsClear) {
    DDImage image(&display_);
    const uint32_t white = 0xFFFFFFFFu;
    image.SetBits(&white, 1, 1, true);
    ASSERT_TRUE(image.BuildSurface());
    image.DropMemoryCopies();
    // One entry per layout, in enum order: green keeps six bits in 565 and so ends in 0xFC, where
    // five bits end in 0xF8.
    const uint32_t expected[] = {0xFFF8FCF8u, 0xFFF8F8F8u, 0xFFFFFFFFu};
    EXPECT_EQ(image.GetBits()[0], expected[static_cast<int>(GetParam())]);
}

// A colour key can make a pixel fully visible or fully absent, nothing between, so alpha 0x80
// rules out a surface. The refused lock must leave the lock count at 0.
TEST_P(DDImageTest, ATranslucentPixelKeepsTheImageInMemory) {
    DDImage image(&display_);
    const uint32_t pixels[] = {0xFFFFFFFFu, 0x80FFFFFFu};
    image.SetBits(pixels, 2, 1, true);
    EXPECT_EQ(image.GetSurface(), nullptr);
    EXPECT_FALSE(image.LockSurface());
    EXPECT_EQ(image.lockCount, 0);
    // A fill goes through memory.
    image.FillRect(Rect(0, 0, 1, 1), Rgba(0, 0, 0), 0);
    EXPECT_EQ(image.GetBits()[0], 0xFF000000u);
}

TEST_P(DDImageTest, TransparentBlackGetsAKeyNoVisiblePixelUses) {
    DDImage image(&display_);
    const uint32_t pixels[] = {0x00000000u, 0xFF000000u, 0xFF000000u, 0x00000000u};
    image.SetBits(pixels, 4, 1, true);
    // The transparent pixels are black too, and would share the value 0 with the opaque black
    // ones. BuildSurface has to move them to a free value, or the black pixels would vanish in
    // keyed blits.
    ASSERT_TRUE(image.BuildSurface());
    DDCOLORKEY key;
    ASSERT_EQ(image.surface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.low, 1u);  // the smallest value the opaque black (0) leaves free
    EXPECT_EQ(key.high, 1u);
    EXPECT_EQ(SurfaceValue(image, 0, 0), 1u);
    EXPECT_EQ(SurfaceValue(image, 1, 0), 0u);
    EXPECT_EQ(SurfaceValue(image, 3, 0), 1u);
}

// White does not use the value 0 in any layout, so 0 is free and the transparent pixel can take it
// as the key.
TEST_P(DDImageTest, TransparentPixelsOfAnUnusedColourBecomeTheKey) {
    DDImage image(&display_);
    const uint32_t pixels[] = {0xFFFFFFFFu, 0x00000000u};
    image.SetBits(pixels, 2, 1, true);
    ASSERT_TRUE(image.BuildSurface());
    DDCOLORKEY key;
    ASSERT_EQ(image.surface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.low, 0u);
    EXPECT_EQ(SurfaceValue(image, 1, 0), 0u);
}

TEST_P(DDImageTest, TopLeftKeyKeysEveryPixelOfThatColourWithoutRecolouring) {
    DDImage image(&display_);
    const uint32_t pixels[] = {0xFF00FF00u, 0xFFFF0000u, 0xFF00FF00u};
    image.SetBits(pixels, 3, 1, true);
    // With this flag the key is the surface value of pixel (0, 0), here green, although all three
    // source pixels are opaque. No pixel is rewritten, so the other green pixel is keyed as well.
    image.keyFromTopLeft = true;
    image.SetTransparencyFlags(true, false);
    ASSERT_TRUE(image.ApplySurfaceColorKey());
    const uint32_t green = SurfaceValue(image, 0, 0);
    DDCOLORKEY key;
    ASSERT_EQ(image.surface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.low, green);
    EXPECT_EQ(SurfaceValue(image, 2, 0), green);
    EXPECT_NE(SurfaceValue(image, 1, 0), green);
    // Through a keyed blit only the red pixel lands.
    DDImage target(&display_);
    const uint32_t blue[] = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
    target.SetBits(blue, 3, 1, true);
    ASSERT_TRUE(target.BuildSurface());
    DDBLTFX fx;
    // The source key skips both green pixels, so the outer targets stay blue and the middle one
    // turns red.
    ASSERT_EQ(target.surface->Blt(nullptr, image.surface, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, &fx), DD_OK);
    target.DropMemoryCopies();
    EXPECT_EQ(target.GetBits()[0], RoundTrip(0xFF0000FFu));
    EXPECT_EQ(target.GetBits()[1], RoundTrip(0xFFFF0000u));
}

// The surface is locked by the first call and released by the last matching unlock; calls between
// just move the count. A raw Lock on the surface shows which state it is really in: busy after one
// unlock of two, free after the second. An unlock without a lock reports false.
TEST_P(DDImageTest, NestedLocksLockOnce) {
    DDImage image(&display_);
    const uint32_t pixel = 0xFF123456u;
    image.SetBits(&pixel, 1, 1, true);
    ASSERT_TRUE(image.LockSurface());
    ASSERT_TRUE(image.LockSurface());
    EXPECT_EQ(image.lockCount, 2);
    EXPECT_TRUE(image.UnlockSurface());
    DDSURFACEDESC desc;
    EXPECT_EQ(image.surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_TRUE(image.UnlockSurface());
    EXPECT_EQ(image.lockCount, 0);
    ASSERT_EQ(image.surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    image.surface->Unlock(nullptr);
    EXPECT_FALSE(image.UnlockSurface());
}

// While 3D is on, the screen image belongs to the device, so a lock must fail without touching the
// count. Otherwise a later unlock would be out of step.
TEST_P(DDImageTest, TheThreeDTargetRefusesLocks) {
    DDImage* screen = display_.GetScreenImage();
    display_.Set3D(true);
    EXPECT_TRUE(screen->IsD3DTarget());
    EXPECT_TRUE(DDImage::IsD3DTargetImage(screen));
    EXPECT_FALSE(screen->LockSurface());
    EXPECT_FALSE(screen->UnlockSurface());
    EXPECT_EQ(screen->lockCount, 0);
    display_.Set3D(false);
    EXPECT_FALSE(DDImage::IsD3DTargetImage(screen));
}

TEST_P(DDImageTest, SameVideoMemorySettingKeepsTheSurface) {
    DDImage image(&display_);
    const uint32_t pixel = 0xFF123456u;
    image.SetBits(&pixel, 1, 1, true);
    IDirectDrawSurface* built = image.GetSurface();
    // The setting is already false, so the call must not throw the built surface away.
    image.SetUseVideoMemory(false);
    EXPECT_EQ(image.surface, built);
    // From here the surface holds the only pixels, and the switch to video memory has to read them
    // back before it releases that surface.
    image.DropMemoryCopies();
    image.SetUseVideoMemory(true);
    EXPECT_EQ(image.surface, nullptr);
    EXPECT_EQ(image.bits[0], RoundTrip(pixel));  // read back before the surface went
}

// The screen image wraps a surface the display created. Dropping buffers must neither release it
// nor leave dropBitsWanted set.
TEST_P(DDImageTest, DropOperationsLeaveTheScreenImageAlone) {
    DDImage* screen = display_.GetScreenImage();
    screen->DropBits();
    screen->DropExtraBuffers();
    screen->DropNonBitsBuffers();
    EXPECT_EQ(screen->surface, display_.GetDrawSurface());
    EXPECT_FALSE(screen->dropBitsWanted);
}

TEST_P(DDImageTest, DropBitsWithAWishForASurfaceLeavesOnlyTheSurface) {
    DDImage image(&display_);
    const uint32_t pixels[] = {0xFF112233u, 0xFF445566u};
    image.SetBits(pixels, 2, 1, true);
    // With this set, DropBits builds the surface before it frees the memory copy; the pixels then
    // live on in the surface.
    image.wantsSurface = true;
    image.DropBits();
    EXPECT_EQ(image.bits, nullptr);
    ASSERT_NE(image.surface, nullptr);
    EXPECT_EQ(image.GetBits()[1], RoundTrip(pixels[1]));
}

TEST_P(DDImageTest, KeyedPixelsReadBackTransparent) {
    DDImage image(&display_);
    // A keyed surface cannot remember the colour under a transparent pixel, so 0x00123456 comes
    // back as plain 0. The opaque black at the end must stay opaque, which needs a key other than
    // black's value.
    const uint32_t pixels[] = {0x00000000u, 0xFFFF0000u, 0x00123456u, 0xFF000000u};
    image.SetBits(pixels, 4, 1, true);
    image.wantsSurface = true;
    image.DropBits();
    ASSERT_EQ(image.bits, nullptr);
    const uint32_t* back = image.GetBits();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back[0], 0u);
    EXPECT_EQ(back[1], RoundTrip(pixels[1]));
    EXPECT_EQ(back[2], 0u);
    EXPECT_EQ(back[3], 0xFF000000u);
}

TEST_P(DDImageTest, AChangeInMemoryReleasesTheSurface) {
    DDImage image(&display_);
    const uint32_t pixel = 0xFF112233u;
    image.SetBits(&pixel, 1, 1, true);
    ASSERT_TRUE(image.BuildSurface());
    // Once memory has changed the surface is stale and must go. The pixel then reads back exact,
    // not rounded, which shows that it came from memory.
    image.MarkBitsChanged();
    EXPECT_EQ(image.surface, nullptr);
    EXPECT_EQ(image.GetBits()[0], pixel);
}

TEST_P(DDImageTest, ASurfaceThatCannotBeFilledIsNotKept) {
    DDImage image(&display_);
    const uint32_t pixel = 0xFF112233u;
    image.SetBits(&pixel, 1, 1, true);
    // The surface can still be created but not filled. If it were kept, the next BuildSurface
    // would find it and report success for a surface without the image's pixels.
    config_->failLocks = true;
    EXPECT_FALSE(image.BuildSurface());
    EXPECT_EQ(image.surface, nullptr);
    EXPECT_FALSE(image.BuildSurface());  // not a success the second time either
    config_->failLocks = false;
    ASSERT_TRUE(image.BuildSurface());
    image.DropMemoryCopies();
    EXPECT_EQ(image.GetBits()[0], RoundTrip(pixel));
}

TEST_P(DDImageTest, AFillThatCannotLockKeepsTheMemoryCopies) {
    DDImage image(&display_);
    const uint32_t pixels[] = {0xFF112233u, 0xFF445566u};
    image.SetBits(pixels, 2, 1, true);
    ASSERT_TRUE(image.BuildSurface());
    // The surface exists already, so the fill takes the surface road and fails at the lock. That
    // fill is lost, but the memory copies must not be dropped, as a successful surface fill would
    // do.
    config_->failLocks = true;
    image.FillRect(Rect(0, 0, 2, 1), Rgba(255, 255, 255), 0);
    ASSERT_NE(image.bits, nullptr);
    EXPECT_EQ(image.bits[0], pixels[0]);
    config_->failLocks = false;
}

TEST_P(DDImageTest, AFillWithNoSurfaceDrawsInMemory) {
    DDImage image(&display_);
    const uint32_t pixels[] = {0xFF112233u, 0xFF445566u};
    image.SetBits(pixels, 2, 1, true);
    // Unlike the case above there is no surface yet and none can be built, so the fill falls back
    // to memory and is carried out there.
    config_->failLocks = true;  // no surface can be filled
    image.FillRect(Rect(1, 0, 1, 1), Rgba(0, 0, 0), 0);
    config_->failLocks = false;
    ASSERT_NE(image.bits, nullptr);
    EXPECT_EQ(image.bits[0], pixels[0]);
    EXPECT_EQ(image.bits[1], 0xFF000000u);
}

TEST_P(DDImageTest, SurfaceFillsRoundPerDepth) {
    DDImage image(&display_);
    std::vector<uint32_t> black(4, 0xFF000000u);
    image.SetBits(black.data(), 2, 2, true);
    image.FillRect(Rect(0, 0, 1, 1), Rgba(255, 255, 255), 0);
    EXPECT_EQ(image.bits, nullptr);  // the surface holds the only copy
    // In enum order. A normal fill with white ends at 0xFE per channel at 32 bits, while both
    // 16-bit layouts reach their full value; the additive fill below reaches 0xFF.
    const uint32_t whiteValue[] = {0xFFFFu, 0x7FFFu, 0x00FEFEFEu};
    EXPECT_EQ(SurfaceValue(image, 0, 0), whiteValue[static_cast<int>(GetParam())]);
    // Alpha 0 changes nothing; mode 1 is mode 0.
    image.FillRect(Rect(0, 0, 1, 1), Rgba(0, 0, 0, 0), 0);
    EXPECT_EQ(SurfaceValue(image, 0, 0), whiteValue[static_cast<int>(GetParam())]);
    image.FillRect(Rect(1, 0, 1, 1), Rgba(255, 255, 255), 1);
    EXPECT_EQ(SurfaceValue(image, 1, 0), whiteValue[static_cast<int>(GetParam())]);
    // Additive white saturates; additive black changes nothing.
    image.FillRect(Rect(0, 1, 1, 1), Rgba(255, 255, 255), 2);
    const uint32_t fullValue[] = {0xFFFFu, 0x7FFFu, 0x00FFFFFFu};
    EXPECT_EQ(SurfaceValue(image, 0, 1), fullValue[static_cast<int>(GetParam())]);
    image.FillRect(Rect(1, 1, 1, 1), Rgba(0, 0, 0), 2);
    EXPECT_EQ(SurfaceValue(image, 1, 1), 0u);
}

// Channels outside 0..255 draw as their nearest value inside, on the surface
// road and the memory road, for fills and tinted blits, normal and additive.
TEST_P(DDImageTest, OutOfRangeChannelsDrawAsTheirClampedValues) {
    const auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    const std::vector<uint32_t> background(4, 0xFF404040u);
    // Holds a translucent pixel, so this source has no surface and the blits draw from its memory
    // copy.
    const uint32_t sprite[] = {0xFF808080u, 0x80FFFFFFu, 0xFF102030u, 0xFFFFFFFFu};
    // Covers values below and above the range in different channels: (400, -1, 300, 999), for
    // example, must draw like (255, 0, 255, 255).
    const Rgba wild[] = {Rgba(-1, 0, 0, 255), Rgba(400, -1, 300, 999), Rgba(-5, 256, 128, 128)};
    for (const Rgba& colour : wild) {
        const Rgba inside(clamp(colour.red), clamp(colour.green), clamp(colour.blue), clamp(colour.alpha));
        for (int mode : {0, 2}) {
            for (bool blit : {false, true}) {
                for (bool memoryRoad : {false, true}) {
                    // Builds a new target and source on each call, so no drawing adds to an
                    // earlier one. It returns a copy of the four pixels, because the target dies
                    // with the call.
                    const auto draw = [&](const Rgba& c) {
                        std::unique_ptr<MemoryImage> target =
                            memoryRoad ? std::make_unique<MemoryImage>() : std::make_unique<DDImage>(&display_);
                        target->SetBits(background.data(), 2, 2, true);
                        DDImage source(&display_);
                        source.SetBits(sprite, 2, 2, true);
                        if (blit)
                            target->Blt(&source, 0, 0, Rect(0, 0, 2, 2), c, mode);
                        else
                            target->FillRect(Rect(0, 0, 2, 2), c, mode);
                        const uint32_t* bits = target->GetBits();
                        return std::vector<uint32_t>(bits, bits + 4);
                    };
                    // Wild and clamped colours are compared on the same road; the two roads are
                    // not compared with each other.
                    EXPECT_EQ(draw(colour), draw(inside))
                        << colour.red << "," << colour.green << "," << colour.blue << "," << colour.alpha
                        << " mode " << mode << (blit ? " blit" : " fill") << (memoryRoad ? " memory" : " surface");
                }
            }
        }
    }
}

TEST_P(DDImageTest, CreateKeepsTheTransparencyFlagsAndReleasesTheSurface) {
    DDImage image(&display_);
    const uint32_t pixel = 0xFF112233u;
    image.SetBits(&pixel, 1, 1, true);
    ASSERT_TRUE(image.BuildSurface());
    // The new 4 x 2 pixels are all 0, yet hasTransparency stays as the opaque pixel left it. Index
    // 7 below is the last of the eight.
    image.Create(4, 2);
    EXPECT_EQ(image.surface, nullptr);
    EXPECT_FALSE(image.hasTransparency);
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetBits()[7], 0u);
}

TEST_P(DDImageTest, AnImageOutlivingItsDisplayKeepsItsPixels) {
    auto display = std::make_unique<DDInterface>(&host_);
    // The host's image set has to name the second display while that one is in use; it is pointed
    // back at the fixture's display once the second is gone.
    host_.images.display = display.get();
    ASSERT_EQ(display->Init(nullptr, true), DDInterface::RESULT_OK);
    DDImage image(display.get());
    const uint32_t pixel = 0xFF112233u;
    image.SetBits(&pixel, 1, 1, true);
    ASSERT_TRUE(image.BuildSurface());
    image.DropMemoryCopies();
    // The surface holds the only copy at this point, so the display's destructor must have the
    // image read it back. Afterwards the image works as plain memory, and the black fill is exact.
    display.reset();
    host_.images.display = &display_;
    EXPECT_EQ(image.display, nullptr);
    EXPECT_EQ(image.surface, nullptr);
    EXPECT_EQ(image.GetBits()[0], RoundTrip(pixel));
    image.FillRect(Rect(0, 0, 1, 1), Rgba(0, 0, 0), 0);
    EXPECT_EQ(image.GetBits()[0], 0xFF000000u);
}

// Both threads change or use the display's shared state at once: the loader adds and removes
// images and makes surfaces while this thread draws and redraws. The transparent pixel makes each
// loaded image choose a colour key too.
TEST_P(DDImageTest, ImagesComeAndGoOnALoadingThreadWhileTheMainThreadDraws) {
    std::thread loader([this] {
        for (int i = 0; i < 40; ++i) {
            DDImage image(&display_);
            const uint32_t pixels[] = {0xFF102030u, 0xFF405060u, 0x00000000u, 0xFF708090u};
            image.SetBits(pixels, 2, 2, true);
            image.BuildSurface();
            image.DropMemoryCopies();
        }
    });
    Graphics g(display_.GetScreenImage());
    for (int i = 0; i < 40; ++i) {
        g.SetColor(Rgba(i * 5, 0, 0));
        g.FillRect(0, 0, 32, 32);
        display_.Redraw();
    }
    // The count is stable once the loader has ended. The three left are the screen image and the
    // two cursor images made by Init.
    loader.join();
    EXPECT_EQ(testing::DDInterfaceProbe(display_).ImageCount(), 3u);
}

}  // namespace
}  // namespace Pyxa

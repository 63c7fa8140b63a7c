/*
 * Exercises the DirectDraw implementation through its public interfaces and checks results by
 * reading raw pixel values back through locks. The fixture makes a device at the normal
 * cooperative level on a 320 by 240 desktop, and its helpers create, fill and read surfaces. Tests
 * that need other switches before the device exists build their own configuration and device.
 * Surfaces made in a test are released there, while the fixture releases the device. The
 * description conversions and the desktop depth rule are checked without a device.
 */
#include "platform/ddraw.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <utility>
#include <string>
#include <vector>

#include "platform/ddraw_config.h"
#include "platform/ddraw_dc.h"
#include "platform/ddraw_present.h"

namespace {

using platform::ddraw::ChannelOrder;
using platform::ddraw::ScopedDDrawConfig;

// A device with the normal cooperative level, and helpers to make surfaces.
class DDrawTest : public ::testing::Test {
protected:
    // The desktop size is set before the device is created. config_ is a member, so the switches
    // stay in force until after TearDown has released the device.
    void SetUp() override {
        config_->desktopWidth = 320;
        config_->desktopHeight = 240;
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd_, nullptr), DD_OK);
        ASSERT_EQ(dd_->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    }
    void TearDown() override {
        // TearDown runs even when an assertion in SetUp has failed, so there may be no device to
        // release.
        if (dd_ != nullptr) dd_->Release();
    }

    // Leaves the pixel format out, so the surface takes the display's. The caller owns the result,
    // which is null when creation fails; EXPECT is used because a fatal assertion cannot stand in
    // a function that returns a value.
    IDirectDrawSurface* Offscreen(int width, int height) {
        DDSURFACEDESC desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.width = static_cast<std::uint32_t>(width);
        desc.height = static_cast<std::uint32_t>(height);
        desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        IDirectDrawSurface* surface = nullptr;
        EXPECT_EQ(dd_->CreateSurface(&desc, &surface, nullptr), DD_OK);
        return surface;
    }

    // Writes raw values, row by row, into a surface.
    static void Fill(IDirectDrawSurface* surface, const std::vector<std::uint32_t>& values) {
        // The list must hold width times height values. The default description already carries
        // its size, which Lock insists on.
        DDSURFACEDESC desc;
        ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        const int bytes = static_cast<int>(desc.pixelFormat.bitCount / 8);
        for (std::uint32_t y = 0; y < desc.height; ++y) {
            // Steps by the pitch reported, since rows may be longer than their pixels.
            auto* row = static_cast<std::uint8_t*>(desc.surface) + y * static_cast<std::uint32_t>(desc.pitch);
            for (std::uint32_t x = 0; x < desc.width; ++x) {
                // Copies the first bytes of each value, which on a little-endian machine are its
                // low ones: two for a 16-bit surface, four for a 32-bit one.
                std::memcpy(row + x * static_cast<std::uint32_t>(bytes), &values[y * desc.width + x],
                            static_cast<size_t>(bytes));
            }
        }
        surface->Unlock(nullptr);
    }

    // Returns the pixels as one packed list without the row padding. The surface must be unlocked;
    // if the lock fails the list is empty, so a comparison with expected pixels fails as well.
    static std::vector<std::uint32_t> Read(IDirectDrawSurface* surface) {
        DDSURFACEDESC desc;
        std::vector<std::uint32_t> values;
        if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return values;
        const int bytes = static_cast<int>(desc.pixelFormat.bitCount / 8);
        for (std::uint32_t y = 0; y < desc.height; ++y) {
            auto* row = static_cast<std::uint8_t*>(desc.surface) + y * static_cast<std::uint32_t>(desc.pitch);
            for (std::uint32_t x = 0; x < desc.width; ++x) {
                // Zeroed first because narrower formats fill only some of the bytes.
                std::uint32_t v = 0;
                std::memcpy(&v, row + x * static_cast<std::uint32_t>(bytes), static_cast<size_t>(bytes));
                values.push_back(v);
            }
        }
        surface->Unlock(nullptr);
        return values;
    }

    ScopedDDrawConfig config_;
    IDirectDraw* dd_ = nullptr;
};

// One display format to configure, with the channel masks a surface is then expected to report.
struct FormatCase {
    int bits;
    bool is555;
    ChannelOrder order;
    std::uint32_t red, green, blue;
};

// Test names must be unique and free of punctuation, so the parts are simply joined, as in
// 16Bit565RedHigh or 32BitRedLow. The 555 or 565 part appears only where it tells two formats
// apart.
std::string FormatName(const FormatCase& c) {
    return std::to_string(c.bits) + "Bit" + (c.bits == 16 ? (c.is555 ? "555" : "565") : "") +
           (c.order == ChannelOrder::kRedHigh ? "RedHigh" : "RedLow");
}
// Lets the test framework print a case by its name instead of as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << FormatName(c); }

// Does not build on DDrawTest, because that fixture creates its device before a test could choose
// the format.
class DDrawFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DDrawFormatTest, SurfacesTakeTheDisplayFormatWithPaddedPitch) {
    const FormatCase& c = GetParam();
    ScopedDDrawConfig config;
    config->desktopWidth = 320;
    config->desktopHeight = 240;
    config->desktopBits = c.bits;
    config->sixteenBitIs555 = c.is555;
    config->channelOrder = c.order;
    // Twelve bytes are asked for on top of the pixels, so code that takes width times bytes for
    // the pitch would go wrong.
    config->pitchPadding = 12;
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    DDSURFACEDESC desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    // An odd width makes the rounding matter: 16-bit rows need 14 + 12 = 26 bytes and get 28, and
    // 24-bit rows need 21 + 12 = 33 and get 36.
    desc.width = 7;
    desc.height = 3;
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface* surface = nullptr;
    ASSERT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DD_OK);

    DDSURFACEDESC locked;
    ASSERT_EQ(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(locked.pixelFormat.bitCount, static_cast<std::uint32_t>(c.bits));
    EXPECT_EQ(locked.pixelFormat.redMask, c.red);
    EXPECT_EQ(locked.pixelFormat.greenMask, c.green);
    EXPECT_EQ(locked.pixelFormat.blueMask, c.blue);
    // Only a lower bound and the multiple of four are checked, so the exact rounding is left free.
    EXPECT_GE(locked.pitch, 7 * c.bits / 8 + 12);
    EXPECT_EQ(locked.pitch % 4, 0);
    EXPECT_EQ(locked.width, 7u);
    EXPECT_NE(locked.surface, nullptr);
    // The last byte of the last row is writable.
    static_cast<std::uint8_t*>(locked.surface)[2 * locked.pitch + 7 * c.bits / 8 - 1] = 0xFF;
    surface->Unlock(nullptr);
    surface->Release();
    dd->Release();
}

// In the kRedLow cases the red and blue masks trade places while green stays in the middle.
INSTANTIATE_TEST_SUITE_P(
    Formats, DDrawFormatTest,
    ::testing::Values(FormatCase{16, false, ChannelOrder::kRedHigh, 0xF800, 0x07E0, 0x001F},
                      FormatCase{16, true, ChannelOrder::kRedHigh, 0x7C00, 0x03E0, 0x001F},
                      FormatCase{32, false, ChannelOrder::kRedHigh, 0xFF0000, 0xFF00, 0xFF},
                      FormatCase{32, false, ChannelOrder::kRedLow, 0xFF, 0xFF00, 0xFF0000},
                      FormatCase{16, false, ChannelOrder::kRedLow, 0x001F, 0x07E0, 0xF800},
                      FormatCase{24, false, ChannelOrder::kRedHigh, 0xFF0000, 0xFF00, 0xFF}),
    [](const auto& info) { return FormatName(info.param); });

// Both locks come from one thread, so a lock that really waited would hang here; DDLOCK_WAIT still
// has to return busy at once. The refused attempt must not disturb the first lock, which the
// single successful Unlock shows.
TEST_F(DDrawTest, ASecondLockIsRefusedUntilUnlock) {
    IDirectDrawSurface* surface = Offscreen(4, 4);
    DDSURFACEDESC first, second;
    ASSERT_EQ(surface->Lock(nullptr, &first, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(surface->Lock(nullptr, &second, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
    EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);
    EXPECT_EQ(surface->Lock(nullptr, &second, DDLOCK_WAIT, nullptr), DD_OK);
    surface->Unlock(nullptr);
    surface->Release();
}

TEST_F(DDrawTest, LockRejectsADescriptionOfTheWrongSize) {
    IDirectDrawSurface* surface = Offscreen(4, 4);
    DDSURFACEDESC desc;
    // Replaces the correct default size. The test relies on 108 differing from the structure's
    // real size in this build.
    desc.size = 108;
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
    surface->Release();
}

// Only one surface is locked, and it is tried first as the source and then as the destination,
// since each side has its own check.
TEST_F(DDrawTest, BlitsAreRefusedWhileEitherSurfaceIsLocked) {
    IDirectDrawSurface* a = Offscreen(4, 4);
    IDirectDrawSurface* b = Offscreen(4, 4);
    // Default construction fills in the size; a blit rejects any fx whose size does not match.
    DDBLTFX fx;
    DDSURFACEDESC desc;
    ASSERT_EQ(a->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(b->Blt(nullptr, a, nullptr, DDBLT_WAIT, &fx), DDERR_SURFACEBUSY);
    EXPECT_EQ(a->Blt(nullptr, b, nullptr, DDBLT_WAIT, &fx), DDERR_SURFACEBUSY);
    a->Unlock(nullptr);
    EXPECT_EQ(b->Blt(nullptr, a, nullptr, DDBLT_WAIT, &fx), DD_OK);
    a->Release();
    b->Release();
}

TEST_F(DDrawTest, ColourKeyedBlitSkipsKeyedPixels) {
    IDirectDrawSurface* src = Offscreen(3, 1);
    IDirectDrawSurface* dst = Offscreen(3, 1);
    Fill(src, {0x00FF0000u, 0x00123456u, 0x000000FFu});
    // Three different values that do not occur in the source, so a pixel left alone can be told
    // from one that was copied.
    Fill(dst, {0x11111111u, 0x22222222u, 0x33333333u});
    // The key compares colour bits only: an alpha byte does not matter.
    DDCOLORKEY key{0xAA123456u, 0xAA123456u};
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    DDBLTFX fx;
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, &fx), DD_OK);
    // Only the middle source pixel matches the key, so the destination keeps its 0x22222222 there
    // and takes the other two.
    EXPECT_EQ(Read(dst), (std::vector<std::uint32_t>{0x00FF0000u, 0x22222222u, 0x000000FFu}));
    // Without the flag the key is ignored.
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, &fx), DD_OK);
    EXPECT_EQ(Read(dst)[1], 0x00123456u);
    src->Release();
    dst->Release();
}

TEST_F(DDrawTest, StretchedBlitRepeatsAndSkipsPixels) {
    IDirectDrawSurface* small = Offscreen(2, 2);
    IDirectDrawSurface* big = Offscreen(4, 4);
    Fill(small, {1, 2, 3, 4});
    DDBLTFX fx;
    ASSERT_EQ(big->Blt(nullptr, small, nullptr, DDBLT_WAIT, &fx), DD_OK);
    // Each source pixel covers two columns and two rows: destination positions 0 to 3 sample
    // source positions 0, 0, 1, 1.
    EXPECT_EQ(Read(big), (std::vector<std::uint32_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
    Fill(big, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    ASSERT_EQ(small->Blt(nullptr, big, nullptr, DDBLT_WAIT, &fx), DD_OK);
    // Halving samples positions 1 and 3 on each axis, not 0 and 2. Row 1 of the large surface
    // gives 6 and 8, and row 3 gives 14 and 16.
    EXPECT_EQ(Read(small), (std::vector<std::uint32_t>{6, 8, 14, 16}));
    small->Release();
    big->Release();
}

TEST_F(DDrawTest, BlitCopiesARectangleAndRejectsOneOutside) {
    IDirectDrawSurface* src = Offscreen(2, 2);
    IDirectDrawSurface* dst = Offscreen(3, 3);
    Fill(src, {1, 2, 3, 4});
    DDBLTFX fx;
    // The right hand column of the source, holding 2 and 4.
    RECT from{1, 0, 2, 2};
    // The same size as the source part, so nothing is stretched: the two pixels land in column 2
    // of rows 1 and 2, at list positions 5 and 8. The zeros around them are the new surface's
    // initial contents.
    RECT to{2, 1, 3, 3};
    ASSERT_EQ(dst->Blt(&to, src, &from, DDBLT_WAIT, &fx), DD_OK);
    EXPECT_EQ(Read(dst), (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 2, 0, 0, 4}));
    // Reaches one pixel past the right and bottom edges. With no clipper attached that is refused,
    // not cut down.
    RECT outside{2, 2, 4, 4};
    EXPECT_EQ(dst->Blt(&outside, src, nullptr, DDBLT_WAIT, &fx), DDERR_INVALIDRECT);
    // Three pixels wide on a source of two.
    RECT badSource{0, 0, 3, 1};
    EXPECT_EQ(dst->Blt(nullptr, src, &badSource, DDBLT_WAIT, &fx), DDERR_INVALIDRECT);
    src->Release();
    dst->Release();
}

TEST_F(DDrawTest, BlitBetweenFormatsConverts) {
    IDirectDrawSurface* src = Offscreen(1, 1);
    // White has each channel full, so it must become all ones in five, six and five bits, however
    // the conversion rounds.
    Fill(src, {0x00FFFFFFu});
    DDSURFACEDESC desc;
    // The pixel format flag makes the surface take the layout below in place of the display's.
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.width = 1;
    desc.height = 1;
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN;
    desc.pixelFormat.flags = DDPF_RGB;
    desc.pixelFormat.bitCount = 16;
    desc.pixelFormat.redMask = 0xF800;
    desc.pixelFormat.greenMask = 0x07E0;
    desc.pixelFormat.blueMask = 0x001F;
    IDirectDrawSurface* dst = nullptr;
    ASSERT_EQ(dd_->CreateSurface(&desc, &dst, nullptr), DD_OK);
    DDBLTFX fx;
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, &fx), DD_OK);
    EXPECT_EQ(Read(dst)[0], 0xFFFFu);
    src->Release();
    dst->Release();
}

TEST_F(DDrawTest, ColourFillWritesTheRawValue) {
    IDirectDrawSurface* surface = Offscreen(2, 1);
    DDBLTFX fx;
    fx.fillColor = 0x00ABCDEFu;
    RECT right{1, 0, 2, 1};
    // No source is given, which a fill allows. Only the right pixel is covered, so the left one
    // must still be zero.
    ASSERT_EQ(surface->Blt(&right, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    EXPECT_EQ(Read(surface), (std::vector<std::uint32_t>{0, 0x00ABCDEFu}));
    surface->Release();
}

// Walks through both orders: a lock refused while a device context is out, then a device context
// refused while a lock is held.
TEST_F(DDrawTest, DeviceContextHoldsTheSurfaceLikeALock) {
    IDirectDrawSurface* surface = Offscreen(5, 2);
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    EXPECT_EQ(dc->width, 5);
    EXPECT_EQ(dc->height, 2);
    DDSURFACEDESC desc;
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    HDC again = nullptr;
    // A second request while the first context is out has its own error, unlike the plain busy
    // given below when a lock is in the way.
    EXPECT_EQ(surface->GetDC(&again), DDERR_DCALREADYCREATED);
    EXPECT_EQ(surface->ReleaseDC(dc), DD_OK);
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(surface->GetDC(&again), DDERR_SURFACEBUSY);
    surface->Unlock(nullptr);
    surface->Release();
}

TEST_F(DDrawTest, SurfacesAnswerBothInterfaces) {
    IDirectDrawSurface* surface = Offscreen(2, 2);
    IDirectDrawSurface7* seven = nullptr;
    ASSERT_EQ(surface->QueryInterface(IID_IDirectDrawSurface7, reinterpret_cast<void**>(&seven)), S_OK);
    DDSURFACEDESC2 desc;
    ASSERT_EQ(seven->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.width, 2u);
    // Both interfaces share one count. The query raised it to two, so this release leaves one and
    // the next destroys the surface.
    EXPECT_EQ(seven->Release(), 1u);
    EXPECT_EQ(surface->Release(), 0u);
}

TEST_F(DDrawTest, OnlyOnePrimaryAtATime) {
    DDSURFACEDESC desc;
    // Names no size: a primary takes the desktop's, which the fixture set to 320 by 240.
    desc.flags = DDSD_CAPS;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface* primary = nullptr;
    ASSERT_EQ(dd_->CreateSurface(&desc, &primary, nullptr), DD_OK);
    IDirectDrawSurface* another = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&desc, &another, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);
    DDSURFACEDESC got;
    ASSERT_EQ(primary->GetSurfaceDesc(&got), DD_OK);
    EXPECT_EQ(got.width, 320u);
    EXPECT_EQ(got.height, 240u);
    // Destroying the primary gives its place back, so the same request succeeds afterwards.
    // Without this release the last creation would fail as the second did.
    primary->Release();
    EXPECT_EQ(dd_->CreateSurface(&desc, &another, nullptr), DD_OK);
    another->Release();
}

// The fixture asked for the normal level, so neither the flip chain nor a change of display mode
// is allowed.
TEST_F(DDrawTest, AFlipChainNeedsExclusiveMode) {
    DDSURFACEDESC desc;
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.backBufferCount = 1;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    IDirectDrawSurface* primary = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&desc, &primary, nullptr), DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(dd_->SetDisplayMode(800, 600, 32), DDERR_NOEXCLUSIVEMODE);
}

// The rate the display reports is passed on, and a display that reports
// none fails the call (the switch stands for the video driver's answer).
TEST_F(DDrawTest, MonitorFrequencyIsTheRateTheDisplayReports) {
    struct Case {
        int reported;
        HRESULT result;
        std::uint32_t hz;
    };
    for (const Case& c : {Case{0, DDERR_UNSUPPORTED, 0}, Case{60, DD_OK, 60}, Case{75, DD_OK, 75}}) {
        SCOPED_TRACE(c.reported);
        // Changed after the device was made, so the device has to read the switch at the time of
        // the call.
        config_->monitorFrequency = c.reported;
        // Reset for each case; a failing call must leave zero here, not a rate from the case
        // before.
        std::uint32_t hz = 0;
        EXPECT_EQ(dd_->GetMonitorFrequency(&hz), c.result);
        EXPECT_EQ(hz, c.hz);
    }
}

// Unswitched, the device answers with the video driver's rate, whichever it
// reports (SDL's dummy driver reports none in some versions, 60 Hz in
// others).
TEST_F(DDrawTest, MonitorFrequencyUnswitchedIsTheVideoDriversRate) {
    SDL_DisplayMode mode;
    // The mode is read only when SDL filled it in. SDL uses a refresh rate of zero for
    // unspecified, so that and a failed query both count as no rate.
    const int reported = SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;
    std::uint32_t hz = 0;
    if (reported > 0) {
        ASSERT_EQ(dd_->GetMonitorFrequency(&hz), DD_OK);
        EXPECT_EQ(hz, static_cast<std::uint32_t>(reported));
    } else {
        EXPECT_EQ(dd_->GetMonitorFrequency(&hz), DDERR_UNSUPPORTED);
    }
}

TEST_F(DDrawTest, ScanLineIsUnsupportedUnlessATestDrivesIt) {
    std::uint32_t line = 0;
    EXPECT_EQ(dd_->GetScanLine(&line), DDERR_UNSUPPORTED);
    // Installed on a device that has already refused once, which shows that the hook is looked up
    // at each call.
    config_->scanLine = [](std::uint32_t* out) {
        *out = 123;
        return DD_OK;
    };
    ASSERT_EQ(dd_->GetScanLine(&line), DD_OK);
    EXPECT_EQ(line, 123u);
}

TEST_F(DDrawTest, VideoMemoryAndAdapterIdentity) {
    IDirectDraw7* dd7 = nullptr;
    // The query adds a reference, so dd7 is released here while the fixture releases dd_.
    ASSERT_EQ(dd_->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&dd7)), S_OK);
    DDSCAPS2 caps;
    caps.caps = DDSCAPS_VIDEOMEMORY;
    std::uint32_t total = 0, free = 0;
    ASSERT_EQ(dd7->GetAvailableVidMem(&caps, &total, &free), DD_OK);
    // The sizes are in bytes: 128 shifted by 20 is 134217728, or 128 MiB, with 96 MiB of that
    // reported as free.
    EXPECT_EQ(total, 128u << 20);
    EXPECT_EQ(free, 96u << 20);
    DDDEVICEIDENTIFIER2 id;
    ASSERT_EQ(dd7->GetDeviceIdentifier(&id, 0), DD_OK);
    EXPECT_STREQ(id.description, "Software Rasterizer");
    dd7->Release();
}

TEST_F(DDrawTest, PaletteKeepsItsEntries) {
    IDirectDraw7* dd7 = nullptr;
    ASSERT_EQ(dd_->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&dd7)), S_OK);
    PALETTEENTRY entries[256];
    // The fourth member carries the alpha for a palette made with DDPCAPS_ALPHA, and it must come
    // back unchanged.
    entries[7] = PALETTEENTRY{1, 2, 3, 128};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(dd7->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries, &palette, nullptr), DD_OK);
    PALETTEENTRY got;
    ASSERT_EQ(palette->GetEntries(0, 7, 1, &got), DD_OK);
    EXPECT_EQ(got.flags, 128);
    // Two entries from 255 on would reach index 256, one past the end of the table.
    EXPECT_EQ(palette->GetEntries(0, 255, 2, &got), DDERR_INVALIDPARAMS);
    palette->Release();
    dd7->Release();
}

// The switches affect finding the entry points as well as calling them, so both lookups are first
// shown to work without any switch set.
TEST(DDrawEntryPoints, EitherMayBeMissingOrFail) {
    ScopedDDrawConfig config;
    EXPECT_NE(platform::ddraw::FindDirectDrawCreate(), nullptr);
    EXPECT_NE(platform::ddraw::FindDirectDrawCreateEx(), nullptr);
    config->missingDirectDrawCreateEx = true;
    EXPECT_EQ(platform::ddraw::FindDirectDrawCreateEx(), nullptr);
    // Forces the result of creation; the caller's pointer must then be null, so nothing is left to
    // release.
    config->createResult = DDERR_OUTOFMEMORY;
    IDirectDraw* dd = nullptr;
    EXPECT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DDERR_OUTOFMEMORY);
    EXPECT_EQ(dd, nullptr);
}

// The new thread and the test's own thread run the same loop on one shared device, so surfaces are
// created and destroyed side by side. Trouble would show as a crash or in a race detector, since
// the loop itself asserts nothing.
TEST(DDrawThreads, SurfacesAreCreatedAndReleasedOnTwoThreads) {
    ScopedDDrawConfig config;
    config->desktopWidth = 64;
    config->desktopHeight = 64;
    IDirectDraw7* dd = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
    auto work = [dd] {
        for (int i = 0; i < 50; ++i) {
            DDSURFACEDESC2 desc;
            desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
            desc.width = 8;
            desc.height = 8;
            desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
            IDirectDrawSurface7* surface = nullptr;
            if (dd->CreateSurface(&desc, &surface, nullptr) == DD_OK) {
                // The extra reference makes the first release a plain decrement and the second the
                // one that destroys the surface.
                surface->AddRef();
                surface->Release();
                surface->Release();
            }
        }
    };
    std::thread other(work);
    work();
    // The worker holds the device by a bare pointer without a reference, so it must finish before
    // the device is released.
    other.join();
    dd->Release();
}

// The fields get mostly different values, so one copied into another's place would be noticed. The
// trip goes from the wide description to the narrow one and back.
TEST(SurfaceDescTest, ConversionsKeepEverySharedFieldAndTheColourKeys) {
    DDSURFACEDESC2 full;
    full.flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_CKSRCBLT;
    full.width = 64;
    full.height = 32;
    full.pitch = 256;
    full.backBufferCount = 2;
    full.mipMapCount = 3;
    full.alphaBitDepth = 8;
    full.destOverlayKey = {1, 2};
    full.destBltKey = {3, 4};
    full.srcOverlayKey = {5, 6};
    full.srcBltKey = {0xF81F, 0xF81F};
    full.pixelFormat.bitCount = 16;
    full.caps.caps = DDSCAPS_OFFSCREENPLAIN;
    // This and the texture stage below exist only in the wide description; they are set to nonzero
    // values so that their loss can be seen.
    full.caps.caps2 = 7;
    full.textureStage = 1;

    const DDSURFACEDESC narrow = platform::ddraw::NarrowSurfaceDesc(full);
    // The size is that of the structure produced, not a copy of the source's.
    EXPECT_EQ(narrow.size, sizeof(DDSURFACEDESC));
    EXPECT_EQ(narrow.srcBltKey.low, 0xF81Fu);
    EXPECT_EQ(narrow.srcBltKey.high, 0xF81Fu);
    EXPECT_EQ(narrow.destOverlayKey.high, 2u);
    EXPECT_EQ(narrow.caps.caps, DDSCAPS_OFFSCREENPLAIN);

    const DDSURFACEDESC2 back = platform::ddraw::WidenSurfaceDesc(narrow);
    EXPECT_EQ(back.size, sizeof(DDSURFACEDESC2));
    // Checks both ends of all four colour keys, since a key is a range and its two values could be
    // mixed up.
    for (const auto& [got, want] : {std::pair{back.destOverlayKey, full.destOverlayKey},
                                    std::pair{back.destBltKey, full.destBltKey},
                                    std::pair{back.srcOverlayKey, full.srcOverlayKey},
                                    std::pair{back.srcBltKey, full.srcBltKey}}) {
        EXPECT_EQ(got.low, want.low);
        EXPECT_EQ(got.high, want.high);
    }
    EXPECT_EQ(back.flags, full.flags);
    EXPECT_EQ(back.width, 64u);
    EXPECT_EQ(back.height, 32u);
    EXPECT_EQ(back.pitch, 256);
    EXPECT_EQ(back.backBufferCount, 2u);
    EXPECT_EQ(back.mipMapCount, 3u);
    EXPECT_EQ(back.alphaBitDepth, 8u);
    EXPECT_EQ(back.pixelFormat.bitCount, 16u);
    EXPECT_EQ(back.caps.caps, DDSCAPS_OFFSCREENPLAIN);
    // The narrow description has no room for these two, so they return as zero instead of 7 and 1.
    EXPECT_EQ(back.caps.caps2, 0u);
    EXPECT_EQ(back.textureStage, 0u);
}

}  // namespace

namespace {

// The depth reported follows the bytes a pixel occupies, not the bits that carry colour.
TEST(DesktopDepthTest, ADesktopReportsTheBytesOfItsPixels) {
    struct Case {
        int bits, bytes, reported;
    };
    // Colour of 24 bits stored in four bytes counts as 32, while the same in three bytes stays 24,
    // and 15 bits in two bytes count as 16. A format with no bits and no bytes falls back to 32.
    const Case cases[] = {{24, 4, 32}, {32, 4, 32}, {16, 2, 16}, {15, 2, 16}, {24, 3, 24}, {0, 0, 32}, {8, 1, 8}};
    for (const Case& c : cases) {
        // Names the failing row, as the check is the same for every case.
        SCOPED_TRACE(testing::Message() << c.bits << " bits in " << c.bytes << " bytes");
        EXPECT_EQ(platform::ddraw::DesktopDepthOfFormat(c.bits, c.bytes), c.reported);
    }
}

}  // namespace

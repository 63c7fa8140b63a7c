#include "platform/ddraw_present.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/ddraw.h"
#include "platform/ddraw_config.h"
#include "platform/ddraw_pixels.h"
#include "platform/emulated_mode.h"

namespace {

using platform::ddraw::LastPresentedFrame;
using platform::ddraw::PixelCodec;
using platform::ddraw::ScopedDDrawConfig;

// A window on a 320 x 240 desktop and a device working in it.
class DDrawPresentTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_->desktopWidth = 320;
        config_->desktopHeight = 240;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("present", 10, 20, 64, 48, 0);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd_, nullptr), DD_OK);
    }
    void TearDown() override {
        if (dd_ != nullptr) dd_->Release();
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    IDirectDrawSurface* Create(DDSURFACEDESC desc) {
        IDirectDrawSurface* surface = nullptr;
        EXPECT_EQ(dd_->CreateSurface(&desc, &surface, nullptr), DD_OK);
        return surface;
    }

    // Fills a surface with a pattern of distinct colours, returning them as ARGB.
    static std::vector<std::uint32_t> Pattern(IDirectDrawSurface* surface) {
        DDSURFACEDESC desc;
        std::vector<std::uint32_t> argb;
        EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        const PixelCodec codec(desc.pixelFormat);
        for (std::uint32_t y = 0; y < desc.height; ++y) {
            auto* row = static_cast<std::uint8_t*>(desc.surface) + y * static_cast<std::uint32_t>(desc.pitch);
            for (std::uint32_t x = 0; x < desc.width; ++x) {
                const std::uint32_t value = codec.FromArgb((x * 4) << 16 | (y * 5) << 8 | ((x + y) * 3 & 0xFF));
                codec.Write(row + x * static_cast<std::uint32_t>(codec.BytesPerPixel()), value);
                argb.push_back(codec.ToArgb(value));
            }
        }
        surface->Unlock(nullptr);
        return argb;
    }

    // The primary surface of a normal (windowed) display, clipped to the window.
    IDirectDrawSurface* WindowedPrimary() {
        EXPECT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
        DDSURFACEDESC desc;
        desc.flags = DDSD_CAPS;
        desc.caps.caps = DDSCAPS_PRIMARYSURFACE;
        IDirectDrawSurface* primary = Create(desc);
        IDirectDrawClipper* clipper = nullptr;
        EXPECT_EQ(dd_->CreateClipper(0, &clipper, nullptr), DD_OK);
        if (clipper == nullptr) return primary;
        EXPECT_EQ(clipper->SetHWnd(0, window_), DD_OK);
        EXPECT_EQ(primary->SetClipper(clipper), DD_OK);
        clipper->Release();
        return primary;
    }

    IDirectDrawSurface* SystemMemorySurface(int width, int height) {
        DDSURFACEDESC desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.width = width;
        desc.height = height;
        desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        return Create(desc);
    }

    ScopedDDrawConfig config_;
    SDL_Window* window_ = nullptr;
    IDirectDraw* dd_ = nullptr;
};

TEST_F(DDrawPresentTest, WindowedBlitToThePrimaryShowsTheClientArea) {
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    IDirectDrawSurface* primary = nullptr;
    ASSERT_NO_FATAL_FAILURE(primary = WindowedPrimary());

    IDirectDrawSurface* draw = SystemMemorySurface(64, 48);
    const std::vector<std::uint32_t> expected = Pattern(draw);

    const int before = platform::ddraw::PresentedFrameCount();
    RECT dest{x, y, x + 64, y + 48};
    DDBLTFX fx;
    ASSERT_EQ(primary->Blt(&dest, draw, nullptr, DDBLT_WAIT, &fx), DD_OK);
    EXPECT_EQ(platform::ddraw::PresentedFrameCount(), before + 1);
    const auto frame = LastPresentedFrame();
    ASSERT_EQ(frame.width, 64);
    ASSERT_EQ(frame.height, 48);
    EXPECT_EQ(frame.pixels, expected);

    // A blit reaching beyond the client area is clipped to it.
    RECT shifted{x + 32, y, x + 96, y + 48};
    ASSERT_EQ(primary->Blt(&shifted, draw, nullptr, DDBLT_WAIT, &fx), DD_OK);
    EXPECT_EQ(LastPresentedFrame().pixels[32], expected[0]);
    EXPECT_EQ(LastPresentedFrame().pixels[31], expected[31]);

    // The window's picture is its own wherever it stands: over the desktop's
    // right edge, on a monitor beyond it, left of or above the origin.
    for (const SDL_Point at : {SDL_Point{300, y}, SDL_Point{1700, 900}, SDL_Point{-40, -30}}) {
        SDL_SetWindowPosition(window_, at.x, at.y);
        SDL_PumpEvents();
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(window_, &wx, &wy);
        RECT there{wx, wy, wx + 64, wy + 48};
        ASSERT_EQ(primary->Blt(&there, draw, nullptr, DDBLT_WAIT, &fx), DD_OK);
        EXPECT_EQ(LastPresentedFrame().pixels, expected) << "at " << wx << "," << wy;
    }

    draw->Release();
    primary->Release();
}

// A window the manager gave another size than the program asked for (a
// tile): the whole picture scaled into it with its shape kept, the rest black.
TEST_F(DDrawPresentTest, AWindowOfAnotherSizeShowsTheWholePictureScaled) {
    IDirectDrawSurface* primary = nullptr;
    ASSERT_NO_FATAL_FAILURE(primary = WindowedPrimary());
    IDirectDrawSurface* draw = SystemMemorySurface(64, 48);
    const std::vector<std::uint32_t> expected = Pattern(draw);
    platform::SetAskedSize(window_, 64, 48);
    SDL_SetWindowSize(window_, 32, 48);  // the picture 32 x 24, 12 rows below the top
    SDL_PumpEvents();
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    RECT dest{x, y, x + 64, y + 48};
    DDBLTFX fx;
    ASSERT_EQ(primary->Blt(&dest, draw, nullptr, DDBLT_WAIT, &fx), DD_OK);
    const auto frame = LastPresentedFrame();
    ASSERT_EQ(frame.width, 32);
    ASSERT_EQ(frame.height, 48);
    for (int row = 0; row < 48; ++row) {
        for (int column = 0; column < 32; column += 7) {
            const std::uint32_t want = row < 12 || row >= 36 ? 0xFF000000u
                                                             : expected[static_cast<size_t>((row - 12) * 2 * 64 + column * 2)];
            ASSERT_EQ(frame.pixels[static_cast<size_t>(row * 32 + column)], want) << row << "," << column;
        }
    }
    platform::ForgetAskedSize(window_);
    draw->Release();
    primary->Release();
}

// The window's own surface as 0xAARRGGBB pixels with alpha 255.
std::vector<std::uint32_t> WindowPixels(SDL_Window* window) {
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    std::vector<std::uint32_t> pixels(static_cast<size_t>(shown->w) * static_cast<size_t>(shown->h));
    SDL_ConvertPixels(shown->w, shown->h, shown->format->format, shown->pixels, shown->pitch,
                      SDL_PIXELFORMAT_ARGB8888, pixels.data(), shown->w * 4);
    for (std::uint32_t& p : pixels) p |= 0xFF000000u;
    return pixels;
}

TEST_F(DDrawPresentTest, TheWindowShowsTheFrameAndAnUnreadFrameOutlivesLaterChanges) {
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    IDirectDrawSurface* primary = nullptr;
    ASSERT_NO_FATAL_FAILURE(primary = WindowedPrimary());
    IDirectDrawSurface* draw = SystemMemorySurface(64, 48);
    const std::vector<std::uint32_t> expected = Pattern(draw);
    RECT dest{x, y, x + 64, y + 48};
    DDBLTFX fx;
    ASSERT_EQ(primary->Blt(&dest, draw, nullptr, DDBLT_WAIT, &fx), DD_OK);
    EXPECT_EQ(WindowPixels(window_), expected);

    // A lock of the primary, then its release: the frame shown before stays
    // the last presented one, unread until now.
    DDSURFACEDESC locked;
    ASSERT_EQ(primary->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    std::memset(locked.surface, 0x55, static_cast<size_t>(locked.pitch) * locked.height);
    EXPECT_EQ(LastPresentedFrame().pixels, expected);
    draw->Release();
    primary->Release();  // still locked: nothing more was presented
    EXPECT_EQ(LastPresentedFrame().pixels, expected);
}

// Sets one pixel of a 32-bit surface.
void Poke(IDirectDrawSurface* surface, int x, int y, std::uint32_t value) {
    DDSURFACEDESC desc;
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    std::memcpy(static_cast<std::uint8_t*>(desc.surface) + y * desc.pitch + x * 4, &value, 4);
    surface->Unlock(nullptr);
}

// Blits that change only some rows copy only those into the window; whatever
// else touched the primary or the window since makes the next blit copy the
// whole client area again.
TEST_F(DDrawPresentTest, TheWindowGetsTheRowsThatChangedAndTheWholeFrameWhenInDoubt) {
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    IDirectDrawSurface* primary = nullptr;
    ASSERT_NO_FATAL_FAILURE(primary = WindowedPrimary());
    IDirectDrawSurface* draw = SystemMemorySurface(64, 48);
    std::vector<std::uint32_t> expected = Pattern(draw);
    RECT dest{x, y, x + 64, y + 48};
    DDBLTFX fx;
    const auto present = [&] { ASSERT_EQ(primary->Blt(&dest, draw, nullptr, DDBLT_WAIT, &fx), DD_OK); };
    const auto scribble = [this](int row) {
        SDL_Surface* shown = SDL_GetWindowSurface(window_);
        std::memset(static_cast<std::uint8_t*>(shown->pixels) + row * shown->pitch, 0x11, 8);
    };
    ASSERT_NO_FATAL_FAILURE(present());
    ASSERT_EQ(WindowPixels(window_), expected);

    // Rows 10 and 12 change; the window's rows 11 and 30 were spoilt behind
    // the presenter's back, and only the changed band is copied.
    ASSERT_NO_FATAL_FAILURE(Poke(draw, 5, 10, 0x00FF0000u));
    ASSERT_NO_FATAL_FAILURE(Poke(draw, 6, 12, 0x0000FF00u));
    expected[10 * 64 + 5] = 0xFFFF0000u;
    expected[12 * 64 + 6] = 0xFF00FF00u;
    scribble(11);
    scribble(30);
    ASSERT_NO_FATAL_FAILURE(present());
    std::vector<std::uint32_t> shown = WindowPixels(window_);
    EXPECT_EQ(shown[10 * 64 + 5], 0xFFFF0000u);
    EXPECT_EQ(shown[11 * 64], expected[11 * 64]);
    EXPECT_EQ(shown[12 * 64 + 6], 0xFF00FF00u);
    EXPECT_NE(shown[30 * 64], expected[30 * 64]);  // outside the band: not copied
    EXPECT_EQ(LastPresentedFrame().pixels, expected);

    // Pixels written through a lock of the primary are shown, and the next
    // blit puts the frame back.
    DDSURFACEDESC locked;
    ASSERT_EQ(primary->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    std::memset(locked.surface, 0x55, static_cast<size_t>(locked.pitch) * locked.height);
    primary->Unlock(nullptr);
    EXPECT_EQ(WindowPixels(window_)[0], 0xFF555555u);
    ASSERT_NO_FATAL_FAILURE(present());
    EXPECT_EQ(WindowPixels(window_), expected);

    // A window event and a primary of its own each make the next blit, even
    // of an unchanged frame, copy everything.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(window_);
    ASSERT_EQ(SDL_PushEvent(&exposed), 1);
    scribble(30);
    ASSERT_NO_FATAL_FAILURE(present());
    EXPECT_EQ(WindowPixels(window_), expected);

    SDL_SetWindowSize(window_, 65, 48);
    SDL_SetWindowSize(window_, 64, 48);
    SDL_PumpEvents();
    scribble(30);
    ASSERT_NO_FATAL_FAILURE(present());
    EXPECT_EQ(WindowPixels(window_), expected);

    primary->Release();
    ASSERT_NO_FATAL_FAILURE(primary = WindowedPrimary());
    scribble(30);
    ASSERT_NO_FATAL_FAILURE(present());
    EXPECT_EQ(WindowPixels(window_), expected);

    // The last frame, unread when its primary goes, can still be read.
    draw->Release();
    primary->Release();
    EXPECT_EQ(LastPresentedFrame().pixels, expected);
}

TEST_F(DDrawPresentTest, FullScreenFlipShowsTheBackBufferScaledToTheDesktop) {
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd_->SetDisplayMode(160, 120, 16), DD_OK);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);

    DDSURFACEDESC primaryDesc;
    primaryDesc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    primaryDesc.backBufferCount = 1;
    primaryDesc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    IDirectDrawSurface* primary = Create(primaryDesc);
    DDSCAPS backCaps;
    backCaps.caps = DDSCAPS_BACKBUFFER;
    IDirectDrawSurface* back = nullptr;
    ASSERT_EQ(primary->GetAttachedSurface(&backCaps, &back), DD_OK);

    DDSURFACEDESC desc;
    ASSERT_EQ(back->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.width, 160u);
    EXPECT_EQ(desc.pixelFormat.bitCount, 16u);
    EXPECT_EQ(desc.pixelFormat.greenMask, 0x07E0u);

    const std::vector<std::uint32_t> expected = Pattern(back);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    const auto frame = LastPresentedFrame();
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 240);
    for (int y = 0; y < 120; y += 7) {
        for (int x = 0; x < 160; x += 5) {
            ASSERT_EQ(frame.pixels[static_cast<size_t>(2 * y * 320 + 2 * x)], expected[static_cast<size_t>(y * 160 + x)]);
            ASSERT_EQ(frame.pixels[static_cast<size_t>((2 * y + 1) * 320 + 2 * x + 1)],
                      expected[static_cast<size_t>(y * 160 + x)]);
        }
    }
    // The old front buffer is now the back buffer.
    const std::vector<std::uint32_t> again = Pattern(back);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(LastPresentedFrame().pixels[0], again[0]);

    config_->surfaceLost = true;
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    config_->surfaceLost = false;

    back->Release();
    primary->Release();
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
    SDL_GetWindowSize(window_, &w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
}

// A full-screen flip chain of a mode on the 320 x 240 desktop; the back
// buffer comes out in back.
IDirectDrawSurface* FlipChain(IDirectDraw* dd, SDL_Window* window, int width, int height,
                              IDirectDrawSurface** back) {
    EXPECT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    EXPECT_EQ(dd->SetDisplayMode(width, height, 32), DD_OK);
    DDSURFACEDESC desc;
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.backBufferCount = 1;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    IDirectDrawSurface* primary = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &primary, nullptr), DD_OK);
    DDSCAPS caps;
    caps.caps = DDSCAPS_BACKBUFFER;
    EXPECT_EQ(primary->GetAttachedSurface(&caps, back), DD_OK);
    return primary;
}

TEST_F(DDrawPresentTest, FlipsThatWaitShowOncePerRefreshAsleepUntilTheNextBlank) {
    config_->monitorFrequency = 50;  // a blank every 20 ms
    platform::ScopedManualClock clock(1005);
    IDirectDrawSurface* back = nullptr;
    IDirectDrawSurface* primary = FlipChain(dd_, window_, 160, 120, &back);
    ASSERT_NE(back, nullptr);
    const int shown = platform::ddraw::PresentedFrameCount();
    struct Case {
        std::uint32_t advance;
        std::uint32_t flags;
        std::uint32_t after;  // the clock once the flip is shown
    };
    const Case cases[] = {
        {0, DDFLIP_WAIT, 1005},  // the first flip shows at once
        {0, DDFLIP_WAIT, 1020},  // a second in the same period waits for the blank
        {3, DDFLIP_WAIT, 1040},  // and so does the next
        {25, DDFLIP_WAIT, 1065}, // a flip in a later period does not wait
        {0, 0, 1065},            // nor one that is not asked to
    };
    for (const Case& c : cases) {
        clock->Advance(c.advance);
        ASSERT_EQ(primary->Flip(nullptr, c.flags), DD_OK);
        EXPECT_EQ(platform::GetTickCount(), c.after);
    }
    EXPECT_EQ(platform::ddraw::PresentedFrameCount(), shown + 5);
    back->Release();
    primary->Release();
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
}

TEST_F(DDrawPresentTest, AScaledFrameIsFramedByBlackBarsInTheWindow) {
    IDirectDrawSurface* back = nullptr;
    IDirectDrawSurface* primary = FlipChain(dd_, window_, 160, 100, &back);  // 320 x 200 on the 320 x 240 desktop
    ASSERT_NE(back, nullptr);
    SDL_Surface* shown = SDL_GetWindowSurface(window_);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->w, 320);
    ASSERT_EQ(shown->h, 240);
    SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 255, 255, 255));
    DDBLTFX fx;
    fx.fillColor = 0x00336699u;
    ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    shown = SDL_GetWindowSurface(window_);
    ASSERT_NE(shown, nullptr);
    const auto at = [shown](int x, int y) {
        Uint8 r = 0, g = 0, b = 0;
        Uint32 pixel = 0;
        std::memcpy(&pixel, static_cast<const std::uint8_t*>(shown->pixels) + y * shown->pitch + x * 4, 4);
        SDL_GetRGB(pixel, shown->format, &r, &g, &b);
        return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
    };
    for (int x : {0, 100, 319}) {
        for (int y : {0, 19, 220, 239}) EXPECT_EQ(at(x, y), 0u) << x << "," << y;
        for (int y : {20, 120, 219}) EXPECT_EQ(at(x, y), 0x336699u) << x << "," << y;
    }
    back->Release();
    primary->Release();
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
}

TEST_F(DDrawPresentTest, AScaledFlipShowsWhatSdlsScaledBlitWould) {
    // 150 x 113 on the 320 x 240 desktop: 318 x 240 at x 1, uneven steps both ways.
    IDirectDrawSurface* back = nullptr;
    IDirectDrawSurface* primary = FlipChain(dd_, window_, 150, 113, &back);
    ASSERT_NE(back, nullptr);
    Pattern(back);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    const std::vector<std::uint32_t> shown = WindowPixels(window_);

    DDSURFACEDESC desc;
    ASSERT_EQ(primary->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(desc.surface, 150, 113, 32, desc.pitch,
                                                             SDL_GetWindowSurface(window_)->format->format);
    SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, 320, 240, 32, SDL_GetWindowSurface(window_)->format->format);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(expected, nullptr);
    SDL_Rect fit{1, 0, 318, 240};
    ASSERT_EQ(SDL_BlitScaled(source, nullptr, expected, &fit), 0);
    primary->Unlock(nullptr);
    int differing = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 1; x < 319; ++x) {
            Uint32 pixel = 0;
            std::memcpy(&pixel, static_cast<const std::uint8_t*>(expected->pixels) + y * expected->pitch + x * 4, 4);
            Uint8 r = 0, g = 0, b = 0;
            SDL_GetRGB(pixel, expected->format, &r, &g, &b);
            if (shown[static_cast<size_t>(y * 320 + x)] != (0xFF000000u | static_cast<std::uint32_t>(r << 16 | g << 8 | b))) {
                ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(shown[0], 0xFF000000u);  // the bars
    EXPECT_EQ(shown[319], 0xFF000000u);
    SDL_FreeSurface(expected);
    SDL_FreeSurface(source);
    back->Release();
    primary->Release();
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
}

TEST_F(DDrawPresentTest, AFlipSendsTheWindowOnlyTheRowsThatChanged) {
    IDirectDrawSurface* back = nullptr;
    IDirectDrawSurface* primary = FlipChain(dd_, window_, 160, 120, &back);  // doubled into 320 x 240
    ASSERT_NE(back, nullptr);
    DDBLTFX fx;
    fx.fillColor = 0x00112233u;
    const auto fill = [&](IDirectDrawSurface* s, RECT* area, std::uint32_t colour) {
        fx.fillColor = colour;
        ASSERT_EQ(s->Blt(area, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    };
    // Scribbles on the window's copy show which rows a flip wrote again.
    const auto scribble = [this] {
        SDL_Surface* shown = SDL_GetWindowSurface(window_);
        SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 255, 255, 255));
    };
    const auto row = [this](int y) { return WindowPixels(window_)[static_cast<size_t>(y * 320 + 7)] & 0xFFFFFFu; };

    fill(back, nullptr, 0x00112233u);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);  // the first frame: all of it
    EXPECT_EQ(row(0), 0x112233u);
    fill(back, nullptr, 0x00112233u);
    scribble();
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);  // the same frame: nothing
    EXPECT_EQ(row(0), 0xFFFFFFu);
    EXPECT_EQ(row(239), 0xFFFFFFu);
    EXPECT_EQ(LastPresentedFrame().pixels[0], 0xFF112233u);  // though it was presented

    fill(back, nullptr, 0x00112233u);
    RECT band{0, 50, 160, 53};
    fill(back, &band, 0x00445566u);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);  // rows 50-52 changed: window rows 100-105
    for (int y : {0, 99, 106, 239}) EXPECT_EQ(row(y), 0xFFFFFFu) << y;
    for (int y : {100, 105}) EXPECT_EQ(row(y), 0x445566u) << y;

    // After a window event (a resize, an exposure...) the window gets it all again.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_EXPOSED;
    event.window.windowID = SDL_GetWindowID(window_);
    SDL_PushEvent(&event);
    SDL_PumpEvents();
    fill(back, nullptr, 0x00112233u);
    fill(back, &band, 0x00445566u);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(row(0), 0x112233u);
    EXPECT_EQ(row(100), 0x445566u);

    // So does a frame after the front was written outside a flip.
    scribble();
    DDSURFACEDESC desc;
    ASSERT_EQ(primary->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    primary->Unlock(nullptr);
    fill(back, nullptr, 0x00112233u);
    fill(back, &band, 0x00445566u);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(row(0), 0x112233u);

    back->Release();
    primary->Release();
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
}

TEST_F(DDrawPresentTest, ModeChangeFailsOnRequest) {
    config_->failDisplayModeChange = true;
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    EXPECT_EQ(dd_->SetDisplayMode(800, 600, 32), DDERR_INVALIDMODE);
    EXPECT_EQ(dd_->SetDisplayMode(800, 600, 8), DDERR_INVALIDMODE);
    config_->refuseExclusive = true;
    EXPECT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_NOEXCLUSIVEMODE);
}

}  // namespace

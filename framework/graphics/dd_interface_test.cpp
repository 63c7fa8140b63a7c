/*
 * Tests the display from Init to the presented pixels, on a DirectDraw layer whose desktop, pixel
 * formats and failures are set through a configuration object. A test usually adjusts that
 * configuration and the fake host first, since Init reads them, then calls Init and Redraw and
 * compares the last presented frame or the error text with what it expects. A probe reads the
 * display's private state. Tests about missing entry points build a display of their own, because
 * the constructor looks those up.
 */
#include "framework/graphics/dd_interface.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/d3d_tester.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/dd_interface_probe.h"
#include "framework/graphics/testing/fake_display_host.h"
#include "platform/clock.h"
#include "platform/ddraw_config.h"
#include "platform/ddraw_present.h"

namespace Pyxa {
namespace {

using platform::ddraw::ScopedDDrawConfig;

// A display for an 800 x 600 application on an 800 x 600 desktop, and a
// window for the full-screen cases.
class DDInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_->desktopWidth = 800;
        config_->desktopHeight = 600;
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("display", 0, 0, 800, 600, 0);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        host_.images.display = &display_;
    }
    void TearDown() override {
        // The display was given this window, so it lets go of its surfaces before the window is
        // destroyed. The display object itself outlives TearDown.
        display_.Cleanup();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Draws three rectangles into the screen image and returns the picture as
    // 0xAARRGGBB (the colours survive any of the display formats exactly).
    std::vector<uint32_t> DrawPicture() {
        Graphics g(display_.GetScreenImage());
        g.SetColor(Rgba(0, 0, 0));
        g.FillRect(0, 0, 800, 600);
        g.SetColor(Rgba(255, 0, 0));
        g.FillRect(10, 20, 100, 50);
        g.SetColor(Rgba(0, 0, 255));
        g.FillRect(700, 500, 100, 100);
        // Starts as opaque black, the colour of the first fill, so that only the two coloured
        // rectangles have to be written.
        std::vector<uint32_t> expected(800 * 600, 0xFF000000u);
        // At 16 bits red keeps its top five bits, so 255 comes back as 0xF8. At 32 bits the
        // expected component is 0xFE rather than 0xFF, so frames must be compared with these
        // values and not with the colours passed to SetColor.
        const uint32_t redValue = display_.bitsPerPixel == 16 ? 0xFFF80000u : 0xFFFE0000u;
        const uint32_t blueValue = display_.bitsPerPixel == 16 ? 0xFF0000F8u : 0xFF0000FEu;
        // Covers rows 20 to 69 and columns 10 to 109, the same half-open ranges as FillRect(10,
        // 20, 100, 50).
        for (int y = 20; y < 70; ++y)
            for (int x = 10; x < 110; ++x) expected[static_cast<size_t>(y * 800 + x)] = redValue;
        // This rectangle touches the right and bottom edges (700 + 100 = 800, 500 + 100 = 600), so
        // a present that loses the last row or column shows up.
        for (int y = 500; y < 600; ++y)
            for (int x = 700; x < 800; ++x) expected[static_cast<size_t>(y * 800 + x)] = blueValue;
        return expected;
    }

    // The order of these members matters. The configuration must exist before the display's
    // constructor looks up its entry points, the host before the display that takes its address,
    // and the display before the probe. Destruction runs the other way, so the configuration goes
    // last.
    ScopedDDrawConfig config_;
    SDL_Window* window_ = nullptr;
    testing::FakeDisplayHost host_;
    DDInterface display_{&host_};
    testing::DDInterfaceProbe probe{display_};
};

TEST_F(DDInterfaceTest, WindowedInitBuildsTheDisplayInTheDesktopFormat) {
    ASSERT_EQ(display_.Init(window_, true), DDInterface::RESULT_OK) << display_.GetErrorText();
    EXPECT_TRUE(display_.IsInitialised());
    ASSERT_NE(display_.GetScreenImage(), nullptr);
    EXPECT_EQ(display_.GetScreenImage()->GetWidth(), 800);
    EXPECT_EQ(display_.GetScreenImage()->GetHeight(), 600);
    EXPECT_TRUE(display_.GetScreenImage()->surfaceAttached);
    EXPECT_EQ(display_.bitsPerPixel, 32);
    EXPECT_EQ(display_.redMask, 0xFF0000);
    EXPECT_EQ(display_.redShift, 16);
    EXPECT_EQ(display_.redBits, 8);
    EXPECT_EQ(display_.blueShift, 0);
    EXPECT_TRUE(DDInterface::HasStandardChannelOrder());
    EXPECT_EQ(probe.RedValue(255), 0xFF0000);
    // Green sits at bit 8 here, so 128 becomes 128 << 8 = 0x8000.
    EXPECT_EQ(probe.GreenValue(128), 0x8000);
    // The table has 2 x 255 + 1 = 511 entries, enough for the sum of two full components. Index
    // 300 is therefore valid and saturates to 255, while 100 stays as it is.
    EXPECT_EQ(display_.GetRedClamp()[300], 255);
    EXPECT_EQ(display_.GetRedClamp()[100], 100);
    EXPECT_NE(probe.OldCursorImage(), nullptr);
    EXPECT_EQ(probe.ImageCount(), 3u);  // screen and the two cursor areas
}

// With red in the low bits the layout is red 5, green 6, blue 5 from bit 0 upwards. Blue 255 is
// cut to 31 and shifted by 11, which gives 0xF800.
TEST_F(DDInterfaceTest, SixteenBitTablesAndReversedOrder) {
    config_->desktopBits = 16;
    config_->channelOrder = platform::ddraw::ChannelOrder::kRedLow;
    ASSERT_EQ(display_.Init(window_, true), DDInterface::RESULT_OK) << display_.GetErrorText();
    EXPECT_EQ(display_.bitsPerPixel, 16);
    EXPECT_EQ(display_.redMask, 0x001F);
    EXPECT_EQ(display_.greenBits, 6);
    EXPECT_EQ(display_.blueShift, 11);
    // The flag is shared by all displays of the process, so it shows the order found by the latest
    // CreateSurface, not a property of this object.
    EXPECT_FALSE(DDInterface::HasStandardChannelOrder());
    EXPECT_EQ(probe.BlueValue(255), 0xF800);
    // The green maximum is 63, so 126 is the last index of its table.
    EXPECT_EQ(display_.GetGreenClamp()[126], 63);
}

// The failure must come back as the colour depth result and not as a general surface failure, and
// no draw surface may be left behind.
TEST_F(DDInterfaceTest, WindowedInitOnA24BitDesktopReportsTheColourDepth) {
    config_->desktopBits = 24;
    EXPECT_EQ(display_.Init(window_, true), DDInterface::RESULT_INVALID_COLORDEPTH);
    EXPECT_EQ(display_.GetDrawSurface(), nullptr);
    EXPECT_FALSE(display_.IsInitialised());
}

TEST_F(DDInterfaceTest, FullScreenInitSetsTheModeAndAFlipChain) {
    // In full screen the depth comes from the host and not from the desktop, which stays at its
    // own setting.
    host_.bitDepth = 16;
    ASSERT_EQ(display_.Init(window_, false), DDInterface::RESULT_OK) << display_.GetErrorText();
    EXPECT_NE(probe.BackBuffer(), nullptr);
    EXPECT_EQ(display_.bitsPerPixel, 16);
    EXPECT_EQ(display_.greenMask, 0x07E0);
    EXPECT_FALSE(probe.AspectCorrected());
}

// One way to make Init fail: arrange changes the configuration, and result and errorText are what
// Init must then return and leave behind.
struct FailureCase {
    const char* name;
    std::function<void(platform::ddraw::Config&)> arrange;
    bool windowed;
    int result;
    const char* errorText;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class DDInterfaceFailureTest : public DDInterfaceTest, public ::testing::WithParamInterface<FailureCase> {};

// The display is built after arrange has run, because a missing entry point must be in place when
// the constructor looks for it. The fixture's own display was built too early for that.
TEST_P(DDInterfaceFailureTest, ReportsTheStepThatFailed) {
    GetParam().arrange(platform::ddraw::CurrentConfig());
    DDInterface display(&host_);
    host_.images.display = &display;
    EXPECT_EQ(display.Init(window_, GetParam().windowed), GetParam().result);
    EXPECT_EQ(display.GetErrorText(), GetParam().errorText);
    EXPECT_FALSE(display.IsInitialised());
    // A failed Init leaves the display uninitialised, so Redraw must return false before it
    // touches any surface.
    EXPECT_FALSE(display.Redraw());
}

// Refuses only a plain off-screen surface 800 pixels wide, which is the draw surface. The 64-pixel
// cursor areas do not match.
HRESULT RefuseDrawSurface(const DDSURFACEDESC2& desc) {
    return desc.caps.caps & DDSCAPS_OFFSCREENPLAIN && desc.width == 800 ? DDERR_OUTOFVIDEOMEMORY : DD_OK;
}
// Picks out the cursor areas by their default width of 64. The old area is the one named in the
// expected error text, so it is the first to be refused.
HRESULT RefuseCursorArea(const DDSURFACEDESC2& desc) {
    return desc.width == 64 ? DDERR_OUTOFMEMORY : DD_OK;
}

// The cases follow the steps of Init: the DirectDraw object, exclusive mode, display mode, draw
// surface, cursor area. DDERR_OUTOFMEMORY is the same value as E_OUTOFMEMORY, which is why the
// text shows the latter name.
INSTANTIATE_TEST_SUITE_P(
    Steps, DDInterfaceFailureTest,
    ::testing::Values(
        FailureCase{"CreateEx", [](auto& c) { c.createResult = DDERR_OUTOFMEMORY; }, true, 2,
                    "DirectDrawCreateEx: E_OUTOFMEMORY"},
        FailureCase{"Create",
                    [](auto& c) {
                        // Without the Ex entry point Init falls back to DirectDrawCreate, so the
                        // error text must name that call.
                        c.missingDirectDrawCreateEx = true;
                        c.createResult = DDERR_INVALIDPARAMS;
                    },
                    true, 2, "DirectDrawCreate: DDERR_INVALIDPARAMS"},
        FailureCase{"Exclusive", [](auto& c) { c.refuseExclusive = true; }, false, 4,
                    "SetCooperativeLevel FullScreen: DDERR_NOEXCLUSIVEMODE"},
        FailureCase{"Mode", [](auto& c) { c.failDisplayModeChange = true; }, false, 5,
                    "SetDisplayMode FullScreen: DDERR_INVALIDMODE"},
        FailureCase{"WindowedDraw", [](auto& c) { c.createSurfaceHook = RefuseDrawSurface; }, true, 3,
                    "CreateSurface Windowed DrawSurface: DDERR_OUTOFVIDEOMEMORY"},
        FailureCase{"FullScreenDraw", [](auto& c) { c.createSurfaceHook = RefuseDrawSurface; }, false, 3,
                    "CreateSurface FullScreen DrawSurface: DDERR_OUTOFVIDEOMEMORY"},
        FailureCase{"Cursor", [](auto& c) { c.createSurfaceHook = RefuseCursorArea; }, true, 3,
                    "CreateSurface OldCursorArea: E_OUTOFMEMORY"}),
    [](const auto& info) { return std::string(info.param.name); });

// With only DirectDrawCreate available there is no IDirectDraw7 object, so code that uses
// GetDirectDraw7 must be ready for null after a successful Init.
TEST_F(DDInterfaceTest, TheVersionOneDeviceAloneWorks) {
    config_->missingDirectDrawCreateEx = true;
    DDInterface display(&host_);
    host_.images.display = &display;
    ASSERT_EQ(display.Init(window_, true), DDInterface::RESULT_OK) << display.GetErrorText();
    EXPECT_EQ(display.GetDirectDraw7(), nullptr);
    EXPECT_NE(display.GetDrawSurface(), nullptr);
}

TEST_F(DDInterfaceTest, WithNoEntryPointAtAllCreationFails) {
    config_->missingDirectDrawCreateEx = true;
    config_->missingDirectDrawCreate = true;
    DDInterface display(&host_);
    EXPECT_EQ(display.Init(window_, true), DDInterface::RESULT_DD_CREATE_FAIL);
    EXPECT_EQ(display.GetErrorText(), "DirectDrawCreate: DDERR_NODIRECTDRAWSUPPORT");
}

struct RefreshCase {
    int monitorHz;  // what the display reports (0: no rate)
    int rate;
    int period;
    bool disabled;
};

// Doubles as the test name suffix, which GoogleTest limits to letters, digits and underscores and
// requires to be unique. Hence the rate of 0 is spelled out in words.
std::string RefreshName(const RefreshCase& c) {
    return c.monitorHz == 0 ? std::string("MonitorReportsNone") : "Monitor" + std::to_string(c.monitorHz) + "Hz";
}
void PrintTo(const RefreshCase& c, std::ostream* os) { *os << RefreshName(c); }

class DDInterfaceRefreshTest : public DDInterfaceTest, public ::testing::WithParamInterface<RefreshCase> {};

// Low or missing rates are raised to 60 Hz and 120 is lowered to 100, and in those cases the host
// is told to disable vsync timing. The period is 1000 / rate rounded down: 60 gives 16, 75 gives
// 13 and 100 gives 10.
TEST_P(DDInterfaceRefreshTest, ClampsTheMonitorFrequency) {
    config_->monitorFrequency = GetParam().monitorHz;
    ASSERT_EQ(display_.Init(window_, true), DDInterface::RESULT_OK);
    EXPECT_EQ(probe.RefreshRate(), GetParam().rate);
    EXPECT_EQ(display_.GetRefreshPeriod(), GetParam().period);
    EXPECT_EQ(host_.vsyncTimingDisabled, GetParam().disabled);
}

INSTANTIATE_TEST_SUITE_P(Rates, DDInterfaceRefreshTest,
                         ::testing::Values(RefreshCase{0, 60, 16, true}, RefreshCase{50, 60, 16, true},
                                           RefreshCase{60, 60, 16, false}, RefreshCase{75, 75, 13, false},
                                           RefreshCase{120, 100, 10, true}),
                         [](const auto& info) { return RefreshName(info.param); });

// With 3D the desktop mode is kept and the picture is fitted into it. A 4 : 3 picture 800 lines
// high is 800 x 4 / 3 = 1066 pixels wide, and (1280 - 1066) / 2 = 107 pixels stay free on each
// side.
TEST_F(DDInterfaceTest, WideDesktopWith3DCorrectsTheAspect) {
    config_->desktopWidth = 1280;
    config_->desktopHeight = 800;
    display_.Set3D(true);
    EXPECT_EQ(display_.Init(window_, false), DDInterface::RESULT_OK);
    EXPECT_TRUE(probe.AspectCorrected());
    EXPECT_EQ(probe.DisplayWidth(), 1280);
    EXPECT_EQ(probe.DisplayHeight(), 800);
    EXPECT_EQ(display_.GetPresentRect(), Rect(107, 0, 1066, 800));
    DDSURFACEDESC desc;
    ASSERT_EQ(probe.Primary()->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.width, 1280u);
}

TEST_F(DDInterfaceTest, A3DDeviceThatCannotBeMadeFailsInit) {
    config_->failCreateDevice = true;
    display_.Set3D(true);
    EXPECT_EQ(display_.Init(window_, true), DDInterface::RESULT_3D_FAIL);
    // The text wraps the Direct3D layer's own message, so the failing call and its error name both
    // remain readable.
    EXPECT_EQ(display_.GetErrorText(), "3D init error: CreateDevice IID_IDirect3DHALDevice: D3DERR_INITFAILED");
    EXPECT_EQ(DDInterface::ResultToString(DDInterface::RESULT_3D_FAIL), "RESULT_UNKNOWN");
}

// The counterpart of the 3D case: without 3D the screen switches to the application's 800 x 600,
// so nothing needs to be fitted.
TEST_F(DDInterfaceTest, WideDesktopWithout3DKeepsTheApplicationMode) {
    config_->desktopWidth = 1280;
    config_->desktopHeight = 800;
    ASSERT_EQ(display_.Init(window_, false), DDInterface::RESULT_OK);
    EXPECT_FALSE(probe.AspectCorrected());
    DDSURFACEDESC desc;
    ASSERT_EQ(probe.Primary()->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.width, 800u);
    EXPECT_EQ(desc.height, 600u);
}

// Runs Init twice on one display. The second target, 16 : 9 at 600 lines, needs 600 x 16 / 9 =
// 1066 pixels, so the 800-pixel picture starts at (1066 - 800) / 2 = 133.
TEST_F(DDInterfaceTest, WindowedCorrectionWidensTheClientAreaOnlyForAWiderTarget) {
    host_.windowedAspectCorrection = true;
    host_.originX = 100;
    host_.originY = 50;
    ASSERT_EQ(display_.Init(window_, true), DDInterface::RESULT_OK);  // 4 : 3 on 800 x 600: nothing
    EXPECT_FALSE(probe.AspectCorrected());
    EXPECT_TRUE(host_.placed.empty());

    host_.targetAspect = AspectRatio(16, 9);
    ASSERT_EQ(display_.Init(window_, true), DDInterface::RESULT_OK);
    EXPECT_TRUE(probe.AspectCorrected());
    EXPECT_EQ(probe.DisplayWidth(), 1066);
    EXPECT_EQ(display_.GetPresentRect(), Rect(133, 0, 800, 600));
    ASSERT_EQ(host_.placed.size(), 1u);
    // The window grows to the left by the same 133 pixels, so the picture itself stays at screen x
    // = 100.
    EXPECT_EQ(host_.placed[0].left, 100 - 133);
    EXPECT_EQ(host_.placed[0].right, 100 - 133 + 1066);
}

// Equal ratios in different terms, such as 4 : 3 and 800 : 600, are not wider, and 4 : 3 is
// narrower than 1024 : 600. Only a strictly wider target gives true.
TEST(DDInterfaceAspect, IsWiderAspect) {
    EXPECT_FALSE(DDInterface::IsWiderAspect(AspectRatio(4, 3), AspectRatio(800, 600)));
    EXPECT_FALSE(DDInterface::IsWiderAspect(AspectRatio(4, 3), AspectRatio(1024, 600)));
    EXPECT_TRUE(DDInterface::IsWiderAspect(AspectRatio(16, 10), AspectRatio(4, 3)));
    EXPECT_TRUE(DDInterface::IsWiderAspect(AspectRatio(16, 9), AspectRatio(4, 3)));
}

TEST(DDInterfaceNames, ResultToString) {
    EXPECT_EQ(DDInterface::ResultToString(0), "RESULT_OK");
    EXPECT_EQ(DDInterface::ResultToString(1), "RESULT_FAIL");
    EXPECT_EQ(DDInterface::ResultToString(2), "RESULT_DD_CREATE_FAIL");
    EXPECT_EQ(DDInterface::ResultToString(3), "RESULT_SURFACE_FAIL");
    EXPECT_EQ(DDInterface::ResultToString(4), "RESULT_EXCLUSIVE_FAIL");
    EXPECT_EQ(DDInterface::ResultToString(5), "RESULT_DISPCHANGE_FAIL");
    EXPECT_EQ(DDInterface::ResultToString(6), "RESULT_INVALID_COLORDEPTH");
    EXPECT_EQ(DDInterface::ResultToString(7), "RESULT_UNKNOWN");
    EXPECT_EQ(DDInterface::ResultToString(-1), "RESULT_UNKNOWN");
}

// A success does not clear the text, so GetErrorText may still describe an older failure. Read it
// only after a call that failed.
TEST_F(DDInterfaceTest, CheckResultKeepsTheTextOnSuccess) {
    probe.SetErrorText("earlier");
    EXPECT_FALSE(display_.CheckResult("Anything", DD_OK));
    EXPECT_EQ(display_.GetErrorText(), "earlier");
    EXPECT_TRUE(display_.CheckResult("Redraw FullScreen Flip", DDERR_SURFACELOST));
    EXPECT_EQ(display_.GetErrorText(), "Redraw FullScreen Flip: DDERR_SURFACELOST");
}

TEST_F(DDInterfaceTest, RedrawBeforeInitPresentsNothing) {
    // Compares with the count taken beforehand instead of assuming that it starts at zero.
    const int before = platform::ddraw::PresentedFrameCount();
    EXPECT_FALSE(display_.Redraw());
    EXPECT_EQ(platform::ddraw::PresentedFrameCount(), before);
}

TEST_F(DDInterfaceTest, WindowedRedrawPresentsWhatWasDrawn) {
    ASSERT_EQ(display_.Init(window_, true), DDInterface::RESULT_OK);
    const std::vector<uint32_t> expected = DrawPicture();
    ASSERT_TRUE(display_.Redraw());
    const auto frame = platform::ddraw::LastPresentedFrame();
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    EXPECT_EQ(frame.pixels, expected);
    // The screen image still draws on the display's surface.
    EXPECT_EQ(display_.GetScreenImage()->surface, display_.GetDrawSurface());
}

// Sends the same picture through both full-screen routes. The draw surface keeps its contents
// after the flip, so the second Redraw needs no new drawing.
TEST_F(DDInterfaceTest, FullScreenFlipPresentsWhatWasDrawnAt16Bits) {
    host_.bitDepth = 16;
    ASSERT_EQ(display_.Init(window_, false), DDInterface::RESULT_OK);
    const std::vector<uint32_t> expected = DrawPicture();
    ASSERT_TRUE(display_.Redraw());
    EXPECT_EQ(platform::ddraw::LastPresentedFrame().pixels, expected);
    // Redraw asks the host about page flipping on every frame, so the change works without another
    // Init.
    host_.pageFlip = false;
    ASSERT_TRUE(display_.Redraw());
    EXPECT_EQ(platform::ddraw::LastPresentedFrame().pixels, expected);
}

TEST_F(DDInterfaceTest, ALostSurfaceFailsTheRedrawWithItsName) {
    ASSERT_EQ(display_.Init(window_, false), DDInterface::RESULT_OK);
    // Set after Init, so that the surfaces are created normally and only the presenting fails. The
    // context in the error text shows which route was taken.
    config_->surfaceLost = true;
    EXPECT_FALSE(display_.Redraw());
    EXPECT_EQ(display_.GetErrorText(), "Redraw FullScreen Flip: DDERR_SURFACELOST");
    host_.noFlipOverride = true;
    EXPECT_FALSE(display_.Redraw());
    EXPECT_EQ(display_.GetErrorText(), "Redraw FullScreen Blt: DDERR_SURFACELOST");
}

TEST_F(DDInterfaceTest, RedrawAfterADirect3DErrorLeaves3DMode) {
    ASSERT_EQ(display_.Init(window_, true), DDInterface::RESULT_OK);
    // Switched on after Init, so the 3D flag is set without building the display for 3D. Redraw
    // meets the error first and returns before it ends a scene or presents.
    display_.Set3D(true);
    D3DInterface::last3DError = "DrawPrimitive (Rect): D3DERR_SCENE_NOT_IN_SCENE";
    const int before = platform::ddraw::PresentedFrameCount();
    EXPECT_FALSE(display_.Redraw());
    EXPECT_FALSE(display_.Is3D());
    EXPECT_EQ(platform::ddraw::PresentedFrameCount(), before);
}

TEST_F(DDInterfaceTest, SplitBlitPresentsInTwoHalvesWhenTheBeamIsSeen) {
    platform::ScopedManualClock clock;
    host_.waitForVSync = true;
    host_.softVSync = false;
    ASSERT_EQ(display_.Init(window_, true), DDInterface::RESULT_OK);
    int reading = 0;
    const int lines[] = {100, 200, 400, 500, 10};
    config_->scanLine = [&](std::uint32_t* out) {
        *out = static_cast<std::uint32_t>(lines[reading < 4 ? reading : 4]);
        ++reading;
        // Time moves only by hand here. One millisecond per reading keeps the five readings far
        // below the 200 ms limit, yet lets a wait that never succeeds run out.
        clock->Advance(1);
        return DD_OK;
    };
    const std::vector<uint32_t> expected = DrawPicture();
    const int before = platform::ddraw::PresentedFrameCount();
    ASSERT_TRUE(display_.Redraw());
    // Each half is a blit of its own to the primary, so one Redraw counts as two presented frames.
    EXPECT_EQ(platform::ddraw::PresentedFrameCount(), before + 2);
    EXPECT_EQ(probe.SplitBlitFailures(), 0);
    EXPECT_EQ(platform::ddraw::LastPresentedFrame().pixels, expected);
}

TEST_F(DDInterfaceTest, WithoutAScanLineTheSplitBlitGivesUpAfterThreeFailures) {
    platform::ScopedManualClock clock;
    host_.waitForVSync = true;
    host_.softVSync = false;
    ASSERT_EQ(display_.Init(window_, true), DDInterface::RESULT_OK);
    // The count goes 1, 2, 3 and then stays at 3, because the fourth Redraw no longer tries the
    // split. All four still present the frame whole.
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(display_.Redraw());
        EXPECT_EQ(probe.SplitBlitFailures(), i < 3 ? i : 3);
    }
}

TEST_F(DDInterfaceTest, CursorImageChangesAreReported) {
    ASSERT_EQ(display_.Init(window_, true), DDInterface::RESULT_OK);
    Image cursor;
    EXPECT_TRUE(display_.SetCursorImage(&cursor));
    EXPECT_FALSE(display_.SetCursorImage(&cursor));
    // Also makes the display drop its pointer to the local image, which it does not own, before
    // that image goes out of scope and TearDown runs.
    EXPECT_TRUE(display_.SetCursorImage(nullptr));
}

TEST_F(DDInterfaceTest, TheHardwareTestRunsOnceWhenAskedFor) {
    // Neither the test nor automatic 3D has been requested yet, so no tester is made and the later
    // call can still run.
    EXPECT_FALSE(display_.DecideHardware3D(window_));
    host_.test3D = true;
    host_.automatic3D = true;
    // Turned on beforehand so that the final false can only come from the test's verdict.
    display_.Set3D(true);
    EXPECT_TRUE(display_.DecideHardware3D(window_));
    // The software device works, but it is no card the test recommends, and a
    // fresh result with a warning keeps 3D off.
    EXPECT_TRUE(display_.GetTester()->failureReason.empty());
    EXPECT_EQ(display_.GetTester()->warning, "Unsupported video card: Software Rasterizer");
    EXPECT_FALSE(display_.Is3D());
    // The tester from the first run is still there, so the request is ignored the second time.
    EXPECT_FALSE(display_.DecideHardware3D(window_));
    EXPECT_EQ(host_.freshResults, 0);
}

// Moves the screen image to the back buffer and back again. While it is there GetBits returns
// null, so code that writes pixels directly must check for that.
TEST_F(DDInterfaceTest, DrawToVideoMemoryForbidsLocksOnTheScreenImage) {
    ASSERT_EQ(display_.Init(window_, true), DDInterface::RESULT_OK);
    display_.SetDrawToVideoMemory(true);
    EXPECT_TRUE(probe.DrawToVideoMemory());
    EXPECT_EQ(display_.GetScreenImage()->surface, probe.BackBuffer());
    EXPECT_TRUE(display_.GetScreenImage()->lockForbidden);
    EXPECT_EQ(display_.GetScreenImage()->GetBits(), nullptr);
    // In this mode the windowed path copies from the back buffer instead of the draw surface.
    EXPECT_TRUE(display_.Redraw());
    display_.SetDrawToVideoMemory(false);
    EXPECT_EQ(display_.GetScreenImage()->surface, display_.GetDrawSurface());
}

}  // namespace
}  // namespace Pyxa

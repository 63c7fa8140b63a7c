/*
 * Chooses the screen size, depth, window mode and 3D preference from the mode index and stored
 * registry values. Small pure functions make most of the choices, with a missing value passed as
 * an empty optional. VideoSetup gathers the results into the application's fields, runs Init and
 * then finishes the parts that need a window. The setters store first and touch the display only
 * once it exists.
 */
#include "engine/app/video_settings.h"

#include <algorithm>
#include <string>

#include "engine/app/orvex_app.h"
#include "framework/app/widget_manager.h"
#include "framework/base/string_helpers.h"
#include "framework/graphics/dd_interface.h"
#include "platform/ddraw_config.h"
#include "platform/window.h"

VideoMode VideoModeFor(int index) {
    switch (index) {
        case 0: return {640, 480, 16};
        case 1: return {640, 480, 32};
        case 2: return {800, 600, 16};
        case 3: return {800, 600, 32};
        default: return {640, 480, 32};
    }
}

int FullscreenDepth(int modeDepth, std::optional<std::uint32_t> stored) {
    if (stored && (*stored == 16 || *stored == 32)) return static_cast<int>(*stored);
    return modeDepth;
}

bool WindowedFromScreenMode(std::optional<std::uint32_t> stored) { return stored && *stored == 0; }

// The lower bound of 1 keeps a rate of 0 from dividing by zero and gives 1000 ms; a rate of 125
// gives 8.
int UpdateIntervalFor(std::uint32_t updateRate) { return static_cast<int>(1000 / std::max<std::uint32_t>(updateRate, 1)); }

// Compares the two ratios in whole numbers. For a 4 : 3 screen and a 16 : 10 display, p * s / q is
// 4 * 10 / 3 = 13, below 16, so the display is wider. For a 4 : 3 display it is 4, not below 4,
// and the second test, 4 < 4 * 3 / 3, fails too. A zero denominator answers false before any
// division.
bool IsDisplayWiderThan(int width, int height, const Pyxa::AspectRatio& display) {
    const Pyxa::AspectRatio screen(width, height);
    const int p = screen.numerator, q = screen.denominator;
    const int r = display.numerator, s = display.denominator;
    if (q == 0 || s == 0) return false;
    return p * s / q < r || p < r * q / s;
}

namespace {

// Keeps an absent value apart from a stored 0, which matters for ScreenMode: 0 means windowed,
// absent means full screen.
std::optional<std::uint32_t> ReadStoredDword(const KrConstReg& key, const char* name) {
    std::uint32_t value = 0;
    if (!key.ReadDword(name, value)) return std::nullopt;
    return value;
}

}  // namespace

bool KrOrvexApp::VideoSetup() {
    // Only the current application instance may set up; another object returns before changing
    // anything.
    if (Instance() != this) return false;
    const VideoMode mode = VideoModeFor(videoMode);
    const int depth = FullscreenDepth(mode.depth, ReadStoredDword(*this, "FullscreenBits"));

    const std::optional<std::uint32_t> correction = ReadStoredDword(*this, "EnableWidescreenAspectRatioCorrection");
    if (!correction) WriteDword(0, "EnableWidescreenAspectRatioCorrection");
    widescreenCorrection = correction && *correction == 1;

    KrReg frameworkKey;
    OpenFrameworkKey(frameworkKey);
    const bool startWindowed = WindowedFromScreenMode(ReadStoredDword(frameworkKey, "ScreenMode"));
    std::uint32_t stored3D = 0;
    const bool has3DValue = frameworkKey.ReadDword("Is3D", stored3D);

    // The display description, handed to the framework.
    const std::string title = GetTitle();
    width = mode.width;
    height = mode.height;
    colorDepth = depth;
    updateInterval = UpdateIntervalFor(updateRate);
    automatic3D = has3DValue ? false : prefer3D;
    windowed = startWindowed;
    productName = title;
    productVersion = ReadFileVersion();
    windowTitle = Pyxa::NarrowToWide(title);
    registryKey = "Krandell\\" + title + "\\" + kFrameworkSubKey;
    // The framework's single-instance mark goes on the game's data folder,
    // as the foundation's does: one copy per set of data.
    if (instanceFolder.empty()) instanceFolder = GetDataDir();
    Init();

    // The window handle and the screen size are read only after Init has run.
    platform::Windows().SetForegroundWindow(mainWindow);
    if (IsDisplayInitialised()) SetCursor(11);
    CreateJoystick();
    gameArea_ = KrRect{0, 0, ScreenWidth(), ScreenHeight()};
    SetVisibleArea(gameArea_);
    return true;
}

void KrOrvexApp::SetFullscreenOptions(int depth, bool correction) {
    WriteDword(static_cast<std::uint32_t>(depth), "FullscreenBits");
    WriteDword(correction ? 1u : 0u, "EnableWidescreenAspectRatioCorrection");
    if (!IsDisplayInitialised()) return;
    // Only the depths the display offers are taken.
    const int newDepth = depth == 16 || depth == 32 ? depth : colorDepth;
    // Compared before the fields are overwritten, so that one mode change covers both options and
    // none happens when neither differs.
    const bool changed = newDepth != colorDepth || correction != widescreenCorrection;
    colorDepth = newDepth;
    widescreenCorrection = correction;
    if (changed) ChangeScreenMode(windowed);
}

void KrOrvexApp::Enable3D(bool wantWindowed) {
    WriteDword(1, "AutoEnable3D");
    if (!IsDisplayInitialised()) return;
    if (wantWindowed == windowed) {
        // The window stays; the display and its images are made again.
        Set3DMode(true, true);
    } else {
        Set3DMode(true, false);
        ChangeScreenMode(wantWindowed);
    }
}

bool KrOrvexApp::IsDisplayWider() const {
    if (!display) return false;
    return IsDisplayWiderThan(ScreenWidth(), ScreenHeight(), display->GetDisplayAspect());
}

std::string KrOrvexApp::DisplayDeviceDescription() const {
    const std::string& description = platform::ddraw::CurrentConfig().adapterDescription;
    return description.empty() ? std::string("UNKNOWN") : description;
}

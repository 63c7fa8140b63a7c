/*
 * Takes the running application through a series of screen modes and checks in each that the
 * picture drawn is also the one shown and saved. Step splits its update count into a stage and a
 * place within it; Switch acts at the start of a stage and Check judges it 30 updates later, which
 * gives the new mode time to take hold. Switch also stores the count of presented frames, from
 * which Check sees whether anything was shown since. Failures are printed and counted without
 * ending the run, and Passed gives the verdict.
 */
#include "tools/framework_demo/demo_mode_check.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "framework/assets/image_lib.h"
#include "framework/graphics/dd_interface.h"
#include "platform/ddraw_present.h"
#include "platform/window.h"

namespace demo {

namespace {

// Each stage starts with a switch and is checked this many updates later.
constexpr int kStageLength = 40;
// Must stay below kStageLength: the place within a stage runs from 0 to 39, and a larger value
// would mean no check at all.
constexpr int kCheckAt = 30;

struct Stage {
    const char* name;
    bool windowed;
    int bits;
};
// The index is the case number in Switch, so the two must be changed together. Stage 0 has no case
// there and checks the mode the program started in.
constexpr Stage kStages[] = {
    {"windowed", true, 32},
    {"full screen by Alt+Enter", false, 32},
    {"full screen at 16 bits", false, 16},
    {"full screen at 32 bits", false, 32},
    {"windowed again", true, 32},
};
constexpr int kStageCount = static_cast<int>(sizeof kStages / sizeof kStages[0]);

}  // namespace

void ModeSwitchCheck::Fail(const std::string& what) {
    std::fprintf(stderr, "framework_demo: %s\n", what.c_str());
    ++failures_;
}

// The count must rise by one from 0, as places are compared for equality. Update 70 is stage 1 at
// place 30 and runs its check; update 200 gives stage 5, past the table, and ends the run.
bool ModeSwitchCheck::Step(int updates) {
    const int stage = updates / kStageLength;
    if (stage >= kStageCount) {
        std::printf("framework_demo: mode switches %s\n", Passed() ? "ok" : "FAILED");
        std::fflush(stdout);
        return true;
    }
    const int at = updates % kStageLength;
    if (at == 0) Switch(stage);
    if (at == kCheckAt) Check(stage);
    return false;
}

void ModeSwitchCheck::Switch(int stage) {
    framesAtSwitch_ = platform::ddraw::PresentedFrameCount();
    switch (stage) {
        case 1: {
            // The user's own key: Alt+Enter through the desktop's queue.
            const platform::WindowHandle window = app_.mainWindow;
            // Alt goes down first and up last, so that Return arrives while it is held.
            platform::inject::Key(window, platform::VK_MENU, true);
            platform::inject::Key(window, platform::VK_RETURN, true);
            platform::inject::Key(window, platform::VK_RETURN, false);
            platform::inject::Key(window, platform::VK_MENU, false);
            break;
        }
        case 2:
        case 3:
            app_.colorDepth = kStages[stage].bits;
            app_.ReapplyScreenMode();
            break;
        case 4: app_.ChangeScreenMode(true); break;
        default: break;
    }
}

void ModeSwitchCheck::Check(int stage) {
    const Stage& s = kStages[stage];
    const std::string name = s.name;
    Pyxa::DDInterface* display = app_.display.get();
    if (app_.windowed != s.windowed || app_.physicallyWindowed != s.windowed) Fail(name + ": the wrong window");
    if (display == nullptr || display->GetDrawSurface() == nullptr) {
        Fail(name + ": no display");
        return;
    }
    if (display->bitsPerPixel != s.bits) {
        Fail(name + ": " + std::to_string(display->bitsPerPixel) + " bits instead of " + std::to_string(s.bits));
    }
    if (platform::ddraw::PresentedFrameCount() <= framesAtSwitch_) Fail(name + ": nothing was presented");

    // The frame shown holds the picture drawn: one to one in a window,
    // scaled into the desktop-sized window in full screen.
    const platform::ddraw::PresentedFrame drawn = platform::ddraw::ReadSurface(display->GetDrawSurface());
    const platform::ddraw::PresentedFrame shown = platform::ddraw::LastPresentedFrame();
    if (drawn.width != app_.width || drawn.height != app_.height) Fail(name + ": the draw surface has the wrong size");
    if (shown.width <= 0 || shown.height <= 0 || drawn.width <= 0 || drawn.height <= 0) {
        Fail(name + ": no frame to read back");
        return;
    }
    int fitW = shown.width, fitH = shown.height;
    if (!s.windowed) {
        // The picture keeps its proportions: 640x480 in a 1920x1080 frame would need 1440 rows at
        // full width, so the height becomes 1080 and the width 1440, with 240 pixels left over on
        // either side.
        fitH = static_cast<int>(static_cast<long long>(drawn.height) * shown.width / drawn.width);
        if (fitH > shown.height) {
            fitH = shown.height;
            fitW = static_cast<int>(static_cast<long long>(drawn.width) * shown.height / drawn.height);
        }
    } else if (shown.width != drawn.width || shown.height != drawn.height) {
        Fail(name + ": the window's frame has the wrong size");
        return;
    }
    const int left = (shown.width - fitW) / 2, top = (shown.height - fitH) / 2;
    int samples = 0, same = 0;
    for (int y = 0; y < fitH; y += 7) {
        for (int x = 0; x < fitW; x += 5) {
            // Maps a shown pixel back to its source, rounding down: with fitW 1440, column 720
            // comes from column 320 of 640.
            const int sx = static_cast<int>(static_cast<long long>(x) * drawn.width / fitW);
            const int sy = static_cast<int>(static_cast<long long>(y) * drawn.height / fitH);
            ++samples;
            same += shown.pixels[static_cast<size_t>(top + y) * shown.width + left + x] ==
                    drawn.pixels[static_cast<size_t>(sy) * drawn.width + sx];
        }
    }
    // The software cursor may cover a few samples.
    if (same * 100 < samples * 98) {
        Fail(name + ": the frame read back differs from the picture drawn (" + std::to_string(same) + " of " +
             std::to_string(samples) + " samples)");
    }

    // A screenshot loads as the same picture.
    const std::string path = app_.SaveScreenshot();
    ImageLib::ImagePtr saved = path.empty() ? nullptr : ImageLib::LoadImageFile(path, false);
    // The size is compared first because std::equal reads as many saved pixels as drawn has.
    if (!saved) {
        Fail(name + ": no screenshot");
    } else if (saved->GetWidth() != drawn.width || saved->GetHeight() != drawn.height ||
               !std::equal(drawn.pixels.begin(), drawn.pixels.end(), saved->GetBits())) {
        Fail(name + ": the screenshot " + path + " is not the picture drawn");
    }
    std::printf("framework_demo: %s: %dx%d at %d bits, frame %dx%d, screenshot %s\n", s.name, drawn.width,
                drawn.height, display->bitsPerPixel, shown.width, shown.height, path.c_str());
    std::fflush(stdout);
}

}  // namespace demo

/*
 * Keeps the process-wide DirectDraw switches and derives from them the desktop mode, the
 * full-screen area, the pixel formats and the entry points. The functions that depend on a switch
 * read it at the time of the call, so a change takes effect with the next call. Explicit sizes and
 * depths win, and what is left unset comes from SDL or the program's monitor.
 */
#include "platform/ddraw_config.h"

#include <SDL.h>

#include "platform/monitors.h"

namespace platform::ddraw {

Config& CurrentConfig() {
    // Built on first use, so it is ready even for callers that run during static initialisation.
    // Later reads and writes take no lock.
    static Config config;
    return config;
}

int DesktopDepthOfFormat(int bitsPerPixel, int bytesPerPixel) {
    if (bitsPerPixel <= 0 || bytesPerPixel <= 0) return 32;
    return bytesPerPixel * 8;
}

DesktopMode GetDesktopMode() {
    const Config& config = CurrentConfig();
    DesktopMode mode;
    mode.bits = config.desktopBits > 0 ? config.desktopBits : 32;
    // Both sides must be positive; a width without a height is ignored.
    const bool sizeGiven = config.desktopWidth > 0 && config.desktopHeight > 0;
    if (sizeGiven) {
        mode.width = config.desktopWidth;
        mode.height = config.desktopHeight;
        // With size and depth both given, SDL is not touched at all. A size alone still goes on to
        // ask for the depth.
        if (config.desktopBits > 0) return mode;
    }
    // SDL counts subsystem starts, so only a start made here is undone below; video that was
    // already running stays up.
    const bool wasInit = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (wasInit || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_DisplayMode desktop;
        if (!sizeGiven) {
            const RECT bounds = ProgramMonitor().bounds;
            mode.width = bounds.right - bounds.left;
            mode.height = bounds.bottom - bounds.top;
        }
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            if (config.desktopBits <= 0) {
                mode.bits = DesktopDepthOfFormat(static_cast<int>(SDL_BITSPERPIXEL(desktop.format)),
                                                 static_cast<int>(SDL_BYTESPERPIXEL(desktop.format)));
            }
        }
        if (!wasInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Reached with no size when video would not start or the monitor's rectangle is empty.
    if (mode.width <= 0 || mode.height <= 0) {
        mode.width = 1024;
        mode.height = 768;
    }
    return mode;
}

RECT FullScreenBounds() {
    RECT bounds = ProgramMonitor().bounds;
    const Config& config = CurrentConfig();
    // The corner stays on the monitor: with left at 1920 and a configured width of 800, right
    // becomes 2720.
    if (config.desktopWidth > 0 && config.desktopHeight > 0) {
        bounds.right = bounds.left + config.desktopWidth;
        bounds.bottom = bounds.top + config.desktopHeight;
    }
    return bounds;
}

DDPIXELFORMAT PixelFormatForDepth(int bits) {
    const Config& config = CurrentConfig();
    const bool reversed = config.channelOrder == ChannelOrder::kRedLow;
    DDPIXELFORMAT format;
    format.flags = DDPF_RGB;
    format.bitCount = static_cast<std::uint32_t>(bits);
    std::uint32_t high = 0, green = 0, low = 0;
    if (bits == 16) {
        if (config.sixteenBitIs555) {
            high = 0x7C00;
            green = 0x03E0;
        } else {
            high = 0xF800;
            green = 0x07E0;
        }
        low = 0x001F;
    } else {
        // Depths 24 and 32 share these masks and differ only in bitCount.
        high = 0xFF0000;
        green = 0x00FF00;
        low = 0x0000FF;
    }
    // Reversing swaps the outer masks and leaves green alone: 5-6-5 then has red 0x001F and blue
    // 0xF800.
    format.redMask = reversed ? low : high;
    format.greenMask = green;
    format.blueMask = reversed ? high : low;
    return format;
}

DirectDrawCreateFn FindDirectDrawCreate() {
    return CurrentConfig().missingDirectDrawCreate ? nullptr : &::DirectDrawCreate;
}

DirectDrawCreateExFn FindDirectDrawCreateEx() {
    return CurrentConfig().missingDirectDrawCreateEx ? nullptr : &::DirectDrawCreateEx;
}

}  // namespace platform::ddraw

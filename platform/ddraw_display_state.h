#pragma once
// Internal to the DirectDraw stand-in: what one device knows about the
// display it drives, shared with its surfaces (which may outlive it).

#include <mutex>

#include "platform/ddraw.h"
#include "platform/ddraw_config.h"

namespace platform::ddraw {

class DisplayState {
public:
    DisplayState();

    // Cooperative level and display mode.
    HRESULT SetCooperativeLevel(DDWindow window, std::uint32_t flags);
    HRESULT SetDisplayMode(int width, int height, int bits);
    void RestoreDisplayMode();

    bool Exclusive() const;
    bool ModeSet() const;
    DDWindow Window() const;

    // Size and format a primary surface gets now: the mode in full screen,
    // the desktop otherwise.
    int PrimaryWidth() const;
    int PrimaryHeight() const;
    DDPIXELFORMAT PrimaryFormat() const;

    // The window's client area in the primary's coordinates; the whole primary
    // when there is no window or the mode is emulated full screen.  Windowed,
    // the primary holds the window's own picture at its top left corner,
    // wherever the window stands on the desktop.
    RECT ClientRect() const;
    // Where the primary's corner stands on the desktop: the window's client
    // area when windowed (a blit into the window's primary names the desktop's
    // coordinates), the origin otherwise.
    void ScreenOrigin(int* x, int* y) const;

    // Claims the one primary surface of the device; false when one exists.
    bool ClaimPrimary();
    void ReleasePrimary();

private:
    mutable std::mutex mutex_;
    DesktopMode desktop_;
    DDWindow window_ = nullptr;
    bool exclusive_ = false;
    bool modeSet_ = false;
    int modeWidth_ = 0, modeHeight_ = 0, modeBits_ = 0;
    bool primaryExists_ = false;
    // Window geometry before the emulated full screen took it over.
    int savedX_ = 0, savedY_ = 0, savedW_ = 0, savedH_ = 0;
    bool saved_ = false;
};

}  // namespace platform::ddraw

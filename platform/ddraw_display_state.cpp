/*
 * Tracks the cooperative level, the emulated display mode, the window and the claim on the primary
 * surface, all behind one mutex. An exclusive cooperative level has to be granted before a display
 * mode is accepted; giving that level up also undoes the mode. Setting a mode records the size
 * first and then stretches the window over its monitor, while restoring puts the window's earlier
 * geometry back. The size and format queries answer from the emulated mode while one is set, and
 * otherwise from the desktop mode read at construction.
 */
#include "platform/ddraw_display_state.h"

#include <SDL.h>

#include <algorithm>

#include "platform/emulated_mode.h"

namespace platform::ddraw {

DisplayState::DisplayState() : desktop_(GetDesktopMode()) {}

HRESULT DisplayState::SetCooperativeLevel(DDWindow window, std::uint32_t flags) {
    const bool wantExclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    // Refusals return before any member changes, so a failed request leaves the previous level and
    // window in force.
    if (wantExclusive && ((flags & DDSCL_FULLSCREEN) == 0 || window == nullptr)) return DDERR_INVALIDPARAMS;
    if (wantExclusive && CurrentConfig().refuseExclusive) return DDERR_NOEXCLUSIVEMODE;
    bool leaving = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A null window in a non-exclusive request keeps the one already known.
        if (window != nullptr) window_ = window;
        leaving = exclusive_ && !wantExclusive;
        exclusive_ = wantExclusive;
    }
    // RestoreDisplayMode takes mutex_ itself and std::mutex is not recursive, so this call has to
    // stay outside the locked block.
    if (leaving) RestoreDisplayMode();
    return DD_OK;
}

HRESULT DisplayState::SetDisplayMode(int width, int height, int bits) {
    DDWindow window = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!exclusive_) return DDERR_NOEXCLUSIVEMODE;
        if (CurrentConfig().failDisplayModeChange) return DDERR_INVALIDMODE;
        // Checked before the first assignment: a rejected size or depth leaves an earlier mode as
        // it was.
        if (width <= 0 || height <= 0 || (bits != 16 && bits != 24 && bits != 32)) return DDERR_INVALIDMODE;
        modeSet_ = true;
        modeWidth_ = width;
        modeHeight_ = height;
        modeBits_ = bits;
        window = window_;
        // Geometry is saved only on the first mode change. A second change without a restore
        // between them would otherwise record the borderless, monitor-sized window as the one to
        // return to.
        if (window != nullptr && !saved_) {
            SDL_GetWindowPosition(window, &savedX_, &savedY_);
            SDL_GetWindowSize(window, &savedW_, &savedH_);
            saved_ = true;
        }
    }
    // The emulated mode: a borderless window over the whole of the window's
    // monitor as it is now, into which presentation scales the picture.
    if (window != nullptr) {
        SDL_SetWindowBordered(window, SDL_FALSE);
        SetEmulatedMode(window, width, height);
        CoverProgramMonitor(window);
    }
    return DD_OK;
}

void DisplayState::RestoreDisplayMode() {
    DDWindow window = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    bool restore = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        modeSet_ = false;
        window = window_;
        restore = saved_;
        x = savedX_;
        y = savedY_;
        w = savedW_;
        h = savedH_;
        // Clearing the flag makes a repeated restore leave the geometry alone, and lets the next
        // mode change save it afresh.
        saved_ = false;
    }
    if (window != nullptr) ClearEmulatedMode(window);
    if (window != nullptr && restore) {
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, w, h);
        SDL_SetWindowPosition(window, x, y);
    }
}

bool DisplayState::Exclusive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return exclusive_;
}

bool DisplayState::ModeSet() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return modeSet_;
}

DDWindow DisplayState::Window() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return window_;
}

int DisplayState::PrimaryWidth() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return modeSet_ ? modeWidth_ : desktop_.width;
}

int DisplayState::PrimaryHeight() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return modeSet_ ? modeHeight_ : desktop_.height;
}

DDPIXELFORMAT DisplayState::PrimaryFormat() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return PixelFormatForDepth(modeSet_ ? modeBits_ : desktop_.bits);
}

RECT DisplayState::ClientRect() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (window_ == nullptr || modeSet_) {
        const int w = modeSet_ ? modeWidth_ : desktop_.width;
        const int h = modeSet_ ? modeHeight_ : desktop_.height;
        return RECT{0, 0, w, h};
    }
    // The window's picture is kept at the primary's corner, wherever the
    // window stands.
    int w = 0, h = 0;
    PictureSize(window_, &w, &h);
    // Clamped to the desktop-sized primary: a 2000x600 picture on a 1920x1080 desktop gives {0, 0,
    // 1920, 600}.
    return RECT{0, 0, std::min(w, desktop_.width), std::min(h, desktop_.height)};
}

void DisplayState::ScreenOrigin(int* x, int* y) const {
    *x = 0;
    *y = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (window_ != nullptr && !modeSet_) SDL_GetWindowPosition(window_, x, y);
}

bool DisplayState::ClaimPrimary() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Test and set share one lock, so two threads cannot both claim the primary.
    if (primaryExists_) return false;
    primaryExists_ = true;
    return true;
}

void DisplayState::ReleasePrimary() {
    std::lock_guard<std::mutex> lock(mutex_);
    primaryExists_ = false;
}

}  // namespace platform::ddraw

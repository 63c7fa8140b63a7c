/*
 * Converts points between a window's pixels, the picture the program draws and the program's
 * desktop coordinates. Two maps keyed by SDL window hold the emulated mode and the asked size;
 * PictureSize picks the one that counts, and the point and rectangle functions build on its
 * answer. One non-recursive mutex guards both maps, so no function here calls another that locks
 * while it holds it.
 */
#include "platform/emulated_mode.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/ddraw_config.h"
#include "platform/monitors.h"

namespace platform {

namespace {

struct ModeSize {
    int width = 0;
    int height = 0;
};

// Statics inside functions are built on first use, so the lock and maps are ready even for callers
// that run during static initialisation.
std::mutex& ModesLock() {
    static std::mutex lock;
    return lock;
}

std::map<SDL_Window*, ModeSize>& Modes() {
    static std::map<SDL_Window*, ModeSize> modes;
    return modes;
}

std::map<SDL_Window*, ModeSize>& AskedSizes() {
    static std::map<SDL_Window*, ModeSize> sizes;
    return sizes;
}

}  // namespace

ModePoint MapWindowPointToMode(int windowW, int windowH, int modeW, int modeH, int x, int y) {
    if (windowW <= 0 || windowH <= 0 || modeW <= 0 || modeH <= 0) return ModePoint{x, y};
    // The same fit as presentation: the largest picture of the mode's aspect
    // inside the window, centred.
    long long drawW = windowW;
    // Multiplied in 64 bits before dividing. A 640x480 mode in a 1920x1080 window first gives a
    // height of 1440, which is too tall, so the height becomes 1080 and the width 640 * 1080 / 480
    // = 1440, with bars of 240 on either side.
    long long drawH = static_cast<long long>(modeH) * windowW / modeW;
    if (drawH > windowH) {
        drawH = windowH;
        drawW = static_cast<long long>(modeW) * windowH / modeH;
    }
    // Very thin windows can round a side to 0, as 480 * 1 / 640 does for a window one pixel wide;
    // the divisions below need both sides positive.
    if (drawW <= 0 || drawH <= 0) return ModePoint{x, y};
    const long long left = (windowW - drawW) / 2;
    const long long top = (windowH - drawH) / 2;
    const long long mx = (x - left) * modeW / drawW;
    const long long my = (y - top) * modeH / drawH;
    // Points on the bars land on the nearest edge: with bars of 240, window x 100 gives (100 -
    // 240) * 640 / 1440 = -62, clamped to 0.
    return ModePoint{static_cast<int>(std::clamp<long long>(mx, 0, modeW - 1)),
                     static_cast<int>(std::clamp<long long>(my, 0, modeH - 1))};
}

ModePoint MapModePointToWindow(int windowW, int windowH, int modeW, int modeH, int x, int y) {
    if (windowW <= 0 || windowH <= 0 || modeW <= 0 || modeH <= 0) return ModePoint{x, y};
    long long drawW = windowW;
    long long drawH = static_cast<long long>(modeH) * windowW / modeW;
    if (drawH > windowH) {
        drawH = windowH;
        drawW = static_cast<long long>(modeW) * windowH / modeH;
    }
    // With the same sizes, picture x 320 gives 240 + 641 * 1440 / 1280 = 961, which maps back to
    // 320. Nothing is clamped here, so a point outside the picture stays outside it.
    const long long left = (windowW - drawW) / 2;
    const long long top = (windowH - drawH) / 2;
    // The middle of the window pixels the picture point covers.
    return ModePoint{static_cast<int>(left + (2 * static_cast<long long>(x) + 1) * drawW / (2 * modeW)),
                     static_cast<int>(top + (2 * static_cast<long long>(y) + 1) * drawH / (2 * modeH))};
}

void SetEmulatedMode(SDL_Window* window, int modeW, int modeH) {
    if (window == nullptr) return;
    std::lock_guard<std::mutex> guard(ModesLock());
    Modes()[window] = ModeSize{modeW, modeH};
}

void ClearEmulatedMode(SDL_Window* window) {
    std::lock_guard<std::mutex> guard(ModesLock());
    Modes().erase(window);
}

bool HasEmulatedMode(SDL_Window* window) {
    std::lock_guard<std::mutex> guard(ModesLock());
    return Modes().count(window) != 0;
}

void SetAskedSize(SDL_Window* window, int width, int height) {
    if (window == nullptr) return;
    std::lock_guard<std::mutex> guard(ModesLock());
    AskedSizes()[window] = ModeSize{width, height};
}

void ForgetAskedSize(SDL_Window* window) {
    std::lock_guard<std::mutex> guard(ModesLock());
    AskedSizes().erase(window);
}

void PictureSize(SDL_Window* window, int* width, int* height) {
    *width = 0;
    *height = 0;
    if (window == nullptr) return;
    {
        std::lock_guard<std::mutex> guard(ModesLock());
        // The order matters: the emulated mode wins over the asked size. An entry with a side that
        // is not positive is passed over.
        for (const auto* sizes : {&Modes(), &AskedSizes()}) {
            const auto it = sizes->find(window);
            if (it != sizes->end() && it->second.width > 0 && it->second.height > 0) {
                *width = it->second.width;
                *height = it->second.height;
                return;
            }
        }
    }
    SDL_GetWindowSize(window, width, height);
}

void MapToEmulatedMode(Uint32 sdlWindowId, int* x, int* y) {
    SDL_Window* window = SDL_GetWindowFromID(sdlWindowId);
    if (window == nullptr) return;
    int pictureW = 0, pictureH = 0, w = 0, h = 0;
    PictureSize(window, &pictureW, &pictureH);
    SDL_GetWindowSize(window, &w, &h);
    // Mapping at equal sizes would still clamp, so returning here lets points outside an unscaled
    // window keep their coordinates, negative ones included.
    if (!HasEmulatedMode(window) && pictureW == w && pictureH == h) return;
    const ModePoint p = MapWindowPointToMode(w, h, pictureW, pictureH, *x, *y);
    *x = p.x;
    *y = p.y;
}

bool PictureScaled(SDL_Window* window) {
    if (window == nullptr) return false;
    // An emulated mode counts as scaled even when its size equals the window's.
    if (HasEmulatedMode(window)) return true;
    int pictureW = 0, pictureH = 0, w = 0, h = 0;
    PictureSize(window, &pictureW, &pictureH);
    SDL_GetWindowSize(window, &w, &h);
    return pictureW != w || pictureH != h;
}

SDL_Rect PictureRect(SDL_Window* window) {
    SDL_Rect r{0, 0, 0, 0};
    if (window == nullptr) return r;
    PictureSize(window, &r.w, &r.h);
    if (!HasEmulatedMode(window)) SDL_GetWindowPosition(window, &r.x, &r.y);
    return r;
}

void DesktopToProgram(SDL_Window* window, int* x, int* y) {
    if (window == nullptr) return;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    // Made relative to the window first, then mapped into the picture, then moved to the picture's
    // origin. For a window in an emulated mode that origin is 0, 0, wherever the window stands.
    int px = *x - wx, py = *y - wy;
    MapToEmulatedMode(SDL_GetWindowID(window), &px, &py);
    const SDL_Rect picture = PictureRect(window);
    *x = picture.x + px;
    *y = picture.y + py;
}

void ProgramToWindow(SDL_Window* window, int* x, int* y) {
    if (window == nullptr) return;
    const SDL_Rect picture = PictureRect(window);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const ModePoint p = MapModePointToWindow(w, h, picture.w, picture.h, *x - picture.x, *y - picture.y);
    *x = p.x;
    *y = p.y;
}

void CoverProgramMonitor(SDL_Window* window) {
    if (window == nullptr) return;
    const RECT bounds = ddraw::FullScreenBounds();
    SDL_SetWindowPosition(window, bounds.left, bounds.top);
    // The right and bottom edges are exclusive, so the plain differences are the size: 1920 to
    // 3840 is 1920 wide.
    SDL_SetWindowSize(window, bounds.right - bounds.left, bounds.bottom - bounds.top);
}

void FollowDisplayChanges() {
    if (!MonitorsChanged()) return;
    std::vector<SDL_Window*> covering;
    {
        std::lock_guard<std::mutex> guard(ModesLock());
        // Copied out so that the moves and resizes below run without the lock, leaving it free for
        // handlers SDL may call meanwhile. Windows with only an asked size are not touched.
        for (const auto& [window, mode] : Modes()) covering.push_back(window);
    }
    for (SDL_Window* window : covering) CoverProgramMonitor(window);
}

}  // namespace platform

#include "platform/emulated_mode.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace platform {

namespace {

struct ModeSize {
    int width = 0;
    int height = 0;
};

std::mutex& ModesLock() {
    static std::mutex lock;
    return lock;
}

std::map<SDL_Window*, ModeSize>& Modes() {
    static std::map<SDL_Window*, ModeSize> modes;
    return modes;
}

}  // namespace

ModePoint MapWindowPointToMode(int windowW, int windowH, int modeW, int modeH, int x, int y) {
    if (windowW <= 0 || windowH <= 0 || modeW <= 0 || modeH <= 0) return ModePoint{x, y};
    // The same fit as presentation: the largest picture of the mode's aspect
    // inside the window, centred.
    long long drawW = windowW;
    long long drawH = static_cast<long long>(modeH) * windowW / modeW;
    if (drawH > windowH) {
        drawH = windowH;
        drawW = static_cast<long long>(modeW) * windowH / modeH;
    }
    if (drawW <= 0 || drawH <= 0) return ModePoint{x, y};
    const long long left = (windowW - drawW) / 2;
    const long long top = (windowH - drawH) / 2;
    const long long mx = (x - left) * modeW / drawW;
    const long long my = (y - top) * modeH / drawH;
    return ModePoint{static_cast<int>(std::clamp<long long>(mx, 0, modeW - 1)),
                     static_cast<int>(std::clamp<long long>(my, 0, modeH - 1))};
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

void MapToEmulatedMode(Uint32 sdlWindowId, int* x, int* y) {
    SDL_Window* window = SDL_GetWindowFromID(sdlWindowId);
    if (window == nullptr) return;
    ModeSize mode;
    {
        std::lock_guard<std::mutex> guard(ModesLock());
        auto it = Modes().find(window);
        if (it == Modes().end()) return;
        mode = it->second;
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const ModePoint p = MapWindowPointToMode(w, h, mode.width, mode.height, *x, *y);
    *x = p.x;
    *y = p.y;
}

}  // namespace platform

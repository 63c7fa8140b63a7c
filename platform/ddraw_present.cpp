#include "platform/ddraw_present.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ddraw_config.h"
#include "platform/ddraw_present_internal.h"
#include "platform/ddraw_surface.h"
#include "platform/files.h"
#include "platform/pending_draws.h"
#include "platform/window_canvas.h"

namespace platform::ddraw {
namespace {

// How the last presented frame is cut from its primary: recorded at each
// presentation, turned into pixels only when the frame is read or the
// primary is about to change.
struct PendingFrame {
    const Surface* primary = nullptr;  // null: nothing pending
    bool scaled = false;               // the client area scaled into the window
    RECT client{};                     // the client area in the primary
    int windowW = 0, windowH = 0;      // scaled: the window's size
};

std::mutex gFrameMutex;
PresentedFrame gLastFrame;
PendingFrame gPending;
int gFrameCount = 0;

// Window events seen (resizes, exposures, mode changes...): after any of
// them the window gets the whole client area again.
std::atomic<std::uint32_t> gWindowEvents{0};

int CountWindowEvents(void*, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT) gWindowEvents.fetch_add(1);
    return 1;
}

// What the window's surface holds: the client area of a primary as it was
// at one write stamp, with every banded blit since shown.  While all of it
// still holds, a blit needs only its changed rows copied into the window.
struct WindowCopy {
    bool valid = false;
    SDL_Window* window = nullptr;
    SDL_Surface* target = nullptr;
    void* targetPixels = nullptr;
    int targetW = 0, targetH = 0, targetPitch = 0;
    std::uint32_t targetFormat = 0;
    const Surface* primary = nullptr;
    const std::uint8_t* primaryPixels = nullptr;
    std::uint64_t writeStamp = 0;
    RECT client{};
    bool scaled = false;  // the client area scaled into the window
    std::uint32_t windowEvents = 0;

    static WindowCopy Of(SDL_Window* window, SDL_Surface* target, const Surface& primary, const RECT& client,
                         bool scaled = false) {
        WindowCopy c;
        c.valid = true;
        c.scaled = scaled;
        c.window = window;
        c.target = target;
        c.targetPixels = target->pixels;
        c.targetW = target->w;
        c.targetH = target->h;
        c.targetPitch = target->pitch;
        c.targetFormat = target->format->format;
        c.primary = &primary;
        c.primaryPixels = primary.Pixels();
        c.writeStamp = primary.WriteStamp();
        c.client = client;
        c.windowEvents = gWindowEvents.load();
        return c;
    }
    bool Same(const WindowCopy& o) const {
        return valid && o.valid && window == o.window && target == o.target && targetPixels == o.targetPixels &&
               targetW == o.targetW && targetH == o.targetH && targetPitch == o.targetPitch &&
               targetFormat == o.targetFormat && primary == o.primary && primaryPixels == o.primaryPixels &&
               writeStamp == o.writeStamp && scaled == o.scaled && client.left == o.client.left && client.top == o.client.top &&
               client.right == o.client.right && client.bottom == o.client.bottom && windowEvents == o.windowEvents;
    }
};
WindowCopy gWindowCopy;  // guarded by gFrameMutex

// The pending frame of a primary that went away: its memory, taken over
// instead of copied.
struct DepartedFrame {
    bool held = false;
    PendingFrame how;
    PixelMemory pixels;
    int width = 0, height = 0, pitch = 0;
    DDPIXELFORMAT format{};
};
DepartedFrame gDeparted;  // guarded by gFrameMutex

// The client area cut out of the primary; outside the primary is black.
void CutClientArea(const RECT& client, const std::uint8_t* pixels, int width, int height, int pitch,
                   const PixelCodec& codec, PresentedFrame* frame) {
    frame->width = client.right - client.left;
    frame->height = client.bottom - client.top;
    frame->pixels.assign(static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height), 0xFF000000u);
    const int bytes = codec.BytesPerPixel();
    // 0x00RRGGBB pixels only need their alpha set.
    const bool plain = bytes == 4 && codec.ColourMask() == 0x00FFFFFFu && codec.ToArgb(0x00FF0000u) == 0xFFFF0000u &&
                       codec.ToArgb(0x000000FFu) == 0xFF0000FFu;
    const int firstX = std::max(0, -client.left);
    const int endX = std::min(frame->width, width - client.left);
    for (int y = 0; y < frame->height; ++y) {
        const int sy = client.top + y;
        if (sy < 0 || sy >= height) continue;
        if (plain) {
            if (endX <= firstX) continue;
            std::uint32_t* to = frame->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(frame->width);
            std::memcpy(to + firstX,
                        pixels + static_cast<size_t>(sy) * static_cast<size_t>(pitch) +
                            static_cast<size_t>(client.left + firstX) * 4u,
                        static_cast<size_t>(endX - firstX) * 4u);
            for (int x = firstX; x < endX; ++x) to[x] |= 0xFF000000u;
            continue;
        }
        for (int x = 0; x < frame->width; ++x) {
            const int sx = client.left + x;
            if (sx < 0 || sx >= width) continue;
            const std::uint8_t* at = pixels + static_cast<size_t>(sy) * static_cast<size_t>(pitch) +
                                     static_cast<size_t>(sx) * static_cast<size_t>(bytes);
            frame->pixels[static_cast<size_t>(y) * static_cast<size_t>(frame->width) + static_cast<size_t>(x)] =
                codec.ToArgb(codec.Read(at));
        }
    }
}

// The largest picture of the primary's aspect inside the window, centred.
SDL_Rect FitRect(int windowW, int windowH, int width, int height) {
    int drawW = windowW;
    int drawH = static_cast<int>(static_cast<long long>(height) * windowW / width);
    if (drawH > windowH) {
        drawH = windowH;
        drawW = static_cast<int>(static_cast<long long>(width) * windowH / height);
    }
    return SDL_Rect{(windowW - drawW) / 2, (windowH - drawH) / 2, drawW, drawH};
}

// The whole primary scaled into a window of the given size, aspect kept.
void ScaleIntoWindow(int windowW, int windowH, const std::uint8_t* pixels, int width, int height, int pitch,
                     const PixelCodec& codec, PresentedFrame* frame) {
    frame->width = windowW;
    frame->height = windowH;
    frame->pixels.assign(static_cast<size_t>(windowW) * static_cast<size_t>(windowH), 0xFF000000u);
    if (width <= 0 || height <= 0) return;
    const SDL_Rect fit = FitRect(windowW, windowH, width, height);
    const int bytes = codec.BytesPerPixel();
    for (int y = 0; y < fit.h; ++y) {
        const int sy = static_cast<int>(static_cast<long long>(y) * height / fit.h);
        for (int x = 0; x < fit.w; ++x) {
            const int sx = static_cast<int>(static_cast<long long>(x) * width / fit.w);
            const std::uint8_t* at = pixels + static_cast<size_t>(sy) * static_cast<size_t>(pitch) +
                                     static_cast<size_t>(sx) * static_cast<size_t>(bytes);
            frame->pixels[static_cast<size_t>(fit.y + y) * static_cast<size_t>(windowW) +
                          static_cast<size_t>(fit.x + x)] = codec.ToArgb(codec.Read(at));
        }
    }
}

// Rows [top, bottom) of a 32-bit primary scaled into fit of a target of the
// same format, by nearest neighbour with SDL's own stepping (16.16 fixed
// point from the middle of the first step), so the window shows what
// SDL_BlitScaled would: only the target rows whose source row lies in the
// band are written; a row taking the same source row as the one above it
// is copied from there.  Returns the target rows written.
RowBand ScaleRowsIntoWindow(const std::uint8_t* pixels, int width, int height, int pitch, SDL_Surface* target,
                            const SDL_Rect& fit, RowBand band) {
    RowBand written;
    if (width <= 0 || height <= 0 || fit.w <= 0 || fit.h <= 0) return written;
    const std::uint32_t stepY = (static_cast<std::uint32_t>(height) << 16) / static_cast<std::uint32_t>(fit.h);
    const std::uint32_t stepX = (static_cast<std::uint32_t>(width) << 16) / static_cast<std::uint32_t>(fit.w);
    thread_local std::vector<std::uint32_t> columns;
    columns.resize(static_cast<size_t>(fit.w));
    std::uint32_t posX = stepX / 2;
    for (int x = 0; x < fit.w; ++x, posX += stepX) columns[static_cast<size_t>(x)] = posX >> 16;
    auto* base = static_cast<std::uint8_t*>(target->pixels) + static_cast<size_t>(fit.y) * target->pitch +
                 static_cast<size_t>(fit.x) * 4u;
    std::uint32_t posY = stepY / 2;
    int previousSource = -1;
    for (int y = 0; y < fit.h; ++y, posY += stepY) {
        const int sy = static_cast<int>(posY >> 16);
        if (sy < band.top || sy >= band.bottom) continue;
        auto* to = reinterpret_cast<std::uint32_t*>(base + static_cast<size_t>(y) * target->pitch);
        if (sy == previousSource) {
            std::memcpy(to, base + static_cast<size_t>(y - 1) * target->pitch, static_cast<size_t>(fit.w) * 4u);
        } else {
            std::uint32_t row[1];
            const std::uint8_t* from = pixels + static_cast<size_t>(sy) * static_cast<size_t>(pitch);
            for (int x = 0; x < fit.w; ++x) {
                std::memcpy(row, from + static_cast<size_t>(columns[static_cast<size_t>(x)]) * 4u, 4);
                to[x] = row[0];
            }
        }
        previousSource = sy;
        if (written.bottom <= written.top) written.top = fit.y + y;
        written.bottom = fit.y + y + 1;
    }
    return written;
}

// The part of a primary a scaled picture is taken from: its client area,
// within the primary.
struct SourceArea {
    const std::uint8_t* pixels = nullptr;  // the area's first pixel
    int width = 0, height = 0;
    int left = 0, top = 0;  // the area's corner in the primary
};
SourceArea AreaOf(const RECT& client, const std::uint8_t* pixels, int width, int height, int pitch, int bytes) {
    const int left = std::clamp(static_cast<int>(client.left), 0, width);
    const int top = std::clamp(static_cast<int>(client.top), 0, height);
    const int right = std::clamp(static_cast<int>(client.right), left, width);
    const int bottom = std::clamp(static_cast<int>(client.bottom), top, height);
    return SourceArea{pixels + static_cast<size_t>(top) * static_cast<size_t>(pitch) +
                          static_cast<size_t>(left) * static_cast<size_t>(bytes),
                      right - left, bottom - top, left, top};
}

// Turns the pending frame into pixels (the frame mutex held).
void Materialise(const PendingFrame& pending, const std::uint8_t* pixels, int width, int height, int pitch,
                 const DDPIXELFORMAT& format) {
    const PixelCodec codec(format);
    PresentedFrame frame;
    if (pending.scaled) {
        const SourceArea area = AreaOf(pending.client, pixels, width, height, pitch, codec.BytesPerPixel());
        ScaleIntoWindow(pending.windowW, pending.windowH, area.pixels, area.width, area.height, pitch, codec, &frame);
    } else {
        CutClientArea(pending.client, pixels, width, height, pitch, codec, &frame);
    }
    gLastFrame = std::move(frame);
}

void MaterialisePending() {
    const PendingFrame pending = gPending;
    gPending.primary = nullptr;
    if (pending.primary != nullptr) {
        const Surface& s = *pending.primary;
        Materialise(pending, s.Pixels(), s.Width(), s.Height(), s.Pitch(), s.Format());
    } else if (gDeparted.held) {
        Materialise(gDeparted.how, gDeparted.pixels.data(), gDeparted.width, gDeparted.height, gDeparted.pitch,
                    gDeparted.format);
        gDeparted = DepartedFrame{};
    }
}

// A window nothing can draw in would stay black while the game runs on
// unseen: the program ends instead, saying why.
[[noreturn]] void EndWithoutAPicture() {
    std::string name = ExecutablePath();
    name = name.substr(name.find_last_of('/') + 1);
    std::fprintf(stderr,
                 "%s: cannot draw in a window on this display: its pixels are of a kind SDL cannot draw, and no "
                 "renderer converts to them (%s)\n",
                 name.c_str(), SDL_GetError());
    std::fflush(nullptr);
    std::_Exit(1);
}

// SDL's name for a surface layout, or SDL_PIXELFORMAT_UNKNOWN.
std::uint32_t SdlFormatOf(const DDPIXELFORMAT& f) {
    return SDL_MasksToPixelFormatEnum(static_cast<int>(f.bitCount), f.redMask, f.greenMask, f.blueMask, 0);
}

// The primary's pixels into the window's own surface: the client area (or
// the whole primary scaled into the window), converted by SDL in one pass.
// With changed rows given and the window still holding the rest, only those
// rows are copied.
void ShowInWindow(SDL_Window* window, const Surface& primary, const PendingFrame& how, const RowBand* changed) {
    const WindowCopy before = gWindowCopy;
    gWindowCopy.valid = false;
    SDL_Surface* target = WindowCanvas(window);
    if (target == nullptr) EndWithoutAPicture();
    const std::uint32_t format = SdlFormatOf(primary.Format());
    if (format == SDL_PIXELFORMAT_UNKNOWN) return;
    // The primary as an SDL surface over its own memory (no copy).
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(primary.Pixels()),
                                                             primary.Width(), primary.Height(),
                                                             static_cast<int>(primary.Format().bitCount),
                                                             primary.Pitch(), format);
    if (source == nullptr) return;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    // The window rows shown again: all of them unless only some changed.
    RowBand shown{0, target->h};
    if (how.scaled) {
        const SourceArea area = AreaOf(how.client, primary.Pixels(), primary.Width(), primary.Height(), primary.Pitch(),
                                       static_cast<int>((primary.Format().bitCount + 7) / 8));
        if (area.width <= 0 || area.height <= 0) {
            SDL_FreeSurface(source);
            return;
        }
        const SDL_Rect fit = FitRect(target->w, target->h, area.width, area.height);
        const WindowCopy now = WindowCopy::Of(window, target, primary, how.client, true);
        // Rows are scaled here when both are 32-bit pixels of one layout;
        // otherwise SDL converts and scales the whole frame.
        const bool ownScaling = target->format->format == format && target->format->BytesPerPixel == 4 &&
                                primary.Format().bitCount == 32;
        const bool rowsOnly = ownScaling && changed != nullptr && now.Same(before);
        if (!rowsOnly) {
            SDL_DelEventWatch(CountWindowEvents, nullptr);
            SDL_AddEventWatch(CountWindowEvents, nullptr);
            // Only the bars around the picture are black: the picture covers the rest.
            const Uint32 black = SDL_MapRGB(target->format, 0, 0, 0);
            const SDL_Rect bars[4] = {{0, 0, target->w, fit.y},
                                      {0, fit.y + fit.h, target->w, target->h - fit.y - fit.h},
                                      {0, fit.y, fit.x, fit.h},
                                      {fit.x + fit.w, fit.y, target->w - fit.x - fit.w, fit.h}};
            for (const SDL_Rect& bar : bars) {
                if (bar.w > 0 && bar.h > 0) SDL_FillRect(target, &bar, black);
            }
        }
        if (ownScaling) {
            const RowBand rows = rowsOnly ? RowBand{changed->top - area.top, changed->bottom - area.top}
                                          : RowBand{0, area.height};
            const RowBand written =
                ScaleRowsIntoWindow(area.pixels, area.width, area.height, primary.Pitch(), target, fit, rows);
            if (rowsOnly) shown = written;
            gWindowCopy = WindowCopy::Of(window, target, primary, how.client, true);
        } else {
            SDL_Rect from{area.left, area.top, area.width, area.height};
            SDL_Rect at = fit;
            if (fit.w == area.width && fit.h == area.height) {
                SDL_BlitSurface(source, &from, target, &at);
            } else {
                SDL_BlitScaled(source, &from, target, &at);
            }
        }
    } else {
        const SDL_Rect client{how.client.left, how.client.top, how.client.right - how.client.left,
                              how.client.bottom - how.client.top};
        SDL_Rect inside;
        const SDL_Rect whole{0, 0, primary.Width(), primary.Height()};
        const WindowCopy now = WindowCopy::Of(window, target, primary, how.client);
        const bool rowsOnly = changed != nullptr && now.Same(before);
        if (!rowsOnly) {
            // A fresh copy: the watch on window events is (re)placed first,
            // since the video system may have been restarted meanwhile.
            SDL_DelEventWatch(CountWindowEvents, nullptr);
            SDL_AddEventWatch(CountWindowEvents, nullptr);
            if (!SDL_IntersectRect(&client, &whole, &inside) || inside.w != client.w || inside.h != client.h) {
                SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
            }
        }
        if (SDL_IntersectRect(&client, &whole, &inside)) {
            if (rowsOnly) {
                const int top = std::max(inside.y, changed->top);
                const int bottom = std::min(inside.y + inside.h, changed->bottom);
                inside.h = std::max(bottom - top, 0);
                inside.y = top;
            }
            if (inside.h > 0) {
                SDL_Rect at{inside.x - client.x, inside.y - client.y, inside.w, inside.h};
                SDL_BlitSurface(source, &inside, target, &at);
            }
            if (rowsOnly) shown = RowBand{inside.y - client.y, inside.y - client.y + inside.h};
        } else if (rowsOnly) {
            shown = RowBand{};
        }
        gWindowCopy = WindowCopy::Of(window, target, primary, how.client);
    }
    SDL_FreeSurface(source);
    // A frame the window already holds whole is not sent again; one that
    // changed in some rows sends only those.
    if (shown.bottom <= shown.top) return;
    if (shown.top == 0 && shown.bottom >= target->h) {
        ShowWindowCanvas(window, nullptr);
    } else {
        const SDL_Rect rows{0, shown.top, target->w, shown.bottom - shown.top};
        ShowWindowCanvas(window, &rows);
    }
}

}  // namespace

std::uint32_t RefreshPeriodMs() {
    int hz = CurrentConfig().monitorFrequency;
    if (hz < 0) {
        SDL_DisplayMode mode;
        hz = SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;
    }
    if (hz <= 0) hz = 60;
    return static_cast<std::uint32_t>(std::max(1000 / hz, 1));
}

PrimaryWrite::PrimaryWrite() { gFrameMutex.lock(); }
PrimaryWrite::~PrimaryWrite() { gFrameMutex.unlock(); }

void PresentPrimary(const DisplayState& display, const Surface& primary) {
    PrimaryWrite held;
    PresentPrimaryHeld(display, primary);
}

void PrimaryFlippedHeld(const Surface& primary, const Surface& previous) {
    if (!gWindowCopy.valid || gWindowCopy.primary != &primary || gWindowCopy.primaryPixels != previous.Pixels()) {
        gWindowCopy.valid = false;
        return;
    }
    gWindowCopy.primaryPixels = primary.Pixels();
    gWindowCopy.writeStamp = primary.WriteStamp();
}

bool WindowHoldsPrimaryHeld(const Surface& primary) {
    return gWindowCopy.valid && gWindowCopy.primary == &primary && gWindowCopy.primaryPixels == primary.Pixels() &&
           gWindowCopy.writeStamp == primary.WriteStamp();
}

void PresentPrimaryHeld(const DisplayState& display, const Surface& primary, const RowBand* changed) {
    SDL_Window* window = display.Window();
    PendingFrame how;
    how.primary = &primary;
    how.client = display.ClientRect();
    if (window != nullptr) {
        // In an emulated mode, or in a window the manager gave another size
        // than the picture's, the picture is scaled into the window.
        SDL_GetWindowSize(window, &how.windowW, &how.windowH);
        how.scaled = display.ModeSet() || how.windowW != how.client.right - how.client.left ||
                     how.windowH != how.client.bottom - how.client.top;
    }
    if (window != nullptr) {
        ShowInWindow(window, primary, how, changed);
    } else {
        gWindowCopy.valid = false;
    }
    gPending = how;
    gDeparted = DepartedFrame{};
    ++gFrameCount;
}

void BeforePrimaryChange(const Surface& primary) {
    std::lock_guard<std::mutex> lock(gFrameMutex);
    if (gPending.primary == &primary) MaterialisePending();
}

void PrimaryGoing(const Surface& primary, PixelMemory&& pixels) {
    std::lock_guard<std::mutex> lock(gFrameMutex);
    if (gWindowCopy.primary == &primary) gWindowCopy.valid = false;
    if (gPending.primary != &primary) return;
    gDeparted.held = true;
    gDeparted.how = gPending;
    gDeparted.how.primary = nullptr;
    gDeparted.pixels = std::move(pixels);
    gDeparted.width = primary.Width();
    gDeparted.height = primary.Height();
    gDeparted.pitch = primary.Pitch();
    gDeparted.format = primary.Format();
    gPending.primary = nullptr;
}

PresentedFrame LastPresentedFrame() {
    std::lock_guard<std::mutex> lock(gFrameMutex);
    MaterialisePending();
    return gLastFrame;
}

int PresentedFrameCount() {
    std::lock_guard<std::mutex> lock(gFrameMutex);
    return gFrameCount;
}

PresentedFrame ReadSurface(IDirectDrawSurface* surface) {
    PresentedFrame frame;
    SettlePendingDraws();
    const Surface* s = Surface::From(surface);
    if (s == nullptr || s->Locked()) return frame;
    const RECT whole{0, 0, s->Width(), s->Height()};
    CutClientArea(whole, s->Pixels(), s->Width(), s->Height(), s->Pitch(), PixelCodec(s->Format()), &frame);
    return frame;
}

}  // namespace platform::ddraw

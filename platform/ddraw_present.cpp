#include "platform/ddraw_present.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>

#include "platform/ddraw_present_internal.h"
#include "platform/ddraw_surface.h"

namespace platform::ddraw {
namespace {

std::mutex gFrameMutex;
PresentedFrame gLastFrame;
int gFrameCount = 0;

// The client area cut out of the primary; outside the primary is black.
void CutClientArea(const RECT& client, const std::uint8_t* pixels, int width, int height, int pitch,
                   const PixelCodec& codec, PresentedFrame* frame) {
    frame->width = client.right - client.left;
    frame->height = client.bottom - client.top;
    frame->pixels.assign(static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height), 0xFF000000u);
    const int bytes = codec.BytesPerPixel();
    for (int y = 0; y < frame->height; ++y) {
        const int sy = client.top + y;
        if (sy < 0 || sy >= height) continue;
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

// The whole primary scaled into a window of the given size, aspect kept.
void ScaleIntoWindow(int windowW, int windowH, const std::uint8_t* pixels, int width, int height, int pitch,
                     const PixelCodec& codec, PresentedFrame* frame) {
    frame->width = windowW;
    frame->height = windowH;
    frame->pixels.assign(static_cast<size_t>(windowW) * static_cast<size_t>(windowH), 0xFF000000u);
    if (width <= 0 || height <= 0) return;
    // Fit: the largest picture of the primary's aspect inside the window.
    int drawW = windowW;
    int drawH = static_cast<int>(static_cast<long long>(height) * windowW / width);
    if (drawH > windowH) {
        drawH = windowH;
        drawW = static_cast<int>(static_cast<long long>(width) * windowH / height);
    }
    const int left = (windowW - drawW) / 2;
    const int top = (windowH - drawH) / 2;
    const int bytes = codec.BytesPerPixel();
    for (int y = 0; y < drawH; ++y) {
        const int sy = static_cast<int>(static_cast<long long>(y) * height / drawH);
        for (int x = 0; x < drawW; ++x) {
            const int sx = static_cast<int>(static_cast<long long>(x) * width / drawW);
            const std::uint8_t* at = pixels + static_cast<size_t>(sy) * static_cast<size_t>(pitch) +
                                     static_cast<size_t>(sx) * static_cast<size_t>(bytes);
            frame->pixels[static_cast<size_t>(top + y) * static_cast<size_t>(windowW) + static_cast<size_t>(left + x)] =
                codec.ToArgb(codec.Read(at));
        }
    }
}

void ShowInWindow(SDL_Window* window, const PresentedFrame& frame) {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (target == nullptr) return;
    const int w = std::min(frame.width, target->w);
    const int h = std::min(frame.height, target->h);
    if (w > 0 && h > 0) {
        if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, frame.pixels.data(), frame.width * 4,
                          target->format->format, target->pixels, target->pitch);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    }
    SDL_UpdateWindowSurface(window);
}

}  // namespace

void PresentPrimary(const DisplayState& display, const std::uint8_t* pixels, int width, int height, int pitch,
                    const PixelCodec& codec) {
    SDL_Window* window = display.Window();
    PresentedFrame frame;
    if (window != nullptr && display.ModeSet()) {
        int windowW = 0, windowH = 0;
        SDL_GetWindowSize(window, &windowW, &windowH);
        ScaleIntoWindow(windowW, windowH, pixels, width, height, pitch, codec, &frame);
    } else {
        CutClientArea(display.ClientRect(), pixels, width, height, pitch, codec, &frame);
    }
    if (window != nullptr) ShowInWindow(window, frame);
    std::lock_guard<std::mutex> lock(gFrameMutex);
    gLastFrame = std::move(frame);
    ++gFrameCount;
}

PresentedFrame LastPresentedFrame() {
    std::lock_guard<std::mutex> lock(gFrameMutex);
    return gLastFrame;
}

int PresentedFrameCount() {
    std::lock_guard<std::mutex> lock(gFrameMutex);
    return gFrameCount;
}

PresentedFrame ReadSurface(IDirectDrawSurface* surface) {
    PresentedFrame frame;
    const Surface* s = Surface::From(surface);
    if (s == nullptr || s->Locked()) return frame;
    const RECT whole{0, 0, s->Width(), s->Height()};
    CutClientArea(whole, s->Pixels(), s->Width(), s->Height(), s->Pitch(), PixelCodec(s->Format()), &frame);
    return frame;
}

}  // namespace platform::ddraw

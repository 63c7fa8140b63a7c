#include "platform/window_canvas.h"

#include <cstddef>
#include <cstdint>

#include "platform/private_shared_memory.h"

namespace platform {

namespace {

constexpr const char* kCanvasKey = "kr.canvas";
// The window's own surface last closed to other accounts: its pixels and size.
constexpr const char* kClosedPixelsKey = "kr.closed.pixels";
constexpr const char* kClosedSizeKey = "kr.closed.size";

struct RenderedCanvas {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixels = nullptr;
};

RenderedCanvas* Rendered(SDL_Window* window) {
    return static_cast<RenderedCanvas*>(SDL_GetWindowData(window, kCanvasKey));
}

void DropPixels(RenderedCanvas* canvas) {
    if (canvas->texture != nullptr) SDL_DestroyTexture(canvas->texture);
    if (canvas->pixels != nullptr) SDL_FreeSurface(canvas->pixels);
    canvas->texture = nullptr;
    canvas->pixels = nullptr;
}

}  // namespace

SDL_Surface* WindowCanvas(SDL_Window* window) {
    RenderedCanvas* canvas = Rendered(window);
    if (canvas == nullptr) {
        if (SDL_Surface* own = SDL_GetWindowSurface(window)) {
            // A new surface may keep its pixels in memory shared with the
            // display server that any account could attach: it is closed.
            void* size = reinterpret_cast<void*>(static_cast<std::uintptr_t>(own->h) << 32 |
                                                 static_cast<std::uint32_t>(own->pitch));
            if (SDL_GetWindowData(window, kClosedPixelsKey) != own->pixels ||
                SDL_GetWindowData(window, kClosedSizeKey) != size) {
                MakeOwnSharedMemoryPrivate();
                SDL_SetWindowData(window, kClosedPixelsKey, own->pixels);
                SDL_SetWindowData(window, kClosedSizeKey, size);
            }
            return own;
        }
        // The window's pixels are of a layout SDL cannot draw into itself:
        // a renderer converts them (an OpenGL one does on any visual).
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
        if (renderer == nullptr) return nullptr;
        canvas = new RenderedCanvas;
        canvas->renderer = renderer;
        SDL_SetWindowData(window, kCanvasKey, canvas);
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (canvas->pixels == nullptr || canvas->pixels->w != w || canvas->pixels->h != h) {
        DropPixels(canvas);
        canvas->pixels = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_XRGB8888);
        canvas->texture =
            SDL_CreateTexture(canvas->renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (canvas->pixels == nullptr || canvas->texture == nullptr) {
            DropPixels(canvas);
            return nullptr;
        }
    }
    return canvas->pixels;
}

void ShowWindowCanvas(SDL_Window* window, const SDL_Rect* rows) {
    RenderedCanvas* canvas = Rendered(window);
    if (canvas == nullptr) {
        if (rows == nullptr) {
            SDL_UpdateWindowSurface(window);
        } else {
            SDL_UpdateWindowSurfaceRects(window, rows, 1);
        }
        return;
    }
    if (canvas->pixels == nullptr) return;
    const SDL_Surface& from = *canvas->pixels;
    const SDL_Rect whole{0, 0, from.w, from.h};
    SDL_Rect part = whole;
    if (rows != nullptr && !SDL_IntersectRect(rows, &whole, &part)) return;
    const auto* first = static_cast<const std::uint8_t*>(from.pixels) + static_cast<std::size_t>(part.y) * from.pitch +
                        static_cast<std::size_t>(part.x) * 4u;
    SDL_UpdateTexture(canvas->texture, &part, first, from.pitch);
    // The renderer's back buffer is undefined after a present: the whole
    // texture goes again.
    SDL_RenderCopy(canvas->renderer, canvas->texture, nullptr, nullptr);
    SDL_RenderPresent(canvas->renderer);
}

void ForgetWindowCanvas(SDL_Window* window) {
    RenderedCanvas* canvas = Rendered(window);
    if (canvas == nullptr) return;
    SDL_SetWindowData(window, kCanvasKey, nullptr);
    DropPixels(canvas);
    SDL_DestroyRenderer(canvas->renderer);
    delete canvas;
}

}  // namespace platform

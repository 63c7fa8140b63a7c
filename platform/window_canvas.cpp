/*
 * Gives out an SDL surface for a window's next picture and then shows it, by one of three routes:
 * the window's own surface, a 32-bit surface converted into a deep window surface, or a 32-bit
 * surface uploaded to a renderer's texture when SDL gives no window surface. WindowCanvas picks
 * the route and follows size changes, so it comes before the drawing of each picture. What a route
 * holds hangs on the SDL_Window under the keys below, where ShowWindowCanvas finds it again.
 * ForgetWindowCanvas must run while the window still exists.
 */
#include "platform/window_canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/private_shared_memory.h"

namespace platform {

namespace {

constexpr const char* kCanvasKey = "kr.canvas";
// The 32-bit pixels drawn for a window surface of deep channels.
constexpr const char* kDeepKey = "kr.deep";
// The window's own surface last closed to other accounts: its pixels and size.
constexpr const char* kClosedPixelsKey = "kr.closed.pixels";
constexpr const char* kClosedSizeKey = "kr.closed.size";

// Once attached to a window, it keeps that window on the renderer route until ForgetWindowCanvas.
// Between calls texture and pixels are either both set or both null.
struct RenderedCanvas {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixels = nullptr;
};

RenderedCanvas* Rendered(SDL_Window* window) {
    return static_cast<RenderedCanvas*>(SDL_GetWindowData(window, kCanvasKey));
}

// The pointers are cleared after the release, so a second call does nothing.
void DropPixels(RenderedCanvas* canvas) {
    if (canvas->texture != nullptr) SDL_DestroyTexture(canvas->texture);
    if (canvas->pixels != nullptr) SDL_FreeSurface(canvas->pixels);
    canvas->texture = nullptr;
    canvas->pixels = nullptr;
}

// Each round clears the lowest set bit, so 0x3FF00000 takes ten rounds and gives 10.
int Bits(std::uint32_t mask) {
    int bits = 0;
    for (; mask != 0; mask &= mask - 1) ++bits;
    return bits;
}

int Shift(std::uint32_t mask) {
    int shift = 0;
    // An empty mask has no set bit to stop at, so the test for zero ends the loop.
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// An 8-bit value widened (or narrowed) to a channel of the mask.
std::uint32_t Widen(std::uint32_t value, std::uint32_t mask) {
    const int bits = Bits(mask);
    if (bits == 0) return 0;
    std::uint32_t out = 0;
    // The value's bits repeated from the top down to fill the channel.
    for (int filled = 0; filled < bits; filled += 8) {
        // For ten bits, 0x89 fills eight in the first round; the second takes its top two: (0x89
        // << 2) | (0x89 >> 6) = 0x226. A five-bit channel takes one round and keeps the top five
        // bits.
        const int take = std::min(8, bits - filled);
        out = (out << take) | (value >> (8 - take));
    }
    return (out << Shift(mask)) & mask;
}

SDL_Surface* Deep(SDL_Window* window) { return static_cast<SDL_Surface*>(SDL_GetWindowData(window, kDeepKey)); }

void DropDeep(SDL_Window* window) {
    if (SDL_Surface* deep = Deep(window)) SDL_FreeSurface(deep);
    SDL_SetWindowData(window, kDeepKey, nullptr);
}

// The 32-bit canvas of a deep window surface, the surface's size.
SDL_Surface* DeepCanvas(SDL_Window* window, const SDL_Surface& own) {
    SDL_Surface* deep = Deep(window);
    // Reused while the size matches; otherwise a blank one takes its place and the old picture is
    // not carried over.
    if (deep != nullptr && deep->w == own.w && deep->h == own.h) return deep;
    DropDeep(window);
    deep = SDL_CreateRGBSurfaceWithFormat(0, own.w, own.h, 32, SDL_PIXELFORMAT_XRGB8888);
    // A failed creation stores null, which Deep later reads as no deep canvas.
    SDL_SetWindowData(window, kDeepKey, deep);
    return deep;
}

}  // namespace

bool HasDeepChannels(const SDL_PixelFormat& format) {
    // Alpha is left out: its width alone does not make a surface deep.
    return Bits(format.Rmask) > 8 || Bits(format.Gmask) > 8 || Bits(format.Bmask) > 8;
}

void ConvertToPacked(const std::uint32_t* from, int fromPitch, std::uint32_t* to, int toPitch, int width,
                     int height, const SDL_PixelFormat& format) {
    // The widening is worked out once for each of the 256 values, leaving three lookups a pixel in
    // the loop.
    std::uint32_t red[256], green[256], blue[256];
    for (std::uint32_t v = 0; v < 256; ++v) {
        red[v] = Widen(v, format.Rmask);
        green[v] = Widen(v, format.Gmask);
        blue[v] = Widen(v, format.Bmask);
    }
    const std::uint32_t alpha = format.Amask;
    for (int y = 0; y < height; ++y) {
        // Pitches count bytes and may include padding, so rows are stepped on byte pointers.
        const auto* in = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(from) +
                                                                static_cast<std::ptrdiff_t>(y) * fromPitch);
        auto* out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(to) +
                                                     static_cast<std::ptrdiff_t>(y) * toPitch);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = in[x];
            out[x] = red[(p >> 16) & 0xFF] | green[(p >> 8) & 0xFF] | blue[p & 0xFF] | alpha;
        }
    }
}

SDL_Surface* WindowCanvas(SDL_Window* window) {
    RenderedCanvas* canvas = Rendered(window);
    if (canvas == nullptr) {
        if (SDL_Surface* own = SDL_GetWindowSurface(window)) {
            // A new surface may keep its pixels in memory shared with the
            // display server that any account could attach: it is closed.
            void* size = reinterpret_cast<void*>(static_cast<std::uintptr_t>(own->h) << 32 |
                                                 static_cast<std::uint32_t>(own->pitch));
            // Address and size are compared together, because a new surface may get the address of
            // the old one. The size holds the height in the high half and the pitch in the low:
            // 480 rows of 2560 bytes give 0x1E000000A00.
            if (SDL_GetWindowData(window, kClosedPixelsKey) != own->pixels ||
                SDL_GetWindowData(window, kClosedSizeKey) != size) {
                MakeOwnSharedMemoryPrivate();
                SDL_SetWindowData(window, kClosedPixelsKey, own->pixels);
                SDL_SetWindowData(window, kClosedSizeKey, size);
            }
            // ConvertToPacked writes 32-bit pixels, so only surfaces of four bytes a pixel take
            // this route.
            if (own->format->BytesPerPixel == 4 && HasDeepChannels(*own->format)) return DeepCanvas(window, *own);
            return own;
        }
        // The window's pixels are of a layout SDL cannot draw into itself:
        // a renderer converts them (an OpenGL one does on any visual).
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
        // Nothing has been stored yet, so the next call tries both ways again.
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
        // One without the other is of no use; with both dropped, the next call finds null pixels
        // and makes them again.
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
        SDL_Surface* deep = Deep(window);
        SDL_Surface* own = deep != nullptr ? SDL_GetWindowSurface(window) : nullptr;
        // The window surface may have changed size since the canvas was drawn; copying rows of
        // another size could run past its end, so the conversion is skipped.
        if (own != nullptr && own->w == deep->w && own->h == deep->h) {
            const SDL_Rect whole{0, 0, own->w, own->h};
            SDL_Rect part = whole;
            // Clipped to the surface, so the pointers below stay inside it; rows wholly outside
            // show nothing.
            if (rows != nullptr && !SDL_IntersectRect(rows, &whole, &part)) return;
            const bool locked = SDL_MUSTLOCK(own) && SDL_LockSurface(own) == 0;
            // Both surfaces have four bytes a pixel, so one offset serves both.
            const std::ptrdiff_t x = static_cast<std::ptrdiff_t>(part.x) * 4;
            ConvertToPacked(reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(deep->pixels) +
                                                                   static_cast<std::ptrdiff_t>(part.y) * deep->pitch + x),
                            deep->pitch,
                            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(own->pixels) +
                                                             static_cast<std::ptrdiff_t>(part.y) * own->pitch + x),
                            own->pitch, part.w, part.h, *own->format);
            if (locked) SDL_UnlockSurface(own);
        }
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
    // SDL_UpdateTexture wants the address of the rectangle's first pixel, not of the whole
    // picture.
    const auto* first = static_cast<const std::uint8_t*>(from.pixels) + static_cast<std::size_t>(part.y) * from.pitch +
                        static_cast<std::size_t>(part.x) * 4u;
    SDL_UpdateTexture(canvas->texture, &part, first, from.pitch);
    // The renderer's back buffer is undefined after a present: the whole
    // texture goes again.
    SDL_RenderCopy(canvas->renderer, canvas->texture, nullptr, nullptr);
    SDL_RenderPresent(canvas->renderer);
}

void ForgetWindowCanvas(SDL_Window* window) {
    // Done before the early return, since a window on the deep route has no RenderedCanvas.
    DropDeep(window);
    RenderedCanvas* canvas = Rendered(window);
    if (canvas == nullptr) return;
    SDL_SetWindowData(window, kCanvasKey, nullptr);
    // The texture belongs to the renderer and must go before it: destroying the renderer frees its
    // textures too.
    DropPixels(canvas);
    SDL_DestroyRenderer(canvas->renderer);
    delete canvas;
}

}  // namespace platform

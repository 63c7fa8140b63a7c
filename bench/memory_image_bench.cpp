// Software drawing of memory images on an 800 x 600 ARGB screen, measured
// against the limits it could reach: memcpy of the same bytes, and pixman's
// OVER composite of the same images.  Each of our benchmarks reports pixels
// per second (items_per_second) and "x_pixman", its speed divided by
// pixman's for the same work (above 1 is faster).

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/memory_image.h"

namespace {

using Pyxa::MemoryImage;
using Pyxa::Rect;
using Pyxa::Rgba;

constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kSprite = 64, kSprites = 200;
constexpr int kRotated = 256;
constexpr double kAngle = 0.5;

// A disc: opaque inside, a translucent rim, transparent outside.
std::vector<uint32_t> DiscPixels(int w, int h) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double cover = std::clamp((r - d) / 6.0, 0.0, 1.0);
            const uint32_t a = static_cast<uint32_t>(cover * 255);
            const uint32_t c = (x * 255 / w) << 16 | (y * 255 / h) << 8 | 0x40;
            pixels[static_cast<size_t>(y) * w + x] = a << 24 | c;
        }
    return pixels;
}

std::vector<uint32_t> Premultiplied(std::vector<uint32_t> pixels) {
    for (uint32_t& p : pixels) {
        const uint32_t a = p >> 24;
        const auto ch = [&](int s) { return (((p >> s) & 0xFF) * a / 255) << s; };
        p = (a << 24) | ch(16) | ch(8) | ch(0);
    }
    return pixels;
}

std::unique_ptr<MemoryImage> MakeImage(int w, int h, const std::vector<uint32_t>& pixels) {
    auto image = std::make_unique<MemoryImage>(nullptr);
    image->SetBits(pixels.data(), w, h, true);
    return image;
}

std::unique_ptr<MemoryImage> OpaqueScreen() {
    return MakeImage(kScreenW, kScreenH, std::vector<uint32_t>(kScreenW * kScreenH, 0xFF203040));
}

// Sprite positions, the same for every run.
std::vector<std::pair<int, int>> SpritePositions() {
    std::vector<std::pair<int, int>> positions;
    uint32_t state = 12345;
    for (int i = 0; i < kSprites; ++i) {
        state = state * 214013 + 2531011;
        const int x = static_cast<int>((state >> 16) % (kScreenW - kSprite));
        state = state * 214013 + 2531011;
        const int y = static_cast<int>((state >> 16) % (kScreenH - kSprite));
        positions.emplace_back(x, y);
    }
    return positions;
}

// pixman images over our own buffers.
struct PixmanImage {
    std::vector<uint32_t> pixels;
    pixman_image_t* image = nullptr;
    PixmanImage(int w, int h, std::vector<uint32_t> p, pixman_format_code_t format = PIXMAN_a8r8g8b8)
        : pixels(std::move(p)) {
        image = pixman_image_create_bits(format, w, h, pixels.data(), w * 4);
    }
    ~PixmanImage() { pixman_image_unref(image); }
};

// pixman's copy of OpaqueScreen.
PixmanImage PixmanOpaqueScreen() {
    return PixmanImage(kScreenW, kScreenH, std::vector<uint32_t>(kScreenW * kScreenH, 0xFF203040), PIXMAN_x8r8g8b8);
}

// Pixels per second of fn, measured once per name for about a fifth of a second.
double PixelsPerSecond(const std::string& name, double pixelsPerCall, const std::function<void()>& fn) {
    static std::map<std::string, double> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    using Clock = std::chrono::steady_clock;
    fn();
    long calls = 0;
    const auto start = Clock::now();
    double seconds = 0;
    do {
        fn();
        ++calls;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } while (seconds < 0.2);
    return cache[name] = pixelsPerCall * calls / seconds;
}

// Runs our loop, then reports pixels per second and the ratio to pixman's rate.
void RunAgainstPixman(benchmark::State& state, double pixelsPerCall, const std::function<void()>& ours,
                      const std::string& pixmanName, const std::function<void()>& pixman) {
    using Clock = std::chrono::steady_clock;
    const double reference = PixelsPerSecond(pixmanName, pixelsPerCall, pixman);
    const auto start = Clock::now();
    for (auto _ : state) ours();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pixelsPerCall));
    if (seconds > 0 && reference > 0)
        state.counters["x_pixman"] = (state.iterations() * pixelsPerCall / seconds) / reference;
}

// --- Full-screen alpha blit.

// Our screen is filled with screenPixel; pixman's with pixmanScreenPixel
// (the same colour, premultiplied) in pixmanFormat.
void AlphaBlitFullScreen(benchmark::State& state, uint32_t screenPixel, uint32_t pixmanScreenPixel,
                         pixman_format_code_t pixmanFormat, const std::string& pixmanName) {
    const auto disc = DiscPixels(kScreenW, kScreenH);
    auto source = MakeImage(kScreenW, kScreenH, disc);
    auto screen = MakeImage(kScreenW, kScreenH, std::vector<uint32_t>(kScreenW * kScreenH, screenPixel));
    PixmanImage pSource(kScreenW, kScreenH, Premultiplied(disc));
    PixmanImage pScreen(kScreenW, kScreenH, std::vector<uint32_t>(kScreenW * kScreenH, pixmanScreenPixel),
                        pixmanFormat);
    RunAgainstPixman(
        state, kScreenW * kScreenH,
        [&] { screen->Blt(source.get(), 0, 0, Rect(0, 0, kScreenW, kScreenH), Rgba::White, 0); }, pixmanName,
        [&] {
            pixman_image_composite32(PIXMAN_OP_OVER, pSource.image, nullptr, pScreen.image, 0, 0, 0, 0, 0, 0,
                                     kScreenW, kScreenH);
        });
}

void BM_AlphaBlitFullScreen_OpaqueScreen(benchmark::State& state) {
    AlphaBlitFullScreen(state, 0xFF203040, 0xFF203040, PIXMAN_x8r8g8b8, "over full screen x8r8g8b8");
}
BENCHMARK(BM_AlphaBlitFullScreen_OpaqueScreen)->Unit(benchmark::kMicrosecond);

void BM_AlphaBlitFullScreen_ScreenWithAlpha(benchmark::State& state) {
    AlphaBlitFullScreen(state, 0x80203040, 0x80102018, PIXMAN_a8r8g8b8, "over full screen a8r8g8b8");
}
BENCHMARK(BM_AlphaBlitFullScreen_ScreenWithAlpha)->Unit(benchmark::kMicrosecond);

// --- 200 sprites of 64 x 64.

void BM_AlphaBlitSprites(benchmark::State& state) {
    const auto disc = DiscPixels(kSprite, kSprite);
    auto sprite = MakeImage(kSprite, kSprite, disc);
    auto screen = OpaqueScreen();
    const auto positions = SpritePositions();
    PixmanImage pSprite(kSprite, kSprite, Premultiplied(disc));
    PixmanImage pScreen = PixmanOpaqueScreen();
    RunAgainstPixman(
        state, kSprites * kSprite * kSprite,
        [&] {
            for (const auto& [x, y] : positions)
                screen->Blt(sprite.get(), x, y, Rect(0, 0, kSprite, kSprite), Rgba::White, 0);
        },
        "over sprites",
        [&] {
            for (const auto& [x, y] : positions)
                pixman_image_composite32(PIXMAN_OP_OVER, pSprite.image, nullptr, pScreen.image, 0, 0, 0, 0, x, y,
                                         kSprite, kSprite);
        });
}
BENCHMARK(BM_AlphaBlitSprites)->Unit(benchmark::kMicrosecond);

// --- Solid fill of the screen.

void BM_SolidFill(benchmark::State& state) {
    auto screen = OpaqueScreen();
    PixmanImage pScreen(kScreenW, kScreenH, std::vector<uint32_t>(kScreenW * kScreenH, 0xFF203040));
    const pixman_color_t colour{0x1000, 0x8000, 0xF000, 0xFFFF};
    const pixman_box32_t box{0, 0, kScreenW, kScreenH};
    RunAgainstPixman(
        state, kScreenW * kScreenH, [&] { screen->FillRect(Rect(0, 0, kScreenW, kScreenH), Rgba(16, 128, 240), 0); },
        "solid fill", [&] { pixman_image_fill_boxes(PIXMAN_OP_SRC, pScreen.image, &colour, 1, &box); });
}
BENCHMARK(BM_SolidFill)->Unit(benchmark::kMicrosecond);

// --- Rotated blit of a 256 x 256 image by half a radian, bilinear.

void BM_RotatedBlit(benchmark::State& state) {
    const auto disc = DiscPixels(kRotated, kRotated);
    auto source = MakeImage(kRotated, kRotated, disc);
    auto screen = OpaqueScreen();
    PixmanImage pSource(kRotated, kRotated, Premultiplied(disc));
    PixmanImage pScreen = PixmanOpaqueScreen();
    // The rotated square's bounding box, centred on the screen.
    const double c = std::cos(kAngle), s = std::sin(kAngle);
    const int box = static_cast<int>(std::ceil(kRotated * (std::fabs(c) + std::fabs(s))));
    const int boxX = (kScreenW - box) / 2, boxY = (kScreenH - box) / 2;
    pixman_f_transform ft;
    pixman_f_transform_init_identity(&ft);
    pixman_f_transform_translate(&ft, nullptr, -box / 2.0, -box / 2.0);
    pixman_f_transform_rotate(&ft, nullptr, c, -s);
    pixman_f_transform_translate(&ft, nullptr, kRotated / 2.0, kRotated / 2.0);
    pixman_transform transform;
    pixman_transform_from_pixman_f_transform(&transform, &ft);
    pixman_image_set_transform(pSource.image, &transform);
    pixman_image_set_filter(pSource.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    const float x = (kScreenW - kRotated) / 2.0f, y = (kScreenH - kRotated) / 2.0f;
    RunAgainstPixman(
        state, kRotated * kRotated,
        [&] {
            screen->BltRotated(source.get(), x, y, Rect(0, 0, kRotated, kRotated), Rect(0, 0, kScreenW, kScreenH),
                               Rgba::White, 0, kAngle, kRotated / 2.0f, kRotated / 2.0f);
        },
        "rotated over",
        [&] {
            pixman_image_composite32(PIXMAN_OP_OVER, pSource.image, nullptr, pScreen.image, 0, 0, 0, 0, boxX, boxY,
                                     box, box);
        });
}
BENCHMARK(BM_RotatedBlit)->Unit(benchmark::kMicrosecond);

// --- The limits themselves, for the same bytes.

void BM_MemcpyFullScreen(benchmark::State& state) {
    std::vector<uint32_t> from(kScreenW * kScreenH, 0xFF102030), to(kScreenW * kScreenH);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kScreenW * kScreenH);
    state.SetBytesProcessed(state.iterations() * kScreenW * kScreenH * 4);
}
BENCHMARK(BM_MemcpyFullScreen)->Unit(benchmark::kMicrosecond);

void BM_MemcpySprites(benchmark::State& state) {
    std::vector<uint32_t> sprite(kSprite * kSprite, 0xFF102030), screen(kScreenW * kScreenH);
    const auto positions = SpritePositions();
    for (auto _ : state) {
        for (const auto& [x, y] : positions)
            for (int row = 0; row < kSprite; ++row)
                std::memcpy(&screen[static_cast<size_t>(y + row) * kScreenW + x], &sprite[row * kSprite],
                            kSprite * sizeof(uint32_t));
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSprites * kSprite * kSprite);
}
BENCHMARK(BM_MemcpySprites)->Unit(benchmark::kMicrosecond);

void BM_PixmanOverFullScreen(benchmark::State& state) {
    PixmanImage pSource(kScreenW, kScreenH, Premultiplied(DiscPixels(kScreenW, kScreenH)));
    PixmanImage pScreen = PixmanOpaqueScreen();
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, pSource.image, nullptr, pScreen.image, 0, 0, 0, 0, 0, 0, kScreenW,
                                 kScreenH);
    state.SetItemsProcessed(state.iterations() * kScreenW * kScreenH);
}
BENCHMARK(BM_PixmanOverFullScreen)->Unit(benchmark::kMicrosecond);

void BM_PixmanOverSprites(benchmark::State& state) {
    PixmanImage pSprite(kSprite, kSprite, Premultiplied(DiscPixels(kSprite, kSprite)));
    PixmanImage pScreen = PixmanOpaqueScreen();
    const auto positions = SpritePositions();
    for (auto _ : state)
        for (const auto& [x, y] : positions)
            pixman_image_composite32(PIXMAN_OP_OVER, pSprite.image, nullptr, pScreen.image, 0, 0, 0, 0, x, y, kSprite,
                                     kSprite);
    state.SetItemsProcessed(state.iterations() * kSprites * kSprite * kSprite);
}
BENCHMARK(BM_PixmanOverSprites)->Unit(benchmark::kMicrosecond);

}  // namespace

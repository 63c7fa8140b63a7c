// Software drawing of memory images on an 800 x 600 ARGB screen, measured
// against pixman doing the same work on the same content in the same run.
//
// Each content class is one contest: every iteration times one call of ours
// and one call of pixman's, in alternating order, so that both meet the same
// machine load; the class's figure is the ratio of the median times (ours /
// pixman throughput, above 1 is faster).  Each class runs once per
// instruction-set level of our kernels that this processor has.  A summary
// table of every class and its ratio closes the output.
//
// Content is what a game draws: soft-edged sprites (a quarter of their pixels
// translucent), a half-transparent full-screen overlay, a translucent fill,
// additive glows, sprites fading out (drawn with a translucent colour),
// drawing onto a screen that has alpha, and the classic full-screen, solid
// fill and rotated cases.  memcpy of the same bytes is shown as the ceiling.
//
// pixman picks its own instruction set at its first use, once per process,
// so every column meets pixman at its best level unless PIXMAN_DISABLE
// (pixman's own switch, read from the environment) holds it back: the
// summary says which.  For a like-for-like SSE2 column run
//   PIXMAN_DISABLE="ssse3 avx2" memory_image_bench --benchmark_filter=/sse2
// (scripts/bench does).  On the x86-64 machine these figures were taken on,
// pixman's throughput on every class is the same with and without that
// switch, while disabling its SSE2 level as well makes it 3-5x slower: its
// SSE2 code is its best for this work, so both SSE2 comparisons agree.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/blend_rows.h"
#include "framework/graphics/memory_image.h"

namespace {

using Pyxa::MemoryImage;
using Pyxa::Rect;
using Pyxa::Rgba;
using Pyxa::SimdLevel;

constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kSprite = 64, kSprites = 200;
constexpr int kGlow = 96, kGlows = 60;
constexpr int kRotated = 256;
constexpr double kAngle = 0.5;
constexpr uint32_t kScreenColour = 0xFF203040;
constexpr uint32_t kScreenWithAlpha = 0x80203040;

// --- Content.

// A disc: opaque inside, a translucent rim six pixels wide, transparent
// outside.  At 64 x 64 about a quarter of the pixels are translucent.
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

// A glow: warm colour whose alpha falls off with the square of the distance
// from the centre; translucent nearly everywhere.
std::vector<uint32_t> GlowPixels(int size) {
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    const double c = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double t = std::clamp(1.0 - std::hypot(x + 0.5 - c, y + 0.5 - c) / c, 0.0, 1.0);
            pixels[static_cast<size_t>(y) * size + x] = static_cast<uint32_t>(t * t * 255) << 24 | 0xFFC878;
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

uint32_t PremultipliedPixel(uint32_t p) { return Premultiplied({p})[0]; }

std::unique_ptr<MemoryImage> MakeImage(int w, int h, const std::vector<uint32_t>& pixels) {
    auto image = std::make_unique<MemoryImage>(nullptr);
    image->SetBits(pixels.data(), w, h, true);
    return image;
}

std::unique_ptr<MemoryImage> Screen(uint32_t pixel) {
    return MakeImage(kScreenW, kScreenH, std::vector<uint32_t>(kScreenW * kScreenH, pixel));
}

// Positions of count images of size n, the same for every run.
std::vector<std::pair<int, int>> Positions(int count, int n) {
    std::vector<std::pair<int, int>> positions;
    uint32_t state = 12345;
    for (int i = 0; i < count; ++i) {
        state = state * 214013 + 2531011;
        const int x = static_cast<int>((state >> 16) % (kScreenW - n));
        state = state * 214013 + 2531011;
        const int y = static_cast<int>((state >> 16) % (kScreenH - n));
        positions.emplace_back(x, y);
    }
    return positions;
}

// pixman images over their own buffers.
struct PixmanImage {
    std::vector<uint32_t> pixels;
    pixman_image_t* image = nullptr;
    PixmanImage(int w, int h, std::vector<uint32_t> p, pixman_format_code_t format = PIXMAN_a8r8g8b8)
        : pixels(std::move(p)) {
        image = pixman_image_create_bits(format, w, h, pixels.data(), w * 4);
    }
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
    ~PixmanImage() { pixman_image_unref(image); }
};

// pixman's screen: opaque screens are x8r8g8b8, screens with alpha a8r8g8b8
// holding the premultiplied colour.
std::unique_ptr<PixmanImage> PixmanScreen(uint32_t pixel) {
    const bool opaque = (pixel >> 24) == 255;
    return std::make_unique<PixmanImage>(kScreenW, kScreenH,
                                         std::vector<uint32_t>(kScreenW * kScreenH, PremultipliedPixel(pixel)),
                                         opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8);
}

// --- Contests: one call of ours and one of pixman's doing the same work.

struct Contest {
    double pixelsPerCall = 0;
    std::function<void()> ours;
    std::function<void()> pixman;
};

// count images of w x h drawn at fixed places with our colour and mode, and by
// pixman with op and (when maskAlpha is below 0xFFFF) a solid mask of that alpha.
Contest ImagesOnScreen(const std::vector<uint32_t>& pixels, int w, int h, int count, uint32_t screenPixel,
                       const Rgba& colour, int mode, pixman_op_t op, uint16_t maskAlpha = 0xFFFF) {
    auto image = std::shared_ptr<MemoryImage>(MakeImage(w, h, pixels));
    auto screen = std::shared_ptr<MemoryImage>(Screen(screenPixel));
    auto pImage = std::make_shared<PixmanImage>(w, h, Premultiplied(pixels));
    auto pScreen = std::shared_ptr<PixmanImage>(PixmanScreen(screenPixel));
    const pixman_color_t maskColour{0, 0, 0, maskAlpha};
    pixman_image_t* mask = maskAlpha == 0xFFFF ? nullptr : pixman_image_create_solid_fill(&maskColour);
    auto maskHolder = std::shared_ptr<pixman_image_t>(mask, [](pixman_image_t* m) {
        if (m) pixman_image_unref(m);
    });
    const auto positions = count == 1 ? std::vector<std::pair<int, int>>{{0, 0}} : Positions(count, std::max(w, h));
    Contest c;
    c.pixelsPerCall = static_cast<double>(count) * w * h;
    c.ours = [=] {
        for (const auto& [x, y] : positions) screen->Blt(image.get(), x, y, Rect(0, 0, w, h), colour, mode);
    };
    c.pixman = [=] {
        for (const auto& [x, y] : positions)
            pixman_image_composite32(op, pImage->image, maskHolder.get(), pScreen->image, 0, 0, 0, 0, x, y, w, h);
    };
    return c;
}

Contest SoftSprites(uint32_t screenPixel) {
    return ImagesOnScreen(DiscPixels(kSprite, kSprite), kSprite, kSprite, kSprites, screenPixel, Rgba::White, 0,
                          PIXMAN_OP_OVER);
}

Contest FadingSprites() {
    return ImagesOnScreen(DiscPixels(kSprite, kSprite), kSprite, kSprite, kSprites, kScreenColour,
                          Rgba(255, 255, 255, 128), 0, PIXMAN_OP_OVER, 0x8080);
}

Contest Glows() {
    return ImagesOnScreen(GlowPixels(kGlow), kGlow, kGlow, kGlows, kScreenColour, Rgba::White, 2, PIXMAN_OP_ADD);
}

Contest Overlay(uint32_t screenPixel) {
    return ImagesOnScreen(std::vector<uint32_t>(kScreenW * kScreenH, 0x80102040), kScreenW, kScreenH, 1, screenPixel,
                          Rgba::White, 0, PIXMAN_OP_OVER);
}

Contest FullScreenDisc(uint32_t screenPixel) {
    return ImagesOnScreen(DiscPixels(kScreenW, kScreenH), kScreenW, kScreenH, 1, screenPixel, Rgba::White, 0,
                          PIXMAN_OP_OVER);
}

Contest Fill(const Rgba& colour, pixman_op_t op) {
    auto screen = std::shared_ptr<MemoryImage>(Screen(kScreenColour));
    auto pScreen = std::shared_ptr<PixmanImage>(PixmanScreen(kScreenColour));
    const auto wide = [](int c, int a) { return static_cast<uint16_t>(c * a / 255 * 257); };
    const pixman_color_t pColour{wide(colour.red, colour.alpha), wide(colour.green, colour.alpha),
                                 wide(colour.blue, colour.alpha), static_cast<uint16_t>(colour.alpha * 257)};
    const pixman_box32_t box{0, 0, kScreenW, kScreenH};
    Contest c;
    c.pixelsPerCall = kScreenW * kScreenH;
    c.ours = [=] { screen->FillRect(Rect(0, 0, kScreenW, kScreenH), colour, 0); };
    c.pixman = [=] { pixman_image_fill_boxes(op, pScreen->image, &pColour, 1, &box); };
    return c;
}

// A 256 x 256 image rotated by half a radian, bilinear, centred on the screen.
Contest Rotated() {
    const auto disc = DiscPixels(kRotated, kRotated);
    auto source = std::shared_ptr<MemoryImage>(MakeImage(kRotated, kRotated, disc));
    auto screen = std::shared_ptr<MemoryImage>(Screen(kScreenColour));
    auto pSource = std::make_shared<PixmanImage>(kRotated, kRotated, Premultiplied(disc));
    auto pScreen = std::shared_ptr<PixmanImage>(PixmanScreen(kScreenColour));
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
    pixman_image_set_transform(pSource->image, &transform);
    pixman_image_set_filter(pSource->image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    const float x = (kScreenW - kRotated) / 2.0f, y = (kScreenH - kRotated) / 2.0f;
    Contest contest;
    contest.pixelsPerCall = kRotated * kRotated;
    contest.ours = [=] {
        screen->BltRotated(source.get(), x, y, Rect(0, 0, kRotated, kRotated), Rect(0, 0, kScreenW, kScreenH),
                           Rgba::White, 0, kAngle, kRotated / 2.0f, kRotated / 2.0f);
    };
    contest.pixman = [=] {
        pixman_image_composite32(PIXMAN_OP_OVER, pSource->image, nullptr, pScreen->image, 0, 0, 0, 0, boxX, boxY, box,
                                 box);
    };
    return contest;
}

struct ContentClass {
    const char* name;
    std::function<Contest()> make;
};

const std::vector<ContentClass>& Classes() {
    static const std::vector<ContentClass> classes = {
        {"soft sprites 64x64", [] { return SoftSprites(kScreenColour); }},
        {"half-transparent overlay", [] { return Overlay(kScreenColour); }},
        {"translucent fill", [] { return Fill(Rgba(16, 128, 240, 128), PIXMAN_OP_OVER); }},
        {"glows (additive)", [] { return Glows(); }},
        {"fading sprites (colour alpha)", [] { return FadingSprites(); }},
        {"soft sprites, screen with alpha", [] { return SoftSprites(kScreenWithAlpha); }},
        {"overlay, screen with alpha", [] { return Overlay(kScreenWithAlpha); }},
        {"full-screen disc", [] { return FullScreenDisc(kScreenColour); }},
        {"full-screen disc, screen with alpha", [] { return FullScreenDisc(kScreenWithAlpha); }},
        {"solid fill", [] { return Fill(Rgba(16, 128, 240), PIXMAN_OP_SRC); }},
        {"rotated blit 256x256", [] { return Rotated(); }},
    };
    return classes;
}

const char* LevelName(SimdLevel level) {
    switch (level) {
        case SimdLevel::kScalar:
            return "scalar";
        case SimdLevel::kSse2:
            return "sse2";
        case SimdLevel::kAvx2:
            return "avx2";
    }
    return "?";
}

// --- Measurement.

struct Outcome {
    double oursPerSecond = 0, pixmanPerSecond = 0;
};
std::map<std::string, std::map<SimdLevel, Outcome>>& Outcomes() {
    static std::map<std::string, std::map<SimdLevel, Outcome>> outcomes;
    return outcomes;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void RunContest(benchmark::State& state, const ContentClass& content, SimdLevel level) {
    using Clock = std::chrono::steady_clock;
    const SimdLevel before = Pyxa::UseSimdLevel(level);
    Contest contest = content.make();
    contest.ours();  // builds our caches and warms both
    contest.pixman();
    std::vector<double> ours, pixman;
    bool oursFirst = true;
    for (auto _ : state) {
        const auto timed = [](const std::function<void()>& fn) {
            const auto start = Clock::now();
            fn();
            benchmark::ClobberMemory();
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        double o = 0, p = 0;
        if (oursFirst) {
            o = timed(contest.ours);
            p = timed(contest.pixman);
        } else {
            p = timed(contest.pixman);
            o = timed(contest.ours);
        }
        oursFirst = !oursFirst;
        ours.push_back(o);
        pixman.push_back(p);
        state.SetIterationTime(o);
    }
    Pyxa::UseSimdLevel(before);
    const double oursMedian = Median(ours), pixmanMedian = Median(pixman);
    if (oursMedian <= 0 || pixmanMedian <= 0) return;
    Outcome outcome{contest.pixelsPerCall / oursMedian, contest.pixelsPerCall / pixmanMedian};
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * contest.pixelsPerCall));
    state.counters["pixman_px/s"] = outcome.pixmanPerSecond;
    state.counters["x_pixman"] = outcome.oursPerSecond / outcome.pixmanPerSecond;
    Outcomes()[content.name][level] = outcome;
}

void PrintSummary() {
    std::vector<SimdLevel> levels;
    for (SimdLevel level : {SimdLevel::kAvx2, SimdLevel::kSse2, SimdLevel::kScalar})
        if (Pyxa::BlendRowsAt(level)) levels.push_back(level);
    std::printf("\n%-37s", "Content class (Mpx/s; ours / pixman)");
    for (SimdLevel level : levels) std::printf("  %-24s", LevelName(level));
    std::printf("\n");
    for (const ContentClass& content : Classes()) {
        const auto found = Outcomes().find(content.name);
        if (found == Outcomes().end()) continue;
        std::printf("%-37s", content.name);
        for (SimdLevel level : levels) {
            const auto it = found->second.find(level);
            if (it == found->second.end()) {
                std::printf("  %-24s", "-");
                continue;
            }
            const Outcome& o = it->second;
            char cell[64];
            std::snprintf(cell, sizeof cell, "%.0f / %.0f = %.2fx", o.oursPerSecond / 1e6, o.pixmanPerSecond / 1e6,
                          o.oursPerSecond / o.pixmanPerSecond);
            std::printf("  %-24s", cell);
        }
        std::printf("\n");
    }
    const char* pixmanDisabled = std::getenv("PIXMAN_DISABLE");
    std::printf("(medians of alternating calls of ours and pixman's; the program draws with %s;\n",
                LevelName(Pyxa::BestSimdLevel()));
    if (pixmanDisabled && *pixmanDisabled)
        std::printf(" pixman with PIXMAN_DISABLE=\"%s\")\n", pixmanDisabled);
    else
        std::printf(" pixman at its own best level in every column)\n");
}

// --- The ceiling: memcpy of the same bytes.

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
    const auto positions = Positions(kSprites, kSprite);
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

}  // namespace

int main(int argc, char** argv) {
    for (const ContentClass& content : Classes())
        for (SimdLevel level : {SimdLevel::kAvx2, SimdLevel::kSse2, SimdLevel::kScalar})
            if (Pyxa::BlendRowsAt(level))
                benchmark::RegisterBenchmark((std::string(content.name) + "/" + LevelName(level)).c_str(),
                                             [&content, level](benchmark::State& state) {
                                                 RunContest(state, content, level);
                                             })
                    ->UseManualTime()
                    ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    PrintSummary();
    benchmark::Shutdown();
    return 0;
}

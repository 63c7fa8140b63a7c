// A busy effects frame: 25 looping emitters keep about 2,000 particles alive
// on an 800 x 600 screen, each particle a soft 16 x 16 tile of a 2 x 2
// sparkle strip, scaled and drawn additively with its life envelope; on the
// 3D display the particles also spin (the 2D path has no scaled-and-rotated
// draw, so there they keep their angle at 0).  A frame is one system update
// plus the draw of every particle onto the display's screen image.
//
// Each reference draws the same particles, already updated, straight
// through the framework with the same blit per particle, so the difference
// is what emitters, the envelope and the shared strip cost.  Times are
// milliseconds per frame; the goal is under 1.5 ms on one core.  The
// update alone is measured apart, as the engine's own share of a frame, and
// the frame with every particle drawn by itself shows what batching saves.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/overlays/engine_host.h"
#include "engine/effects/particle_system.h"
#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/display_image_set.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/fake_display_host.h"
#include "platform/random.h"

namespace {

constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kTile = 16;
constexpr int kEmitters = 25;

// The engine on a windowed 800 x 600 display (dummy video driver), in 2D or 3D mode.
class ScreenHost : public EngineHost {
public:
    explicit ScreenHost(bool threeD) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        displayHost.width = kScreenW;
        displayHost.height = kScreenH;
        displayHost.imageHost = &images;
        images.SetDisplay(&display);
        display.Set3D(threeD);
        ready = display.Init(nullptr, true) == Pyxa::DDInterface::RESULT_OK && display.Is3D() == threeD;
    }
    ~ScreenHost() override { images.SetDisplay(nullptr); }
    int ScreenWidth() const override { return kScreenW; }
    int ScreenHeight() const override { return kScreenH; }
    KrRect GameArea() const override { return KrRect{0, 0, kScreenW, kScreenH}; }
    KrRect VisibleArea() const override { return GameArea(); }
    Pyxa::DDInterface* Display() const override { return const_cast<Pyxa::DDInterface*>(&display); }
    bool IsHardware3DOn() const override { return display.Is3D(); }

    Pyxa::testing::FakeDisplayHost displayHost;
    Pyxa::DisplayImageSet images;
    Pyxa::DDInterface display{&displayHost};
    bool ready = false;
};

// Four soft glows of different colours in a 2 x 2 grid.
std::vector<std::uint32_t> SparklePixels() {
    const int w = 2 * kTile, h = 2 * kTile;
    const std::uint32_t colours[4] = {0xFFE080u, 0x80C0FFu, 0xA0FF90u, 0xFF90D0u};
    std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int tile = (y / kTile) * 2 + x / kTile;
            const double d = std::hypot(x % kTile + 0.5 - kTile / 2.0, y % kTile + 0.5 - kTile / 2.0) / (kTile / 2.0);
            const double a = std::clamp(1.0 - d, 0.0, 1.0);
            pixels[static_cast<size_t>(y) * w + x] = static_cast<std::uint32_t>(a * a * 255) << 24 | colours[tile];
        }
    return pixels;
}

class Spark : public KrParticleKind<Spark> {
public:
    Spark() {
        envelope = true;
        additive = true;
    }
};

// A fountain of sparkles: three a update, living 20 to 34 updates.
class Fountain : public KrEmitterPreset<Fountain> {
public:
    explicit Fountain(bool spin) {
        params.loop = true;
        params.period = 1;
        params.count = 3;
        params.spread = 12;
        params.randomFrame = true;
        params.uniformScale = true;
        params.low.vx = -2.5;
        params.high.vx = 2.5;
        params.low.vy = -5;
        params.high.vy = -1;
        params.low.ay = params.high.ay = 0.2;
        params.low.sx = 0.6;
        params.high.sx = 1.6;
        params.low.dsx = -0.03;
        params.high.dsx = 0;
        params.low.rot = 0;
        params.high.rot = spin ? 360 : 0;
        params.low.drot = -12;
        params.high.drot = 12;
        params.low.life = 20;
        params.high.life = 34;
        params.low.alpha = params.high.alpha = 100;
    }
    Fountain(const Fountain& other) = default;
};

struct Scene {
    explicit Scene(bool threeD) : host(threeD), fountain(threeD) {
        platform::SeedRandom(12345);
        KrOverlay::ResetDisplayState();
        const std::vector<std::uint32_t> pixels = SparklePixels();
        strip.CreateImage(2 * kTile, 2 * kTile, true, true);
        strip.GetImage()->transparencyForced = false;
        strip.GetImage()->SetBits(pixels.data(), 2 * kTile, 2 * kTile, true);
        strip.SetTiles(4, 2, 2);
        for (int i = 0; i < kEmitters; ++i)
            KrParticleSystem::AddEmitter(spark, fountain, system, &strip, 60 + (i % 5) * 170, 120 + (i / 5) * 100);
        for (int i = 0; i < 60; ++i) system.Update();  // the fountains reach their steady state
    }
    ~Scene() { KrOverlay::ResetDisplayState(); }

    void EndFrame() {
        if (host.display.Is3D()) host.display.GetD3D()->EndScene();
    }
    Pyxa::Image* Screen() { return host.display.GetScreenImage(); }

    ScreenHost host;
    ScopedEngineHost installed{&host};
    KrTiledOverlay strip{31};
    Spark spark;
    Fountain fountain;
    KrParticleSystem system{6};
};

// Frames of one system update and one draw of every particle by drawParticles.
template <typename DrawParticles>
void UpdatedFrames(benchmark::State& state, bool threeD, DrawParticles drawParticles) {
    Scene scene(threeD);
    if (!scene.host.ready) {
        state.SkipWithError("the display could not be set up");
        return;
    }
    Pyxa::Graphics g(scene.Screen());
    for (auto _ : state) {
        scene.system.Update();
        drawParticles(scene.system, g);
        scene.EndFrame();
    }
    state.counters["live_particles"] = static_cast<double>(scene.system.LiveParticleCount());
}

void ParticleFrame(benchmark::State& state, bool threeD) {
    UpdatedFrames(state, threeD, [](KrParticleSystem& system, Pyxa::Graphics& g) { system.Draw(g); });
}

// The frame as it was before particles were batched: each particle drawn
// through its own Draw, one framework call apiece.
void ParticleFrameOneByOne(benchmark::State& state, bool threeD) {
    UpdatedFrames(state, threeD, [](KrParticleSystem& system, Pyxa::Graphics& g) {
        for (const auto& emitter : system.Emitters())
            for (const auto& particle : emitter->Particles()) particle->Draw(g);
    });
}

// The same particles, already updated, drawn by hand through the framework.
void FrameworkReference(benchmark::State& state, bool threeD) {
    Scene scene(threeD);
    if (!scene.host.ready) {
        state.SkipWithError("the display could not be set up");
        return;
    }
    Pyxa::Graphics g(scene.Screen());
    Pyxa::DDImage* image = scene.strip.GetImage();
    std::vector<const ParticleState*> states;
    for (const auto& emitter : scene.system.Emitters())
        for (const auto& particle : emitter->Particles()) states.push_back(&particle->state);
    for (auto _ : state) {
        for (const ParticleState* s : states) {
            const Pyxa::Rect src((s->frame % 2) * kTile, (s->frame / 2) * kTile, kTile, kTile);
            const int w = static_cast<int>(kTile * s->sx), h = static_cast<int>(kTile * s->sy);
            const int x = static_cast<int>(s->x) - w / 2, y = static_cast<int>(s->y) - h / 2;
            g.SetColor(Pyxa::Rgba(255, 255, 255, 255 - (100 - s->alpha) * 255 / 100));
            g.SetTintImages(true);
            g.SetDrawMode(2);
            if (threeD)
                g.DrawImageStretchedRotated(image, x + w / 2, y + h / 2, w, h,
                                            std::trunc(s->rot) * 3.141592654 / 180.0, &src);
            else
                g.DrawImageStretched(image, Pyxa::Rect(x, y, w, h), src);
        }
        g.SetTintImages(false);
        g.SetDrawMode(0);
        scene.EndFrame();
    }
    state.counters["live_particles"] = static_cast<double>(states.size());
}

// The engine's own share: the system update alone (emission, random starts,
// motion, drag and envelope of every particle), nothing drawn.
void BM_ParticleUpdateOnly(benchmark::State& state) {
    Scene scene(false);
    for (auto _ : state) scene.system.Update();
    state.counters["live_particles"] = static_cast<double>(scene.system.LiveParticleCount());
}

void BM_ParticleFrame3D(benchmark::State& state) { ParticleFrame(state, true); }
void BM_FrameworkReference3D(benchmark::State& state) { FrameworkReference(state, true); }
void BM_ParticleFrameOneByOne3D(benchmark::State& state) { ParticleFrameOneByOne(state, true); }
void BM_ParticleFrameOneByOne2D(benchmark::State& state) { ParticleFrameOneByOne(state, false); }
void BM_ParticleFrame2D(benchmark::State& state) { ParticleFrame(state, false); }
void BM_FrameworkReference2D(benchmark::State& state) { FrameworkReference(state, false); }
BENCHMARK(BM_ParticleUpdateOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleFrame3D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleFrameOneByOne3D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameworkReference3D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleFrame2D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleFrameOneByOne2D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameworkReference2D)->Unit(benchmark::kMillisecond);

}  // namespace

// Particles drawn in batches give every pixel, and leave the strips and the
// drawing context, exactly as each particle drawn by itself does, on the 3D
// path and on the 2D surface road, whatever mixture of particles the batch
// must leave to their own draws.

#include "engine/effects/particle_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/effects/particle_system.h"
#include "engine/overlays/testing/fake_engine_host.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/d3d_display.h"
#include "platform/clock.h"
#include "platform/ddraw_present.h"
#include "platform/random.h"

namespace {

constexpr int kBatchW = 160, kBatchH = 120;
constexpr int kTile = 8;

class ScreenHost : public engine_testing::FakeEngineHost {
public:
    Pyxa::DDInterface* Display() const override { return display; }
    Pyxa::DDInterface* display = nullptr;
};

// A 2 x 2 sheet of soft glows in four colours.
std::vector<std::uint32_t> SheetPixels() {
    const std::uint32_t colours[4] = {0xFFE080u, 0x80C0FFu, 0xA0FF90u, 0xFF90D0u};
    std::vector<std::uint32_t> pixels(4 * kTile * kTile);
    for (int y = 0; y < 2 * kTile; ++y)
        for (int x = 0; x < 2 * kTile; ++x) {
            const double d = std::hypot(x % kTile + 0.5 - kTile / 2.0, y % kTile + 0.5 - kTile / 2.0) / (kTile / 2.0);
            const auto a = static_cast<std::uint32_t>(std::clamp(1.0 - d, 0.0, 1.0) * 255);
            pixels[static_cast<size_t>(y * 2 * kTile + x)] = a << 24 | colours[(y / kTile) * 2 + x / kTile];
        }
    return pixels;
}

class Spark : public KrParticleKind<Spark> {
public:
    Spark() { envelope = true; }
};

// A kind with a draw of its own: it darkens its strip first.
class Ember : public KrParticleKind<Ember> {
public:
    void Draw(Pyxa::Graphics& g) override {
        if (strip != nullptr) strip->SetDarkness(30);
        KrParticle::Draw(g);
        if (strip != nullptr) strip->SetDarkness(0);
    }
};

// Off the 3D path turned particles draw nothing, so there they do not spin.
class Fountain : public KrEmitterPreset<Fountain> {
public:
    explicit Fountain(bool spin) {
        params.loop = true;
        params.period = 1;
        params.count = 2;
        params.spread = 10;
        params.randomFrame = true;
        params.low.vx = -2;
        params.high.vx = 2;
        params.low.vy = -3;
        params.high.vy = 1;
        params.low.sx = params.low.sy = 0.5;
        params.high.sx = params.high.sy = 2.5;
        params.low.dsx = params.low.dsy = -0.02;
        params.low.rot = spin ? -400 : 0;
        params.high.rot = spin ? 400 : 0;
        params.low.drot = spin ? -9 : 0;
        params.high.drot = spin ? 9 : 0;
        params.low.life = 15;
        params.high.life = 30;
        params.low.alpha = 20;
        params.high.alpha = 100;
    }
    Fountain(const Fountain& other) = default;
};

// A preset with a draw of its own: a mark at the emitter, then its particles.
class MarkedFountain : public KrEmitterPreset<MarkedFountain> {
public:
    explicit MarkedFountain(const Fountain& f) { params = f.params; }
    MarkedFountain(const MarkedFountain& other) = default;
    void Draw(Pyxa::Graphics& g) override {
        Mark(g);
        for (const auto& p : Particles()) p->Draw(g);
    }
    void Mark(Pyxa::Graphics& g) const {
        g.SetColor(Pyxa::Rgba(20, 240, 90, 160));
        g.FillRect(x - 12, y - 12, 24, 24);
    }
};

struct Variation {
    const char* name;
    bool ownClip = false;        // the main strip clips to its own rectangle
    bool visibleOnly = false;    // and to a smaller visible area
    bool shake = false;          // the screen shakes
    bool tinting = false;        // the context tints images when the draw starts
    int translate = 0;           // the context is translated
    bool mixture = false;        // particles the batch leaves to their own draws
    bool throughDisplay = false; // drawn by DrawAll, the system tinted
    bool animating = false;      // the main strip plays its tiles
};

// Shown on the display in place of the system, drawing its particles one by one.
class OneByOne : public KrOverlay {
public:
    explicit OneByOne(KrParticleSystem& system) : KrOverlay(kBackLayer), system_(system) {}
    void Draw(Pyxa::Graphics& g) override {
        for (const auto& emitter : system_.Emitters()) {
            if (const auto* marked = dynamic_cast<const MarkedFountain*>(emitter.get())) marked->Mark(g);
            for (const auto& p : emitter->Particles()) p->Draw(g);
        }
    }

private:
    KrParticleSystem& system_;
};

// What a draw leaves behind: the frame, the strips' attributes and the context's state.
struct Drawn {
    std::vector<std::uint32_t> frame;
    std::vector<long long> strips;
    Pyxa::Rect clip;
    Pyxa::Rgba colour;
    bool tinting = false;
    int mode = 0;
};

void Record(KrTiledOverlay& strip, std::vector<long long>& out) {
    const KrRect s = strip.GetSourceRect();
    out.insert(out.end(), {strip.GetX(), strip.GetY(), strip.GetTint(), strip.GetAngle(), strip.IsAdditive(),
                           strip.GetCurrentTile(), s.left, s.top, s.right, s.bottom,
                           std::llround(strip.GetScaleX() * 1e6), std::llround(strip.GetScaleY() * 1e6)});
}

Drawn DrawParticles(bool threeD, bool batched, const Variation& v) {
    Pyxa::testing::D3DDisplay d(kBatchW, kBatchH, threeD);
    EXPECT_TRUE(d.Ready());
    ScreenHost host;
    host.display = &d.Display();
    host.hardware3D = threeD;
    host.screenWidth = kBatchW, host.screenHeight = kBatchH;
    host.gameArea = host.visibleArea = KrRect{0, 0, kBatchW, kBatchH};
    if (v.visibleOnly) host.visibleArea = KrRect{0, 30, kBatchW, kBatchH};
    ScopedEngineHost installed(&host);
    KrOverlay::ResetDisplayState();
    platform::ScopedManualClock clock(0);
    const std::int32_t steps[2][2] = {{0, 0}, {3, -2}};
    if (v.shake) {
        KrOverlay::StartScreenShake(steps, 2, 10);
        KrOverlay::StepScreenShake();
    }
    platform::SeedRandom(777);

    const std::vector<std::uint32_t> pixels = SheetPixels();
    KrTiledOverlay sheet(31), mirrored(31);
    for (KrTiledOverlay* strip : {&sheet, &mirrored}) {
        strip->CreateImage(2 * kTile, 2 * kTile, true, true);
        strip->GetImage()->transparencyForced = false;
        strip->GetImage()->SetBits(pixels.data(), 2 * kTile, 2 * kTile, true);
        strip->SetTiles(4, 2, 2);
    }
    mirrored.SetMirrored(true);
    if (v.ownClip) sheet.SetClipRect(KrRect{20, 10, 130, 100});
    if (v.animating) {
        sheet.SetSequence(std::vector<std::int32_t>{3, 2, 1, 0});
        sheet.Play(0, false);
    }

    Spark spark, glow;
    glow.additive = true;
    Ember ember;
    Fountain fountain(threeD);
    KrParticleSystem system;
    KrParticleSystem::AddEmitter(spark, fountain, system, &sheet, 40, 60);
    KrParticleSystem::AddEmitter(glow, fountain, system, &sheet, 110, 50);
    if (v.mixture) {
        KrParticleSystem::AddEmitter(spark, MarkedFountain(fountain), system, &sheet, 105, 45);
        KrParticleSystem::AddEmitter(ember, fountain, system, &sheet, 80, 90);
        KrParticleSystem::AddEmitter(glow, fountain, system, &sheet, 100, 80);
    }
    for (int i = 0; i < 25; ++i) system.Update();

    if (v.mixture) {
        int n = 0;
        for (const auto& emitter : system.Emitters())
            for (const auto& p : emitter->Particles()) {
                ++n;
                if (n % 4 == 0) p->additive = !p->additive;
                if (n % 5 == 0) p->state.sx = p->state.sy = 1.0;  // unscaled: blitted or turned
                if (n % 6 == 0) p->state.frame = n % 12 == 0 ? -1 : 9;  // no such tile: the last one stays
                if (n % 7 == 0) p->state.alpha = 0;
                if (n % 8 == 0) p->state.alpha = 140;  // out of range: the transparency stays
                if (n % 9 == 0) p->strip = &mirrored;
                if (n % 11 == 0) p->strip = nullptr;
                if (n % 13 == 0) p->state.rot = 0;
            }
    }

    Pyxa::Graphics g(d.Display().GetScreenImage());
    g.SetColor(Pyxa::Rgba(200, 100, 50, 180));
    g.SetTintImages(v.tinting);
    g.Translate(v.translate, v.translate);
    OneByOne alone(system);
    if (v.throughDisplay) {
        KrOverlay& shown = batched ? static_cast<KrOverlay&>(system) : alone;
        shown.SetTint(0xFFC08040u);
        shown.Show();
        KrOverlay::DrawAll(g);
        shown.Hide();
    } else if (batched) {
        system.Draw(g);
    } else {
        alone.Draw(g);
    }

    Drawn out;
    out.frame = threeD ? d.Frame() : platform::ddraw::ReadSurface(d.Display().GetDrawSurface()).pixels;
    Record(sheet, out.strips);
    Record(mirrored, out.strips);
    out.clip = g.clip;
    out.colour = g.GetColor();
    out.tinting = g.GetTintImages();
    out.mode = g.GetDrawMode();
    KrOverlay::ResetDisplayState();
    return out;
}

TEST(ParticleBatch, DrawsEveryPixelAsTheParticlesDrawnOneByOne) {
    Variation variations[] = {
        {"plain"},
        {"own clip cut to the visible area", true, true},
        {"shaking, translated, tinting context", false, false, true, true, 5},
        {"mixture", false, false, false, false, 0, true},
        {"mixture with own clip and shake", true, false, true, true, -3, true},
        {"drawn by the display in its tint", false, false, false, false, 0, true, true},
        {"animating strip", false, false, false, false, 0, false, false, true},
    };
    for (bool threeD : {true, false}) {
        for (const Variation& v : variations) {
            SCOPED_TRACE(std::string(threeD ? "3D, " : "2D, ") + v.name);
            const Drawn alone = DrawParticles(threeD, false, v);
            const Drawn batched = DrawParticles(threeD, true, v);
            ASSERT_EQ(alone.frame.size(), static_cast<size_t>(kBatchW * kBatchH));
            EXPECT_EQ(batched.frame, alone.frame);
            EXPECT_EQ(batched.strips, alone.strips);
            EXPECT_EQ(batched.clip, alone.clip);
            EXPECT_EQ(batched.colour, alone.colour);
            EXPECT_EQ(batched.tinting, alone.tinting);
            EXPECT_EQ(batched.mode, alone.mode);
            // The game area is the clip every draw leaves behind.
            if (v.translate == 0) {
                EXPECT_EQ(batched.clip, Pyxa::Rect(0, 0, kBatchW, kBatchH));
            }
        }
    }
}

TEST(ParticleBatch, ParticlesDrawn) {
    // The frames above are not empty: the scene draws particles on both paths.
    for (bool threeD : {true, false}) {
        const Drawn drawn = DrawParticles(threeD, true, Variation{"plain"});
        const size_t lit = static_cast<size_t>(std::count_if(drawn.frame.begin(), drawn.frame.end(),
                                                             [](std::uint32_t p) { return (p & 0xFFFFFF) != 0; }));
        EXPECT_GT(lit, 1000u) << threeD;
    }
}

TEST(ParticleBatch, OnlyKindsAndPresetsWithoutADrawOfTheirOwnAreBatched) {
    EXPECT_TRUE(Spark().DrawsAsTile());
    EXPECT_FALSE(Ember().DrawsAsTile());
    class Plain : public KrParticle {
    public:
        std::unique_ptr<KrParticle> Clone() const override { return std::make_unique<Plain>(); }
    };
    EXPECT_FALSE(Plain().DrawsAsTile());
    EXPECT_TRUE(Fountain(false).DrawsParticlesOnly());
    EXPECT_FALSE(MarkedFountain(Fountain(false)).DrawsParticlesOnly());
}

}  // namespace

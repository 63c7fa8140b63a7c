/*
 * Checks when an emitter releases particles, how a system keeps and drops emitters, whether random
 * starts stay in range, and how one particle moves and draws. The fixture supplies a prototype
 * particle and a preset emitter, which a test adjusts and then passes to AddEmitter or uses
 * directly. A recording emitter notes the update number of each initialisation, so schedules can
 * be compared as plain lists. The random generator is seeded anew before each test, which keeps
 * the draws repeatable.
 */
#include "engine/effects/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/overlays/testing/overlay_fixture.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "platform/random.h"

namespace {

using engine_testing::OverlayTest;

class TestParticle : public KrParticleKind<TestParticle> {};

// Records on which of its updates it initialised particles.
class RecordingEmitter : public KrEmitterPreset<RecordingEmitter> {
public:
    RecordingEmitter() = default;
    // Passes only the base to the copy, so updates and inits take their default values. An emitter
    // cloned from a used preset therefore counts from 0 with an empty record.
    RecordingEmitter(const RecordingEmitter& other) : KrEmitterPreset(other) {}
    void InitParticle(KrParticle& particle) override {
        inits.push_back(updates);
        KrEmitterPreset::InitParticle(particle);
    }
    void Update() override {
        // Raised before the base update, which may initialise particles, so those of the first
        // update are recorded as 1 and not 0.
        ++updates;
        KrEmitterPreset::Update();
    }
    int updates = 0;
    std::vector<int> inits;
};

class ParticleTest : public OverlayTest {
protected:
    ParticleTest() {
        platform::SeedRandom(20261214);
        prototype.state.Reset();
        preset.params.count = 1;
        // Equal bounds fix the life at 1000 updates, longer than the loops here run, so particles
        // die only in tests that set a shorter life.
        preset.params.low.life = preset.params.high.life = 1000;
    }
    TestParticle prototype;
    RecordingEmitter preset;
};

TEST_F(ParticleTest, EmissionSchedules) {
    struct Case {
        const char* name;
        int timer;
        int period;
        bool burst;
        bool loop;
        int updates;
        std::vector<int> emissions;
    };
    // Emissions are update numbers counted from 1. A timer of 30 with period 10 stands at 20 after
    // update 10, at 10 after update 20 and at 0 after update 30, hence {10, 20, 30}; with the
    // burst also due at 0, the last emission still happens once.
    const Case cases[] = {
        {"burst at the end only", 50, 0, true, false, 80, {50}},
        {"one-shot with a period emits at 20, 10 and 0", 30, 10, false, false, 60, {10, 20, 30}},
        {"burst and period at 0 emit once", 30, 10, true, false, 60, {10, 20, 30}},
        {"looping every 5", 0, 5, false, true, 17, {5, 10, 15}},
        {"looping without a period never emits", 0, 0, true, true, 40, {}},
        {"one-shot with its timer at 0", 0, 3, true, false, 20, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingEmitter e;
        e.params.timer = c.timer;
        e.params.period = c.period;
        e.params.burstAtEnd = c.burst;
        e.params.loop = c.loop;
        e.params.count = 2;
        e.params.low.life = e.params.high.life = 1000;
        e.SetPrototype(prototype.Clone());
        for (int i = 0; i < c.updates; ++i) e.Update();
        std::vector<int> expected;
        // InitParticle runs once per particle and count is 2, so each emission stands twice: {5,
        // 10, 15} becomes {5, 5, 10, 10, 15, 15}.
        for (int u : c.emissions) expected.insert(expected.end(), {u, u});
        EXPECT_EQ(e.inits, expected);
        EXPECT_EQ(e.ParticleCount(), expected.size());
    }
}

TEST_F(ParticleTest, DeadParticlesAreReusedBeforeNewClones) {
    RecordingEmitter e;
    e.params.loop = true;
    e.params.period = 1;
    e.params.count = 2;
    // With two particles per update living three updates, the pool reaches 3 x 2 = 6, and from
    // then on each update's two can take the places of two that have died.
    e.params.low.life = e.params.high.life = 3;
    e.SetPrototype(prototype.Clone());
    std::vector<KrParticle*> firstSix;
    for (int i = 0; i < 3; ++i) e.Update();
    for (auto& p : e.Particles()) firstSix.push_back(p.get());
    ASSERT_EQ(firstSix.size(), 6u);
    for (int i = 0; i < 20; ++i) e.Update();
    ASSERT_EQ(e.ParticleCount(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(e.Particles()[i].get(), firstSix[i]);
}

TEST_F(ParticleTest, SystemDropsAFinishedEmitterAfterItsLastParticle) {
    KrParticleSystem system(6);
    preset.params.timer = 1;
    preset.params.burstAtEnd = true;
    preset.params.count = 3;
    preset.params.low.life = preset.params.high.life = 2;
    KrEmitter* e = KrParticleSystem::AddEmitter(prototype, preset, system, nullptr, 0, 0);
    std::vector<std::pair<std::size_t, std::size_t>> seen;  // emitters, particles
    for (int i = 0; i < 4; ++i) {
        system.Update();
        // The empty check comes first because the system drops the emitter in the fourth update,
        // after which e must not be read.
        seen.emplace_back(system.Emitters().size(), system.Emitters().empty() ? 0 : e->ParticleCount());
    }
    // The three particles appear in update 1 and live 2 updates, so update 3 leaves none. The
    // emitter is still listed then, and goes in update 4.
    const std::vector<std::pair<std::size_t, std::size_t>> expected{{1, 3}, {1, 3}, {1, 0}, {0, 0}};
    EXPECT_EQ(seen, expected);
}

TEST_F(ParticleTest, AddEmitterClonesPresetAndPrototypeOntoTheStrip) {
    KrParticleSystem system;
    KrTiledOverlay strip(31);
    preset.params.period = 7;
    prototype.additive = true;
    KrEmitter* e = KrParticleSystem::AddEmitter(prototype, preset, system, &strip, 120, 80);
    ASSERT_EQ(system.Emitters().size(), 1u);
    EXPECT_NE(e, &preset);
    EXPECT_EQ(e->x, 120);
    EXPECT_EQ(e->y, 80);
    EXPECT_EQ(e->params.period, 7);
    ASSERT_NE(e->Prototype(), nullptr);
    EXPECT_EQ(e->Prototype()->strip, &strip);
    EXPECT_TRUE(e->Prototype()->additive);
    EXPECT_EQ(prototype.strip, nullptr);
    EXPECT_NE(dynamic_cast<RecordingEmitter*>(e), nullptr);
    system.RemoveAllEmitters();
    EXPECT_TRUE(system.Emitters().empty());
}

TEST_F(ParticleTest, RandomStartsStayInTheirRanges) {
    KrTiledOverlay strip(31);
    strip.CreateImage(32, 8);
    strip.SetTiles(4, 1, 4);
    TestParticle p;
    p.strip = &strip;
    EmitterParams& q = preset.params;
    q.spread = 10;
    q.randomFrame = true;
    q.uniformScale = true;
    q.low.vx = -2;
    q.high.vx = 2;
    q.low.vy = 1;
    q.high.vy = 1;
    q.low.sx = 0.5;
    q.high.sx = 1.5;
    q.low.dsx = -0.1;
    q.high.dsx = 0;
    q.low.rot = q.high.rot = 45;  // no spin, whatever the spin range
    q.low.drot = 1;
    q.high.drot = 9;
    q.low.life = 10;
    q.high.life = 20;
    q.low.alpha = 50;
    q.high.alpha = 60;
    preset.x = 100;
    preset.y = 200;
    // Mode 0 spreads over a disc, 1 along the x axis, 2 along the y axis; 7 is a value outside
    // these, which leaves the start on the emitter's own point.
    for (int mode : {0, 1, 2, 7}) {
        q.spreadMode = static_cast<std::uint8_t>(mode);
        for (int i = 0; i < 200; ++i) {
            SCOPED_TRACE(mode);
            preset.InitParticle(p);
            const ParticleState& s = p.state;
            const double dx = s.x - 100, dy = s.y - 200;
            const bool placed = mode == 0   ? std::hypot(dx, dy) <= 10.01
                                : mode == 1 ? dy == 0 && std::fabs(dx) <= 10
                                : mode == 2 ? dx == 0 && std::fabs(dy) <= 10
                                            : dx == 0 && dy == 0;
            EXPECT_TRUE(placed) << dx << ", " << dy;
            EXPECT_TRUE(s.frame >= 0 && s.frame < 4);
            EXPECT_TRUE(s.vx >= -2 && s.vx <= 2);
            EXPECT_EQ(s.vy, 1);
            EXPECT_EQ(s.rot, 45);
            EXPECT_EQ(s.drot, 0);
            EXPECT_EQ(s.sy, s.sx);
            EXPECT_EQ(s.dsy, s.dsx);
            EXPECT_TRUE(s.sx >= 0.5 && s.sx <= 1.5);
            EXPECT_TRUE(s.life >= 10 && s.life <= 20);
            EXPECT_EQ(s.lifeTotal, s.life);
            EXPECT_TRUE(s.alpha >= 50 && s.alpha <= 60);
        }
    }
    q.high.rot = 90;  // a rotation range spins
    preset.InitParticle(p);
    EXPECT_TRUE(p.state.drot >= 1 && p.state.drot <= 9);
}

TEST_F(ParticleTest, SeededRunsRepeat) {
    auto run = [&](std::uint32_t seed) {
        // Seeding comes before the emitter is added, so every draw of the run follows from the
        // seed.
        platform::SeedRandom(seed);
        KrParticleSystem system;
        preset.params.loop = true;
        preset.params.period = 2;
        preset.params.count = 5;
        preset.params.spread = 20;
        preset.params.low.vx = -3;
        preset.params.high.vx = 3;
        preset.params.low.life = 5;
        preset.params.high.life = 15;
        KrParticleSystem::AddEmitter(prototype, preset, system, nullptr, 50, 50);
        for (int i = 0; i < 30; ++i) system.Update();
        std::vector<double> xs;
        for (auto& particle : system.Emitters()[0]->Particles()) xs.push_back(particle->state.x);
        return xs;
    };
    const std::vector<double> a = run(7), b = run(7), c = run(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_FALSE(a.empty());
}

TEST_F(ParticleTest, EnvelopeTable) {
    struct Case {
        double f;
        int alpha;
    };
    // The envelope jumps at its edges: 0 up to just under 0.1 of life, then 100 at once through
    // 0.9, then 74 just past it, falling through 43 to 0.
    const Case cases[] = {{0.0, 0},  {0.05, 0},     {0.0999, 0}, {0.1, 100}, {0.5, 100},
                          {0.9, 100}, {0.90001, 74}, {0.95, 43},  {1.0, 0}};
    for (const Case& c : cases) EXPECT_EQ(KrParticle::EnvelopeAlpha(c.f), c.alpha) << c.f;
}

TEST_F(ParticleTest, UpdateMovesWithTheOldSpeedAndFollowsTheEnvelope) {
    TestParticle p;
    p.envelope = true;
    p.state.life = p.state.lifeTotal = 4;
    p.state.vx = 1;
    p.state.ax = 0.5;
    p.state.drot = 10;
    p.state.dsx = 0.25;
    std::vector<int> alphas;
    std::vector<double> xs;
    for (int i = 0; i < 5; ++i) {
        p.Update();
        alphas.push_back(p.state.alpha);
        xs.push_back(p.state.x);
    }
    // f = 1/4, 2/4, 3/4, 1: a share of life in floating point.
    EXPECT_EQ(alphas, (std::vector<int>{100, 100, 100, 0, 0}));
    // x moves by the speed before the acceleration is added: steps of 1, 1.5, 2 and 2.5 give 1,
    // 2.5, 4.5 and 7.
    EXPECT_EQ(xs, (std::vector<double>{1, 2.5, 4.5, 7, 7}));  // the dead particle stays
    // Four live updates count, not five: 4 x 10 degrees, and a scale of 1 + 4 x 0.25 = 2.
    EXPECT_EQ(p.state.rot, 40);
    EXPECT_EQ(p.state.sx, 2);
}

TEST_F(ParticleTest, DragTakesOneTenthOfSpeedAndStopsBelowIt) {
    TestParticle p;
    p.drag = true;
    p.state.life = 100;
    p.state.vx = 0.3;
    p.state.vy = 0.4;  // speed 0.5
    std::vector<double> speeds;
    for (int i = 0; i < 6; ++i) {
        p.Update();
        if (i == 0) {
            EXPECT_NEAR(p.state.vx, 0.24, 1e-12);  // the direction is kept
        }
        speeds.push_back(std::hypot(p.state.vx, p.state.vy));
    }
    // Drag takes a fixed 0.1 from the speed, not a tenth of its current value, so 0.5 reaches 0 in
    // five updates and stays there.
    const double expected[] = {0.4, 0.3, 0.2, 0.1, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(speeds[i], expected[i], 1e-9) << i;
}

TEST_F(ParticleTest, DrawSetsTheSharedStripUpForEachParticle) {
    Pyxa::MemoryImage screen(nullptr);
    screen.Create(200, 200);
    Pyxa::Graphics g(&screen);
    KrTiledOverlay strip(31);
    strip.CreateImage(40, 10);
    // Four tiles of 10 x 10 pixels: frame 2 covers x 20 to 30, and scales 2 and 3 make 20 x 30.
    strip.SetTiles(4, 1, 4);
    TestParticle a, b;
    a.strip = b.strip = &strip;
    a.state.x = 50.9;
    a.state.y = 60.2;
    a.state.sx = 2;
    a.state.sy = 3;
    a.state.alpha = 25;
    a.state.frame = 2;
    a.state.rot = 725.7;
    a.additive = true;
    a.Draw(g);
    EXPECT_EQ(strip.GetCenterX(), 50);
    EXPECT_EQ(strip.GetCenterY(), 60);
    EXPECT_EQ(strip.ScaledWidth(), 20);
    EXPECT_EQ(strip.ScaledHeight(), 30);
    EXPECT_EQ(strip.GetTint() >> 24, 64u);  // transparency 75
    EXPECT_EQ(strip.GetSourceRect(), (KrRect{20, 0, 30, 10}));
    // 725.7 loses its fraction, then two full turns, leaving 5 degrees, held in thousandths.
    EXPECT_EQ(strip.GetAngle(), 5000);
    EXPECT_TRUE(strip.IsAdditive());
    b.state.alpha = 130;  // out of range: the strip keeps its transparency
    // Both particles share the strip, so b's draw must clear the additive flag and the angle that
    // a left behind.
    b.Draw(g);
    EXPECT_EQ(strip.GetTint() >> 24, 64u);
    EXPECT_FALSE(strip.IsAdditive());
    EXPECT_EQ(strip.GetAngle(), 0);
    // Whole degrees within one turn, keeping the sign.
    const struct {
        double rot;
        int angle;
    } turns[] = {{-725.7, -5000}, {-359.9, -359000}, {359.9, 359000}, {360.2, 0}, {-0.5, 0}, {0.9, 0}};
    for (const auto& t : turns) {
        b.state.rot = t.rot;
        b.Draw(g);
        EXPECT_EQ(strip.GetAngle(), t.angle) << t.rot;
    }
}

}  // namespace

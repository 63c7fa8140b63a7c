/*
 * Checks the particle presets and kinds against written-out numbers. Tables pin each preset's
 * emission schedule and parameter block, and each kind's flags; further tests step single
 * particles or whole systems and compare the results with hand-worked values. The schedules come
 * from a recording subclass that counts particle starts per update. The tests share a fixture that
 * seeds the random generator before each one and afterwards clears the steam strength source, the
 * one piece of global state a test here redirects.
 */
#include "game/screen/particle_presets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/random.h"

namespace {

// A preset that records on which updates it started particles, and how many.
template <class Preset>
class Counting : public Preset {
public:
    std::map<int, int> started;  // update -> particles started
    // Counts from 1, because Step raises it before each update; the keys in started therefore read
    // as "first update", "second update" and so on.
    int update = 0;
    void InitParticle(KrParticle& p) override {
        // Counted before handing over to the preset's own InitParticle, so presets that start
        // particles their own way, like the spray, still do so while being recorded.
        ++started[update];
        Preset::InitParticle(p);
    }
    void Step(int n) {
        for (int i = 0; i < n; ++i) {
            ++update;
            this->Update();
        }
    }
    int Total() const {
        int n = 0;
        for (const auto& [u, c] : started) n += c;
        return n;
    }
};

// Runs a fresh preset for the given number of updates and returns its record. An update that
// starts nothing leaves no entry, so an empty map means the preset never emitted.
template <class Preset>
std::map<int, int> Emissions(int updates) {
    Counting<Preset> e;
    e.SetPrototype(std::make_unique<StandardParticle>());
    e.Step(updates);
    return e.started;
}

// Builds the expected record of a steady emitter. Every(4, 5, 100, 4) has the keys 4, 9, 14 and so
// on to 99, each with 4 particles; last is a limit and need not be hit.
std::map<int, int> Every(int first, int step, int last, int count) {
    std::map<int, int> m;
    for (int u = first; u <= last; u += step) m[u] = count;
    return m;
}

class ParticlePresets : public ::testing::Test {
protected:
    // A fixed seed gives every test the same random draws on each run, whatever ran before it.
    void SetUp() override { platform::SeedRandom(12345); }
    // The steam test points the source at a preset on its own stack. Without this reset the
    // pointer would outlive that preset and reach into later tests.
    void TearDown() override { SteamParticle::SetStrengthSource(nullptr); }
};

TEST_F(ParticlePresets, EmissionSchedules) {
    struct Row {
        std::string name;
        std::map<int, int> got;
        std::map<int, int> want;
    };
    // The runs go on well past the end of each finite preset, so a stray late emission would show
    // up as an extra key. The slow pulse has a timer of 200 and gets 400 updates for that reason.
    // The spray's expected record stops at update 60, its twentieth emission.
    const Row rows[] = {
        {"splash", Emissions<SplashEmitter>(300), {{1, 10}}},
        {"sparkle", Emissions<SparkleEmitter>(300), {{1, 2}}},
        {"tiny", Emissions<TinySplashEmitter>(300), {{1, 5}}},
        {"med", Emissions<MedSplashEmitter>(300), {{1, 20}}},
        {"big", Emissions<BigSplashEmitter>(300), {{1, 25}}},
        {"explosion", Emissions<ExplosionEmitter>(300), {{1, 200}}},
        {"sneeze", Emissions<SneezeEmitter>(300), {{1, 100}}},
        {"drip", Emissions<DripEmitter>(300), {{1, 1}}},
        {"shockwave", Emissions<ShockwaveEmitter>(300), {{1, 1}}},
        {"flash", Emissions<FlashEmitter>(300), {{1, 1}}},
        {"flare", Emissions<FlareEmitter>(300), {{1, 1}}},
        {"pulse", Emissions<PulseEmitter>(300), {{10, 1}, {20, 1}, {30, 1}}},
        {"fast pulse", Emissions<FastPulseEmitter>(300), {{1, 1}}},
        {"fast med pulse", Emissions<FastMedPulseEmitter>(300), {{1, 1}}},
        {"short pulse", Emissions<ShortPulseEmitter>(300), {{5, 1}, {10, 1}}},
        {"slow pulse", Emissions<SlowPulseEmitter>(400), {{50, 1}, {100, 1}, {150, 1}, {200, 1}}},
        // The looping ones count up from their start value 1 and restart
        // from 0 after each emission: the first comes one update early.
        {"smoke", Emissions<SmokeEmitter>(100), Every(4, 5, 100, 4)},
        {"steam", Emissions<SteamEmitter>(100), Every(4, 5, 100, 2)},
        {"waterfall", Emissions<WaterfallEmitter>(100), Every(9, 10, 100, 4)},
        {"mist", Emissions<WaterfallMistEmitter>(100), Every(4, 5, 100, 1)},
        {"chomp", Emissions<RockonChompSplashEmitter>(300), {{1, 80}}},
        {"spray", Emissions<SprayEmitter>(300), Every(3, 3, 60, 8)},
        {"hint", Emissions<HintEmitter>(300), {}},
    };
    // Whole maps are compared, so a wrong update, a wrong count and an extra emission all fail.
    for (const Row& row : rows) EXPECT_EQ(row.got, row.want) << row.name;
}

TEST_F(ParticlePresets, ParameterBlocks) {
    struct Row {
        std::string name;
        EmitterParams p;
        int timer, period, count, spread, mode;
        bool burst, loop, randomFrame, uniform;
        // Lo and Hi are the two ends of a range. The s and ds columns hold the start scale and
        // scale step of the x axis; the y axis is compared with x further down.
        double vxLo, vxHi, vyLo, vyHi, ayLo, ayHi, sLo, sHi, dsLo, dsHi, rotLo, rotHi;
        int alphaLo, alphaHi, lifeLo, lifeHi;
    };
    // Zeros are expectations too: they show that a constructor left the field alone. Explosion,
    // sneeze and the rings leave alpha at 0, and the chomp and spray rows are zero throughout
    // their ranges because InitParticle supplies those values.
    const Row rows[] = {
        {"splash", SplashEmitter().params, 1, 0, 10, 5, 0, true, false, false, true, -2.5, 2.5, -2.5, 2.5, 0, 0, 1, 1,
         -0.012, -0.01, 0, 0, 100, 100, 80, 120},
        {"sparkle", SparkleEmitter().params, 1, 0, 2, 15, 0, true, false, true, true, 0, 0, -0.2, -0.05, 0, 0, 1, 1.2,
         0, 0, 0, 0, 100, 100, 125, 250},
        {"tiny", TinySplashEmitter().params, 1, 0, 5, 5, 0, true, false, false, true, -3, 3, -3, 3, 0, 0, 1, 1, -0.01,
         -0.005, 0, 0, 100, 100, 80, 120},
        {"med", MedSplashEmitter().params, 1, 0, 20, 5, 0, true, false, false, true, -2.8, 2.8, -2.8, 2.8, 0, 0, 1, 1,
         -0.01, -0.007, 0, 0, 100, 100, 80, 120},
        {"big", BigSplashEmitter().params, 1, 0, 25, 5, 0, true, false, false, true, -3.3, 3.6, -3, 2, 0.02, 0.08, 1,
         1, -0.007, -0.004, 0, 0, 100, 100, 80, 120},
        {"explosion", ExplosionEmitter().params, 1, 0, 200, 30, 0, true, false, true, true, -5, 5, -5, 5, 0, 0, 3, 3,
         0.005, 0.005, 0, 180, 0, 0, 80, 100},
        {"sneeze", SneezeEmitter().params, 1, 0, 100, 20, 0, true, false, true, true, -3, 3, -3, 3, 0, 0, 1, 2,
         -0.008, -0.008, 0, 180, 0, 0, 50, 80},
        {"drip", DripEmitter().params, 1, 0, 1, 30, 0, true, false, false, false, 0, 0, 0.7, 1, 0.06, 0.07, 0, 0,
         -0.01, -0.01, 0, 0, 100, 100, 42, 47},
        {"shockwave", ShockwaveEmitter().params, 1, 0, 1, 0, 0, true, false, false, true, 0, 0, 0, 0, 0, 0, 0.2, 0.2,
         0.3, 0.3, 0, 0, 0, 0, 200, 200},
        {"flash", FlashEmitter().params, 1, 0, 1, 0, 0, true, false, false, false, 0, 0, 0, 0, 0, 0, 1, 1, 0.3, 0.3,
         0, 0, 0, 0, 10, 10},
        {"flare", FlareEmitter().params, 1, 0, 1, 0, 0, true, false, false, false, 0, 0, 0, 0, 0, 0, 0.5, 0.5, 0.3,
         0.3, 0, 0, 0, 0, 20, 20},
        {"pulse", PulseEmitter().params, 30, 10, 1, 0, 0, true, false, false, false, 0, 0, 0, 0, 0, 0, 0.5, 0.5, 0.03,
         0.03, 0, 0, 0, 0, 30, 30},
        {"fast pulse", FastPulseEmitter().params, 1, 10, 1, 0, 0, true, false, false, false, 0, 0, 0, 0, 0, 0, 0.5,
         0.5, 0.03, 0.03, 0, 0, 0, 0, 30, 30},
        {"fast med pulse", FastMedPulseEmitter().params, 1, 10, 1, 0, 0, true, false, false, false, 0, 0, 0, 0, 0, 0,
         0.2, 0.2, 0.03, 0.03, 0, 0, 0, 0, 30, 30},
        {"short pulse", ShortPulseEmitter().params, 10, 5, 1, 0, 0, true, false, false, false, 0, 0, 0, 0, 0, 0, 0.85,
         0.85, 0.05, 0.05, 0, 0, 0, 0, 15, 15},
        {"slow pulse", SlowPulseEmitter().params, 200, 50, 1, 0, 0, false, false, false, false, 0, 0, 0, 0, 0, 0, 0.5,
         0.5, 0.004, 0.004, 0, 0, 0, 0, 90, 90},
        {"smoke", SmokeEmitter().params, 1, 5, 4, 10, 0, false, true, false, true, 0, 0, -1.5, -0.3, 0, 0, 0.25, 0.25,
         0.005, 0.01, 0, 180, 0, 0, 120, 140},
        {"steam", SteamEmitter().params, 1, 5, 2, 18, 0, false, true, false, true, -0.75, -0.15, -0.75, -0.15, 0, 0, 0,
         0, 0.0025, 0.005, 0, 180, 0, 0, 140, 160},
        {"waterfall", WaterfallEmitter().params, 1, 10, 4, 8, 1, false, true, false, true, 0, 0, 0.35, 0.35, 0, 0, 0.1,
         0.1, 0, 0, 0, 180, 20, 25, 100, 120},
        {"mist", WaterfallMistEmitter().params, 1, 5, 1, 9, 1, false, true, false, true, 0, 0, -0.025, -0.015, 0, 0, 1,
         1.2, 0, 0, 0, 180, 50, 100, 160, 180},
        {"chomp", RockonChompSplashEmitter().params, 1, 0, 80, 0, 0, true, false, false, false, 0, 0, 0, 0, 0, 0, 0, 0,
         0, 0, 0, 0, 0, 0, 0, 0},
        {"spray", SprayEmitter().params, 0, 3, 8, 0, 0, false, true, false, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
         0, 0, 0, 0},
        {"hint", HintEmitter().params, 1, 0, 1, 0, 0, false, false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
         0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const EmitterParams& p = r.p;
        EXPECT_EQ(p.timer, r.timer);
        EXPECT_EQ(p.period, r.period);
        EXPECT_EQ(p.count, r.count);
        EXPECT_EQ(p.spread, r.spread);
        EXPECT_EQ(p.spreadMode, r.mode);
        EXPECT_EQ(p.burstAtEnd, r.burst);
        EXPECT_EQ(p.loop, r.loop);
        EXPECT_EQ(p.randomFrame, r.randomFrame);
        EXPECT_EQ(p.uniformScale, r.uniform);
        EXPECT_DOUBLE_EQ(p.low.vx, r.vxLo);
        EXPECT_DOUBLE_EQ(p.high.vx, r.vxHi);
        EXPECT_DOUBLE_EQ(p.low.vy, r.vyLo);
        EXPECT_DOUBLE_EQ(p.high.vy, r.vyHi);
        // No preset sets a sideways acceleration or, below, a turning speed, so these are checked
        // against 0 rather than given columns.
        EXPECT_DOUBLE_EQ(p.low.ax, 0);
        EXPECT_DOUBLE_EQ(p.high.ax, 0);
        EXPECT_DOUBLE_EQ(p.low.ay, r.ayLo);
        EXPECT_DOUBLE_EQ(p.high.ay, r.ayHi);
        EXPECT_DOUBLE_EQ(p.low.sx, r.sLo);
        EXPECT_DOUBLE_EQ(p.high.sx, r.sHi);
        EXPECT_DOUBLE_EQ(p.low.dsx, r.dsLo);
        EXPECT_DOUBLE_EQ(p.high.dsx, r.dsHi);
        EXPECT_DOUBLE_EQ(p.low.rot, r.rotLo);
        EXPECT_DOUBLE_EQ(p.high.rot, r.rotHi);
        EXPECT_DOUBLE_EQ(p.low.drot, 0);
        EXPECT_DOUBLE_EQ(p.high.drot, 0);
        EXPECT_EQ(p.low.alpha, r.alphaLo);
        EXPECT_EQ(p.high.alpha, r.alphaHi);
        EXPECT_EQ(p.low.life, r.lifeLo);
        EXPECT_EQ(p.high.life, r.lifeHi);
        EXPECT_DOUBLE_EQ(p.low.x, 0);
        EXPECT_DOUBLE_EQ(p.high.y, 0);
        // Only presets with uniform scaling promise equal axes. The drip is the one whose steps
        // differ between x and y, so it is checked by itself after the loop.
        if (r.uniform) {
            EXPECT_DOUBLE_EQ(p.low.sy, p.low.sx);
            EXPECT_DOUBLE_EQ(p.high.dsy, p.high.dsx);
        }
    }
    // The drop starts as a point and becomes a tall narrow streak.
    const EmitterParams drip = DripEmitter().params;
    EXPECT_DOUBLE_EQ(drip.low.sy, 0);
    EXPECT_DOUBLE_EQ(drip.low.dsy, 0.03);
    EXPECT_DOUBLE_EQ(drip.high.dsy, 0.03);
}

TEST_F(ParticlePresets, PrototypeFlags) {
    ParticlePrototypes app;
    struct Row {
        std::string name;
        // A reference keeps the particle's real class, which Clone and typeid below depend on. It
        // points into app, so app has to be declared before the rows and outlive them.
        const KrParticle& p;
        bool drag, envelope, additive;
    };
    const Row rows[] = {
        {"standard", app.m_StandardParticle, false, true, false},
        {"additive", app.m_AdditiveParticle, false, true, true},
        {"droplet", app.m_DropletParticle, true, true, false},
        {"drip", app.m_DripParticle, false, true, false},
        {"sneeze", app.m_SneezeParticle, true, true, false},
        {"explosion", app.m_ExplosionParticle, true, true, true},
        {"shockwave", app.m_ShockwaveParticle, false, true, false},
        {"waterfall", app.m_WaterfallParticle, false, false, false},
        {"mist", app.m_WaterfallMistParticle, false, true, false},
        {"smoke", app.m_SmokeParticle, false, true, false},
        {"steam", app.m_SteamParticle, false, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.p.drag, r.drag);
        EXPECT_EQ(r.p.envelope, r.envelope);
        EXPECT_EQ(r.p.additive, r.additive);
        // Scale 1 and alpha 100 are what the kind's constructor gets from resetting the state.
        EXPECT_DOUBLE_EQ(r.p.state.sx, 1);
        EXPECT_EQ(r.p.state.alpha, 100);
        EXPECT_TRUE(r.p.DrawsAsTile());
        // A clone is of the same kind with the same flags.
        std::unique_ptr<KrParticle> c = r.p.Clone();
        // Applied to a dereferenced base pointer, typeid gives the class of the actual object, so
        // a clone cut down to a base class would fail here.
        EXPECT_EQ(typeid(*c), typeid(r.p));
        EXPECT_EQ(c->drag, r.drag);
        EXPECT_EQ(c->additive, r.additive);
    }
}

TEST_F(ParticlePresets, ClonesKeepTheirClassAndBlock) {
    ParticlePrototypes app;
    // Strength 4 makes the count 4 / 2 + 2 = 4 instead of the fresh preset's 2, so a copied block
    // can be told from a newly built one.
    app.m_SteamEmitter.SetStrength(4);
    std::unique_ptr<KrEmitter> steam = app.m_SteamEmitter.Clone();
    ASSERT_EQ(typeid(*steam), typeid(SteamEmitter));
    EXPECT_EQ(steam->params.count, 4);
    // The copy constructor hands only the base part over, so the strength falls back to its
    // initial 0 although the block came across.
    EXPECT_EQ(static_cast<SteamEmitter&>(*steam).Strength(), 0);
    // These four derive from the splash and need a Clone of their own; the one they inherit would
    // produce a plain SplashEmitter. The type check guards against a variant that forgets it.
    for (const KrEmitter* e : std::initializer_list<const KrEmitter*>{
             &app.m_SparkleEmitter, &app.m_TinySplashEmitter, &app.m_MedSplashEmitter, &app.m_BigSplashEmitter}) {
        std::unique_ptr<KrEmitter> c = e->Clone();
        EXPECT_EQ(typeid(*c), typeid(*e));
        EXPECT_EQ(c->params.count, e->params.count);
        EXPECT_TRUE(c->DrawsParticlesOnly());
    }
}

TEST_F(ParticlePresets, AddEmitterMakesTheEffectWithoutTouchingThePrototypes) {
    ParticlePrototypes app;
    KrParticleSystem system;
    KrEmitter* e = KrParticleSystem::AddEmitter(app.m_DropletParticle, app.m_SplashEmitter, system, nullptr, 100, 200);
    // The splash's timer is 1, so this single update already releases all ten droplets.
    system.Update();
    EXPECT_EQ(system.LiveParticleCount(), 10u);
    EXPECT_EQ(e->x, 100);
    // The emitter at work is a clone. The prototype must still hold no particles and an unspent
    // timer, or the next effect started from it would differ.
    EXPECT_EQ(app.m_SplashEmitter.ParticleCount(), 0u);
    EXPECT_EQ(app.m_SplashEmitter.params.timer, 1);
    for (const auto& p : e->Particles()) {
        EXPECT_TRUE(p->drag);
        // The droplets have already moved once in this update. Taking one step of velocity off
        // gives back the starting point, which must lie within the spread radius of 5 around (100,
        // 200); the 1e-9 allows for rounding.
        EXPECT_LE(std::hypot(p->state.x - p->state.vx - 100, p->state.y - p->state.vy - 200), 5.0 + 1e-9);
    }
    // The splash lives 80..120 updates, then the system lets it go.
    for (int i = 0; i < 125; ++i) system.Update();
    // One update plus 125 more outlasts the longest life of 120. The system has let the emitter go
    // by now, so e is no longer read.
    EXPECT_TRUE(system.Emitters().empty());
}

TEST_F(ParticlePresets, SteamStrength) {
    struct Row {
        std::uint32_t s;
        int strength, count;
        double b;
    };
    // The last two rows test the clamp: 9 and the unsigned form of -1 must both act like 8, with 8
    // / 2 + 2 = 6 puffs and b = sqrt(9 x 2 / 3) = sqrt(6). For 4, b is sqrt(5 x 2 / 3).
    const Row rows[] = {{0, 0, 2, std::sqrt(2.0 / 3.0)},
                        {4, 4, 4, std::sqrt(10.0 / 3.0)},
                        {8, 8, 6, std::sqrt(6.0)},
                        {9, 8, 6, std::sqrt(6.0)},
                        {static_cast<std::uint32_t>(-1), 8, 6, std::sqrt(6.0)}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.s);
        // A new emitter for each row, so that no value can be left over from the row before.
        SteamEmitter steam;
        steam.SetStrength(r.s);
        EXPECT_EQ(steam.Strength(), r.strength);
        EXPECT_EQ(steam.params.count, r.count);
        EXPECT_EQ(steam.params.period, 5);
        EXPECT_DOUBLE_EQ(steam.params.low.vx, -0.75 * r.b);
        EXPECT_DOUBLE_EQ(steam.params.high.vx, -0.15 * r.b);
        EXPECT_DOUBLE_EQ(steam.params.low.vy, -0.75 * r.b);
        EXPECT_DOUBLE_EQ(steam.params.high.vy, -0.15 * r.b);
        EXPECT_DOUBLE_EQ(steam.params.low.dsy, 0.0025);
        EXPECT_DOUBLE_EQ(steam.params.high.dsy, 0.005);
    }
}

// A particle of the kind with the given life left of total, after one update.
template <class Kind>
Kind Stepped(int lifeBefore, int total, double vx, double vy) {
    Kind p;
    // Pass one more than the life to be examined, because the update takes one off before the
    // kind's rule reads the age: 101 of 200 is judged at 100, age 0.5.
    p.state.life = lifeBefore;
    p.state.lifeTotal = total;
    p.state.vx = vx;
    p.state.vy = vy;
    p.Update();
    return p;
}

TEST_F(ParticlePresets, SmokeParticleRule) {
    const SmokeParticle half = Stepped<SmokeParticle>(101, 200, 0, -1);
    // 100 - 100 x sqrt(0.5) is 29.3, cut to 29. The scale is 0.25 + 0.95 x 0.5 = 0.725 and the
    // drift -0.5^2 = -0.25.
    EXPECT_EQ(half.state.alpha, 29);
    EXPECT_DOUBLE_EQ(half.state.sx, 0.725);
    EXPECT_DOUBLE_EQ(half.state.sy, 0.725);
    EXPECT_DOUBLE_EQ(half.state.vx, -0.25);
    // The smoke rule replaces only the x speed, and this kind has no drag, so the rise is
    // unchanged.
    EXPECT_DOUBLE_EQ(half.state.vy, -1);
    const SmokeParticle last = Stepped<SmokeParticle>(1, 200, 0, -1);
    // Life goes from 1 to 0 in this update and the rule still runs, because the particle was alive
    // when the update began. At age 1 it reaches its end values.
    EXPECT_EQ(last.state.alpha, 0);
    EXPECT_DOUBLE_EQ(last.state.sx, 1.2);
    EXPECT_DOUBLE_EQ(last.state.vx, -1);
    // A dead particle stays as it is.
    const SmokeParticle dead = Stepped<SmokeParticle>(0, 200, 0.5, -1);
    // Had the rule run on the dead particle, its age of 1 would have turned this 0.5 into -1.
    EXPECT_DOUBLE_EQ(dead.state.vx, 0.5);
}

TEST_F(ParticlePresets, SteamParticleRuleReadsThePresetStrength) {
    // Stands in for the application's preset, so the test needs no running application. It lives
    // only as long as this test body.
    SteamEmitter preset;
    SteamParticle::SetStrengthSource(&preset);
    // a = 0.25: brightness climbing towards e = 40 at strength 0.
    SteamParticle p = Stepped<SteamParticle>(76, 100, -0.3, -0.4);
    EXPECT_DOUBLE_EQ(p.state.sx, 0.25 + 0.95 * 0.25);
    // The velocity (-0.3, -0.4) has length 0.5 and a^2 is 0.0625, which makes -0.2.
    EXPECT_DOUBLE_EQ(p.state.vx, -0.4 * 4 * 0.0625 / 0.5);
    EXPECT_EQ(p.state.alpha, 15);  // 40 x (0.25 / 0.4)^2 = 15.6
    // a = 0.5 at strength 8: e = 80, falling as e (1 - a).
    preset.SetStrength(8);
    // The source is not named again: the puff asks the preset for its strength during the update,
    // so the new value counts straight away. Here 80 x (1 - 0.5) = 40.
    p = Stepped<SteamParticle>(51, 100, -0.3, -0.4);
    EXPECT_EQ(p.state.alpha, 40);
    // A particle at rest does not divide by zero.
    p = Stepped<SteamParticle>(51, 100, 0, 0);
    // With both speeds 0 the length is 0, and the rule must choose 0 instead of dividing.
    EXPECT_DOUBLE_EQ(p.state.vx, 0);
}

TEST_F(ParticlePresets, FlareStartsUnturned) {
    Counting<FlareEmitter> flare;
    flare.SetPrototype(std::make_unique<StandardParticle>());
    // Fifteen updates stay below the flare's life of 20, so its one particle is still there to
    // look at.
    flare.Step(15);
    ASSERT_EQ(flare.ParticleCount(), 1u);
    EXPECT_DOUBLE_EQ(flare.Particles()[0]->state.rot, 0);
    EXPECT_DOUBLE_EQ(flare.Particles()[0]->state.drot, 0);
}

TEST_F(ParticlePresets, ChompSplashParticles) {
    // InitParticle is called directly and nothing is updated, so the values seen are exactly those
    // a droplet is born with.
    RockonChompSplashEmitter chomp;
    chomp.x = 50;
    chomp.y = 60;
    int thin = 0;
    for (int i = 0; i < 400; ++i) {
        // A new particle each time: the round kind leaves some fields unwritten, and a reused one
        // would still carry the thin kind's stretch.
        DropletParticle p;
        chomp.InitParticle(p);
        const ParticleState& s = p.state;
        EXPECT_EQ(s.x, 50);
        EXPECT_EQ(s.y, 60);
        EXPECT_DOUBLE_EQ(s.ay, 0.1);
        EXPECT_GE(s.vy, -2.0);
        EXPECT_LE(s.vy, -1.6);
        EXPECT_GE(s.life, 30);
        EXPECT_LE(s.life, 50);
        EXPECT_EQ(s.life, s.lifeTotal);
        // Exact comparison works here because InitParticle assigns this very literal; no
        // arithmetic has touched it.
        if (s.sx == 0.1) {
            ++thin;
            EXPECT_DOUBLE_EQ(s.sy, 0.15);
            EXPECT_GE(std::fabs(s.vx), 2.5);
            EXPECT_LE(std::fabs(s.vx), 4.0);
            EXPECT_DOUBLE_EQ(s.dsx, 0.02);
        } else {
            EXPECT_DOUBLE_EQ(s.sx, 0.2);
            EXPECT_DOUBLE_EQ(s.sy, 0.2);
            EXPECT_GE(std::fabs(s.vx), 1.0);
            EXPECT_LE(std::fabs(s.vx), 3.5);
            EXPECT_DOUBLE_EQ(s.dsx, 0);  // the prototype's
        }
    }
    // Each droplet is thin with an even chance, so about 200 of 400 are expected with a deviation
    // of 10. The bounds lie ten deviations away and catch only a choice that is badly skewed.
    EXPECT_GT(thin, 100);
    EXPECT_LT(thin, 300);
}

TEST_F(ParticlePresets, SprayTurnsAndStopsAfterTwentyEmissions) {
    Counting<SprayEmitter> spray;
    spray.SetPrototype(std::make_unique<StandardParticle>());
    // The spray's timer starts at 0 with a period of 3, so two updates pass without a jet, yet
    // each already turns the angle by 6.
    spray.Step(2);
    EXPECT_TRUE(spray.started.empty());
    spray.Step(1);  // the first jets go out at angle 12 (or 192)
    ASSERT_EQ(spray.ParticleCount(), 8u);
    for (const auto& p : spray.Particles()) {
        const ParticleState& s = p->state;
        EXPECT_LE(std::abs(s.vx), 6.0);
        EXPECT_LE(std::abs(s.vy), 6.0);
        // FixedSin returns whole steps, so the speeds have no fraction.
        EXPECT_EQ(s.vx, std::trunc(s.vx));
        EXPECT_GE(s.lifeTotal, 90);
        EXPECT_LE(s.lifeTotal, 110);
        // No strip is set on the particle, which counts as a single tile and leaves frame 0 as the
        // only choice.
        EXPECT_EQ(s.frame, 0);
    }
    // The last jets leave on update 60 and live at most 110 updates, so by update 203 they are
    // gone and the emitter can report itself finished.
    spray.Step(200);
    // Twenty emissions of 8 droplets each.
    EXPECT_EQ(spray.Total(), 160);
    EXPECT_FALSE(spray.params.loop);
    EXPECT_TRUE(spray.IsFinished());
    // A clone starts its own turn at 0.
    EXPECT_EQ(static_cast<SprayEmitter&>(*spray.Clone()).Angle(), 0);
}

TEST_F(ParticlePresets, SeededRunsRepeat) {
    const auto run = [] {
        // Seeding inside the lambda restarts the sequence for both runs. With the fixture's seed
        // alone, the second run would carry on where the first stopped.
        platform::SeedRandom(99);
        KrParticleSystem system;
        ExplosionEmitter preset;
        ExplosionParticle kind;
        KrParticleSystem::AddEmitter(kind, preset, system, nullptr, 0, 0);
        // Thirty updates are fewer than the explosion's shortest life of 80, so the emitter still
        // exists when Emitters()[0] is read and none of its particles has expired.
        for (int i = 0; i < 30; ++i) system.Update();
        std::vector<double> xs;
        for (const auto& p : system.Emitters()[0]->Particles()) xs.push_back(p->state.x);
        return xs;
    };
    EXPECT_EQ(run(), run());
}

}  // namespace

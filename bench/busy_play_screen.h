#pragma once
// The busiest play screen, shared by the play frame benchmarks: an Arcade
// game on the in-game screen of the game test harness with every part of
// the play screen as busy as it gets at once (see play_frame_bench.cpp).
// BusyScreen::SetUp starts it; LayOut, every kRelayEvery frames, keeps it
// as busy.

#include <memory>

#include "engine/effects/particle_system.h"
#include "game/app/overlays.h"
#include "game/app/tuzzles_base.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/playing.h"
#include "game/screen/ball_container.h"
#include "game/screen/particle_presets.h"
#include "game/screen/progress_chamber.h"
#include "game/screen/scaly_letters.h"
#include "game/testing/game_harness.h"

namespace busy_play {

constexpr int kRelayEvery = 50;
constexpr int kBalls = 40;
constexpr int kBallReleaseUpdates = 450;  // 40 balls at one per 10 updates, and some falling time

// A full board of 36 plain tuzzles, colours and sizes mixed.
inline void FillBoard(Playing& p) {
    CauldraGrid& grid = p.grid;
    if (p.moveUnderWay) p.EndMove();
    grid.Clear();
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r)
            grid.PlaceItem(std::make_unique<Tuzzle>((c + 2 * r) % 7, (c * 5 + r) % 4), GridCell{c, r});
    p.dropQueue.clear();
    p.m_DropsPending = false;
    p.m_Settling = false;
    p.playSubstate = Playing::kPlaying;
}

// Effects that end by themselves (splashes, popups, bonuses, letters),
// started again at every lay-out.
inline void StartPassingEffects(Playing& p, int round) {
    TuzzlesBase& app = TheApp();
    ParticlePrototypes* proto = app.m_pParticlePrototypes;
    KrParticleSystem& system = app.m_ParticleSystems[0];
    for (int i = 0; i < 3; ++i) {
        const int colour = (round + i) % 7;
        KrParticleSystem::AddEmitter(proto->m_DropletParticle, proto->m_BigSplashEmitter, system,
                                     &app.m_Overlays.GlorpDroplet[static_cast<std::size_t>(colour)],
                                     260 + 110 * i, 320);
    }
    for (int i = 0; i < 4; ++i) p.AddPoints(10, i, true, 250 + 70 * i, 300);
    p.AddCoins(5, 0);
    p.AwardColBonus(5, 4, -1);
    p.AwardRowBonus(4, 5, 1);
    ScalyLetters::Clear();
    ScalyLetters::MakeText("LEVEL 2", 200);
}

struct BusyScreen {
    game_testing::GameHarness& game;
    Playing* p = nullptr;
    int round = 0;

    explicit BusyScreen(game_testing::GameHarness& g) : game(g) {}

    bool SetUp() {
        game.StartAtTitle();
        p = &game.StartMode(0, 1);
        if (!game.StepUntil([&] { return p->playSubstate == Playing::kPlaying; }, 3000)) return false;
        if (p->m_TuzzleChamber == nullptr || TheApp().m_pParticlePrototypes == nullptr) return false;
        // The balls are released one at a time: let them all in.
        FillBoard(*p);
        p->m_TuzzleChamber->AddBalls(kBalls);
        for (int i = 0; i < kBallReleaseUpdates; ++i) {
            if (i % kRelayEvery == 0) FillBoard(*p);
            game.Step(1);
        }
        // Steam at full strength for ever, on both sides of the vessel.
        TuzzlesBase& app = TheApp();
        ParticlePrototypes* proto = app.m_pParticlePrototypes;
        proto->m_SteamEmitter.SetStrength(8);
        for (const int x : {120, 680})
            KrParticleSystem::AddEmitter(proto->m_SteamParticle, proto->m_SteamEmitter, app.m_ParticleSystems[0],
                                         &app.m_Overlays.Steam, x, 560);
        // Smoke puffing for ever under the vessel.
        for (int i = 0; i < 3; ++i)
            KrParticleSystem::AddEmitter(proto->m_SmokeParticle, proto->m_SmokeEmitter, app.m_ParticleSystems[0],
                                         &app.m_Overlays.Smoke, 250 + 150 * i, 520);
        p->m_EnergyBeam.SetLevel(4);
        // The steam and the smoke reach their steady state.
        for (int i = 0; i < 3 * kRelayEvery; ++i) {
            if (i % kRelayEvery == 0) FillBoard(*p);
            game.Step(1);
        }
        LayOut();
        return true;
    }

    void LayOut() {
        FillBoard(*p);
        StartPassingEffects(*p, round++);
        game.Step(12);  // the splashes and popups well under way
    }
};

inline int LiveParticles() {
    int n = 0;
    for (const KrParticleSystem& s : TheApp().m_ParticleSystems) n += static_cast<int>(s.LiveParticleCount());
    return n;
}

}  // namespace busy_play

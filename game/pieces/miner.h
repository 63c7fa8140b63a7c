#pragma once
// Miner: the little miner the in-game screen drops into the cauldra.  He
// stands in his cell fiddling with his tools, greets the player once (by
// chance), and smashes a rockon directly below him, taking its cell (the
// hit lands 48 updates into the smash).  Let out through the floor he
// becomes a stacking miner (stacker.h), unless the stack has no more rockons
// for him; in the factory goal levels he dies at the floor.  Killed, he
// leaves a DyingMiner that tumbles off the screen, throwing his helmet and
// pickaxe.
//
// Saved forms (little-endian):
//   miner        the body player, the blast player (AnimationPlayer::
//                Serialize), greeted, killed (1 byte each), tick (int32),
//                the unread flag byte, then the talker's part and the
//                GameItem layers (talker.h).
//   dying miner  its player, x, y (int32), vy (double), tick, spin, angle,
//                vx (int32), then the GameSprite layers.
// Pattern-change state: the greeted byte.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/sprites/frame_animation.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/rockon.h"
#include "game/pieces/talker.h"

class Miner : public Talker<GameItem> {
public:
    static constexpr int kSmashHitTick = 48;
    static constexpr int kAnticPeriod = 250;
    static constexpr int kFloorY = 547;
    static constexpr std::int32_t kMaxTick = 1 << 30;
    static constexpr const char* kDiesSound = "states/playing/miner/dies.ogg";
    static constexpr const char* kFloorClankSound = "states/playing/miner/floor_clank.ogg";
    static constexpr const char* kSmashedSound = "states/playing/rockon/rockon_smashed_byminer.ogg";

    Miner();

    // Body player: the animation from tick 0, tween on with values 0.
    void PlayTweened(const char* name, bool loop);
    void Poke() { PlayTweened("POKED", false); }

    void Update() override;
    void Act() override;
    bool WantsToAct() override { return true; }
    bool IsBusy() override { return body.IsPlaying("SMASH"); }
    bool IsMiner() override { return true; }
    void StartFalling() override;
    void Landed() override;
    bool Kill(int reason) override;
    bool CanLeaveBottom() override;
    void SaveState(PieceStateBuffer& buffer) override;
    void RestoreState(PieceStateBuffer& buffer) override;
    bool CanMergeWith(GameItem* other) override {
        (void)other;
        return false;
    }
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;
    void Reset() override {}
    int GetType() override { return PieceType::Miner; }
    const char* SavedClassName() const override { return "Miner"; }

    // The main list and the blast list as data (for the tile-count test).
    static const std::vector<RockonAnimationSpec>& Animations();
    static const std::vector<RockonAnimationSpec>& BlastAnimations();
    // The scaled height of the hop strip, which the floor test uses.
    static int HopHeight();

    bool greeted = false;
    bool killed = false;
    std::uint8_t flag = 1;
    std::int32_t tick = 0;
    AnimationPlayer body;
    AnimationPlayer blast;

private:
    void IdleAntics();
    void BecomeStacker();
};

class DyingMiner : public GameSprite {
public:
    static constexpr std::size_t kBlockSize = 32;
    static constexpr int kOffScreenY = 600;

    // Layer 1, shown.
    DyingMiner();

    // Layer 7, thrown up and sideways with a random spin, popping off.
    void Start(int x, int y);
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;
    void Reset() override {}
    int GetType() override { return PieceType::DyingMiner; }
    const char* SavedClassName() const override { return "DyingMiner"; }

    static const std::vector<RockonAnimationSpec>& Animations();

    AnimationPlayer player;
    std::int32_t tick = 0;
    std::int32_t x = 0, y = 0;
    std::int32_t spin = 0;
    std::int32_t angle = 0;
    std::int32_t vx = 0;
    double vy = 0.0;
};

GameItem* MakeMiner();
// A dying miner of its saved class name, or null for another name.
GameSprite* MakeDyingMinerByName(std::string_view className);

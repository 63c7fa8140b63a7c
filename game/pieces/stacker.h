#pragma once
// Stackers: a rockon let out through the cauldra's floor becomes a stacking
// rockon that hops right along the floor, past the last column, onto the
// side stack and climbs it; the stack's height ends an Arcade game at 6.  A
// miner let out through the floor becomes a stacking miner, which hops onto
// the stack the same way and smashes the rockon on top.  They live in the
// application's first object list, not in the grid.
//
// Saved form: a stacking rockon: its stack player (AnimationPlayer::Serialize),
// then the Stacker part; a stacking miner: its stack player, smashStarted
// (1 byte), then the Stacker part (the blast is not saved).  The Stacker
// part: the 24-byte stack block ([0] stacked, [1] hoppingToStack, [2..3]
// reserved, [4] tick, [8] posX, [12] posY, [16] level, [20] stackTarget,
// int32 little-endian), then the talker's part and the GameSprite layers
// (talker.h).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/sprites/frame_animation.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/rockon.h"
#include "game/pieces/talker.h"

class Stacker : public Talker<GameSprite> {
public:
    static constexpr std::size_t kBlockSize = 24;
    static constexpr int kHopX = 80;
    static constexpr int kStackHopX = 102;
    static constexpr int kStackHopY = 87;
    static constexpr int kClimbY = 47;
    // Stored levels and targets stay within these.
    static constexpr std::int32_t kMaxLevel = 100;

    // The number of rockons on the side stack (program-wide).
    static std::int32_t& StackCount();
    // A live stacker of the first object list is still on its way to its
    // place on the stack (the in-game screen waits for it).
    static bool AnyStackerMoving();

    // Made on layer 1, shown; the creator places it, puts it on layer 7 and
    // makes its first move (Advance).
    Stacker();

    bool Serialize(SaveStream stream) override;
    void Reset() override {}
    void Update() override;
    bool IsStacker() override { return true; }
    void Draw(Pyxa::Graphics& g) override;

    virtual float ShakeStrength() = 0;
    virtual const char* LandSound() = 0;
    virtual const char* HopSound() = 0;
    virtual void OnStacked() = 0;
    virtual int DrawOffsetX() = 0;
    virtual int DrawOffsetY() = 0;
    // Every hop shakes the cauldra with the strength and the land sound.
    virtual void Land();
    // The next move beside the floor.
    virtual void Advance();

    // (posX - grid x origin) / square size.
    int Column() const;
    bool IsStackingMiner() { return GetType() == PieceType::StackingMiner; }

    AnimationPlayer stackPlayer;
    bool stacked = false;
    bool hoppingToStack = false;
    std::int32_t tick = 0;
    std::int32_t posX = 0;
    std::int32_t posY = 0;
    std::int32_t level = -1;
    std::int32_t stackTarget = 0;

protected:
    // Plays once from tick 0, tween on with tween values 0.
    static void PlayTweened(AnimationPlayer& player, const char* name);
    // Step 1 of the update; false when the stacker died in it.
    bool StackerUpdate();
    bool SerializeStackerPart(SaveStream stream);
    // The other live stackers of the first object list.
    std::vector<Stacker*> OtherStackers();
};

class StackingRockon : public Stacker {
public:
    int GetType() override { return PieceType::StackingRockon; }
    float ShakeStrength() override { return 1.0f; }
    const char* LandSound() override { return "states/playing/rockon/floor_clank.ogg"; }
    const char* HopSound() override { return "states/playing/rockon/rock_hit.ogg"; }
    // Counts itself on the stack, idles and greets by its place when nothing
    // else is on its way.
    void OnStacked() override;
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;
};

class StackingRockonGrunt : public StackingRockon {
public:
    StackingRockonGrunt();
    int DrawOffsetX() override { return 0; }
    int DrawOffsetY() override { return 0; }
    const char* SavedClassName() const override { return "StackingRockonGrunt"; }
};

class StackingRockonGlutton : public StackingRockon {
public:
    StackingRockonGlutton();
    int DrawOffsetX() override { return -7; }
    int DrawOffsetY() override { return -43; }
    const char* SavedClassName() const override { return "StackingRockonGlutton"; }
};

class StackingRockonWarrior : public StackingRockon {
public:
    StackingRockonWarrior();
    int DrawOffsetX() override { return -9; }
    int DrawOffsetY() override { return -23; }
    const char* SavedClassName() const override { return "StackingRockonWarrior"; }
};

class StackingRockonSpoon : public StackingRockon {
public:
    StackingRockonSpoon();
    int DrawOffsetX() override { return -9; }
    int DrawOffsetY() override { return -23; }
    const char* SavedClassName() const override { return "StackingRockonSpoon"; }
};

class StackingMiner : public Stacker {
public:
    StackingMiner();
    int GetType() override { return PieceType::StackingMiner; }
    float ShakeStrength() override { return 0.5f; }
    const char* LandSound() override { return "states/playing/miner/floor_clank.ogg"; }
    const char* HopSound() override { return "states/playing/miner/hop.ogg"; }
    // Starts the smash of the rockon below.
    void OnStacked() override;
    int DrawOffsetX() override { return 0; }
    int DrawOffsetY() override { return 8; }
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;
    const char* SavedClassName() const override { return "StackingMiner"; }

    // The stacking rockon directly below (its stackTarget one less), or null.
    StackingRockon* RockonBelow();

    AnimationPlayer blastPlayer;
    bool smashStarted = false;
};

// The stacking rockon of a rockon type (7 grunt, 8 warrior, 9 spoon, 10
// glutton; any other a grunt), new and not placed.
Stacker* MakeStackingRockon(int rockonType);
// A stacker of a saved class name, or null for a name that is not one.
Stacker* MakeStackerByName(std::string_view className);

// The stackers' animations as data (for the tile-count test).
const std::vector<RockonAnimationSpec>& StackerAnimations();

#pragma once
// DyingRockon: what a killed rockon leaves.  The body pops, then the remains
// are flung up and sideways, spin and fall off the screen, while a second
// layer of the same picture grows and fades.  It lives in the application's
// first object list, not in the grid.  The four kinds differ only in their
// picture and its frames.
//
// Saved form: the body player, the flare player (AnimationPlayer::Serialize),
// the 48-byte motion block, then the GameSprite layers:
//   [0] tick, [4] posX, [8] posY, [12] spin, [16] angle, [20] driftX,
//   [24] opacity (int32), [28] gravity (float), [32] fallSpeed, [40] scale (double).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sprites/frame_animation.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/rockon.h"

class DyingRockon : public GameSprite {
public:
    static constexpr std::size_t kBlockSize = 48;
    // Below this the remains are gone.
    static constexpr int kOffScreenY = 600;

    struct Motion {
        std::int32_t tick = 0;
        std::int32_t posX = 0, posY = 0;
        std::int32_t spin = 0;
        std::int32_t angle = 0;
        std::int32_t driftX = 0;
        std::int32_t opacity = 45;
        float gravity = 0.25f;
        double fallSpeed = 0.0;
        double scale = 1.0;

        void Write(std::uint8_t (&bytes)[kBlockSize]) const;
        void Read(const std::uint8_t (&bytes)[kBlockSize]);
        // Null when the values can be used; else what is wrong with them.
        const char* Problem() const;
    };

    // Layer 1, shown.
    DyingRockon();

    // The kind part flings (speed, position, spin, drift), then the base
    // part starts the pop at layer 7 with its sound and thirty rock bits.
    virtual void Start(int x, int y);

    bool Serialize(SaveStream stream) override;
    void Reset() override {}
    void Update() override;
    int GetType() override { return PieceType::DyingRockon; }
    void Draw(Pyxa::Graphics& g) override;

    const Motion& State() const { return m_; }
    AnimationPlayer bodyPlayer;
    AnimationPlayer flarePlayer;

protected:
    // The kind's two lists: body "PopOff"/"idle" and flare "PopOff"/"idle".
    void SetLists(const SMARTPTR<KrFrameAnimationList>& body, const SMARTPTR<KrFrameAnimationList>& flare);
    void StartBase(int x, int y);
    Motion m_;
};

class DyingRockonGrunt : public DyingRockon {
public:
    DyingRockonGrunt();
    void Start(int x, int y) override;
    const char* SavedClassName() const override { return "DyingRockonGrunt"; }
};

class DyingRockonWarrior : public DyingRockon {
public:
    DyingRockonWarrior();
    void Start(int x, int y) override;
    const char* SavedClassName() const override { return "DyingRockonWarrior"; }
};

class DyingRockonGlutton : public DyingRockon {
public:
    DyingRockonGlutton();
    void Start(int x, int y) override;
    const char* SavedClassName() const override { return "DyingRockonGlutton"; }
};

class DyingRockonSpoon : public DyingRockon {
public:
    DyingRockonSpoon();
    void Start(int x, int y) override;
    const char* SavedClassName() const override { return "DyingRockonSpoon"; }
};

// The dying rockon of a rockon type (7 grunt, 8 warrior, 9 spoon, 10
// glutton; any other type a grunt), new and not started.
DyingRockon* MakeDyingRockon(int rockonType);
// A dying rockon of a saved class name, or null for a name that is not one.
DyingRockon* MakeDyingRockonByName(std::string_view className);

// The kinds' body and flare animations as data (for the tile-count test).
const std::vector<RockonAnimationSpec>& DyingRockonAnimations();

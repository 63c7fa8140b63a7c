#pragma once
// GlorpmassTuzzle: a special made of glorp.  It cannot be dragged and merges
// by the ordinary item rule, with a tuzzle only: the exploding and the
// colour-blast tuzzle merge with nothing but a tuzzle, so one dragged onto a
// glorp mass is refused like any other non-merge.  Triggered or killed, it spins, shrinks and
// vanishes over 80 updates and lets out a sprayer: an invisible sprite that
// sprays glorp into the eight cells around it in a shuffled order (one cell
// every second update from update 22 to 36), feeding the tuzzles there; a
// tuzzle that cannot grow and is idle bounces instead.  Killed by an
// ordinary blow (reason 2) the sprayer feeds every cell twice.
//
// Saved forms (little-endian):
//   glorp mass  the idle animation player (AnimationPlayer::Serialize; its
//               tick count is the piece's update counter), 16 bytes: shrink
//               countdown, angle (int32), scale (double), then the GameItem
//               layers.
//   sprayer     the spray order (int32 count, 0 or 8, then each int32 0..7),
//               24 bytes: update count, hits, hit index (int32), started,
//               done, double (1 byte each, 1 zero), column, row (int32), then
//               the GameSprite layers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sprites/frame_animation.h"
#include "game/pieces/special_tuzzles.h"

class GlorpmassTuzzle : public SpecialTuzzle {
public:
    static constexpr std::size_t kBlockSize = 16;
    static constexpr int kShrinkTicks = 80;
    static constexpr int kPulseAt = 20;
    static constexpr const char* kSpraySound = "states/playing/bonus/glorpmass_spray.ogg";

    class Sprayer : public GameSprite {
    public:
        static constexpr std::size_t kBlockSize = 24;
        static constexpr int kWait = 20;
        static constexpr int kLife = 40;

        // Layer 1, shown, no picture.
        Sprayer();
        Sprayer(int hits, bool twice, int column, int row);

        // The flash and the spray at the centre cell; the spray order shuffled.
        void Start();
        void Update() override;
        bool Serialize(SaveStream stream) override;
        void Reset() override {}
        int GetType() override { return PieceType::Sprayer; }
        bool IsBusy() override { return true; }
        const char* SavedClassName() const override { return "GlorpmassTuzzle::Sprayer"; }

        std::int32_t updateCount = 0;
        std::int32_t hits = 0;
        std::int32_t hitIndex = 0;
        bool started = false;
        bool done = false;
        bool twice = false;
        std::int32_t column = 0;
        std::int32_t row = 0;
        std::vector<std::int32_t> sprayOrder;

    private:
        void Spray(int column, int row);
    };

    // Plays "idle" looping.
    GlorpmassTuzzle();

    void Trigger(Tuzzle* partner) override;
    // The ordinary item rule, and the partner is a tuzzle.
    bool CanMergeWith(GameItem* other) override;
    // Lets the sprayer out (feeding twice for an ordinary blow) and shrinks;
    // false: the item lives on while it shrinks.
    bool Kill(int reason) override;
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;
    void Reset() override {}
    int GetType() override { return PieceType::GlorpmassTuzzle; }
    bool IsBusy() override { return shrinkCountdown != 0; }
    const char* SavedClassName() const override { return "GlorpmassTuzzle"; }

    std::int32_t shrinkCountdown = 0;
    std::int32_t angle = 0;
    double scale = 1.0;
    AnimationPlayer player;

private:
    void Release(bool twice);
};

GameItem* MakeGlorpmassTuzzle();
// A sprayer of its saved class name, or null for another name.
GameSprite* MakeSprayerByName(std::string_view className);

#pragma once
// ClockBonus: a small alarm clock in the grid with a number on it.  It
// counts down from 30, one step a bulge of its face (120 updates); cleared
// while it still counts, it gives the level timer the seconds left; run out,
// it breaks and falls apart at the next settled board.  It merges with
// nothing.
//
// Saved form (little-endian): count, tick (int32), the animation player
// (AnimationPlayer::Serialize), then the GameItem layers.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/sprites/frame_animation.h"
#include "game/pieces/game_sprite.h"
#include "game/pieces/rockon.h"

class KrTiledOverlay;

class ClockBonus : public GameItem {
public:
    static constexpr int kStartCount = 30;
    // A broken clock waits as long as the board keeps moving; its tick stays below this.
    static constexpr std::int32_t kMaxTick = 1 << 30;
    static constexpr const char* kDoneSound = "states/playing/bonus/clockbonusdone.ogg";
    static constexpr const char* kTickTockSound = "states/playing/bonus/ticktock.ogg";
    static constexpr const char* kBrokenSound = "states/playing/bonus/ticktock_broken.ogg";

    // The clock's own pictures, loaded by the first clock: its strip (11
    // tiles, which also fills the image bank's clock strip), its breaking
    // strip (37), hand and four pieces.
    static constexpr const char* kClockStrip = "states/playing/bonus/clock_bonus.png";
    static constexpr const char* kBreakingStrip = "states/playing/bonus/clock_breaking.png";
    static constexpr const char* kHandPicture = "states/playing/bonus/clock_hand.png";
    static constexpr const char* kPiecePictures[4] = {
        "states/playing/bonus/clock_piece1.png", "states/playing/bonus/clock_piece2.png",
        "states/playing/bonus/clock_piece3.png", "states/playing/bonus/clock_piece4.png"};
    static constexpr int kClockTiles = 11;
    static constexpr int kBreakingTiles = 37;

    ClockBonus();

    void Update() override;
    // At count 0: four pieces fly and the clock is gone.
    void Act() override;
    bool WantsToAct() override { return true; }
    // Its sound; the seconds left go to the level timer.  True.
    bool Kill(int reason) override;
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;
    void Reset() override {}
    int GetType() override { return PieceType::ClockBonus; }
    bool CanMergeWith(GameItem* other) override {
        (void)other;
        return false;
    }
    const char* SavedClassName() const override { return "ClockBonus"; }

    // The animations as data (for the tile-count test).
    static const std::vector<RockonAnimationSpec>& Animations();
    // The picture of one of the clock's own files (its strip, breaking
    // strip, hand or a piece), for whoever shows a flying piece by its file;
    // null for any other file.
    static KrTiledOverlay* OwnPicture(std::string_view file);

    std::int32_t count = kStartCount;
    std::int32_t tick = 0;
    AnimationPlayer player;
};

GameItem* MakeClockBonus();

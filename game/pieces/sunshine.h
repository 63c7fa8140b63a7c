#pragma once
// The sunshine tuzzle: a grid item that grows a step each time the board
// settles and, fully grown, burns down into the tuzzle below it, eats it and
// takes its cell.  The first hit makes it shine, the second destroys it;
// every hit sends out three expanding ray sprites (SunshineClearer) and a
// flash.  In Factory sunshine levels it may fall out through the floor and
// become a dying sunshine (tractor_beam.h).
//
// Saved form: the 88-byte SunshineBlock, then the GameItem layers.
//   [0] [8] [16] ray angles 1..3, [24] [32] [40] ray scales 1..3 (double),
//   [48] ray step, [52] burn ticks, [56] growth, [60] sink, [64] grow ticks,
//   [68] shrink ticks (int32), [72] body scale (double), [80] shining,
//   [81] moved down (1 byte each), [82] six zero bytes.
// SunshineClearer: step, delay, angle 1, angle 2, centre x, centre y
// (int32 each), then the GameSprite layers.

#include <cstddef>
#include <cstdint>

#include "game/pieces/game_sprite.h"

namespace Pyxa {
class Graphics;
}

struct SunshineBlock {
    static constexpr std::size_t kSize = 88;
    // The ray oscillator runs through 0..376.
    static constexpr std::int32_t kRaySteps = 377;

    double rayAngle[3] = {0.0, 45.0, 60.0};
    double rayScale[3] = {1.0, 1.0, 1.0};
    std::int32_t rayStep = 0;
    std::int32_t burnTicks = 0;
    std::int32_t growth = 0;
    std::int32_t sink = 0;
    std::int32_t growTicks = 0;
    std::int32_t shrinkTicks = 0;
    double bodyScale = 0.0;
    bool shining = false;
    bool movedDown = false;

    void Write(std::uint8_t* bytes) const;
    // Null when the bytes hold a block that can be used (and it is read),
    // else what is wrong with them.
    const char* Read(const std::uint8_t* bytes);
};

class SunshineTuzzle : public GameItem {
public:
    static constexpr int kGrowTicks = 30;
    static constexpr int kBurnTicks = 40;
    static constexpr int kShrinkTicks = 20;
    static constexpr int kMaxSink = 80;
    static constexpr int kBurnLayer = 7;

    SunshineTuzzle() = default;

    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;
    void Reset() override {}
    void Update() override;
    int GetType() override { return PieceType::SunshineTuzzle; }
    bool IsBusy() override { return block_.growTicks != 0 || block_.burnTicks != 0; }
    bool WantsToAct() override { return !block_.shining; }
    void Act() override;
    // The first hit makes it shine (false: it stays), the second ends it (true).
    bool Kill(int reason) override;
    // Only in Factory sunshine levels, and there unless it ate since its last act.
    bool CanLeaveBottom() override;
    bool CanMergeWith(GameItem*) override { return false; }
    const char* SavedClassName() const override { return "SunshineTuzzle"; }

    // One step of the ray oscillator.
    static void StepRays(SunshineBlock& block);
    // The three ray layers centred at (cx, cy).
    static void DrawRays(Pyxa::Graphics& g, const SunshineBlock& block, int cx, int cy);
    // The live tuzzle in the cell below, or null.
    GameItem* TuzzleBelow() const;
    bool HasTuzzleBelow() const { return TuzzleBelow() != nullptr; }
    // One growth step, or the start of the burn when fully grown above a tuzzle.
    void Grow();

    SunshineBlock& Block() { return block_; }
    const SunshineBlock& Block() const { return block_; }

private:
    // The centre of the cell the sprite stands in.
    int CellCentreX() const;
    int CellCentreY() const;
    void EndBurn();
    void CheckFloor();

    SunshineBlock block_;
};

// Two copies of one ray picture, growing and turning both ways, drawn additively.
class SunshineClearer : public GameSprite {
public:
    static constexpr int kSteps = 30;

    // Layer 1, shown.
    SunshineClearer();

    void Reset() override;
    // Starts after delay updates, centred at (x, y).
    void Start(int x, int y, int delay);
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;
    int GetType() override { return PieceType::SunshineClearer; }
    const char* SavedClassName() const override { return "SunshineClearer"; }

    std::int32_t step = 0;
    std::int32_t delay = 0;
    std::int32_t angle1 = 0;
    std::int32_t angle2 = 0;
    std::int32_t centreX = 0;
    std::int32_t centreY = 0;
};

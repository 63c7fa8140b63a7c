#pragma once
// Scrubbers and sliders: what carries a full tuzzle's glorp away.
//
// A DownScrubber starts on the full tuzzle's cell and runs down its column,
// scrubbing (killing and scoring) one item a cell; over a size-2 tuzzle it
// splits into two SideScrubbers that run left and right along that row; at
// the bottom it becomes a FunnelSlider (on factory switch levels a
// SwitchSlider) that takes the colour up to a tube.  Scrubbers keep the
// board waiting while they run.  All live in the application's first object
// list (Pieces::AppendObject).
//
// Saved forms (little-endian):
//   Scrubber      40 bytes: colour, column, row, x, y, grown count, points
//                 shown, pause ticks, scrub slot, multiplier (int32 each),
//                 then the GameSprite layers.
//   DownScrubber  its five animation players, 12 bytes (step counter,
//                 no-funnel flag and 3 zero bytes, carried colour), then Scrubber.
//   SideScrubber  its player, 8 bytes (step counter, direction), then Scrubber.
//   FunnelSlider  frame step, tick count, colour, slot (int32), then GameSprite.
//   SwitchSlider  frame step, tick count, colour, slot, active (int32), then GameSprite.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/sprites/frame_animation.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/game_sprite.h"

namespace Scrubbers {
// Where a slider hands its colour to the tube drop of the current mode (the
// play screen sets it).
void SetTubeDropSink(std::function<void(int colour, int slot)> sink);
void HandToTube(int colour, int slot);
}  // namespace Scrubbers

class Scrubber : public GameSprite {
public:
    static constexpr std::size_t kBlockSize = 40;
    static constexpr int kPauseTicks = 45;
    // Kill reasons: the octant the scrubber moves in.
    static constexpr int kDown = 2, kRight = 0, kLeft = 4;

    struct Block {
        std::int32_t colour = 0;
        std::int32_t column = 0, row = 0;
        std::int32_t x = 0, y = 0;
        std::int32_t grown = 0;
        std::int32_t points = 0;
        std::int32_t pause = 0;
        std::int32_t slot = -1;
        std::int32_t multiplier = 0;

        void Write(std::uint8_t (&bytes)[kBlockSize]) const;
        void Read(const std::uint8_t (&bytes)[kBlockSize]);
        const char* Problem() const;
    };

    Scrubber();

    int GetType() override { return PieceType::Scrubber; }
    bool IsBusy() override { return true; }
    void Reset() override {}
    bool Serialize(SaveStream stream) override;

    // Rockon 250, coin 25, tuzzles of size 0, 1, 2: 25, 50, 100, a special 250, others 0.
    static int ItemPoints(GameItem& item);
    // Scrubs the item of the cell, the reason passed to its Kill.
    void ScrubItem(GridCell cell, int reason);
    // Stops the scrub particles and waits 45 ticks.
    void Pause();
    void DrawPoints(Pyxa::Graphics& g);

    Block& Data() { return m_; }
    const Block& Data() const { return m_; }

protected:
    void Score(GameItem& item, int grownBefore);
    void Fanfare(int count, int x, int y);

    Block m_;
};

class DownScrubber : public Scrubber {
public:
    static constexpr std::size_t kOwnSize = 12;
    enum Player { kMain, kPiece1, kPiece2, kPiece3, kArrows, kPlayers };

    DownScrubber();

    // x, y: the full tuzzle's cell corner; the scrubber stands 20 px lower.
    void Start(int x, int y, int colour, int slot, int multiplier);
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;
    const char* SavedClassName() const override { return "DownScrubber"; }

    bool Splitting() const { return static_cast<bool>(players_[kPiece2].current); }
    AnimationPlayer& Main() { return players_[kMain]; }
    std::int32_t step = 0;
    bool noFunnel = false;
    std::int32_t carried = 0;

private:
    void ChooseNext();
    void Arrive();
    void StartSplit();
    void Finish();

    std::array<AnimationPlayer, kPlayers> players_;
};

class SideScrubber : public Scrubber {
public:
    SideScrubber();
    // Starts at a cell centre moving in a direction (0 right, 4 left).
    void Start(int x, int y, int colour, int slot, int multiplier, int direction);
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    bool Serialize(SaveStream stream) override;
    const char* SavedClassName() const override { return "SideScrubber"; }

    std::int32_t step = 0;
    std::int32_t direction = kRight;
    AnimationPlayer& Player() { return player_; }

private:
    AnimationPlayer player_;
};

class FunnelSlider : public GameSprite {
public:
    static constexpr int kTiles = 14;
    static constexpr int kStartY = 455;
    static constexpr int kTopY = 167;

    FunnelSlider();
    void Setup(int colour, int column, int slot);
    int GetType() override { return PieceType::FunnelSlider; }
    void Reset() override;
    void Update() override;
    bool Serialize(SaveStream stream) override;
    const char* SavedClassName() const override { return "FunnelSlider"; }

    std::int32_t frameStep = 0, tickCount = 0, colour = 0, slot = -1;
};

class SwitchSlider : public GameSprite {
public:
    SwitchSlider();
    void Setup(int colour, int column, int slot);
    int GetType() override { return PieceType::SwitchSlider; }
    void Reset() override;
    void Update() override;
    bool Serialize(SaveStream stream) override;
    const char* SavedClassName() const override { return "SwitchSlider"; }

    std::int32_t frameStep = 0, tickCount = 0, colour = 0, slot = -1;
    bool active = true;
};

#pragma once
// PlayingBase: the in-game screen as the play pieces see it.  It owns the
// in-game grid and the fields of the running game, and declares the
// operations through which pieces, displays and the save code report to the
// running game.  The playing state is its one implementation; pieces reach
// it through Pieces::Playing() (game/pieces/pieces_context.h) and nothing else.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/overlays/kr_overlay.h"
#include "foundation/files/save_stream.h"
#include "foundation/math/kr_rect.h"
#include "foundation/time/tick_count.h"
#include "game/app/kr_game_app.h"
#include "game/pieces/cauldra_grid.h"

class GameItem;
class SoundHandle;

class PlayingBase : public KrGameApp::State {
public:
    // No game yet.
    static constexpr std::int32_t kNoGame = 5;
    static constexpr int kLevelTimers = 5;
    static constexpr int kCountdowns = 5;

    // One record of the drop queue (16 bytes saved): a drop kind
    // (piece_types.h), the colour or variant, the size and the restore flag.
    struct DropRecord {
        std::int32_t kind = 0;
        std::int32_t colour = 0;
        std::int32_t size = 0;
        std::int32_t restore = 0;
        bool operator==(const DropRecord&) const = default;
    };
    struct Countdown {
        std::int32_t value = 0;
        bool on = false;
    };

    // The grid empty, game type 5, level 0, the level block cleared and the
    // first level timer running on the engine's update counter from now.
    PlayingBase();
    ~PlayingBase() override;

    // --- What the pieces call (the playing state gives the bodies)
    // The board and the play-field objects are cleared.
    virtual void ClearPlayfield() = 0;
    // The combo display counts the amount of a scrubbed tuzzle.
    virtual void ShowCombo(int index, int amount, int colour) = 0;
    // Adds count to the tally of index; a tally of 2, 3 or 4 shows a rock-smasher bonus at (x, y).
    virtual void ShowRockSmasherBonus(int index, int count, int x, int y) = 0;
    // The factory switch of the row advances (switch levels).
    virtual void UpdateSwitch(int row) = 0;
    virtual void ResetComboCount() = 0;
    // Both cauldra floors shake with the strength and the sound plays once.
    virtual void ShakeCauldra(float strength, SoundHandle* sound) = 0;
    virtual void GameOverEffect() = 0;
    // count rock debris bits fly from (x, y); nothing for a count of 0 or less.
    virtual void SpawnLilRocks(int x, int y, int count) = 0;
    // The item of the cell is smashed.
    virtual void SmashCell(GridCell cell) = 0;
    // A special in the cell is triggered, a rockon throws debris, a tuzzle splats.
    virtual void HitCell(int column, int row) = 0;
    // True when a tuzzle there grew by one glorp unit.
    virtual bool GrowTuzzleAt(int column, int row) = 0;
    // Points multiplied and added to the score; with popup shown at (x, y).
    virtual void AddPoints(int base, int chainStep, bool popup, int x, int y) = 0;
    // Coins added to the player's coins of this game, with a popup.
    virtual void AddCoins(int coins, int kind) = 0;
    // An excess glorp ball starts from the tube of the index.
    virtual void SpawnExcessGlorpBall(int index) = 0;
    // The factory goal popup for the item's cell, when the goal asks for it.
    virtual void ShowPopupImage(GameItem& item) = 0;
    // A full tuzzle's glorp reached the funnel of the column: every live
    // target bonus over that column is hit (each reported as ShowPopupImage).
    virtual void HitTargets(int column) = 0;
    // The move under way ends (chain counted, pending drops released).
    virtual void EndMove() = 0;
    // The level timer gains seconds x 125 updates, with a time popup at (x, y).
    virtual void AddTime(int seconds, int x, int y) = 0;
    // Saves or loads the in-game state's own data.
    virtual bool SerializeGame(SaveStream stream) = 0;
    virtual void RestartLevel(int level) = 0;
    // The side stack's height becomes level, with its effect unless silent.
    virtual void SetStackHeight(int level, bool silent) = 0;

    // --- What the pieces read
    // Play substates 2 (playing) and 3 (timed end round).
    bool IsPhaseActive() const { return playSubstate == 2 || playSubstate == 3; }
    // Takes a scrub slot off the list of active ones.
    void FreeScrubSlot(std::int32_t slot);
    // Clears the per-level counters and lists and restarts the level timers.
    void ResetLevelCounters();

    CauldraGrid grid;
    KrOverlay overlay;

    std::int32_t firstWord = 0;
    // 0 Arcade, 1 Puzzle, 2 Karma, 3 Factory, 4 Speedy, 5 none.
    std::int32_t gameType = kNoGame;
    std::int32_t level = 0;
    // 0 sunshine, 1 goal, 2 switch.
    std::int32_t factorySubType = 0;
    std::int32_t goalKind = 0;

    // The level block.
    // Registered; the first counts engine updates, the others milliseconds.
    std::array<KrTickCount, kLevelTimers> levelTimers{KrTickCount{true, true}, KrTickCount{true, false},
                                                      KrTickCount{true, false}, KrTickCount{true, false},
                                                      KrTickCount{true, false}};
    std::array<Countdown, kCountdowns> countdowns{};
    std::vector<std::int32_t> levelColours;
    std::vector<std::int32_t> levelKinds;
    std::vector<DropRecord> dropQueue;

    // 2 playing, 3 timed end round, 6 frozen after a won level, 8 a movie.
    std::int32_t playSubstate = 0;
    // No hover start and no hover thought while a move is under way.
    bool moveUnderWay = false;
    std::int32_t chainCount = 0;
    // Wall clock, started at level start (tuzzle antics).
    KrTickCount levelClock{true, false};
    // Restarted at every merge.
    KrTickCount mergeTimer{true, false};
    // Read by the rockons' idle extras.
    KrTickCount playTimer{true, false};
    std::vector<std::int32_t> scrubSlots;
    // Two bits per column; both set: the column's switch is done.
    std::uint32_t switchWord = 0;
    std::vector<std::int32_t> switchQueue;
    std::int32_t sunshineCounter = 0;
    std::int32_t sunshineTarget = 0;
    std::vector<KrPoint> sunshinePoints;
};

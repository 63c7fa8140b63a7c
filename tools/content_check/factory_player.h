#pragma once
// The factory check's aiming player: a person of good sense at a person's pace,
// on the real in-game screen through the game's test harness.
//
// It drags chains of one colour (the merged piece onto the next, up to
// eight merges) and picks the chain worth most to the level's goal: more
// glorp and longer chains everywhere; a full tuzzle sent down a column that
// holds rockons (more in a KILL_ROCKONS level), a target, an unlit sunshine
// or the armed switch, never into a locked switch; chains that empty the
// cells under a sunshine so that it falls to the floor; merges that earn
// the line bonus a line goal counts.

#include <cstdint>
#include <vector>

#include "game/playing/playing.h"
#include "game/testing/game_harness.h"
#include "game/testing/merge_chains.h"
#include "game/testing/scripted_player.h"

namespace content_check {

// The chain the player takes on the board as it stands; empty when the
// board offers no merge.
game_testing::Chain ChooseFactoryChain(Playing& playing);

// The two players of the factory check: the factory player above, aiming
// at the goal, and the greedy player (greedy_chain_player.h), one move
// ahead and no further.
enum class FactoryPlayerKind { kAiming, kGreedy };
const char* PlayerName(FactoryPlayerKind kind);

class FactoryPlayer : public game_testing::BoardPlayer {
public:
    FactoryPlayer(game_testing::GameHarness& game, Playing& playing, FactoryPlayerKind kind)
        : BoardPlayer(game, playing), kind_(kind) {}
    // The moves dragged so far, in order: equal for equal games.
    std::uint64_t MovesPrint() const { return movesPrint_; }

private:
    bool DragMove() override;
    FactoryPlayerKind kind_;
    std::uint64_t movesPrint_ = 14695981039346656037ull;
};

// One factory level played to its end.
struct FactoryRun {
    bool won = false;
    // The share of the level's time on the clock when the goal was reached
    // (1 when lost).
    double timeShare = 1;
    int moves = 0;
    // The moves' fingerprint: two games with the same moves share it.
    std::uint64_t movesPrint = 0;
    // How far the goal came at the end: sunshine delivered, goal count or
    // switches locked.
    int progress = 0;
    int required = 0;
    // When the goal came each step further: seconds of the level's clock
    // used and the progress then reached.
    struct Step {
        double seconds = 0;
        int progress = 0;
    };
    std::vector<Step> steps;
};

// A person's pace: one move every 4 seconds of game time.
inline constexpr int kUpdatesPerMove = 500;
inline constexpr int kUpdatesPerSecond = 125;
// The longest the game's loop goes without drawing when the machine is
// slow: a burst of ten updates.
inline constexpr int kUpdatesPerFrame = 10;

// Plays the factory level from its start with the random sequence seeded,
// one move every kUpdatesPerMove updates at most, the screen drawn every
// kUpdatesPerFrame updates; the title is current afterwards.
FactoryRun PlayFactoryLevel(game_testing::GameHarness& game, int level, unsigned seed, FactoryPlayerKind kind);

}  // namespace content_check

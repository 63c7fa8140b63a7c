#pragma once
// The rules that end a level in Factory, Karma, Speedy and Puzzle, apart
// from the screen: the wait between completion and the level end, and the
// switch word of the Factory switch levels (two bits per column: 0 idle,
// 1 armed, 2 thrown, 3 locked).

#include <cstdint>

#include "game/pieces/playing_base.h"

namespace LevelEndRules {

// Updates between a level's completion and its end: Factory 375; Karma,
// Speedy and Puzzle 125; 0 for the others.
int LevelEndWait(int gameType);

enum class WaitStep {
    Waiting,    // the wait runs on
    LevelEnds,  // this update ended the wait
    StartWait,  // the level is complete: start the wait
    Nothing,
};
// One update of the shared level-end wait: the wait steps first; a level
// found complete while no wait runs starts one.
WaitStep StepLevelEnd(PlayingBase::Countdown& wait, bool complete);

// The switch word.
enum SwitchState : int { kIdle = 0, kArmed = 1, kThrown = 2, kLocked = 3 };
inline constexpr std::uint32_t kAllLocked = 0x0FFF;
inline constexpr int kSwitchColumns = 6;
int SwitchStateAt(std::uint32_t word, int column);
std::uint32_t WithSwitchState(std::uint32_t word, int column, int state);
bool AllSwitchesAtLeast(std::uint32_t word, int state);
// The first column (start + i) mod 6, i = 0..5, whose switch is in the
// state, or -1.
int FirstColumnInState(std::uint32_t word, int start, int state);

// What a full tuzzle sent down a column does to its switch.
enum class SwitchHit {
    Throw,        // the armed switch is thrown
    Rattle,       // a locked switch only rattles
    WrongColumn,  // an idle column while another is armed: counts toward the hint
    Nothing,
};
SwitchHit HitSwitch(std::uint32_t word, int column);

// Puzzle: every cell a coin and nothing moving.
inline constexpr int kPuzzleCoins = 36;
bool IsPuzzleSolved(int coins, bool anythingMoving);

}  // namespace LevelEndRules

#pragma once
// The rules of losing a game, apart from the screen: each mode's lose test,
// when the game-over screen may be dismissed, and where the game goes then.

#include "foundation/math/kr_rect.h"

namespace GameOverRules {

// What the lose tests look at.
struct LoseState {
    int gameType = 0;  // GameType
    int factorySubType = 0;
    // The level timer's remaining time (Speedy and Factory).
    int timeLeft = 1;
    bool moveUnderWay = false;
    bool itemsMoving = false;
    bool emptyCell = false;
    // The Arcade side stack's height.
    int stackHeight = 0;
    // Every switch of a Factory switch level thrown (state 2 or beyond).
    bool allSwitchesThrown = false;
    // The input gate passes.
    bool inputAccepted = true;
    bool mergePossible = true;
};

// The Arcade stack height that ends the game.
inline constexpr int kFullStack = 6;

// Speedy: time up with the board full and still.  Arcade: the stack full.
// Factory: time up between moves (a switch level with every switch thrown
// is safe).  Karma: no merge anywhere between moves.
bool IsLost(const LoseState& s);
bool IsFactoryTimeUp(const LoseState& s);
bool IsOutOfMoves(const LoseState& s);

// A click at (x, y) ends the game over only once the "done" button shows
// and the busy cursor has finished, and only on the button.
bool EndsGameOver(bool doneShown, bool busyCursor, const KrRect& done, int x, int y);

// The highscore mode of a game type (0 Arcade, 1 Karma, 2 Speedy), or -1.
int HighscoreMode(int gameType);
// The state the game goes to: the highscore screen for a score that enters
// its table (never a score of 0), the factory map after a Factory game,
// else the title.
int NextState(int gameType, int score, bool scoreQualifies);

}  // namespace GameOverRules

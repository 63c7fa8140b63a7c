#pragma once
// Rules of the in-game screen's payments and buttons that need no running
// game: coins, the Speedy clock freeze of a big payment, when the level music
// moves on to the next song, the input gate, the help button's guide page
// and the ongoing highscore table of a saved game.

#include <cstdint>
#include <string>

namespace PaymentRules {

// The game types.
enum GameType : int { kArcade = 0, kPuzzle = 1, kKarma = 2, kFactory = 3, kSpeedy = 4 };
// Factory sub-types.
enum FactorySubType : int { kSunshine = 0, kGoalLevel = 1, kSwitch = 2 };

// ---- Coins: the player's coins of the current game live in the profile.
inline constexpr const char* kCoinsSection = "COINS";
inline constexpr const char* kCoinsKey = "CoinsEarnedThisGame";
// The most coins a profile holds.
inline constexpr std::int32_t kMaxCoins = 999999999;
// The coin count after a payment (or a refund, coins < 0), held within 0 .. max.
std::int32_t CoinsAfter(std::int32_t current, std::int32_t coins, std::int32_t max);

// ---- Speedy: a payment of 1000 or more stops the level clock for
// (base / 250) x 125 updates; -1 leaves the clock alone.
int SpeedyFreezeUpdates(int base);

// ---- Level music: whether starting the level music moves on to the next
// of the four songs (always in Puzzle, else on levels 1, 4, 7, ...), and the
// song after an index.
bool MusicMovesOn(int gameType, int level);
int NextSong(int index);
inline constexpr int kSongs = 4;

// ---- The input gate: play input is taken only when all of these hold.
struct GateState {
    bool gameOver = false;
    int substate = 2;
    bool settling = false;
    bool dropsPending = false;
    bool itemsMoving = false;
    bool levelEndWaitRunning = false;
    bool switchHoldRunning = false;
};
bool InputAllowed(const GateState& s);

// ---- The help button's factory guide page.
int HelpPage(int gameType, int factorySubType, int goalKind);

// ---- The ongoing highscore table a saved Arcade or Karma game enters its
// score in; empty for other modes.
std::string OngoingTable(int gameType, bool expert);

}  // namespace PaymentRules

#pragma once
// The state part of a saved game: the first part of "save%d-%d.dat", at
// fixed offsets, all integers 32-bit little-endian:
//
//      0     4  save version ("SaveGameVersion" of "game.ini")
//      4    68  the session (GameSession)
//     72    20  the game block: reserved word, game type, the level's time
//               limit, factory sub-type, goal kind
//     92    29  the level flags, one byte each (level_state.h)
//    121   660  the level counters (level_state.h)
//    781     4  the level's reserved word
//    785    40  five countdowns {int32 count, byte running, 3 zero bytes}
//    825     4  the play substate
//    829  1443  the named-pointer table (named_pointers.h)
//   2272   100  the five level timers, 20 bytes each (KrTickCount)
//   2372     -  seven lists, each an int32 count and its elements: the drop
//               queue and the rockon drops (16-byte drops), the periodic
//               kinds, the colour list and the kind list (int32 each), the
//               sunshine points (x, y) and the kept piece states (152 bytes)
//
// The object part (playing_objects.h) follows the last list.
//
// A part is read whole into a GameStatePart and checked before anything of
// the running game changes, so a damaged or short file leaves the game as
// it was: every count is bounded by the bytes left and a cap, every value
// the game uses as an index or a table position is checked, and flag bytes
// read as 0 or 1.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/files/save_stream.h"
#include "game/app/game_session.h"
#include "game/pieces/playing_base.h"
#include "game/playing/drop_records.h"
#include "game/playing/level_state.h"

class Playing;

namespace Saves {

inline constexpr std::int32_t kSessionOffset = 4;
inline constexpr std::int32_t kGameBlockOffset = 72;
inline constexpr std::int32_t kFlagsOffset = 92;
inline constexpr std::int32_t kCountersOffset = 121;
inline constexpr std::int32_t kLevelReservedOffset = 781;
inline constexpr std::int32_t kCountdownsOffset = 785;
inline constexpr std::int32_t kSubstateOffset = 825;
inline constexpr std::int32_t kNamedPointersOffset = 829;
inline constexpr std::int32_t kTimersOffset = 2272;
inline constexpr std::int32_t kListsOffset = 2372;

// Longest list a save may hold (anything longer is damage): the board has
// 36 cells, so the drop lists and kept states stay far below it.
inline constexpr std::int32_t kMaxListLength = 4096;

// Everything the state part holds, apart from the running game.
struct GameStatePart {
    std::int32_t version = 0;
    GameSession session;

    // The game block.
    std::int32_t firstWord = 0;
    std::int32_t gameType = 0;
    std::int32_t levelParam = 0;
    std::int32_t factorySubType = 0;
    std::int32_t goalKind = 0;

    // The per-level state, with its members the pieces keep in PlayingBase.
    LevelFlags flags;
    bool moveUnderWay = false;
    LevelCounters counters;
    std::vector<std::int32_t> scrubSlots;
    std::int32_t chainCount = 0;
    std::int32_t wiresCount = 0;
    std::int32_t wiresTarget = 0;
    std::uint16_t switchState = 0;
    std::int32_t levelReserved = 0;
    std::array<PlayingBase::Countdown, PlayingBase::kCountdowns> countdowns{};
    std::int32_t playSubstate = 0;

    // The five level timers in their saved 20-byte form.
    std::array<std::array<std::uint8_t, KrTickCount::kSavedSize>, PlayingBase::kLevelTimers> timers{};

    // The seven lists.
    std::vector<Drop> dropQueue;
    std::vector<Drop> rockonDrops;
    std::vector<std::int32_t> periodicKinds;
    std::vector<std::int32_t> colourList;
    std::vector<std::int32_t> kindList;
    std::vector<KrPoint> sunshinePoints;
    std::vector<SavedPieceState> savedStates;
};

// One range the reader holds saved values to, with the values of a part in
// it: the lowest and highest the game writes there (and one more value it
// writes outside them, where there is one: the colour of a piece that has
// none).
struct SavedRange {
    std::string what;
    std::int32_t low = 0;
    std::int32_t high = 0;
    std::optional<std::int32_t> other;
    std::vector<std::int32_t> values;

    bool Holds(std::int32_t value) const;
};
// Every range the reader checks a part against, with the part's values.
std::vector<SavedRange> SavedRanges(const GameStatePart& part);

// The running game's state part: the session and the in-game screen's
// identity, level state, timers and lists.
GameStatePart CaptureGameState(std::int32_t version, const GameSession& session, const Playing& playing);
// Puts a checked part into the running game (timers registered and
// restarted as KrTickCount loads them; the named pointers are not touched).
void ApplyGameState(const GameStatePart& part, GameSession& session, Playing& playing);

// Writes the part, the named-pointer table included; false at the first
// failed write (what was written stays).
bool WriteGameState(const GameStatePart& part, SaveStream stream);
// Reads a part and checks it.  False when the stream ends early, the
// version differs from `version`, the game type differs from `gameType`
// (-1: any type 0..4), the named-pointer table is not the program's, or a
// value is out of its range; `why` (when given) then says what was wrong.
// On success the stream stands at the object part.
bool ReadGameState(SaveStream stream, std::int32_t version, std::int32_t gameType, GameStatePart& part,
                   std::string* why = nullptr);

// The state part in either direction between the stream and the running
// game: writing captures and writes; reading reads, checks, then applies
// and fills the application's named pointers.  `gameType` as for
// ReadGameState.
bool SerializeGameState(SaveStream stream, std::int32_t version, std::int32_t gameType, GameSession& session,
                        Playing& playing, std::string* why = nullptr);

}  // namespace Saves

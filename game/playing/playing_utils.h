#pragma once
// Small utilities the in-game screen's topics share: list serializers for
// saved games, random picks, kind filters over game objects and the busy
// cursor over the board.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/files/save_stream.h"
#include "foundation/math/kr_rect.h"
#include "game/pieces/playing_base.h"
#include "game/screen/chain_bonus_display.h"

class KrCursor;

namespace PlayingUtils {

// A saved list may hold at most this many elements; a longer count in a
// file is refused as damaged.
inline constexpr std::int32_t kMaxListCount = 4096;

// One 32-bit value, little-endian.
bool SerializeInt32(std::int32_t& value, SaveStream stream);
// The count (int32), then each value.  Loading empties the list first; a
// failed read or a count that is negative, above kMaxListCount or larger
// than the bytes left empties the list and gives false.
bool SerializeIntList(std::vector<std::int32_t>& list, SaveStream stream);
// The same with the chain display's 24-byte cell records (frame, 4 bytes
// of padding, scale as a double, x, y).
bool SerializeChainCellList(std::vector<ChainBonusDisplay::Cell>& list, SaveStream stream);

// A uniformly chosen element; empty for an empty list.
std::string RandomStringOf(const std::vector<std::string>& list);

// The object when it is not null and the predicate holds.
template <typename T, typename Predicate>
T* ObjectIfTrue(T* object, Predicate predicate) {
    return object != nullptr && (object->*predicate)() ? object : nullptr;
}
// The object when it is not null and the flag member is set.
template <typename T, typename Flag>
T* ObjectIfFlag(T* object, Flag flag) {
    return object != nullptr && object->*flag ? object : nullptr;
}

// One step of a countdown record: the reached flag cleared; a count above
// 0 falls by one, true while it stays above 0; the step that makes it 0
// sets the reached flag and answers false; a count of 0 answers false.
bool StepCountdown(PlayingBase::Countdown& countdown);

// The busy cursor: frames 10 to 29 played over the rectangle.
inline constexpr int kBusyFirstFrame = 10;
inline constexpr int kBusyLastFrame = 29;
void StartBusyCursor(const KrRect& rect, KrCursor& cursor);
// The cursor is hot and its sequence is the busy one.
bool IsBusyCursorRunning(const KrCursor& cursor);
// The cursor's plain state: nothing hot, the whole rectangle, tile 0.
void ResetCursor(KrCursor& cursor, const KrRect& screen);

}  // namespace PlayingUtils

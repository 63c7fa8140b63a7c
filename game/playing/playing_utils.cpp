/*
 * Passes saved lists through a stream in either direction and holds the small helpers for random
 * picks, countdowns and the busy cursor. Both list functions run in the same order: clear when
 * loading, pass the count, then pass the elements one at a time, with the stream's loading flag
 * deciding the direction. Nothing is remembered here between calls; the caller's list, countdown
 * or cursor carries the state.
 */
#include "game/playing/playing_utils.h"

#include "engine/widgets/kr_cursor.h"
#include "foundation/math/kr_math.h"

namespace PlayingUtils {

bool SerializeInt32(std::int32_t& value, SaveStream stream) { return Kr::SerializeValue(value, stream); }

namespace {

// The list's count through the stream: on loading, a count the stream
// cannot hold (or beyond the cap) is refused.
bool SerializeListCount(std::int32_t& count, std::size_t elementSize, SaveStream stream) {
    if (!Kr::SerializeCount(count, elementSize, stream)) return false;
    // The cap binds loading only. A longer list would still be written and then refused when read
    // back, so callers must stay within kMaxListCount.
    return !stream.loading || count <= kMaxListCount;
}

bool SerializeCell(ChainBonusDisplay::Cell& cell, SaveStream stream) {
    std::int32_t padding = 0;
    // The order of these calls is the record's layout: 4 + 4 + 8 + 4 + 4 = 24 bytes, the kCellSize
    // given to the count check. The padding is written as 0 and dropped on reading.
    return Kr::SerializeValue(cell.frame, stream) && Kr::SerializeValue(padding, stream) &&
           Kr::SerializeValue(cell.scale, stream) && Kr::SerializeValue(cell.x, stream) &&
           Kr::SerializeValue(cell.y, stream);
}

}  // namespace

bool SerializeIntList(std::vector<std::int32_t>& list, SaveStream stream) {
    if (stream.loading) list.clear();
    std::int32_t count = static_cast<std::int32_t>(list.size());
    if (!SerializeListCount(count, sizeof(std::int32_t), stream)) return false;
    if (!stream.loading) {
        for (std::int32_t& value : list) {
            if (!Kr::SerializeValue(value, stream)) return false;
        }
        return true;
    }
    list.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t value = 0;
        if (!Kr::SerializeValue(value, stream)) {
            // Values read before the failure are dropped too, so a loaded list is either whole or
            // empty.
            list.clear();
            return false;
        }
        list.push_back(value);
    }
    return true;
}

bool SerializeChainCellList(std::vector<ChainBonusDisplay::Cell>& list, SaveStream stream) {
    static constexpr std::size_t kCellSize = 24;
    if (stream.loading) list.clear();
    std::int32_t count = static_cast<std::int32_t>(list.size());
    if (!SerializeListCount(count, kCellSize, stream)) return false;
    if (!stream.loading) {
        for (ChainBonusDisplay::Cell& cell : list) {
            if (!SerializeCell(cell, stream)) return false;
        }
        return true;
    }
    list.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        ChainBonusDisplay::Cell cell;
        if (!SerializeCell(cell, stream)) {
            list.clear();
            return false;
        }
        list.push_back(cell);
    }
    return true;
}

std::string RandomStringOf(const std::vector<std::string>& list) {
    // Without this the range below would run from 0 to -1.
    if (list.empty()) return std::string();
    const int index = RandomInt(0, static_cast<int>(list.size()) - 1);
    return list[static_cast<std::size_t>(index)];
}

bool StepCountdown(PlayingBase::Countdown& countdown) {
    // Clearing first makes the flag hold for one step: from 2 the calls give 1 and true, then 0
    // with the flag set and false, then 0 with the flag clear and false.
    countdown.on = false;
    if (countdown.value <= 0) return false;
    if (--countdown.value > 0) return true;
    countdown.on = true;
    return false;
}

void StartBusyCursor(const KrRect& rect, KrCursor& cursor) {
    cursor.hotRect = rect;
    cursor.animatedHot = true;
    cursor.SetAnimating(false);
    cursor.SetSequenceRange(kBusyFirstFrame, kBusyLastFrame);
    cursor.SetFrameDelay(KrTiledOverlay::UpdatesForMilliseconds(60));
}

bool IsBusyCursorRunning(const KrCursor& cursor) {
    if (!cursor.animatedHot) return false;
    const std::vector<std::int32_t>& sequence = cursor.Sequence();
    const int length = kBusyLastFrame - kBusyFirstFrame + 1;
    // The span is 29 - 10 + 1 = 20 frames. Checking the sequence's size as well keeps the loop's
    // index within bounds.
    if (cursor.GetLength() != length || static_cast<int>(sequence.size()) < length) return false;
    for (int i = 0; i < length; ++i) {
        if (sequence[static_cast<std::size_t>(i)] != kBusyFirstFrame + i) return false;
    }
    return true;
}

void ResetCursor(KrCursor& cursor, const KrRect& screen) { cursor.Reset(screen); }

}  // namespace PlayingUtils

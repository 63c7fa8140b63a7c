/*
 * Moves the state of a running game to and from the first part of a save through an intermediate
 * GameStatePart. Saving captures the session and the Playing object into a part and writes its
 * blocks in a fixed order; loading reads the blocks in that same order, checks the values against
 * a table of ranges, and only then applies the part. The visitors for counters and flags hold the
 * layout once for both directions, so a change there alters writing and reading together. The
 * order of the blocks themselves is spelled out twice, in WriteGameState and ReadGameState, and
 * the two must stay in step.
 */
#include "game/saves/game_state_part.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "game/app/tuzzles_base.h"
#include "game/pieces/saved_bytes.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/game_over_rules.h"
#include "game/playing/playing.h"
#include "game/playing/rockon_data.h"
#include "game/saves/named_pointers.h"
#include "game/screen/hud_text.h"

namespace Saves {
namespace {

using Pieces::GetInt32;
using Pieces::PutInt32;

// Five int32 values.
constexpr std::size_t kGameBlockSize = 20;
// An int32 value, a running byte and three bytes of padding.
constexpr std::size_t kCountdownSize = 8;
constexpr std::size_t kDropSize = 16;
constexpr std::size_t kPointSize = 8;
// The 24 bytes are kind, colour and size (12), the restore byte with three bytes of padding (4),
// then column and row (8). The assertion ties the total to the file format, so a change of the
// buffer's size stops the build instead of silently shifting the elements of the list.
constexpr std::size_t kPieceStateSize = 24 + PieceStateBuffer::kSize;
static_assert(kPieceStateSize == 152);

// Highest values a sound save holds where the game uses a value to count
// or to pick.
constexpr std::int32_t kMaxLevel = 100000;
// The side stack at its highest: full, which ends the game.
constexpr std::int32_t kMaxStackHeight = GameOverRules::kFullStack;
constexpr std::int32_t kMusicTracks = 4;
constexpr std::int32_t kMaxGoalKind = 9;
constexpr std::int32_t kMaxFactorySubType = 2;
// The highest kind of a drop and of a piece kept from the board.
constexpr std::int32_t kMaxDropKind = DropKind::ExplodingTuzzle;
// A drop's size: a tuzzle's size class, a coin's value (five at most), or
// the deepest row a rockon may drop into.
constexpr std::int32_t kMaxDropSize = std::max({Tuzzle::kSizes - 1, 5, RockonData::kAnyRow});
constexpr std::int32_t kMaxPuzzleStars = 4;
constexpr std::int32_t kMaxTimerPauses = 64;
constexpr std::uint32_t kSwitchBits = 0xFFF;  // six switches, two bits each
// Counters the game adds up or counts on (scrub results, drops, glorp per
// colour, chains, miners and specials): far beyond any level, and eighty of
// them still add up within 32 bits.
constexpr std::int32_t kMaxCount = 1 << 24;
// Any other word of the counter block: two of them still add up within 32
// bits.
constexpr std::int32_t kMaxWord = 1 << 30;
// The longest wait each countdown is ever given (in updates): the level
// end's (Factory), the next level's (with music), the refill's, the switch
// hold's, and the target bonus's (its longest delay).
constexpr std::array<std::int32_t, PlayingBase::kCountdowns> kMaxCountdown = {375, 625, 250, 312, 5625};
// The pattern refill counts its row down from 6, one row every 20 updates,
// and goes on counting below 0 until the frenzy starts, at the latest when
// the ready-set-go started with the last row has run; the row then stays
// where it stopped until the next level.
constexpr std::int32_t kPatternRowUpdates = 20;
// The division rounds up, so a part of a row step counts as a whole one. A run of 101 updates, for
// example, would give (101 + 19) / 20 = 6 steps and a lowest row of -7.
constexpr std::int32_t kLowestPatternRow =
    -1 - (ReadySetGo::kRunUpdates + kPatternRowUpdates - 1) / kPatternRowUpdates;

// ---- The counter block: every plain int32 with its offset in the block.
// Scrub slot count and ids, the switch state and the switch arming byte
// are handled on their own.
template <typename Part, typename F>
void VisitCounterWords(Part& p, F&& f) {
    // Part may be const, which lets SavedRanges walk the words of a part it must not change, while
    // the reader assigns through the same calls. The offsets are the file format, so the order of
    // the calls does not matter to the file. Bytes that are not visited, such as the word at 472,
    // are written as zero and ignored on reading.
    auto& c = p.counters;
    // A scrub slot takes eight words, 32 bytes. Counter 3 of slot 2 lies at 44 + 64 + 12 = 120,
    // and that slot's smashed count at 364 + 8 = 372.
    for (std::size_t s = 0; s < LevelCounters::kScrubSlots; ++s) {
        for (std::size_t k = 0; k < 8; ++k) f(44 + static_cast<int>(s * 32 + k * 4), c.m_ScrubCounters[s][k]);
        f(364 + static_cast<int>(s * 4), c.m_RockonsSmashed[s]);
    }
    f(408, c.m_DropColumn);
    f(412, c.m_DropCount);
    // The chain count and the two wires values below belong to the part itself, not to
    // LevelCounters, but are saved inside this block.
    f(416, p.chainCount);
    for (std::size_t i = 0; i < LevelCounters::kColours; ++i) {
        f(420 + static_cast<int>(i * 4), c.m_DropCounters[i]);
        f(552 + static_cast<int>(i * 4), c.m_ExcessGlorp[i]);
    }
    f(452, c.m_GlorpQuota);
    f(456, c.m_ShownMergeAmount);
    f(460, c.m_TallyColumn);
    f(464, c.m_TallyRow);
    f(468, c.m_PatternRow);
    f(476, c.m_LevelTime);
    f(480, c.m_TargetDelays[0]);
    f(484, c.m_TargetDelays[1]);
    f(488, c.m_RockonThreshold);
    f(492, c.m_RockonStep);
    f(496, c.m_RubberHelmetPercent);
    f(500, c.m_MetalHelmetPercent);
    f(504, c.m_ArmourPercent);
    f(508, c.m_ClockCount);
    f(512, c.m_SpeedyLevelTime);
    f(516, c.m_ClockThreshold);
    f(520, c.m_ClockStep);
    f(524, p.wiresCount);
    f(528, p.wiresTarget);
    f(532, c.m_GoalTarget);
    f(536, c.m_GoalProgress);
    f(540, c.m_GoalParam);
    f(548, c.m_SwitchHintWait);
    f(584, c.m_MinerCount);
    f(588, c.m_SpecialCount);
    f(592, c.m_MinerThreshold);
    f(596, c.m_SpecialThreshold);
    f(600, c.m_PeriodicThreshold);
    f(604, c.m_MinerStep);
    f(608, c.m_SpecialStep);
    f(612, c.m_PeriodicStep);
    f(616, c.m_TutorialStep);
    f(620, c.m_LevelMultiplier);
    f(624, c.m_LevelScore);
    f(628, c.m_MoveCoins);
    f(632, c.m_InterferencePeriod);
    f(636, c.m_MovieNumber);
    f(640, c.m_PuzzleStars);
    f(644, c.m_PuzzleMaxScore);
    // The last of the three words starts at 656 and ends at 660, the size of the block.
    for (std::size_t i = 0; i < 3; ++i) f(648 + static_cast<int>(i * 4), c.m_StarThresholds[i]);
}

// The 29 flags in their saved order.
template <typename F>
void VisitFlags(GameStatePart& p, F&& f) {
    // The part is not const because the reader sets the flags through these references; a caller
    // that only writes needs a copy it may change.
    LevelFlags& l = p.flags;
    // The position in this table is the flag's byte in the file, so moving an entry changes the
    // meaning of existing saves. The compiler refuses too many entries but not too few: a missing
    // one would leave a null pointer at the end, which the loop below would follow.
    bool* const order[LevelFlags::kSavedSize] = {
        &l.m_DropsPending,       &l.m_DropFlagReserved,      &p.moveUnderWay,          &l.m_MoveUndoable,
        &l.m_FlagReserved5,      &l.m_FlagReserved6,         &l.m_FrenzyOff,           &l.m_PatternRefill,
        &l.m_CoversOpened,       &l.m_TargetsOn,             &l.m_SeveralTargets,      &l.m_LevelHasMovie,
        &l.m_MovieShown,         &l.m_FullTuzzleSent,        &l.m_LabelShown,          &l.m_TutorialPopupShown[0],
        &l.m_TutorialPopupShown[1], &l.m_TutorialPopupShown[2], &l.m_SwitchHintShown,   &l.m_TutorialStarted,
        &l.m_TutorialDone,       &l.m_TutorialDeviated,      &l.m_SwitchHintDismissed, &l.m_MergeFlagReserved,
        &l.m_Settling,           &l.m_BoardBusy,             &l.m_ItemActionsDone,     &l.m_LevelTouched,
        &l.m_FlagReserved29,
    };
    for (int i = 0; i < LevelFlags::kSavedSize; ++i) f(i, *order[i]);
}

// Any non-zero restore value is written as 1, and GetDrop reduces it in the same way, so it needs
// no entry in the range table.
void PutDrop(std::uint8_t* at, const Drop& d) {
    PutInt32(at, d.kind);
    PutInt32(at + 4, d.colour);
    PutInt32(at + 8, d.size);
    PutInt32(at + 12, d.restore != 0 ? 1 : 0);
}

Drop GetDrop(const std::uint8_t* at) {
    // The values are given in the order of Drop's members, so reordering that struct would mix
    // them up here without an error.
    return Drop{GetInt32(at), GetInt32(at + 4), GetInt32(at + 8), GetInt32(at + 12) != 0 ? 1 : 0};
}

void PutPieceState(std::uint8_t* at, const SavedPieceState& s) {
    PutInt32(at, s.kind);
    PutInt32(at + 4, s.colour);
    PutInt32(at + 8, s.size);
    at[12] = s.restore ? 1 : 0;
    // The padding is set too, so the bytes written for a piece never depend on what the caller's
    // buffer held before.
    at[13] = at[14] = at[15] = 0;
    PutInt32(at + 16, s.column);
    PutInt32(at + 20, s.row);
    std::memcpy(at + 24, s.state.data(), s.state.size());
}

SavedPieceState GetPieceState(const std::uint8_t* at) {
    SavedPieceState s;
    s.kind = GetInt32(at);
    s.colour = GetInt32(at + 4);
    s.size = GetInt32(at + 8);
    s.restore = at[12] != 0;
    s.column = GetInt32(at + 16);
    s.row = GetInt32(at + 20);
    std::memcpy(s.state.data(), at + 24, s.state.size());
    return s;
}

// ---- Lists: an int32 count, then the elements, each of `size` bytes.

template <typename T, typename Put>
bool WriteList(const std::vector<T>& list, std::size_t size, Put put, SaveStream stream) {
    // The element size goes along with the count so that SerializeCount can weigh one against the
    // other. One buffer serves the whole list, so `put` has to fill all `size` bytes or parts of
    // the previous element would be written again.
    std::int32_t count = static_cast<std::int32_t>(list.size());
    if (!Kr::SerializeCount(count, size, stream)) return false;
    std::vector<std::uint8_t> bytes(size);
    for (const T& element : list) {
        put(bytes.data(), element);
        if (!Kr::SerializeBytes(bytes.data(), size, stream)) return false;
    }
    return true;
}

template <typename T, typename Get>
bool ReadList(std::vector<T>& list, std::size_t size, Get get, SaveStream stream) {
    // Starts from an empty list and empties it again when an element cannot be read, so a failed
    // read never leaves a partial list behind.
    list.clear();
    std::int32_t count = 0;
    // The count is refused when it is negative or more than the bytes left.
    if (!Kr::SerializeCount(count, size, stream) || count > kMaxListLength) return false;
    std::vector<std::uint8_t> bytes(size);
    // Reserving comes after the count has been checked. A damaged count can therefore ask for no
    // more than kMaxListLength elements of memory.
    list.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        if (!Kr::SerializeBytes(bytes.data(), size, stream)) {
            list.clear();
            return false;
        }
        list.push_back(get(bytes.data()));
    }
    return true;
}

// Words and points get the same put and get form as drops and pieces, which lets the two list
// templates serve all seven lists.
void PutWord(std::uint8_t* at, const std::int32_t& v) { PutInt32(at, v); }
std::int32_t GetWord(const std::uint8_t* at) { return GetInt32(at); }
void PutPoint(std::uint8_t* at, const KrPoint& p) {
    PutInt32(at, p.x);
    PutInt32(at + 4, p.y);
}
KrPoint GetPoint(const std::uint8_t* at) { return KrPoint{GetInt32(at), GetInt32(at + 4)}; }

// ---- Checks of a read part.

bool InRange(std::int32_t v, std::int32_t low, std::int32_t high) { return v >= low && v <= high; }

// The accepted substates are named one by one, without relying on their numbers being adjacent. A
// new substate that can be saved must be added here, or the reader refuses the file.
bool IsPlaySubstate(std::int32_t s) {
    switch (s) {
        case Playing::kCountdown:
        case Playing::kPlaying:
        case Playing::kFrenzy:
        case Playing::kRefill:
        case Playing::kLevelDone:
        case Playing::kTally:
        case Playing::kMovie: return true;
        default: return false;
    }
}

// What is wrong with a read part, or "" when it is sound.
std::string CheckPart(const GameStatePart& p, std::int32_t gameType) {
    // The first value out of range ends the check, so the order of SavedRanges decides which
    // problem is reported. The message joins the range's name and the value, as in "level 0".
    for (const SavedRange& range : SavedRanges(p))
        for (const std::int32_t v : range.values)
            if (!range.Holds(v)) return range.what + " " + std::to_string(v);
    // A negative gameType accepts whatever type the save holds; the range table has already
    // limited that to the known types.
    if (gameType >= 0 && p.gameType != gameType)
        return "the game type " + std::to_string(p.gameType) + " is not " + std::to_string(gameType);
    if (!IsPlaySubstate(p.playSubstate)) return "play substate " + std::to_string(p.playSubstate);
    // Ids must rise strictly, which also rules out duplicates: {1, 3, 3} fails at the third entry.
    // Starting at index 1 lets empty and single-entry lists pass. CaptureGameState sorts the ids
    // to meet this rule.
    for (std::size_t i = 1; i < p.scrubSlots.size(); ++i)
        if (p.scrubSlots[i] <= p.scrubSlots[i - 1]) return "scrub slot ids out of order";
    return {};
}

}  // namespace

// Both ends belong to the range. The extra value covers cases such as kNoColour, which is valid
// but lies apart from the real colours.
bool SavedRange::Holds(std::int32_t v) const { return InRange(v, low, high) || (other && v == *other); }

// The values are copied into the ranges, so the result stays valid after the part is gone. A value
// can stand in several ranges and has to satisfy them all. A field that the game uses to index a
// table needs an entry here, because CheckPart tests little beyond this list.
std::vector<SavedRange> SavedRanges(const GameStatePart& p) {
    const GameSession& s = p.session;
    const LevelCounters& c = p.counters;
    std::vector<SavedRange> ranges;
    const auto add = [&ranges](std::string what, std::int32_t low, std::int32_t high,
                               std::vector<std::int32_t> values, std::optional<std::int32_t> other = {}) {
        ranges.push_back(SavedRange{std::move(what), low, high, other, std::move(values)});
    };
    // Collects one field from each element of a vector or an array. An empty list gives no values
    // and so passes its range.
    const auto all = [](const auto& list, auto field) {
        std::vector<std::int32_t> values;
        for (const auto& element : list) values.push_back(static_cast<std::int32_t>(field(element)));
        return values;
    };
    const auto same = [](std::int32_t v) { return v; };

    add("game type", kArcadeGame, kSpeedyGame, {p.gameType});
    add("level", 1, kMaxLevel, {s.level});
    add("level picker limit", -1, kMaxLevel, {s.pick});
    add("stack height", 0, kMaxStackHeight, {s.stackHeight});
    add("music track", 0, kMusicTracks - 1, {s.cycleIndex});
    // No writer saves a finished game.
    add("game over", 0, 0, {s.gameOver ? 1 : 0});
    add("factory sub-type", 0, kMaxFactorySubType, {p.factorySubType});
    add("goal kind", 0, kMaxGoalKind, {p.goalKind});

    // ReadGameState has already tested the count before using it. The entry here covers parts that
    // did not come from a file, such as one made by CaptureGameState.
    add("scrub slot count", 0, LevelCounters::kScrubSlots, {static_cast<std::int32_t>(p.scrubSlots.size())});
    add("scrub slot id", 0, LevelCounters::kScrubSlots - 1, p.scrubSlots);
    // The drop column must be a real column. The tally position may also equal the number of
    // columns or rows, one past the last cell, so code that indexes the grid with it has to test
    // for that first.
    add("drop column", 0, CauldraGrid::kColumns - 1, {c.m_DropColumn});
    add("tally column", 0, CauldraGrid::kColumns, {c.m_TallyColumn});
    add("tally row", 0, CauldraGrid::kRows, {c.m_TallyRow});
    add("pattern row", kLowestPatternRow, CauldraGrid::kRows, {c.m_PatternRow});
    add("puzzle stars", 0, kMaxPuzzleStars, {c.m_PuzzleStars});
    add("switch state", 0, static_cast<std::int32_t>(kSwitchBits), {p.switchState});
    add("switch arming", 0, 1, {c.m_SwitchArming});
    add("chain count", 0, kMaxLevel, {p.chainCount});
    // The limits differ per countdown and the index goes into the name: 6000 in the last one is
    // over 5625 and is reported as "countdown 4 6000".
    for (std::size_t i = 0; i < p.countdowns.size(); ++i)
        add("countdown " + std::to_string(i), 0, kMaxCountdown[i], {p.countdowns[i].value});
    // The two delays share the limit of the last countdown, the target bonus's.
    add("target delay", 0, kMaxCountdown[PlayingBase::kCountdowns - 1], {c.m_TargetDelays[0], c.m_TargetDelays[1]});
    // Uses the visitor that also defines the file layout, so a word added there gets at least this
    // wide limit without further work. Words that need a tighter limit have their own entries as
    // well.
    std::vector<std::int32_t> words;
    VisitCounterWords(p, [&words](int, const std::int32_t& v) { words.push_back(v); });
    add("counter word", -kMaxWord, kMaxWord, words);
    // Flattens the slots into one list, since the same limit holds for every counter in them.
    std::vector<std::int32_t> scrubbed;
    for (const auto& slot : c.m_ScrubCounters) scrubbed.insert(scrubbed.end(), slot.begin(), slot.end());
    add("scrub counter", 0, kMaxCount, scrubbed);
    add("rockons smashed", 0, kMaxCount, all(c.m_RockonsSmashed, same));
    add("drop counter", 0, kMaxCount, all(c.m_DropCounters, same));
    add("excess glorp", 0, kMaxCount, all(c.m_ExcessGlorp, same));
    add("drop, miner or special count", 0, kMaxCount, {c.m_DropCount, c.m_MinerCount, c.m_SpecialCount});
    // The timers stay in their saved byte form inside a part, so the pause depth is taken straight
    // from the word at byte 8 of each.
    add("timer pause depth", 0, kMaxTimerPauses,
        all(p.timers, [](const auto& timer) { return GetInt32(timer.data() + 8); }));

    // Both drop lists hold the same kind of element and get the same three checks; only the name
    // differs, so a message tells which list was at fault.
    for (const auto& [name, drops] : {std::pair<const char*, const std::vector<Drop>*>{"drop queue", &p.dropQueue},
                                      {"rockon drop", &p.rockonDrops}}) {
        add(std::string(name) + " kind", 0, kMaxDropKind, all(*drops, [](const Drop& d) { return d.kind; }));
        add(std::string(name) + " colour", 0, kTuzzleColours - 1, all(*drops, [](const Drop& d) { return d.colour; }),
            kNoColour);
        add(std::string(name) + " size", 0, kMaxDropSize, all(*drops, [](const Drop& d) { return d.size; }));
    }
    add("periodic kind", 0, kMaxDropKind, p.periodicKinds);
    add("level kind", 0, kMaxDropKind, p.kindList);
    add("level colour", 0, kTuzzleColours - 1, p.colourList, kNoColour);
    const auto& kept = p.savedStates;
    add("kept piece kind", 0, kMaxDropKind, all(kept, [](const SavedPieceState& k) { return k.kind; }));
    add("kept piece colour", 0, kTuzzleColours - 1, all(kept, [](const SavedPieceState& k) { return k.colour; }),
        kNoColour);
    add("kept piece size", 0, kMaxDropSize, all(kept, [](const SavedPieceState& k) { return k.size; }));
    // Column and row have to name a cell of the board, so unlike the tally position they stop one
    // short of the grid's size.
    add("kept piece column", 0, CauldraGrid::kColumns - 1,
        all(kept, [](const SavedPieceState& k) { return k.column; }));
    add("kept piece row", 0, CauldraGrid::kRows - 1, all(kept, [](const SavedPieceState& k) { return k.row; }));
    return ranges;
}

// Only reads the running game. The part owns copies of the lists, so later play does not alter it.
GameStatePart CaptureGameState(std::int32_t version, const GameSession& session, const Playing& playing) {
    GameStatePart p;
    p.version = version;
    p.session = session;
    p.firstWord = playing.firstWord;
    p.gameType = playing.gameType;
    p.levelParam = playing.level;
    p.factorySubType = playing.factorySubType;
    p.goalKind = playing.goalKind;
    // Copies just the LevelFlags base of the playing object. moveUnderWay is not part of that base
    // although it is saved among the flags, so it needs its own line; the same goes for the chain
    // count and the wires values next to LevelCounters.
    p.flags = static_cast<const LevelFlags&>(playing);
    p.moveUnderWay = playing.moveUnderWay;
    p.counters = static_cast<const LevelCounters&>(playing);
    p.scrubSlots = playing.scrubSlots;
    // Sorted in the part only, the running game keeps its order. Without this CheckPart could
    // refuse a sound save on loading.
    std::sort(p.scrubSlots.begin(), p.scrubSlots.end());
    p.chainCount = playing.chainCount;
    p.wiresCount = playing.sunshineCounter;
    p.wiresTarget = playing.sunshineTarget;
    // Only the low 16 bits are kept, as the file has two bytes for the switches.
    p.switchState = static_cast<std::uint16_t>(playing.switchWord & 0xFFFF);
    p.levelReserved = playing.m_LevelReserved;
    p.countdowns = playing.countdowns;
    p.playSubstate = playing.playSubstate;
    // SaveTo turns a timer into its fixed 20 bytes; the part stores those bytes and not a timer
    // object, so holding a part involves no live timer.
    for (std::size_t i = 0; i < p.timers.size(); ++i) {
        std::uint8_t bytes[KrTickCount::kSavedSize];
        playing.levelTimers[i].SaveTo(bytes);
        std::memcpy(p.timers[i].data(), bytes, sizeof bytes);
    }
    p.dropQueue = playing.dropQueue;
    p.rockonDrops = playing.m_RockonDrops;
    p.periodicKinds = playing.m_PeriodicKinds;
    p.colourList = playing.levelColours;
    p.kindList = playing.levelKinds;
    p.sunshinePoints = playing.sunshinePoints;
    p.savedStates = playing.m_SavedStates;
    return p;
}

// Checks nothing itself, so the part must have passed ReadGameState or come from CaptureGameState.
// It mirrors the capture line by line: a field added to one function must be added to the other,
// or it is saved but not restored.
void ApplyGameState(const GameStatePart& p, GameSession& session, Playing& playing) {
    session = p.session;
    playing.firstWord = p.firstWord;
    playing.gameType = p.gameType;
    playing.level = p.levelParam;
    playing.factorySubType = p.factorySubType;
    playing.goalKind = p.goalKind;
    static_cast<LevelFlags&>(playing) = p.flags;
    playing.moveUnderWay = p.moveUnderWay;
    // Replaces the whole LevelCounters base, the switch arming byte included, so no counter of the
    // previous level survives.
    static_cast<LevelCounters&>(playing) = p.counters;
    playing.scrubSlots = p.scrubSlots;
    playing.chainCount = p.chainCount;
    playing.sunshineCounter = p.wiresCount;
    playing.sunshineTarget = p.wiresTarget;
    // Widens the 16 saved bits again; anything the running word held above them is replaced by
    // zero.
    playing.switchWord = p.switchState;
    playing.m_LevelReserved = p.levelReserved;
    playing.countdowns = p.countdowns;
    playing.playSubstate = p.playSubstate;
    for (std::size_t i = 0; i < p.timers.size(); ++i) {
        std::uint8_t bytes[KrTickCount::kSavedSize];
        std::memcpy(bytes, p.timers[i].data(), sizeof bytes);
        playing.levelTimers[i].LoadFrom(bytes);
    }
    playing.dropQueue = p.dropQueue;
    playing.m_RockonDrops = p.rockonDrops;
    playing.m_PeriodicKinds = p.periodicKinds;
    playing.levelColours = p.colourList;
    playing.levelKinds = p.kindList;
    playing.sunshinePoints = p.sunshinePoints;
    playing.m_SavedStates = p.savedStates;
}

bool WriteGameState(const GameStatePart& part, SaveStream stream) {
    // A working copy, because VisitFlags and the serialize calls take their data by non-const
    // reference or pointer, the same calls being used for loading.
    GameStatePart p = part;
    std::int32_t version = p.version;
    if (!Kr::SerializeValue(version, stream)) return false;

    GameSession::Bytes session = p.session.Save();
    if (!Kr::SerializeBytes(session.data(), session.size(), stream)) return false;

    std::uint8_t game[kGameBlockSize]{};
    PutInt32(game + 0, p.firstWord);
    PutInt32(game + 4, p.gameType);
    PutInt32(game + 8, p.levelParam);
    PutInt32(game + 12, p.factorySubType);
    PutInt32(game + 16, p.goalKind);
    if (!Kr::SerializeBytes(game, sizeof game, stream)) return false;

    std::uint8_t flags[LevelFlags::kSavedSize]{};
    VisitFlags(p, [&flags](int i, bool& f) { flags[i] = f ? 1 : 0; });
    if (!Kr::SerializeBytes(flags, sizeof flags, stream)) return false;

    // Zeroed first, so unused slot ids and unvisited bytes have a fixed content in the file.
    std::uint8_t counters[LevelCounters::kSavedSize]{};
    PutInt32(counters, static_cast<std::int32_t>(p.scrubSlots.size()));
    // The ids have room for kScrubSlots entries between the count and the first scrub counter at
    // byte 44. The second condition keeps a longer list from running into the counters.
    for (std::size_t i = 0; i < p.scrubSlots.size() && i < LevelCounters::kScrubSlots; ++i)
        PutInt32(counters + 4 + i * 4, p.scrubSlots[i]);
    VisitCounterWords(p, [&counters](int at, std::int32_t& v) { PutInt32(counters + at, v); });
    // Low byte first: a state of 0x0A41 puts 0x41 at 544 and 0x0A at 545. The reader joins them in
    // the same order.
    counters[544] = static_cast<std::uint8_t>(p.switchState & 0xFF);
    counters[545] = static_cast<std::uint8_t>(p.switchState >> 8);
    counters[546] = p.counters.m_SwitchArming;
    if (!Kr::SerializeBytes(counters, sizeof counters, stream)) return false;

    std::int32_t reserved = p.levelReserved;
    if (!Kr::SerializeValue(reserved, stream)) return false;

    // Countdown 3, for example, starts at byte 24: its value fills 24 to 27, its running byte is
    // 28, and 29 to 31 stay zero.
    std::uint8_t countdowns[kCountdownSize * PlayingBase::kCountdowns]{};
    for (std::size_t i = 0; i < p.countdowns.size(); ++i) {
        PutInt32(countdowns + i * kCountdownSize, p.countdowns[i].value);
        countdowns[i * kCountdownSize + 4] = p.countdowns[i].on ? 1 : 0;
    }
    if (!Kr::SerializeBytes(countdowns, sizeof countdowns, stream)) return false;

    std::int32_t substate = p.playSubstate;
    if (!Kr::SerializeValue(substate, stream)) return false;

    // The table sits between the substate and the timers. It is not taken from the part, so a
    // captured part alone does not hold everything that is written.
    if (!WriteNamedPointers(stream)) return false;

    for (auto& timer : p.timers)
        if (!Kr::SerializeBytes(timer.data(), timer.size(), stream)) return false;

    // The order of the lists is part of the format, as nothing in the file names them. The chain
    // stops at the first list that fails.
    return WriteList(p.dropQueue, kDropSize, PutDrop, stream) && WriteList(p.rockonDrops, kDropSize, PutDrop, stream) &&
           WriteList(p.periodicKinds, 4, PutWord, stream) && WriteList(p.colourList, 4, PutWord, stream) &&
           WriteList(p.kindList, 4, PutWord, stream) && WriteList(p.sunshinePoints, kPointSize, PutPoint, stream) &&
           WriteList(p.savedStates, kPieceStateSize, PutPieceState, stream);
}

bool ReadGameState(SaveStream stream, std::int32_t version, std::int32_t gameType, GameStatePart& p,
                   std::string* why) {
    // Gives the reason, if the caller wants one, and returns false, so a failing step can report
    // and leave in one statement.
    const auto fail = [why](const std::string& what) {
        if (why != nullptr) *why = what;
        return false;
    };
    // Clears whatever the caller's part held; the slot ids below are appended and would otherwise
    // follow old ones. After a failure the part is only partly filled and must not be applied.
    p = GameStatePart{};
    if (!Kr::SerializeValue(p.version, stream)) return fail("the file ends in the version");
    // Compared before anything else is read, since the offsets that follow hold only for the
    // expected version.
    if (p.version != version)
        return fail("version " + std::to_string(p.version) + " is not " + std::to_string(version));

    GameSession::Bytes session{};
    if (!Kr::SerializeBytes(session.data(), session.size(), stream)) return fail("the file ends in the session");
    p.session = GameSession::Load(session);

    std::uint8_t game[kGameBlockSize]{};
    if (!Kr::SerializeBytes(game, sizeof game, stream)) return fail("the file ends in the game block");
    p.firstWord = GetInt32(game + 0);
    p.gameType = GetInt32(game + 4);
    p.levelParam = GetInt32(game + 8);
    p.factorySubType = GetInt32(game + 12);
    p.goalKind = GetInt32(game + 16);

    std::uint8_t flags[LevelFlags::kSavedSize]{};
    if (!Kr::SerializeBytes(flags, sizeof flags, stream)) return fail("the file ends in the level flags");
    // Any non-zero byte counts as true, so a damaged flag still gives a proper bool.
    VisitFlags(p, [&flags](int i, bool& f) { f = flags[i] != 0; });

    std::uint8_t counters[LevelCounters::kSavedSize]{};
    if (!Kr::SerializeBytes(counters, sizeof counters, stream)) return fail("the file ends in the level counters");
    const std::int32_t slots = GetInt32(counters);
    // This check cannot wait for CheckPart, because the count drives the next loop. With a count
    // of 200 the last id would be read from byte 800 of a 660-byte block.
    if (!InRange(slots, 0, LevelCounters::kScrubSlots)) return fail("scrub slot count " + std::to_string(slots));
    for (std::int32_t i = 0; i < slots; ++i) p.scrubSlots.push_back(GetInt32(counters + 4 + i * 4));
    VisitCounterWords(p, [&counters](int at, std::int32_t& v) { v = GetInt32(counters + at); });
    p.switchState = static_cast<std::uint16_t>(counters[544] | (counters[545] << 8));
    p.counters.m_SwitchArming = counters[546];

    if (!Kr::SerializeValue(p.levelReserved, stream)) return fail("the file ends in the reserved word");

    std::uint8_t countdowns[kCountdownSize * PlayingBase::kCountdowns]{};
    if (!Kr::SerializeBytes(countdowns, sizeof countdowns, stream)) return fail("the file ends in the countdowns");
    for (std::size_t i = 0; i < p.countdowns.size(); ++i) {
        p.countdowns[i].value = GetInt32(countdowns + i * kCountdownSize);
        p.countdowns[i].on = countdowns[i * kCountdownSize + 4] != 0;
    }

    if (!Kr::SerializeValue(p.playSubstate, stream)) return fail("the file ends in the play substate");

    std::string table;
    // On failure `table` holds the reason, which is passed on as it stands.
    if (!ReadNamedPointers(stream, &table)) return fail(table);

    for (auto& timer : p.timers)
        if (!Kr::SerializeBytes(timer.data(), timer.size(), stream)) return fail("the file ends in the level timers");

    // Reading stops at the first bad list. The lists have no marks between them, so after a wrong
    // count the start of the next one would be unknown.
    if (!ReadList(p.dropQueue, kDropSize, GetDrop, stream)) return fail("the drop queue cannot be read");
    if (!ReadList(p.rockonDrops, kDropSize, GetDrop, stream)) return fail("the rockon drops cannot be read");
    if (!ReadList(p.periodicKinds, 4, GetWord, stream)) return fail("the periodic kinds cannot be read");
    if (!ReadList(p.colourList, 4, GetWord, stream)) return fail("the colour list cannot be read");
    if (!ReadList(p.kindList, 4, GetWord, stream)) return fail("the kind list cannot be read");
    if (!ReadList(p.sunshinePoints, kPointSize, GetPoint, stream)) return fail("the sunshine points cannot be read");
    if (!ReadList(p.savedStates, kPieceStateSize, GetPieceState, stream))
        return fail("the kept pieces cannot be read");

    // The ranges are tested once the whole part has been read. By then the stream is already past
    // the last list, so on success the caller can go on with the object part directly.
    const std::string wrong = CheckPart(p, gameType);
    if (!wrong.empty()) return fail("out of range: " + wrong);
    return true;
}

bool SerializeGameState(SaveStream stream, std::int32_t version, std::int32_t gameType, GameSession& session,
                        Playing& playing, std::string* why) {
    // The stream decides the direction. When writing, version is the number put into the file and
    // `why` is left untouched; when loading, version is the number the file must have.
    if (!stream.loading) return WriteGameState(CaptureGameState(version, session, playing), stream);
    // Reads into a local part, so session and playing are changed only after the read and its
    // checks have succeeded.
    GameStatePart part;
    if (!ReadGameState(stream, version, gameType, part, why)) return false;
    ApplyGameState(part, session, playing);
    // Done after the state is in place, and only when an application object exists; without one
    // the game state is still restored and the call still succeeds.
    if (TuzzlesBase* app = TheAppOrNull()) FillNamedPointers(*app);
    return true;
}

}  // namespace Saves

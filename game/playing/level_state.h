#pragma once
// The per-level state of the in-game screen: the 29 level flags and the
// 660-byte block of level counters, both cleared at every level start, and
// the records its lists hold.  Playing derives from both blocks, so the
// rules name the members directly (m_DropsPending, m_TallyRow ...).
//
// A few members of the blocks live in PlayingBase, where the pieces read
// them; the saved game writes them at their place in the block:
//   flag 3 (the move under way)      PlayingBase::moveUnderWay
//   scrub slot count and ids         PlayingBase::scrubSlots
//   the chain count                  PlayingBase::chainCount
//   wires count and target           PlayingBase::sunshineCounter, sunshineTarget
//   the switch state (2 bits each)   PlayingBase::switchWord
//
// Saved layout of the counter block (offsets from its start, int32 unless
// said otherwise): 0 scrub slot count, 4 ten slot ids, 44 ten slots of eight
// counters, 364 rockons smashed per slot, 404 reserved, 408 drop column,
// 412 drop count, 416 chain count, 420 eight drop counters, 452 glorp quota,
// 456 shown merge amount, 460 tally column, 464 tally row, 468 pattern row,
// 472 reserved, 476 level time, 480 two target delays, 488 rockon
// threshold, 492 rockon step, 496 rubber helmet, metal helmet and armour
// percentages, 508 clock count, 512 Speedy level time, 516 clock threshold,
// 520 clock step, 524 wires count, 528 wires target, 532 goal target, 536
// goal progress, 540 goal parameter, 544 switch state (16 bits), 546 switch
// arming (byte), 547 reserved byte, 548 switch hint wait, 552 eight excess
// glorp counters, 584 miner count, 588 special count, 592 miner threshold,
// 596 special threshold, 600 periodic threshold, 604 miner step, 608
// special step, 612 periodic step, 616 tutorial step, 620 level multiplier,
// 624 level score, 628 move coins, 632 interference period, 636 movie
// number, 640 puzzle stars, 644 puzzle maximum score, 648 three star
// thresholds.

#include <array>
#include <cstdint>
#include <string>

// The 29 level flags, one byte each when saved, in this order.
struct LevelFlags {
    static constexpr int kSavedSize = 29;

    bool m_DropsPending = false;
    // Set by the drop generator, read by nothing.
    bool m_DropFlagReserved = false;
    // (flag 3 is PlayingBase::moveUnderWay)
    bool m_MoveUndoable = false;
    bool m_FlagReserved5 = false;
    bool m_FlagReserved6 = false;
    bool m_FrenzyOff = false;
    bool m_PatternRefill = false;
    bool m_CoversOpened = false;
    bool m_TargetsOn = false;
    bool m_SeveralTargets = false;
    bool m_LevelHasMovie = false;
    bool m_MovieShown = false;
    bool m_FullTuzzleSent = false;
    bool m_LabelShown = false;
    std::array<bool, 3> m_TutorialPopupShown{};
    bool m_SwitchHintShown = false;
    bool m_TutorialStarted = false;
    bool m_TutorialDone = false;
    bool m_TutorialDeviated = false;
    bool m_SwitchHintDismissed = false;
    // Set by the level reset and by merges, read by nothing.
    bool m_MergeFlagReserved = false;
    bool m_Settling = false;
    bool m_BoardBusy = false;
    bool m_ItemActionsDone = false;
    bool m_LevelTouched = false;
    bool m_FlagReserved29 = false;
};

// The level counters (see the layout above; members kept in PlayingBase are
// left out here).
struct LevelCounters {
    static constexpr int kSavedSize = 660;
    static constexpr int kScrubSlots = 10;
    static constexpr int kColours = 8;

    std::array<std::array<std::int32_t, 8>, kScrubSlots> m_ScrubCounters{};
    std::array<std::int32_t, kScrubSlots> m_RockonsSmashed{};
    std::int32_t m_DropColumn = 0;
    std::int32_t m_DropCount = 0;
    std::array<std::int32_t, kColours> m_DropCounters{};
    std::int32_t m_GlorpQuota = 0;
    std::int32_t m_ShownMergeAmount = 0;
    std::int32_t m_TallyColumn = 0;
    std::int32_t m_TallyRow = 0;
    std::int32_t m_PatternRow = 0;
    // The Arcade frenzy phase's length in updates.
    std::int32_t m_LevelTime = 0;
    std::array<std::int32_t, 2> m_TargetDelays{};
    std::int32_t m_RockonThreshold = 0;
    std::int32_t m_RockonStep = 0;
    std::int32_t m_RubberHelmetPercent = 0;
    std::int32_t m_MetalHelmetPercent = 0;
    std::int32_t m_ArmourPercent = 0;
    std::int32_t m_ClockCount = 0;
    std::int32_t m_SpeedyLevelTime = 0;
    std::int32_t m_ClockThreshold = 0;
    std::int32_t m_ClockStep = 0;
    std::int32_t m_GoalTarget = 0;
    std::int32_t m_GoalProgress = 0;
    std::int32_t m_GoalParam = 0;
    std::uint8_t m_SwitchArming = 0;
    std::int32_t m_SwitchHintWait = 0;
    std::array<std::int32_t, kColours> m_ExcessGlorp{};
    std::int32_t m_MinerCount = 0;
    std::int32_t m_SpecialCount = 0;
    std::int32_t m_MinerThreshold = 0;
    std::int32_t m_SpecialThreshold = 0;
    std::int32_t m_PeriodicThreshold = 0;
    std::int32_t m_MinerStep = 0;
    std::int32_t m_SpecialStep = 0;
    std::int32_t m_PeriodicStep = 0;
    std::int32_t m_TutorialStep = 0;
    std::int32_t m_LevelMultiplier = 0;
    std::int32_t m_LevelScore = 0;
    std::int32_t m_MoveCoins = 0;
    // Seconds between interference zaps; 0: none.
    std::int32_t m_InterferencePeriod = 0;
    std::int32_t m_MovieNumber = 0;
    std::int32_t m_PuzzleStars = 0;
    std::int32_t m_PuzzleMaxScore = 0;
    std::array<std::int32_t, 3> m_StarThresholds{};
};

// One board of the puzzle undo history: the board as level-data text (150
// characters, or empty) and the level score.
struct PuzzleUndoRecord {
    std::string board;
    std::int32_t levelScore = 0;
};

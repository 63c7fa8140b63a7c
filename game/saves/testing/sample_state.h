/*
 * Builds one hand-filled game state part for tests to save, load or damage. The values differ from
 * field to field where they can, so that two swapped or shifted fields tend to show up as a
 * mismatch. Negative numbers, lists of differing lengths and one nested saved piece are mixed in,
 * so signs, counts and nested records get exercised too.
 */
#pragma once
// A state part with a distinct, sound value in most fields, for the saved
// game's layout and damage tests.

#include "game/saves/game_state_part.h"

namespace saves_testing {

// Equal to the sample's session level and its play step values elsewhere only by number; the
// version field takes it from here.
inline constexpr std::int32_t kSampleVersion = 7;

// Returns a fresh part by value on each call, so a test can alter its copy without touching
// another's. Fields not assigned here keep whatever GameStatePart starts them with.
inline Saves::GameStatePart SamplePart() {
    Saves::GameStatePart p;
    p.version = kSampleVersion;
    p.session.score = 123456;
    p.session.level = 7;
    p.session.pick = -1;
    p.session.stackHeight = 3;
    p.session.cycleIndex = 2;
    p.session.tipsAtStart = true;
    p.session.expert = true;
    p.gameType = 2;
    p.levelParam = 90;
    p.factorySubType = 1;
    p.goalKind = 4;
    p.flags.m_DropsPending = true;
    p.moveUnderWay = true;
    p.flags.m_TutorialPopupShown[1] = true;
    p.flags.m_LevelTouched = true;
    p.scrubSlots = {3, 7};
    p.counters.m_ScrubCounters[3][1] = 55;
    p.counters.m_RockonsSmashed[7] = 6;
    p.counters.m_DropColumn = 4;
    p.counters.m_DropCount = 17;
    p.chainCount = 5;
    p.counters.m_DropCounters[6] = 66;
    p.counters.m_GlorpQuota = 300;
    p.counters.m_TallyColumn = 2;
    p.counters.m_TallyRow = 3;
    p.counters.m_PatternRow = -1;
    p.counters.m_LevelTime = 1500;
    p.wiresCount = 9;
    p.wiresTarget = 12;
    p.switchState = 0x0936;
    p.counters.m_SwitchArming = 1;
    p.counters.m_SwitchHintWait = 250;
    p.counters.m_ExcessGlorp[7] = 8;
    p.counters.m_MinerCount = 2;
    p.counters.m_TutorialStep = 4;
    p.counters.m_LevelMultiplier = 3;
    p.counters.m_PuzzleStars = 2;
    p.counters.m_StarThresholds = {1000, 5000, 9000};
    p.countdowns[2] = {40, true};
    p.playSubstate = 3;
    p.timers[0][12] = 1;   // counts engine updates
    p.timers[0][16] = 1;   // registered
    p.timers[3][4] = 0x10;  // a frozen value
    p.dropQueue = {{1, 3, 2, 0}, {3, 0, 5, 0}, {7, 4, 0, 1}};
    p.rockonDrops = {{8, 1, 0, 0}};
    p.periodicKinds = {6, 15};
    p.colourList = {0, 1, 2, 3};
    p.kindList = {1, 1, 3};
    p.sunshinePoints = {{412, 120}, {-3, 7}};
    SavedPieceState kept;
    kept.kind = 1;
    kept.colour = 5;
    kept.size = 3;
    kept.restore = true;
    kept.column = 4;
    kept.row = 2;
    // Each byte depends on its index, so a shifted or shortened copy differs: 0, 7, 14 and so on.
    // The cast keeps the low eight bits, so index 37 would give 259 - 256 = 3.
    for (std::size_t i = 0; i < kept.state.size(); ++i) kept.state[i] = static_cast<std::uint8_t>(i * 7);
    p.savedStates = {kept};
    return p;
}

}  // namespace saves_testing

// Playing: the level set-up from the built-in tables and the level data
// files, and the small tests on the per-level state.

#include <algorithm>

#include "game/app/tuzzles_base.h"
#include "game/playing/drop_records.h"
#include "game/playing/level_plan.h"
#include "game/playing/playing.h"

namespace {

// Fills the screen's level state for the current mode and answers small questions about it.
// SetUpLevel clears the grid and the counters, then runs one mode's set-up. Outside Puzzle, that
// set-up gets a LevelPlan, with rockon data from a file for Arcade and for the Factory plans that
// ask for it, and ApplyLevelPlan copies the plan into the fields. The copy appends to some lists
// and turns some flags on without clearing them, so it relies on the reset before it.
std::vector<Drop> RockonDropRecords(const std::vector<RockonDrop>& drops) {
    std::vector<Drop> out;
    out.reserve(drops.size());
    for (const RockonDrop& d : drops) out.push_back(MakeDrop(d.kind, d.variant, d.value));
    return out;
}

// The braces pick the iterator-range constructor, since iterators do not convert to std::int32_t.
std::vector<std::int32_t> Codes(const std::vector<int>& list) { return {list.begin(), list.end()}; }

}  // namespace

void Playing::ApplyLevelPlan(const LevelPlan& p) {
    levelColours = Codes(p.colours);
    // Appended, unlike the colours and rockons, which are replaced: a second plan without a reset
    // would add to the first one's kinds.
    for (int kind : p.kinds) levelKinds.push_back(kind);
    for (int kind : p.periodicKinds) m_PeriodicKinds.push_back(kind);
    m_RockonDrops = RockonDropRecords(p.rockons);
    if (p.tutorialDone) m_TutorialDone = true;
    m_GlorpQuota = p.glorpQuota;
    m_SpecialCount = p.specialCount;
    m_SpecialStep = p.specialStep;
    m_SpecialThreshold = p.specialThreshold;
    m_MinerCount = p.minerCount;
    m_MinerStep = p.minerStep;
    m_MinerThreshold = p.minerThreshold;
    m_RockonStep = p.rockonStep;
    m_RockonThreshold = p.rockonThreshold;
    m_ClockCount = p.clockCount;
    m_ClockStep = p.clockStep;
    m_ClockThreshold = p.clockThreshold;
    m_PeriodicStep = p.periodicStep;
    m_PeriodicThreshold = p.periodicThreshold;
    m_RubberHelmetPercent = p.rubberPercent;
    m_MetalHelmetPercent = p.metalPercent;
    m_ArmourPercent = p.armourPercent;
    m_LevelTime = p.levelTime;
    m_SpeedyLevelTime = p.speedySeconds;
    m_InterferencePeriod = p.interferencePeriod;
    m_LevelHasMovie = p.hasMovie;
    m_MovieNumber = p.movieNumber;
    if (p.targets) m_TargetsOn = true;
    if (p.severalTargets) m_SeveralTargets = true;
    m_TargetDelays = {p.firstTargetDelay, p.secondTargetDelay};
    // Comes last, so ScriptLevelOne finds the plan's values in place.
    if (p.scripted) ScriptLevelOne();
}

void Playing::SetUpLevel() {
    grid.Clear();
    ResetLevelCounters();
    playSubstate = kCountdown;
    switch (gameType) {
        case kArcadeGame: SetUpArcadeLevel(); break;
        case kPuzzleGame: SetUpPuzzleLevel(TheApp().GetLastPuzzlePlayed()); break;
        case kKarmaGame: SetUpKarmaLevel(); break;
        case kFactoryGame: SetUpFactoryLevel(); break;
        case kSpeedyGame: {
            SetUpSpeedyLevel();
            const int l = TheApp().m_Game.level;
            // Doubles with the level up to 16: level 3 gives 1 << 2 = 4, level 5 and above give 1
            // << 4. Level 1 keeps the value of the reset.
            if (l > 1) m_LevelMultiplier = 1 << std::min(l - 1, 4);
            break;
        }
        default: break;
    }
}

RockonLevel Playing::ReadRockonData(int key) {
    const KrInifile file = KrInifile::OpenString(std::string(TheApp().GetRootDir()) + RockonData::kFile);
    std::vector<LevelFileError> errors;
    RockonLevel rockons = RockonData::Read(file, RockonData::kFile, key, TheApp().m_Game.level, &errors);
    // Errors are reported, not fatal: whatever could be read is still returned.
    ReportLevelFileErrors(errors);
    return rockons;
}

void Playing::LoadRockonData(int key) {
    const RockonLevel rockons = ReadRockonData(key);
    const std::vector<Drop> drops = RockonDropRecords(rockons.drops);
    // Adds to the drops already there, whereas ApplyLevelPlan replaces them. The counts and
    // percentages below are overwritten just when the file gave them.
    m_RockonDrops.insert(m_RockonDrops.end(), drops.begin(), drops.end());
    if (rockons.minerCount) m_MinerCount = *rockons.minerCount;
    if (rockons.percentagesRead) {
        m_RubberHelmetPercent = rockons.rubberPercent;
        m_MetalHelmetPercent = rockons.metalPercent;
        m_ArmourPercent = rockons.armourPercent;
    }
}

void Playing::SetUpArcadeLevel() {
    const GameSession& game = TheApp().m_Game;
    const int key = LevelTables::KeyNumber(game.level, game.expert);
    ApplyLevelPlan(LevelPlans::Arcade(game.level, game.expert, ReadRockonData(key)));
}

void Playing::SetUpKarmaLevel() {
    const GameSession& game = TheApp().m_Game;
    ApplyLevelPlan(LevelPlans::Karma(game.level, game.expert));
}

void Playing::SetUpSpeedyLevel() {
    const GameSession& game = TheApp().m_Game;
    ApplyLevelPlan(LevelPlans::Speedy(game.level, game.expert));
}

void Playing::SetUpFactoryLevel() {
    const std::string root = TheApp().GetRootDir();
    const KrInifile file = KrInifile::OpenString(root + FactoryData::kFile);
    std::vector<LevelFileError> errors;
    const FactoryData::Result read = FactoryData::Read(file, FactoryData::kFile, TheApp().m_Game.level, &errors);
    ReportLevelFileErrors(errors);
    LevelPlan plan = LevelPlans::Factory(read.level);
    if (plan.needsRockons) LevelPlans::AddFactoryRockons(plan, ReadRockonData(plan.rockonKey));
    // Kept from before the plan is applied, because a plan with a negative goal kind must leave
    // goalKind as it was.
    const int goal = goalKind;
    ApplyLevelPlan(plan);
    // The screen's own level field takes the time limit, not the level number, which is in
    // m_Game.level. StartLevel hands it to the timer times 125, so 280 becomes 35000.
    level = plan.timeLimit;
    sunshineTarget = plan.wiresTarget;
    m_GoalTarget = plan.goalTarget;
    m_GoalParam = plan.goalParam;
    goalKind = plan.goalKind >= 0 ? plan.goalKind : goal;
}

void Playing::SetLevelColours(int row) { levelColours = Codes(LevelTables::ArcadeColours(row)); }

void Playing::SetKarmaColours(int row) { levelColours = Codes(LevelTables::KarmaColours(row)); }

void Playing::SetFactoryColours(int row) { levelColours = Codes(LevelTables::FactoryColours(row)); }

bool Playing::IsPhaseActive() const { return playSubstate == kPlaying || playSubstate == kFrenzy; }

// Not the opposite of IsBoardSettled: with a piece held on a full, still board both can be true,
// as the settled test looks at neither the move nor empty cells.
bool Playing::IsBoardBusy() { return moveUnderWay || grid.AnyItemMoving() || grid.HasEmptyCell(); }

bool Playing::IsBoardSettled() { return !m_Settling && !m_DropsPending && !grid.AnyItemMoving(); }

bool Playing::AllSwitchesAtLeast(int state) const {
    // switchWord packs two bits a column, column 0 lowest. 0x9 is binary 1001: column 0 has state
    // 1, column 1 has state 2 and the rest 0, so a test for state 1 fails at column 2.
    for (int column = 0; column < CauldraGrid::kColumns; ++column) {
        if (static_cast<int>((switchWord >> (2 * column)) & 3u) < state) return false;
    }
    return true;
}

int Playing::SumScrubSlotCounters() const {
    int sum = 0;
    for (std::int32_t slot : scrubSlots) {
        // A slot number out of range adds nothing; a slot listed twice is counted twice.
        if (slot < 0 || slot >= kScrubSlots) continue;
        for (std::int32_t n : m_ScrubCounters[static_cast<std::size_t>(slot)]) sum += n;
    }
    return sum;
}

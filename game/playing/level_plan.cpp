/*
 * Turns a level number or a factory record into a LevelPlan, one function per mode. Arcade, Karma
 * and Speedy look up a table row, copy its values and derive the drop steps from the glorp quota
 * and a count, so both must be set before Interval is called. Factory branches on the level's
 * position and goal instead. Its rockons come in a second step: the caller sees needsRockons,
 * loads the data for rockonKey and passes it to AddFactoryRockons.
 */
#include "game/playing/level_plan.h"

#include "foundation/math/kr_math.h"
#include "game/pieces/piece_types.h"

namespace LevelPlans {

namespace {

constexpr int kUpdatesPerSecond = 125;

// The drop list is always replaced, but the miner count and percentages change only if the data
// gave them; otherwise the plan's earlier values stay.
void TakeRockons(LevelPlan& plan, const RockonLevel& rockons) {
    plan.rockons = rockons.drops;
    if (rockons.minerCount) plan.minerCount = *rockons.minerCount;
    if (rockons.percentagesRead) {
        plan.rubberPercent = rockons.rubberPercent;
        plan.metalPercent = rockons.metalPercent;
        plan.armourPercent = rockons.armourPercent;
    }
}

}  // namespace

LevelPlan Arcade(int level, bool expert, const RockonLevel& rockons) {
    const int n = LevelTables::KeyNumber(level, expert);
    const LevelTables::ArcadeLevel t = LevelTables::Arcade(n, expert);
    LevelPlan p;
    p.colours = LevelTables::ArcadeColours(n);
    p.levelTime = t.levelTime;
    p.interferencePeriod = t.interferencePeriod;
    p.hasMovie = t.hasMovie;
    p.movieNumber = t.movieNumber;
    p.scripted = t.scripted;
    p.glorpQuota = t.glorpQuota;
    p.specialCount = t.specialCount;
    if (t.rainbow) p.kinds.push_back(DropKind::RainbowTuzzle);
    // Must come before the steps below, which use the size of the drop list and the miner count it
    // fills in.
    TakeRockons(p, rockons);
    p.rockonStep = p.rockonThreshold = LevelTables::Interval(p.glorpQuota, static_cast<int>(p.rockons.size()));
    p.minerStep = p.minerThreshold = LevelTables::Interval(p.glorpQuota, p.minerCount);
    p.specialStep = p.specialThreshold = LevelTables::Interval(p.glorpQuota, p.specialCount);
    return p;
}

LevelPlan Karma(int level, bool expert) {
    const int n = LevelTables::KeyNumber(level, expert);
    const LevelTables::KarmaLevel t = LevelTables::Karma(n);
    LevelPlan p;
    p.colours = LevelTables::KarmaColours(n);
    p.scripted = t.scripted;
    p.glorpQuota = t.glorpQuota;
    p.specialCount = t.specialCount;
    // The periodic interval comes straight from the table and is not worked out from the quota,
    // unlike the special step.
    p.periodicStep = p.periodicThreshold = t.periodicInterval;
    if (t.rainbow) p.kinds.push_back(DropKind::RainbowTuzzle);
    if (t.glorpmass) p.kinds.push_back(DropKind::GlorpmassTuzzle);
    if (t.coins) p.periodicKinds.push_back(DropKind::Coin);
    p.specialStep = p.specialThreshold = LevelTables::Interval(p.glorpQuota, p.specialCount);
    return p;
}

LevelPlan Speedy(int level, bool expert) {
    const int n = LevelTables::KeyNumber(level, expert);
    const LevelTables::SpeedyLevel t = LevelTables::Speedy(level);
    LevelPlan p;
    p.colours = LevelTables::ArcadeColours(n);
    p.targets = true;
    p.glorpQuota = t.glorpQuota;
    p.speedySeconds = t.seconds;
    p.clockCount = t.clockCount;
    // Step and first threshold start out equal, as in the other table modes.
    p.clockStep = p.clockThreshold = LevelTables::Interval(p.glorpQuota, p.clockCount);
    p.specialCount = t.specialCount;
    p.specialStep = p.specialThreshold = LevelTables::Interval(p.glorpQuota, p.specialCount);
    if (t.rainbow) p.kinds.push_back(DropKind::RainbowTuzzle);
    p.pointMultiplier = t.pointMultiplier;
    return p;
}

LevelPlan Factory(const FactoryLevel& level) {
    LevelPlan p;
    p.tutorialDone = true;
    p.timeLimit = level.timeSeconds;
    p.colours = LevelTables::FactoryColours(level.colourRow);
    const int r = level.requirement;
    // Positions 0 and 7 have fixed tasks and leave goalKind at -1; the positions between use the
    // goal from the label.
    if (level.position == 0) {
        p.wiresTarget = r;
        p.specialStep = level.extra5;
        // Only the first threshold is random, so two plans of the same level can differ here while
        // the step stays the same.
        p.specialThreshold = RandomInt(0, level.extra5);
        p.kinds.push_back(DropKind::SunshineTuzzle);
    } else if (level.position == 7) {
        p.glorpQuota = r;
    } else {
        p.goalKind = level.goal;
        p.goalTarget = r;
        switch (level.goal) {
            case FactoryGoal::KillRockons:
                p.rockonStep = level.extra5;
                p.rockonThreshold = RandomInt(0, level.extra5);
                // Only the key is stored, as this function has no access to the rockon data.
                p.rockonKey = level.extra6;
                p.needsRockons = true;
                break;
            case FactoryGoal::HitTargets:
                // The record gives seconds and the plan holds updates: 3 seconds become 375.
                p.firstTargetDelay = level.extra5 * kUpdatesPerSecond;
                p.secondTargetDelay = level.extra6 * kUpdatesPerSecond;
                p.targets = true;
                p.severalTargets = true;
                break;
            case FactoryGoal::GlorpCombo:
            // Both goals take their extra number from the same field; goals without a case keep
            // goalParam at 0.
            case FactoryGoal::GetChains: p.goalParam = level.extra5; break;
            default: break;
        }
    }
    return p;
}

// Leaves rockonStep and rockonThreshold as Factory set them; they are not recalculated from the
// number of drops.
void AddFactoryRockons(LevelPlan& plan, const RockonLevel& rockons) { TakeRockons(plan, rockons); }

}  // namespace LevelPlans

#pragma once
// The parameters of one level, worked out from the built-in tables and the
// level data files, before the in-game screen copies them into its
// per-level state.  Each mode has its own plan; a value a mode does not set
// stays 0 (or empty).

#include <vector>

#include "game/playing/factory_data.h"
#include "game/playing/level_tables.h"
#include "game/playing/rockon_data.h"

struct LevelPlan {
    std::vector<int> colours;        // colour codes 0..6
    std::vector<int> kinds;          // special kinds (2 rainbow, 4 sunshine, 13 glorpmass)
    std::vector<int> periodicKinds;  // 3 coin
    std::vector<RockonDrop> rockons;

    bool scripted = false;  // the scripted first level
    bool tutorialDone = false;
    int glorpQuota = 0;
    int specialCount = 0, specialStep = 0, specialThreshold = 0;
    int minerCount = 0, minerStep = 0, minerThreshold = 0;
    int rockonStep = 0, rockonThreshold = 0;
    int clockCount = 0, clockStep = 0, clockThreshold = 0;
    int periodicStep = 0, periodicThreshold = 0;
    int rubberPercent = 0, metalPercent = 0, armourPercent = 0;
    int levelTime = 0;  // updates (Arcade)
    int speedySeconds = 0;
    int interferencePeriod = 0;
    bool hasMovie = false;
    int movieNumber = 0;
    int pointMultiplier = 1;

    // Factory.
    int timeLimit = 0;  // seconds
    int wiresTarget = 0;
    int goalKind = -1;  // -1: the label named none (the screen's goal kind stays)
    int goalTarget = 0;
    int goalParam = 0;
    bool targets = false, severalTargets = false;
    int firstTargetDelay = 0, secondTargetDelay = 0;  // updates
    int rockonKey = 0;  // KILL_ROCKONS: the rockon data key (token 6)
    bool needsRockons = false;
};

namespace LevelPlans {

// Arcade level (level number, Expert flag) with the rockons of key n.
LevelPlan Arcade(int level, bool expert, const RockonLevel& rockons);
LevelPlan Karma(int level, bool expert);
LevelPlan Speedy(int level, bool expert);
// A factory level; the random due values come from the program's generator.
// A KILL_ROCKONS level asks for its rockons (needsRockons, rockonKey): pass
// them to AddFactoryRockons.
LevelPlan Factory(const FactoryLevel& level);
void AddFactoryRockons(LevelPlan& plan, const RockonLevel& rockons);

}  // namespace LevelPlans

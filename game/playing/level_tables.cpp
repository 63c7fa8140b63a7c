/*
 * Turns a level's key number into fixed drop settings through ladders of thresholds. Each call
 * fills a fresh struct from its member defaults, so a branch sets only what differs, and nothing
 * is kept between calls. The colour functions are separate lookups by row that end in a full
 * seven-colour list, so a caller gets a non-empty list for any row.
 */
#include "game/playing/level_tables.h"

#include <algorithm>

namespace LevelTables {

namespace {

const std::vector<int> kAllColours = {0, 1, 2, 3, 4, 5, 6};

}  // namespace

int KeyNumber(int level, bool expert) { return expert ? level + 8 : level; }

std::vector<int> ArcadeColours(int row) {
    // Rows 7 to 16 hold the same seven codes as the fallback but in another order, which matters
    // to a caller that indexes the list.
    if (row >= 1 && row <= 3) return {0, 1, 4, 2, 6};
    if (row >= 4 && row <= 6) return {0, 1, 4, 2, 6, 3};
    if (row >= 7 && row <= 16) return {0, 1, 4, 2, 6, 3, 5};
    return kAllColours;
}

std::vector<int> KarmaColours(int row) {
    if (row == 1) return {0, 1, 4, 2, 6};
    if (row == 2) return {0, 1, 4, 2, 6, 3};
    if (row == 3 || row == 4) return {0, 1, 4, 2, 6, 3, 5};
    return kAllColours;
}

std::vector<int> FactoryColours(int row) {
    switch (row) {
        case 0: return {0, 1, 4, 2, 6, 3, 5};
        case 1: return {0, 1, 4};
        case 2: return {0, 1, 4, 2};
        case 3: return {0, 1, 4, 2, 6};
        case 4: return {0, 1, 4, 2, 6, 3};
        case 5: return {0, 1, 4, 2, 6, 3, 5};
        default: return kAllColours;
    }
}

// A count of specials splits the quota into count + 1 gaps, rounded down: 250 with 3 gives 250 / 4
// = 62. The guard also keeps a count of -1 from dividing by zero.
int Interval(int quota, int count) { return count > 0 ? quota / (count + 1) : 0; }

ArcadeLevel Arcade(int n, bool expert) {
    ArcadeLevel L;
    L.levelTime = n <= 5 ? 3125 : n <= 7 ? 2500 : n <= 10 ? 1875 : 1250;
    if (n >= 13 && n <= 15) L.interferencePeriod = 3;
    else if (n >= 16 && n <= 18) L.interferencePeriod = 2;
    else if (n >= 19) L.interferencePeriod = 1;
    if (!expert && n >= 2 && n <= 5) {
        L.hasMovie = true;
        L.movieNumber = n - 2;
    }
    // Keys below 1 share the quota of 150 but are not scripted.
    if (n <= 1) {
        L.scripted = n == 1;
        L.glorpQuota = 150;
    } else if (n == 2) {
        L.glorpQuota = 200;
        L.specialCount = 1;
    } else if (n == 3) {
        L.glorpQuota = 200;
        L.specialCount = 2;
    } else if (n <= 5) {
        L.glorpQuota = 200;
        L.specialCount = 3;
    } else if (n <= 9) {
        L.glorpQuota = 250;
        L.specialCount = 3;
    } else if (n <= 16) {
        L.glorpQuota = 250;
        L.specialCount = 4;
    } else {
        L.glorpQuota = 250;
        L.specialCount = 3;
    }
    L.rainbow = n != 1;
    return L;
}

KarmaLevel Karma(int n) {
    KarmaLevel L;
    if (n <= 1) {
        L.scripted = n == 1;
        L.glorpQuota = 150;
    } else if (n <= 4) {
        L.glorpQuota = 150;
        // Keys 2, 3 and 4 give 1, 2 and 3 specials.
        L.specialCount = n - 1;
    } else if (n == 5) {
        L.glorpQuota = 150;
        L.specialCount = 3;
        L.periodicInterval = 40;
    } else if (n <= 9) {
        L.glorpQuota = 200;
        L.specialCount = 3;
        L.periodicInterval = 30;
    } else if (n <= 16) {
        L.glorpQuota = 200;
        L.specialCount = 4;
        L.periodicInterval = 20;
    } else if (n <= 23) {
        L.glorpQuota = 200;
        L.specialCount = 4;
        L.periodicInterval = 15;
    } else {
        L.glorpQuota = 200;
        L.specialCount = 3;
        L.periodicInterval = 10;
    }
    L.rainbow = n >= 2;
    L.glorpmass = n >= 6;
    // Coins start at key 5, the first key whose branch sets periodicInterval; move both together.
    L.coins = n >= 5;
    return L;
}

SpeedyLevel Speedy(int level) {
    SpeedyLevel L;
    switch (level) {
        case 1: L.seconds = 80; break;
        case 2: L.seconds = 60; L.clockCount = 4; break;
        case 3: L.seconds = 40; L.clockCount = 3; break;
        case 4: L.seconds = 30; L.clockCount = 2; break;
        case 5: L.seconds = 20; L.clockCount = 1; break;
        default: L.seconds = 20; break;
    }
    if (level >= 4) {
        L.specialCount = level == 4 ? 4 : level == 5 ? 2 : 1;
        L.rainbow = true;
    }
    // Level 2 gives 1 << 1 = 2, and level 5 and up stay at 1 << 4 = 16. The test for level > 1
    // keeps the shift count from going negative at level 0.
    if (level > 1) L.pointMultiplier = 1 << std::min(level - 1, 4);
    return L;
}

}  // namespace LevelTables

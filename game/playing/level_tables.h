#pragma once
// The built-in level tables of Arcade, Karma and Speedy, and the colour rows
// of every mode: what a level of a given key number drops and needs.
// Arcade, Karma and Speedy use the key n = level, plus 8 in an Expert game.

#include <vector>

namespace LevelTables {

// Level + 8 in an Expert game.
int KeyNumber(int level, bool expert);

// The colour lists (colour codes 0..6).  Outside a table's rows: all seven.
std::vector<int> ArcadeColours(int row);   // rows 1..16 (Arcade and Speedy)
std::vector<int> KarmaColours(int row);    // rows 1..4
std::vector<int> FactoryColours(int row);  // rows 0..5

// quota / (count + 1), or 0 when the count is 0 or less.
int Interval(int quota, int count);

struct ArcadeLevel {
    bool scripted = false;      // the scripted first level
    int glorpQuota = 0;
    int specialCount = 0;
    bool rainbow = false;       // the rainbow tuzzle joins the kind list
    int levelTime = 0;          // updates
    int interferencePeriod = 0; // seconds, 0 = none
    bool hasMovie = false;
    int movieNumber = 0;
};
// n is the key number; expert says whether the game is Expert (movies only
// play in a normal game, on levels 2 to 5).
ArcadeLevel Arcade(int n, bool expert);

struct KarmaLevel {
    bool scripted = false;
    int glorpQuota = 0;
    int specialCount = 0;
    int periodicInterval = 0;  // drops between coins, 0 = none
    bool rainbow = false;
    bool glorpmass = false;
    bool coins = false;
};
KarmaLevel Karma(int n);

struct SpeedyLevel {
    int glorpQuota = 200;
    int seconds = 20;
    int clockCount = 0;
    int specialCount = 0;  // given from level 4 on; Speedy's due test drops none
    bool rainbow = false;
    int pointMultiplier = 1;  // 2 ^ min(level - 1, 4) above level 1
};
SpeedyLevel Speedy(int level);

}  // namespace LevelTables

#include "game/playing/drop_tables.h"

#include <algorithm>

#include "game/playing/drop_records.h"

FrenzyCoinOdds FrenzyCoinOddsFor(int level, bool expert) {
    // The Expert table is the normal one moved down by a few levels.
    const int low = expert ? 2 : 4;     // up to here: a one-coin piece now and then
    const int even = expert ? 5 : 9;    // up to here: half and half
    const int rich = expert ? 8 : 12;   // up to here: a five-coin piece now and then
    if (level <= low) return FrenzyCoinOdds{5, 1, 0};
    if (level <= even) return FrenzyCoinOdds{2, 1, 0};
    if (level <= rich) return FrenzyCoinOdds{9, 5, 1};
    return FrenzyCoinOdds{5, 5, 1};
}

int FrenzyCoinSize(int level, bool expert) {
    const FrenzyCoinOdds odds = FrenzyCoinOddsFor(level, expert);
    return DropList::UniformIndex(odds.oneIn) == 0 ? odds.rare : odds.common;
}

std::array<int, 36> LevelOneColours(bool diagonalMerges) {
    constexpr int R = 0, G = 1, B = 2, O = 4;
    std::array<int, 36> colours{R, R, R, R, O, R, B, G, O, G, B, G,  //
                                B, O, B, R, G, B,                    // without diagonals
                                O, G, R, R, O, G, G, R, O, R, B, R, O, R, G, R, G, R};
    if (diagonalMerges) {
        const int withDiagonals[6] = {B, O, G, B, R, G};
        for (int i = 0; i < 6; ++i) colours[static_cast<std::size_t>(12 + i)] = withDiagonals[i];
    }
    return colours;
}

std::vector<Drop> PuzzleCoinDrops(int n) {
    return std::vector<Drop>(static_cast<std::size_t>(std::max(n, 0)), MakeDrop(DropKind::Coin, kNoColour, 0));
}

std::vector<Drop> FrenzyCoinDrops(int n, int level, bool expert) {
    std::vector<Drop> drops;
    for (int i = 0; i < n; ++i) drops.push_back(MakeDrop(DropKind::Coin, kNoColour, FrenzyCoinSize(level, expert)));
    return drops;
}

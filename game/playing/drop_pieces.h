#pragma once
// The item kinds of drop records and the grid pieces made from them.
//
//   1 tuzzle (the record's colour, size class = size, amount size + 1)
//   2 rainbow tuzzle (colour 7, size as for 1)    3 coin
//   4 sunshine tuzzle   6 miner   7 grunt   8 warrior   9 spoon rockon
//   10 glutton   12 colorblast tuzzle   13 glorpmass tuzzle   15 clock bonus
//   17 exploding tuzzle; every other kind makes no piece.
//
// The special kinds of a drop plan are 2, 3, 4, 6, 7, 8, 9, 10 and 13: the
// plan never stacks one of them directly on another.

#include <memory>

#include "game/pieces/game_sprite.h"
#include "game/playing/drop_records.h"

class Rockon;

bool IsSpecialDropKind(int kind);
// A live plain Tuzzle (rainbow ones included; not the special tuzzles).
bool IsPlainTuzzle(const GameItem* item);

// A fresh size-0 tuzzle of the colour (amount 1, scales 1.0).
std::unique_ptr<GameItem> CreateTuzzle(int colour);
// The piece of a kind index (kind - 1) with its default look; null for a
// kind that makes no piece.  A coin made this way is a plain coin.
std::unique_ptr<GameItem> MakePieceOfKind(int kindIndex);
// The piece of a drop: a tuzzle of the record's colour and size, a coin of
// the record's value (1 one coin, 5 five coins, else plain), otherwise the
// kind's piece.  Null for a kind that makes no piece.
std::unique_ptr<GameItem> MakeDropPiece(const Drop& drop);

// Gives a coin its value (1 one coin, 5 five coins, anything else plain).
void SetCoinValue(GameItem& coin, int size);

// The protection of a dropped rockon by its variant: 1 random (by the
// percentages), 2 busted rubber helmet, 3 intact rubber helmet, 4 metal
// helmet, 5 armour only, 6 intact rubber helmet and armour, 7 metal helmet
// and armour; anything else nothing.
struct RockonOdds {
    int rubberPercent = 0;
    int metalPercent = 0;
    int armourPercent = 0;
};
void ApplyRockonVariant(Rockon& rockon, int variant, const RockonOdds& odds);

/*
 * Turns drop records into pieces the caller owns, and answers the questions about kinds and pieces
 * that the planner's stacking rule asks. MakeDropPiece handles the kinds whose record carries a
 * colour, size or value and hands the others to MakePieceOfKind as an index one below the kind; a
 * kind known to neither comes back as null. A rockon leaves these factories without a variant
 * applied: ApplyRockonVariant is a separate step on the finished piece.
 */
#include "game/playing/drop_pieces.h"

#include "foundation/math/kr_math.h"
#include "game/pieces/clock_bonus.h"
#include "game/pieces/coin.h"
#include "game/pieces/glorp_mass.h"
#include "game/pieces/miner.h"
#include "game/pieces/rockon_kinds.h"
#include "game/pieces/special_tuzzles.h"
#include "game/pieces/sunshine.h"
#include "game/pieces/tuzzle.h"

namespace {

// Wraps a maker that returns a raw pointer, so that its piece has an owner from the moment it is
// made.
template <GameItem* (*Make)()>
std::unique_ptr<GameItem> New() {
    return std::unique_ptr<GameItem>(Make());
}

}  // namespace

bool IsSpecialDropKind(int kind) {
    switch (kind) {
        case DropKind::RainbowTuzzle:
        case DropKind::Coin:
        case DropKind::SunshineTuzzle:
        case DropKind::Miner:
        case DropKind::RockonGrunt:
        case DropKind::RockonWarrior:
        case DropKind::RockonSpoon:
        case DropKind::RockonGlutton:
        case DropKind::GlorpmassTuzzle:
            return true;
        default:
            return false;
    }
}

bool IsPlainTuzzle(const GameItem* item) {
    auto* piece = const_cast<GameItem*>(item);
    // The null test must come first. The cast turns away a piece that reports the tuzzle type
    // without being a Tuzzle, which matters because PlanDrops static_casts what passes here.
    return piece != nullptr && piece->IsLive() && piece->GetType() == PieceType::Tuzzle &&
           dynamic_cast<Tuzzle*>(piece) != nullptr;
}

std::unique_ptr<GameItem> CreateTuzzle(int colour) { return std::make_unique<Tuzzle>(colour, 0); }

std::unique_ptr<GameItem> MakePieceOfKind(int kindIndex) {
    // Index 2 becomes kind 3, a coin.
    switch (kindIndex + 1) {
        case DropKind::Tuzzle: return std::make_unique<Tuzzle>(kRed, 0);
        case DropKind::RainbowTuzzle: return std::make_unique<Tuzzle>(Tuzzle::kRainbow, 0);
        case DropKind::Coin: return std::make_unique<Coin>();
        case DropKind::SunshineTuzzle: return std::make_unique<SunshineTuzzle>();
        case DropKind::Miner: return New<&MakeMiner>();
        case DropKind::RockonGrunt: return std::make_unique<RockonGrunt>();
        case DropKind::RockonWarrior: return std::make_unique<RockonWarrior>();
        case DropKind::RockonSpoon: return std::make_unique<RockonSpoon>();
        case DropKind::RockonGlutton: return std::make_unique<RockonGlutton>();
        case DropKind::ColorblastTuzzle: return New<&MakeColorblastTuzzle>();
        case DropKind::GlorpmassTuzzle: return New<&MakeGlorpmassTuzzle>();
        case DropKind::ClockBonus: return New<&MakeClockBonus>();
        case DropKind::ExplodingTuzzle: return New<&MakeExplodingTuzzle>();
        default: return nullptr;
    }
}

std::unique_ptr<GameItem> MakeDropPiece(const Drop& drop) {
    switch (drop.kind) {
        case DropKind::Tuzzle: return std::make_unique<Tuzzle>(drop.colour, drop.size);
        case DropKind::RainbowTuzzle: return std::make_unique<Tuzzle>(Tuzzle::kRainbow, drop.size);
        case DropKind::Coin: {
            std::unique_ptr<GameItem> coin = std::make_unique<Coin>();
            SetCoinValue(*coin, drop.size);
            return coin;
        }
        // MakePieceOfKind adds the 1 back: kind 6 goes in as 5 and makes a miner.
        default: return MakePieceOfKind(drop.kind - 1);
    }
}

void SetCoinValue(GameItem& coin, int size) {
    auto* piece = dynamic_cast<Coin*>(&coin);
    if (piece == nullptr) return;
    // Both flags are written, so a coin that changes value loses its old one.
    piece->oneCoin = size == 1;
    piece->fiveCoin = size == 5;
}

void ApplyRockonVariant(Rockon& rockon, int variant, const RockonOdds& odds) {
    bool rubber = false, busted = false, metal = false, armour = false;
    switch (variant) {
        case 1: {
            // One roll decides the helmet, so metalPercent is an upper bound on it and not a share
            // of its own: with 20 and 50, rolls 1 to 19 give rubber and 20 to 49 metal.
            const int r = RandomInt(1, 100);
            if (r < odds.rubberPercent)
                rubber = true;
            else if (r < odds.metalPercent)
                metal = true;
            // A second roll, so armour can come with either helmet or with none.
            armour = RandomInt(1, 100) < odds.armourPercent;
            break;
        }
        case 2: rubber = busted = true; break;
        case 3: rubber = true; break;
        case 4: metal = true; break;
        case 5: armour = true; break;
        case 6: rubber = armour = true; break;
        case 7: metal = armour = true; break;
        default: break;
    }
    // No variant sets both rubber and metal. Variant 2 alone passes false here, for the busted
    // helmet.
    if (rubber) rockon.GiveRubberHelmet(!busted);
    if (metal) rockon.GiveMetalHelmet();
    if (armour) rockon.GiveArmour();
}

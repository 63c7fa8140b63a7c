/*
 * Gives the configurable test item its merge rule and saved class name, and makes such items from
 * those names.
 */
#include "game/pieces/testing/test_items.h"

bool TestItem::CanMergeWith(GameItem* other) {
    if (!GameItem::CanMergeWith(other)) return false;
    auto* o = dynamic_cast<TestItem*>(other);
    // A negative colour takes any item the base rule accepts, even one that is no TestItem.
    if (colour < 0) return true;
    return o != nullptr && o->colour == colour;
}

const char* TestItem::SavedClassName() const {
    switch (type_) {
        case PieceType::Tuzzle: return "Tuzzle";
        case PieceType::Coin: return "Coin";
        default: return "Miner";
    }
}

GameItem* MakeTestItem(std::string_view className) {
    if (className == "Tuzzle") return new TestItem(PieceType::Tuzzle);
    if (className == "Coin") return new TestItem(PieceType::Coin);
    if (className == "Miner") return new TestItem(PieceType::Miner);
    return nullptr;
}

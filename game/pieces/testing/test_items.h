#pragma once
// Small grid items for the pieces' tests: a configurable stand-in for every
// kind of board item, saved under a class name of the grid's table.

#include <memory>
#include <string_view>

#include "game/pieces/cauldra_grid.h"
#include "game/pieces/game_sprite.h"

// A grid item whose answers a test sets.  It merges like the base item,
// and, when colour is set (>= 0), only with an item of the same colour.
class TestItem : public GameItem {
public:
    explicit TestItem(int type = PieceType::Tuzzle, int colour = -1) : colour(colour), type_(type) {}

    void Reset() override { ++resets; }
    int GetType() override { return type_; }
    bool IsTuzzle() override { return type_ == PieceType::Tuzzle; }
    bool IsRockon() override { return type_ >= PieceType::RockonGrunt && type_ <= PieceType::RockonGlutton; }
    bool IsCoin() override { return type_ == PieceType::Coin; }
    bool IsBusy() override { return busy; }
    bool CanLeaveBottom() override { return leavesBottom; }
    bool DragsSmoothly() override { return smooth; }
    bool IsDraggable() override { return true; }
    int GlorpAmount() override { return amount; }
    bool CanMergeWith(GameItem* other) override;
    void Update() override {
        ++updates;
        GameItem::Update();
    }
    void StartFalling() override {
        ++fallsStarted;
        GameItem::StartFalling();
    }
    void Landed() override {
        ++landings;
        GameItem::Landed();
    }
    bool WantsToAct() override { return wantsToAct; }
    void ClearFlagAfterMove() override { ++moveFlagClears; }
    void ClearFlagAfterSettle() override { ++settleFlagClears; }
    void ReleaseHeldItem() override { ++releases; }
    void DismissBalloon() override { ++dismissals; }
    void Act() override { ++acts; }
    // "Tuzzle" for type 1, "Coin" for type 3, else "Miner".
    const char* SavedClassName() const override;

    int colour = -1;
    int amount = 1;
    bool busy = false;
    bool leavesBottom = false;
    bool smooth = false;
    bool wantsToAct = false;
    int updates = 0, resets = 0, fallsStarted = 0, landings = 0, acts = 0;
    int moveFlagClears = 0, settleFlagClears = 0, releases = 0, dismissals = 0;

private:
    int type_;
};

// A sprite outside the grid (its saved record must not load into an item).
class TestFreeSprite : public GameSprite {
public:
    TestFreeSprite() : GameSprite(1, false) {}
    void Reset() override {}
    int GetType() override { return PieceType::GlorpMerge; }
    const char* SavedClassName() const override { return "GlorpMerge"; }
};

// The maker the tests load grids with: "Tuzzle", "Coin" and "Miner" make TestItems.
GameItem* MakeTestItem(std::string_view className);

inline std::unique_ptr<GameItem> NewItem(int type = PieceType::Tuzzle, int colour = -1) {
    return std::make_unique<TestItem>(type, colour);
}

#pragma once
// The bases of every object of the play field.
//
// GameSprite: a saved, ticked engine sprite with a type id and the yes/no
// questions the game logic asks instead of testing classes.  GridSprite adds
// a cell of the 6 x 6 cauldra grid and the fall into it.  GameItem adds the
// drag gesture, the eight merge directions, the shove and the spring-back.
//
// Saved form: each class writes its own block and then its base's, so the
// base layers come last:
//   GameItem    92 bytes (GameItemBlock below)
//   GridSprite  column, row (int32), leaving, falling, dragged (1 byte each)
//   GameSprite  dead, inactive, isGridItem (1 byte each)
//   then the engine's sprite record (KrSerialSprite).
// Every value is checked on loading; a bad one fails the load with a reason
// (Pieces::LoadFailure) and the caller deletes the half-loaded object.
//
// The game tick is GameSprite::Update, which takes the engine sprite's
// Update slot: a piece that moves by the engine's trajectories or velocity
// calls KrSprite::Update itself.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/sprites/serial_sprite.h"
#include "game/pieces/piece_types.h"

class CauldraGrid;

class GameSprite : public KrSerialSprite {
public:
    // Play sprites are placed in screen pixels, not relative to the plane's scroll.
    GameSprite(int layer, bool show);
    ~GameSprite() override = default;

    // Saves or loads this layer and the sprite below it.  Loading: Reset
    // first, then the three flag bytes; a stored grid-item flag that differs
    // from the object's own fails (the record is of another kind of object).
    bool Serialize(SaveStream stream) override;
    virtual void Reset() = 0;
    // One game tick (8 ms).
    void Update() override {}
    virtual int GetType() = 0;
    // The board waits while an object is busy.
    virtual bool IsBusy() { return false; }
    // Balloons and tutorial popups stay out of the saved object lists.
    virtual bool IsKeptOutOfSaveLists() { return false; }
    bool IsBalloon() { return IsKeptOutOfSaveLists(); }
    virtual bool IsTuzzle() { return false; }
    virtual bool IsSpecial() { return false; }
    virtual bool IsSlidingSpecial() { return false; }
    virtual bool IsRockon() { return false; }
    virtual bool IsMiner() { return false; }
    virtual bool IsTubeDrop() { return false; }
    virtual bool IsStacker() { return false; }
    virtual bool IsCoin() { return false; }
    bool IsFunnelSlider() { return GetType() == PieceType::FunnelSlider; }
    bool IsScrubber() { return GetType() == PieceType::Scrubber; }
    bool IsTargetBonus() { return GetType() == PieceType::TargetBonus; }

    // The name saved games store for the object's class (an explicit name
    // per class, never the compiler's).
    virtual const char* SavedClassName() const = 0;

    bool IsGridItem() const { return isGridItem_; }
    // Neither dead nor inactive.
    bool IsLive() const { return !dead && !inactive; }

    bool dead = false;
    bool inactive = false;

protected:
    bool isGridItem_ = false;
};

// A fixed buffer into which grid pieces put what must survive a pattern
// change (GridSprite::SaveState / RestoreState).  Writes and reads that would
// pass the end are refused and leave the position where it was.
class PieceStateBuffer {
public:
    static constexpr std::size_t kSize = 128;
    bool Put(const void* data, std::size_t size);
    bool Get(void* data, std::size_t size);
    std::size_t Position() const { return position_; }
    void Rewind() { position_ = 0; }

private:
    std::array<std::uint8_t, kSize> bytes_{};
    std::size_t position_ = 0;
};

class GridSprite : public GameSprite {
public:
    // Draw layer of an item resting in the grid.
    static constexpr int kGridLayer = 13;
    // The row of an item that is leaving the grid.
    static constexpr int kLeavingRow = 20;

    GridSprite();

    // Column, row, leaving, falling and dragged, then the sprite.  A piece
    // is saved and read as let go (the hand that holds it is not saved).
    bool Serialize(SaveStream stream) override;

    // Clears the grid's entry for the item's cell (when it holds this item),
    // sets row 20 and leaving: the item falls until it is marked dead.
    virtual void LeaveGrid(CauldraGrid& grid);
    virtual void StartFalling() { falling = true; }
    virtual void Landed() { falling = false; }
    virtual bool WantsToAct() { return false; }
    virtual void Act() {}
    // Told the item is destroyed for a reason; true when it reacted.
    virtual bool Kill(int reason) {
        (void)reason;
        return true;
    }
    virtual bool CanLeaveBottom() { return false; }
    virtual bool IsMoving() { return false; }
    virtual void SaveState(PieceStateBuffer& buffer) { (void)buffer; }
    virtual void RestoreState(PieceStateBuffer& buffer) { (void)buffer; }

    std::int32_t column = -1;
    std::int32_t row = -1;
    bool leaving = false;
    bool falling = false;
    bool dragged = false;
};

// The 92-byte saved block of a GameItem, offsets in brackets.
struct GameItemBlock {
    static constexpr std::size_t kSize = 92;
    std::int32_t shoveX = 0, shoveY = 0;              // [0] [4]
    std::int32_t shoveTargetX = 0, shoveTargetY = 0;  // [8] [12]
    std::int32_t shoveTicks = 0;                      // [16]
    std::int32_t reserved20 = 0;                      // [20]
    std::int32_t shoveDelay = 0;                      // [24]
    std::int32_t shoveDuration = 0;                   // [28]
    std::int32_t shoveWord = 0;                       // [32] set to 30 by a shove, read by nobody
    std::array<bool, kOctants> mergeDirections{};     // [36] one byte each
    std::int32_t dragX = 0, dragY = 0;                // [44] [48]
    std::int32_t dragTargetX = 0, dragTargetY = 0;    // [52] [56]
    std::int32_t warpX = 0, warpY = 0;                // [60] [64]
    std::int32_t warpCountdown = 0;                   // [68]
    bool warpPending = false;                         // [72] and 3 zero bytes
    std::int32_t springDuration = 0;                  // [76]
    std::int32_t springTicks = 0;                     // [80]
    std::int32_t springStartX = 0, springStartY = 0;  // [84] [88]

    void Write(std::uint8_t (&bytes)[kSize]) const;
    void Read(const std::uint8_t (&bytes)[kSize]);
    // Null when the values can be used; else what is wrong with them.
    const char* Problem() const;
};

class GameItem : public GridSprite {
public:
    // The drawn offsets and stored pixel positions stay within this.
    static constexpr std::int32_t kMaxOffset = 1 << 24;
    // Draw layer while held.
    static constexpr int kDragLayer = 7;
    // Ticks of a spring-back after a release or a shove.
    static constexpr int kSpringTicks = 30;

    GameItem() = default;

    bool Serialize(SaveStream stream) override;
    // The pointer warp, the shove step and the spring step.
    void Update() override;
    // Also snaps the sprite's y to its row, keeping x.
    void Landed() override;

    virtual bool DragsSmoothly() { return false; }
    virtual bool IsDraggable() { return false; }
    virtual bool IsLanding() { return false; }
    // Live, next to this item, and not diagonal unless the current grid allows it.
    virtual bool CanMergeWith(GameItem* other);
    // A tuzzle's glorp amount (0 for every other item).
    virtual int GlorpAmount() { return 0; }
    // A tuzzle clears one of its two transient flags, after a move or after
    // the board settled (CauldraGrid::ClearTuzzleFlagsAfterMove / AfterSettle).
    virtual void ClearFlagAfterMove() {}
    virtual void ClearFlagAfterSettle() {}
    // A rockon that holds (is eating) an item lets go of it; the held item is
    // marked dead.
    virtual void ReleaseHeldItem() {}
    // A rockon closes the speech balloon it shows.
    virtual void DismissBalloon() {}

    // --- Dragging
    // Starts holding the item; with warpPointer the pointer is pulled onto
    // the item's cell for the next two ticks (a chained merge).
    void StartDrag(bool warpPointer);
    void ComputeMergeDirections();
    // Follows the pointer; true when the pull commits a one-cell move, whose
    // unit step is then in step.
    bool UpdateDrag(int x, int y, CellStep& step);
    // Lets go: back to the grid layer, springs back over 30 ticks; returns the
    // drag offset at the moment of release.
    KrPoint ReleaseDrag();
    bool IsOctantAllowed(double angle, double spread) const;
    // The octant of an angle in radians as atan2 gives it (y down).
    static int OctantOfAngle(double angle);
    void SnapDragTarget(long double length, int octant);
    void StepDragOffset();

    // --- Shove (a big merge next door pushes the item outward for 15 ticks)
    // dc, dr: this item's cell minus the absorber's; sizeClass the absorber's new size.
    void StartShove(int dc, int dr, int sizeClass);

    // Where the item shows: sprite position plus drag and shove offsets.
    int DrawnX() const;
    int DrawnY() const;
    int CenterX() const;
    int CenterY() const;

    GameItemBlock& Motion() { return m_; }
    const GameItemBlock& Motion() const { return m_; }
    bool MergeDirection(int octant) const;

private:
    void WarpStep();
    void ShoveStep();
    void SpringStep();

    GameItemBlock m_;
};

// Divides the vector by its length (a zero vector stays zero).
void Normalize2d(double& dx, double& dy);

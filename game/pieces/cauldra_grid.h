#pragma once
// The cauldra: the 6 x 6 board of play.  The record says which item stands
// in which cell (index column x 6 + row; row 0 at the top), where the board
// lies on the screen, how big a cell is, when a tuzzle is full and whether
// diagonal neighbours may merge.  It owns the items of its list.
//
// A cell holds at most one item, and an item in a cell has that cell's
// column and row.  "Live" means present, not dead and not inactive: every
// look-up, count and merge test skips the others at once, though a dead
// item keeps its cell entry until the next Update deletes it.
//
// Saved form (little-endian): x and y border size, x and y origin,
// tuzzle_merges, square size (int32 each), allow_diagonal_merges (1 byte),
// the item count (int32), then per item its class name (int32 length and
// bytes) and the item's own record (GameSprite::Serialize).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/files/save_stream.h"
#include "foundation/math/kr_rect.h"
#include "game/pieces/game_sprite.h"

struct GridCell {
    int column = 0;
    int row = 0;
    bool operator==(const GridCell&) const = default;
};

// Makes an empty grid item of a saved class name; null for a name it does not know.
using GridItemMaker = GameItem* (*)(std::string_view className);
// The grid's own table of the classes it recreates on loading.
GameItem* MakeGridItemByName(std::string_view className);

class CauldraGrid {
public:
    static constexpr int kColumns = 6;
    static constexpr int kRows = 6;
    static constexpr int kCells = kColumns * kRows;
    // Pixels a falling item drops per tick.
    static constexpr int kFallStep = 8;
    // A leaving item that lands below this is removed.
    static constexpr int kOffScreenY = 600;

    CauldraGrid() { Init(); }
    ~CauldraGrid();
    CauldraGrid(const CauldraGrid&) = delete;
    CauldraGrid& operator=(const CauldraGrid&) = delete;

    // --- Set-up and geometry
    // Empty cells and list, parameters, flag and board zeroed.
    void Init();
    // Only when both origins and the square size are nonzero: sets the board
    // rectangle, empties every cell and deletes every item.
    void ApplyGeometry();
    // Deletes every item and rebuilds the (empty) cells.
    void Clear();
    // Puts every item that is not inactive, dead or leaving into its cell.
    // False when two such items claim one cell (the later one stays out).
    bool RebuildCells();
    KrPoint CellToPixel(GridCell cell) const;
    // (-1, -1) while the square size is not positive.
    GridCell PixelToCell(int x, int y) const;
    static bool IsValidCell(GridCell cell);
    static bool IsValidCell(int column, int row) { return IsValidCell(GridCell{column, row}); }

    // --- Look-ups (null outside the board, for an empty cell or a dead or inactive item)
    GameItem* ItemAt(GridCell cell) const;
    GameItem* GetCell(int column, int row) const { return ItemAt(GridCell{column, row}); }
    GameItem* TuzzleInLeftColumn(int row) const;
    GameItem* TuzzleInRightColumn(int row) const;
    GameItem* TuzzleInTopRow(int column) const;
    GameItem* TuzzleInBottomRow(int column) const;
    // The lowest free row above the column's first live item: 5 for an empty
    // column, -1 when row 0 is taken or the column is off the board.
    int ColumnTop(int column) const;
    // The first live tuzzle of the list whose glorp amount has reached tuzzle_merges.
    GameItem* FindFullTuzzle() const;

    // --- Counts
    // Items of the type that are not dead (inactive and leaving ones count).
    int CountItemsOfKind(int type) const;
    // Leaving items for which the test is true.
    int CountLeaving(bool (GameSprite::*test)()) const;
    int CountEmptyCells() const;
    bool HasEmptyCell() const { return CountEmptyCells() > 0; }
    int CountInColumn(int column) const;
    int CountInRow(int row) const;

    // --- Placing and moving
    // Puts the item into the cell, shown at the display cell's pixel (its
    // own cell's when none), and appends it to the list.  Refused (the item
    // is deleted, null returned) for a cell off the board or one that holds
    // another live item.
    GameItem* PlaceItem(std::unique_ptr<GameItem> item, GridCell cell, std::optional<GridCell> display = {});
    // PlaceItem at the column's top free row, shown one square above the board.
    GameItem* DropIntoColumn(int column, std::unique_ptr<GameItem> item);
    // Moves the item to (column, row), shown at the display cell's pixel
    // (else the new cell's).  Its old cell is emptied and the new one filled
    // only when it stood in its old cell.  Refused (false, nothing changes)
    // when the new cell holds another live item.
    bool MoveItem(GameItem& item, std::optional<GridCell> display, int column, int row);
    // Takes the item out of its cell and the list and hands it over (null when not listed).
    std::unique_ptr<GameItem> RemoveItem(GameItem& item);
    void DeleteItem(GameItem& item);
    bool Contains(const GameItem& item) const;

    // --- Whole board
    void ApplyGravity();
    // Deletes the dead items, then updates every item (its tick, then its
    // fall); true when any item was busy.
    bool Update();
    bool AnyItemMoving() const;
    bool AnyItemWantsToAct() const;
    void RunItemActions();
    // Every item neither dead nor leaving leaves the grid.
    void ReleaseAllItems();
    // Every rockon that holds an item lets go of it (the held item is marked dead).
    void ReleaseHeldItems();
    // Every rockon that shows a speech balloon closes it (a drag starts).
    void DismissRockonBalloons();
    // Every tuzzle clears its after-move flag, or its after-settle flag.
    void ClearTuzzleFlagsAfterMove();
    void ClearTuzzleFlagsAfterSettle();
    // Whether a player has a move: some cell's item can be picked up
    // (IsDraggable) and a neighbour accepts it (CanMergeWith).
    bool AnyMergePossible() const;
    bool CellHasMerge(GridCell cell) const;

    // Saves the grid, or loads it (appending the loaded items).  Loading
    // checks every value and fails on the first bad one (the reason is in
    // Pieces::LoadFailure); the item being loaded is deleted, the items loaded
    // before it stay.  maker recreates items by class name.
    bool Serialize(SaveStream stream, GridItemMaker maker = &MakeGridItemByName);

    // --- Fields
    std::array<GameItem*, kCells> cells{};
    std::int32_t x_border_size = 0;
    std::int32_t y_border_size = 0;
    std::int32_t grid_x_origin = 0;
    std::int32_t grid_y_origin = 0;
    std::int32_t tuzzle_merges = 0;
    std::int32_t square_size = 0;
    bool allow_diagonal_merges = false;
    // Every item of the board, in insertion order, leaving, dead and
    // inactive ones too.
    std::vector<std::unique_ptr<GameItem>> items;
    KrRect board{};

    static int CellIndex(GridCell cell) { return cell.column * kRows + cell.row; }

private:
    GameItem*& CellRef(GridCell cell) { return cells[static_cast<std::size_t>(CellIndex(cell))]; }
    void FallStep(GameItem& item);
    bool SaveTo(SaveStream stream);
    bool LoadFrom(SaveStream stream, GridItemMaker maker);
};

// True when value lies between the two bounds, inclusive, whichever is larger.
bool IsBetween(int a, int value, int b);

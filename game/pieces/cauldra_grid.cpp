/*
 * Keeps the pieces of a board of square cells: it places, moves, drops, steps, counts, saves and
 * loads them. The items list owns the pieces, while the cells array holds plain pointers into it,
 * so a change to one has to keep the other in step. A piece's column and row say where it belongs
 * and its pixel position where it is drawn: ApplyGravity changes only the row, and later Update
 * calls walk the piece down to it through FallStep. A piece marked dead stays listed until the
 * next Update removes it.
 */
#include "game/pieces/cauldra_grid.h"

#include <algorithm>
#include <string>
#include <utility>

#include "game/pieces/coin.h"
#include "game/pieces/clock_bonus.h"
#include "game/pieces/glorp_mass.h"
#include "game/pieces/miner.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/rockon_kinds.h"
#include "game/pieces/special_tuzzles.h"
#include "game/pieces/sunshine.h"
#include "game/pieces/tuzzle.h"

namespace {

// Loaded geometry stays within these, so that pixel sums stay in 32 bits.
constexpr std::int32_t kMaxOrigin = 1 << 24;
// At the limits a board edge lies at 16,777,216 plus 65,536 for each square, which stays below
// 2^31 for a board of up to 32,511 squares a side.
constexpr std::int32_t kMaxSquareSize = 1 << 16;
constexpr std::int32_t kMaxTuzzleMerges = 1 << 16;

// The grid's classes, in the order a saved name is tested.  A class joins
// with its maker once it exists; until then its name is refused.
struct GridItemClass {
    const char* name;
    // Returns a new object that the caller owns. A null entry makes the look-up treat its name as
    // unknown.
    GameItem* (*make)();
};

template <typename T>
GameItem* MakeItem() {
    return new T;
}

constexpr GridItemClass kGridItemClasses[] = {
    {"Tuzzle", &MakeTuzzle},
    {"SunshineTuzzle", &MakeItem<SunshineTuzzle>},
    {"RockonGrunt", &MakeRockon<RockonGrunt>},
    {"RockonWarrior", &MakeRockon<RockonWarrior>},
    {"RockonGlutton", &MakeRockon<RockonGlutton>},
    {"RockonSpoon", &MakeRockon<RockonSpoon>},
    {"Miner", &MakeMiner},
    {"ExplodingTuzzle", &MakeExplodingTuzzle},
    {"ColorblastTuzzle", &MakeColorblastTuzzle},
    {"GlorpmassTuzzle", &MakeGlorpmassTuzzle},
    {"Coin", &MakeItem<Coin>},
    {"ClockBonus", &MakeClockBonus},
};

// A saved name as it may go into a message: printable, at most 40 characters.
std::string Printable(const std::string& name) {
    // Where char is signed, a byte of 0x80 or more is negative and fails the first test; where it
    // is unsigned, it fails the second. Either way it becomes '?'. A cut name gives 43 characters,
    // the dots included.
    std::string out;
    for (char ch : name.substr(0, 40)) out += (ch >= 0x20 && ch < 0x7F) ? ch : '?';
    if (name.size() > 40) out += "...";
    return out;
}

}  // namespace

// Takes the exact name only, and returns null for an unknown one, which LoadFrom reports as a
// failed load. The caller owns the result.
GameItem* MakeGridItemByName(std::string_view className) {
    for (const GridItemClass& c : kGridItemClasses)
        if (className == c.name) return c.make != nullptr ? c.make() : nullptr;
    return nullptr;
}

// Both ends count and may come in either order: IsBetween(5, 3, 1) and IsBetween(1, 1, 5) are
// true.
bool IsBetween(int a, int value, int b) { return std::min(a, b) <= value && value <= std::max(a, b); }

// The cells are emptied first, so no cell points at a freed item while the items are being
// destroyed.
CauldraGrid::~CauldraGrid() {
    cells.fill(nullptr);
    items.clear();
}

// --- Set-up and geometry

void CauldraGrid::Init() {
    cells.fill(nullptr);
    items.clear();
    x_border_size = y_border_size = 0;
    grid_x_origin = grid_y_origin = 0;
    tuzzle_merges = 0;
    square_size = 0;
    allow_diagonal_merges = false;
    board = KrRect{};
}

// A zero origin or square size means that the geometry is not set yet, and then nothing changes.
// Otherwise the board rectangle is worked out anew and the grid is emptied.
void CauldraGrid::ApplyGeometry() {
    if (grid_x_origin == 0 || grid_y_origin == 0 || square_size == 0) return;
    board = KrRect{grid_x_origin, grid_y_origin, grid_x_origin + kColumns * square_size,
                   grid_y_origin + kRows * square_size};
    cells.fill(nullptr);
    items.clear();
}

// Drops the items but keeps the geometry and merge settings, which Init resets.
void CauldraGrid::Clear() {
    cells.fill(nullptr);
    items.clear();
    RebuildCells();
}

// Derives the cells afresh from each item's own column and row. Inactive, dead and leaving items
// hold no cell, and one off the board is passed over without counting as an error. When two claim
// a cell, the earlier in the list keeps it, the later stays listed without a cell, and the result
// is false.
bool CauldraGrid::RebuildCells() {
    cells.fill(nullptr);
    bool sound = true;
    for (const auto& item : items) {
        if (item->inactive || item->dead || item->leaving) continue;
        const GridCell cell{item->column, item->row};
        if (!IsValidCell(cell)) continue;
        GameItem*& entry = CellRef(cell);
        if (entry != nullptr) {
            sound = false;
            continue;
        }
        entry = item.get();
    }
    return sound;
}

// Gives the cell's top left corner. The cell is not checked, because DropIntoColumn needs row -1:
// with a y origin of 100 and squares of 40 that is y 60, one square above the board.
KrPoint CauldraGrid::CellToPixel(GridCell cell) const {
    return KrPoint{cell.column * square_size + grid_x_origin, cell.row * square_size + grid_y_origin};
}

GridCell CauldraGrid::PixelToCell(int x, int y) const {
    // Without a square size the division below would be by zero. The cell returned instead fails
    // IsValidCell.
    if (square_size <= 0) return GridCell{-1, -1};
    return GridCell{(x - grid_x_origin) / square_size, (y - grid_y_origin) / square_size};
}

bool CauldraGrid::IsValidCell(GridCell cell) {
    return cell.column >= 0 && cell.column < kColumns && cell.row >= 0 && cell.row < kRows;
}

// --- Look-ups

GameItem* CauldraGrid::ItemAt(GridCell cell) const {
    if (!IsValidCell(cell)) return nullptr;
    GameItem* item = cells[static_cast<std::size_t>(CellIndex(cell))];
    // An item that is no longer live reads as an empty cell even while the array still points at
    // it.
    return item != nullptr && item->IsLive() ? item : nullptr;
}

namespace {
GameItem* IfTuzzle(GameItem* item) { return item != nullptr && item->IsTuzzle() ? item : nullptr; }
}  // namespace

GameItem* CauldraGrid::TuzzleInLeftColumn(int row) const { return IfTuzzle(GetCell(0, row)); }
GameItem* CauldraGrid::TuzzleInRightColumn(int row) const { return IfTuzzle(GetCell(kColumns - 1, row)); }
GameItem* CauldraGrid::TuzzleInTopRow(int column) const { return IfTuzzle(GetCell(column, 0)); }
GameItem* CauldraGrid::TuzzleInBottomRow(int column) const { return IfTuzzle(GetCell(column, kRows - 1)); }

// Finds the row where a dropped item comes to rest, looking down from the top: with the highest
// item in row 3 the answer is 2, and an empty column gives the last row. A full column and a
// column off the board both give -1, which PlaceItem refuses.
int CauldraGrid::ColumnTop(int column) const {
    if (column < 0 || column >= kColumns) return -1;
    for (int r = 0; r < kRows; ++r)
        if (GetCell(column, r) != nullptr) return r - 1;
    return kRows - 1;
}

GameItem* CauldraGrid::FindFullTuzzle() const {
    // The first match in list order wins, not the one highest or lowest on the board.
    for (const auto& item : items)
        if (item->IsTuzzle() && item->IsLive() && item->GlorpAmount() >= tuzzle_merges) return item.get();
    return nullptr;
}

// --- Counts

int CauldraGrid::CountItemsOfKind(int type) const {
    int n = 0;
    // Leaving items and items without a cell are counted too; only the dead are left out.
    for (const auto& item : items)
        if (!item->dead && item->GetType() == type) ++n;
    return n;
}

int CauldraGrid::CountLeaving(bool (GameSprite::*test)()) const {
    int n = 0;
    // unique_ptr has no ->* operator, so the member pointer is applied to the raw pointer.
    for (const auto& item : items)
        if (item->leaving && (item.get()->*test)()) ++n;
    return n;
}

int CauldraGrid::CountEmptyCells() const {
    int n = 0;
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            if (GetCell(c, r) == nullptr) ++n;
    return n;
}

int CauldraGrid::CountInColumn(int column) const {
    if (column < 0 || column >= kColumns) return 0;
    int n = 0;
    for (int r = 0; r < kRows; ++r)
        if (GetCell(column, r) != nullptr) ++n;
    return n;
}

int CauldraGrid::CountInRow(int row) const {
    if (row < 0 || row >= kRows) return 0;
    int n = 0;
    for (int c = 0; c < kColumns; ++c)
        if (GetCell(c, row) != nullptr) ++n;
    return n;
}

// --- Placing and moving

GameItem* CauldraGrid::PlaceItem(std::unique_ptr<GameItem> item, GridCell cell, std::optional<GridCell> display) {
    if (item == nullptr || !IsValidCell(cell)) return nullptr;
    GameItem*& entry = CellRef(cell);
    // A cell whose item is no longer live may be taken over; the old item stays in the list. On a
    // refusal the new item is destroyed with the parameter, so the caller must not use it again.
    if (entry != nullptr && entry != item.get() && entry->IsLive()) return nullptr;
    // The pointer must be read before the move into the list below, which leaves item null.
    entry = item.get();
    item->column = cell.column;
    item->row = cell.row;
    const KrPoint at = CellToPixel(display.value_or(cell));
    item->SetPos(at.x, at.y);
    items.push_back(std::move(item));
    return items.back().get();
}

// The item belongs to its resting cell at once but is drawn one row above the board, from where
// FallStep brings it down. If the column is full, it is destroyed and null comes back.
GameItem* CauldraGrid::DropIntoColumn(int column, std::unique_ptr<GameItem> item) {
    return PlaceItem(std::move(item), GridCell{column, ColumnTop(column)}, GridCell{column, -1});
}

bool CauldraGrid::MoveItem(GameItem& item, std::optional<GridCell> display, int column, int row) {
    const GridCell from{item.column, item.row};
    const GridCell to{column, row};
    // Only an item that holds its own cell is checked against the target's occupant and entered
    // there. One without a cell just gets new coordinates and a new position.
    const bool stood = IsValidCell(from) && CellRef(from) == &item;
    if (stood && IsValidCell(to)) {
        const GameItem* occupant = CellRef(to);
        if (occupant != nullptr && occupant != &item && occupant->IsLive()) return false;
    }
    // Cleared before the target is set, so that a move onto the item's own cell leaves it standing
    // there.
    if (stood) CellRef(from) = nullptr;
    item.column = column;
    item.row = row;
    const KrPoint at = CellToPixel(display.value_or(to));
    item.SetPos(at.x, at.y);
    if (stood && IsValidCell(to)) CellRef(to) = &item;
    return true;
}

std::unique_ptr<GameItem> CauldraGrid::RemoveItem(GameItem& item) {
    const GridCell cell{item.column, item.row};
    // The item may carry the coordinates of a cell that another holds, so the cell is cleared only
    // when it points at this one.
    if (IsValidCell(cell) && CellRef(cell) == &item) CellRef(cell) = nullptr;
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& p) { return p.get() == &item; });
    if (it == items.end()) return nullptr;
    std::unique_ptr<GameItem> taken = std::move(*it);
    items.erase(it);
    return taken;
}

// The pointer RemoveItem returns is dropped here, which destroys the item; the caller's reference
// is dead afterwards.
void CauldraGrid::DeleteItem(GameItem& item) { RemoveItem(item); }

bool CauldraGrid::Contains(const GameItem& item) const {
    // Compares addresses only, without reading the item, since the passes below ask about pointers
    // whose items may be gone.
    return std::any_of(items.begin(), items.end(), [&](const auto& p) { return p.get() == &item; });
}

// --- Whole board

void CauldraGrid::ApplyGravity() {
    // Each column is worked from the bottom up, so whatever lies below an item has already settled
    // and the empty cells beneath it are its whole fall. With items in the second and fourth rows
    // from the bottom and the rest empty, the lower falls 1 to the last row, then the upper falls
    // 2 to rest on it.
    for (int c = kColumns - 1; c >= 0; --c) {
        for (int r = kRows - 1; r >= 0; --r) {
            GameItem* item = GetCell(c, r);
            if (item == nullptr) continue;
            if (r == kRows - 1) {
                if (item->CanLeaveBottom()) item->LeaveGrid(*this);
                continue;
            }
            int fall = 0;
            for (int below = r + 1; below < kRows; ++below)
                if (GetCell(c, below) == nullptr) ++fall;
            if (fall == 0) continue;
            CellRef(GridCell{c, r}) = nullptr;
            CellRef(GridCell{c, r + fall}) = item;
            // The pixel position is left alone, so the item now stands above its target and
            // FallStep moves it there tick by tick.
            item->row = r + fall;
        }
    }
}

bool CauldraGrid::Update() {
    // Cells of dead items are cleared before the erase below frees those items, or they would be
    // left dangling.
    for (const auto& item : items) {
        if (!item->dead) continue;
        const GridCell cell{item->column, item->row};
        if (IsValidCell(cell) && CellRef(cell) == item.get()) CellRef(cell) = nullptr;
    }
    std::erase_if(items, [](const auto& item) { return item->dead; });

    // An item's tick may hand items over or add new ones: only those still
    // listed are stepped, and only those listed when the pass began.
    std::vector<GameItem*> pass;
    pass.reserve(items.size());
    for (const auto& item : items) pass.push_back(item.get());
    bool busy = false;
    for (GameItem* item : pass) {
        if (!Contains(*item)) continue;
        item->Update();
        // Asked again because the item's own tick may have taken it off the grid, and FallStep
        // must not touch it then.
        if (!Contains(*item)) continue;
        FallStep(*item);
        busy |= item->IsBusy();
    }
    return busy;
}

void CauldraGrid::FallStep(GameItem& item) {
    if (item.dragged) return;
    // Worked out in 64 bits, as a row far off the board times the square size could overflow 32.
    // With an origin of 100 and squares of 40, row 2 gives 180.
    const std::int64_t target = std::int64_t{item.row} * square_size + grid_y_origin;
    if (item.GetY() < target) {
        if (!item.falling) item.StartFalling();
        item.SetPos(item.GetX(), item.GetY() + kFallStep);
    }
    if (item.GetY() >= target && item.falling) item.Landed();
    // An item resting exactly at a target below the screen has left for good. It is only marked
    // here, because Update is still walking its list of pointers.
    if (item.GetY() == target && item.GetY() > kOffScreenY) item.dead = true;
}

bool CauldraGrid::AnyItemMoving() const {
    for (const auto& item : items) {
        const std::int64_t target = std::int64_t{item->row} * square_size + grid_y_origin;
        // Standing above the target is not enough: an item that gravity has just given a lower row
        // passes this test only once its falling flag is set.
        if ((item->GetY() < target && item->falling) || item->IsMoving()) return true;
    }
    return false;
}

bool CauldraGrid::AnyItemWantsToAct() const {
    return std::any_of(items.begin(), items.end(), [](const auto& item) { return item->WantsToAct(); });
}

void CauldraGrid::RunItemActions() {
    // Works on a copy of the pointers, since an action that adds or removes items would invalidate
    // a loop over the list itself.
    std::vector<GameItem*> pass;
    for (const auto& item : items) pass.push_back(item.get());
    for (GameItem* item : pass)
        if (Contains(*item)) item->Act();
}

void CauldraGrid::ReleaseAllItems() {
    // An item that leaves may hand itself over (a rockon becomes a stacker).
    std::vector<GameItem*> pass;
    for (const auto& item : items) pass.push_back(item.get());
    // Items already on their way out are skipped, so that LeaveGrid is not started on them a
    // second time.
    for (GameItem* item : pass)
        if (Contains(*item) && !item->dead && !item->leaving) item->LeaveGrid(*this);
}

void CauldraGrid::ReleaseHeldItems() {
    for (const auto& item : items)
        if (item->IsRockon()) item->ReleaseHeldItem();
}

void CauldraGrid::DismissRockonBalloons() {
    for (const auto& item : items)
        if (item->IsRockon()) item->DismissBalloon();
}

void CauldraGrid::ClearTuzzleFlagsAfterMove() {
    for (const auto& item : items)
        if (item->IsTuzzle()) item->ClearFlagAfterMove();
}

void CauldraGrid::ClearTuzzleFlagsAfterSettle() {
    for (const auto& item : items)
        if (item->IsTuzzle()) item->ClearFlagAfterSettle();
}

bool CauldraGrid::AnyMergePossible() const {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (CellHasMerge(GridCell{c, r})) return true;
    return false;
}

bool CauldraGrid::CellHasMerge(GridCell cell) const {
    GameItem* item = ItemAt(cell);
    if (item == nullptr || !item->IsDraggable()) return false;
    static constexpr GridCell kAround[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (const GridCell d : kAround) {
        GameItem* neighbour = GetCell(cell.column + d.column, cell.row + d.row);
        // The neighbour is asked whether it takes the item dragged onto it. AnyMergePossible gives
        // every cell its turn as the dragged one, so a pair is tried both ways round.
        if (neighbour != nullptr && neighbour->CanMergeWith(item)) return true;
    }
    return false;
}

// --- Saving and loading

bool CauldraGrid::Serialize(SaveStream stream, GridItemMaker maker) {
    return stream.loading ? LoadFrom(stream, maker) : SaveTo(stream);
}

bool CauldraGrid::SaveTo(SaveStream stream) {
    bool ok = true;
    // LoadFrom reads the same order: these six numbers, the diagonal flag, the item count, then a
    // name and a body for each item. The cells are not written, since they follow from the items.
    for (std::int32_t v : {x_border_size, y_border_size, grid_x_origin, grid_y_origin, tuzzle_merges, square_size})
        ok &= Kr::SerializeValue(v, stream);
    bool diagonal = allow_diagonal_merges;
    ok &= Kr::SerializeValue(diagonal, stream);
    std::int32_t count = static_cast<std::int32_t>(items.size());
    ok &= Kr::SerializeValue(count, stream);
    for (const auto& item : items) {
        std::string name = item->SavedClassName();
        ok &= Kr::SerializeString(name, stream);
        ok &= item->Serialize(stream);
    }
    return ok;
}

bool CauldraGrid::LoadFrom(SaveStream stream, GridItemMaker maker) {
    Pieces::ClearLoadFailure();
    // The header is read into locals and checked in full before any field is set, so a bad header
    // leaves the grid as it was.
    std::int32_t header[6] = {};
    bool diagonal = false;
    for (std::int32_t& v : header)
        if (!Kr::SerializeValue(v, stream)) return Pieces::NoteLoadFailure("Cauldra grid: the header is cut short");
    if (!Kr::SerializeValue(diagonal, stream)) return Pieces::NoteLoadFailure("Cauldra grid: the header is cut short");
    const auto [xBorder, yBorder, xOrigin, yOrigin, merges, size] = header;
    if (xOrigin < -kMaxOrigin || xOrigin > kMaxOrigin || yOrigin < -kMaxOrigin || yOrigin > kMaxOrigin)
        return Pieces::NoteLoadFailure("Cauldra grid: the board origin is out of range");
    if (size < 0 || size > kMaxSquareSize)
        return Pieces::NoteLoadFailure("Cauldra grid: square size " + std::to_string(size) + " is out of range");
    if (merges < 0 || merges > kMaxTuzzleMerges)
        return Pieces::NoteLoadFailure("Cauldra grid: tuzzle_merges " + std::to_string(merges) + " is out of range");
    std::int32_t count = 0;
    // Checked against the data left, at four bytes an item, so that a corrupt count is refused
    // before the loop makes anything.
    if (!Kr::SerializeCount(count, sizeof(std::int32_t), stream))
        return Pieces::NoteLoadFailure("Cauldra grid: the item count is negative or larger than the data");

    x_border_size = xBorder;
    y_border_size = yBorder;
    grid_x_origin = xOrigin;
    grid_y_origin = yOrigin;
    tuzzle_merges = merges;
    square_size = size;
    allow_diagonal_merges = diagonal;
    board = KrRect{grid_x_origin, grid_y_origin, grid_x_origin + kColumns * square_size,
                   grid_y_origin + kRows * square_size};

    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        if (!Kr::SerializeString(name, stream))
            return Pieces::NoteLoadFailure("Cauldra grid: item " + std::to_string(i) + " has no class name");
        // Without a maker every class is unknown, so only a grid saved with no items loads.
        std::unique_ptr<GameItem> item(maker != nullptr ? maker(name) : nullptr);
        if (item == nullptr)
            return Pieces::NoteLoadFailure("Cauldra grid: item " + std::to_string(i) + " has the unknown class \"" +
                                           Printable(name) + "\"");
        if (!item->Serialize(stream)) {
            Pieces::NoteLoadFailure("Cauldra grid: item " + std::to_string(i) + " (" + name + ") could not be read");
            return false;
        }
        // Listed only once it has been read whole; an item that fails is freed by its unique_ptr.
        // Items are added to what the list already holds, so loading expects an empty grid.
        items.push_back(std::move(item));
    }
    // The cells can be filled only now, when each item has read its column and row.
    if (!RebuildCells()) return Pieces::NoteLoadFailure("Cauldra grid: two items claim one cell");
    return true;
}

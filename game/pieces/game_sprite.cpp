/*
 * Saves, loads and animates the pieces of the grid. On loading, values are read into locals and
 * checked before they replace a member, and a failure is noted with the class name and a reason. A
 * GameItem keeps its whole motion in one block, m_: StartDrag clears it and finds the open
 * directions, UpdateDrag turns pointer pixels into an offset, and ReleaseDrag arms the spring that
 * Update then runs down. A shove uses the same spring for its way back. The drawn position is the
 * sprite position plus the drag and shove offsets, so none of this motion touches column or row.
 */
#include "game/pieces/game_sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

#include "foundation/math/kr_math.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/saved_bytes.h"

namespace {

using Pieces::GetInt32;
using Pieces::PutInt32;

// Returns a std::string so that the failure messages can be joined with +. SavedClassName is
// virtual, so even the base layers report the name of the concrete class.
std::string NameOf(const GameSprite& sprite) { return sprite.SavedClassName(); }

int Sign(int v) { return (v > 0) - (v < 0); }

// Integer part of a finite value, kept within the offsets' range.
std::int32_t TruncOffset(long double v) {
    // Clamping comes before the cast because converting an out-of-range floating value to an
    // integer is undefined. The comparisons are negated so that NaN, which fails both, is caught
    // by the first one and becomes -kMaxOffset.
    constexpr auto limit = static_cast<long double>(GameItem::kMaxOffset);
    if (!(v > -limit)) return -GameItem::kMaxOffset;
    if (!(v < limit)) return GameItem::kMaxOffset;
    return static_cast<std::int32_t>(v);
}

}  // namespace

// --- GameSprite

GameSprite::GameSprite(int layer, bool show) : KrSerialSprite(layer, show) { SetScrollsWithPlane(false); }

bool GameSprite::Serialize(SaveStream stream) {
    if (!stream.loading) {
        bool gridItem = isGridItem_;
        bool ok = Kr::SerializeValue(dead, stream);
        ok &= Kr::SerializeValue(inactive, stream);
        ok &= Kr::SerializeValue(gridItem, stream);
        // The base call stands first so that the sprite record is still written when a flag
        // failed; with ok in front, && would skip it.
        return KrSerialSprite::Serialize(stream) && ok;
    }
    // The derived layers have already stored their loaded values when this runs, since GameItem
    // and GridSprite read their own blocks before calling down. A Reset override that cleared
    // column, row or the motion block would therefore wipe what was just loaded.
    Reset();
    const bool ownGridItem = isGridItem_;
    bool loadedDead = false, loadedInactive = false, loadedGridItem = false;
    if (!Kr::SerializeValue(loadedDead, stream) || !Kr::SerializeValue(loadedInactive, stream) ||
        !Kr::SerializeValue(loadedGridItem, stream))
        return Pieces::NoteLoadFailure(NameOf(*this) + ": the record ends inside its game-sprite flags");
    if (loadedGridItem != ownGridItem)
        return Pieces::NoteLoadFailure(NameOf(*this) + ": the record is not of " +
                                       (ownGridItem ? "a grid item" : "a sprite outside the grid"));
    dead = loadedDead;
    inactive = loadedInactive;
    if (!KrSerialSprite::Serialize(stream))
        return Pieces::NoteLoadFailure(NameOf(*this) + ": its sprite record is short or damaged");
    return true;
}

// --- PieceStateBuffer

bool PieceStateBuffer::Put(const void* data, std::size_t size) {
    // position_ never exceeds kSize, so the subtraction cannot wrap, whereas position_ + size
    // could for a huge size. At position 120, 8 bytes still fit and 9 are refused.
    if (size > kSize - position_) return false;
    std::memcpy(bytes_.data() + position_, data, size);
    position_ += size;
    return true;
}

// Shares position_ with Put, so Rewind is needed between writing and reading. The limit is the
// buffer's size, not the amount written, so a reader has to ask for the same sizes in the same
// order as the writer put them.
bool PieceStateBuffer::Get(void* data, std::size_t size) {
    if (size > kSize - position_) return false;
    std::memcpy(data, bytes_.data() + position_, size);
    position_ += size;
    return true;
}

// --- GridSprite

GridSprite::GridSprite() : GameSprite(kGridLayer, true) { isGridItem_ = true; }

bool GridSprite::Serialize(SaveStream stream) {
    if (!stream.loading) {
        bool ok = Kr::SerializeValue(column, stream);
        ok &= Kr::SerializeValue(row, stream);
        ok &= Kr::SerializeValue(leaving, stream);
        ok &= Kr::SerializeValue(falling, stream);
        // A drag never goes on after a save: the hand that holds the piece
        // is not saved, so the piece is saved as let go.
        bool held = false;
        ok &= Kr::SerializeValue(held, stream);
        return GameSprite::Serialize(stream) && ok;
    }
    std::int32_t c = 0, r = 0;
    bool l = false, f = false, d = false;
    if (!Kr::SerializeValue(c, stream) || !Kr::SerializeValue(r, stream) || !Kr::SerializeValue(l, stream) ||
        !Kr::SerializeValue(f, stream) || !Kr::SerializeValue(d, stream))
        return Pieces::NoteLoadFailure(NameOf(*this) + ": the record ends inside its grid cell");
    // -1 passes because it is the default of a piece that has no cell yet. Values from kColumns up
    // are refused before anything can use them as a cell index.
    if (c < -1 || c >= CauldraGrid::kColumns)
        return Pieces::NoteLoadFailure(NameOf(*this) + ": column " + std::to_string(c) + " is off the board");
    // kLeavingRow lies outside the board but is a legal state, that of a piece saved while it was
    // falling out of the grid.
    if ((r < -1 || r >= CauldraGrid::kRows) && r != kLeavingRow)
        return Pieces::NoteLoadFailure(NameOf(*this) + ": row " + std::to_string(r) + " is off the board");
    column = c;
    row = r;
    leaving = l;
    falling = f;
    // An older save may hold a piece in mid-drag: it is let go and falls
    // back into its cell like any other.
    (void)d;
    dragged = false;
    return GameSprite::Serialize(stream);
}

// The cell is looked up before row is overwritten, since the index depends on the old row. The
// entry is cleared only if it points to this object, so another item that has taken the cell keeps
// it. The column is kept.
void GridSprite::LeaveGrid(CauldraGrid& grid) {
    if (CauldraGrid::IsValidCell(column, row)) {
        GameItem*& entry = grid.cells[static_cast<std::size_t>(CauldraGrid::CellIndex({column, row}))];
        if (entry != nullptr && static_cast<GridSprite*>(entry) == this) entry = nullptr;
    }
    row = kLeavingRow;
    leaving = true;
}

// --- GameItemBlock

void GameItemBlock::Write(std::uint8_t (&b)[kSize]) const {
    // Zeroing first gives the three bytes after warpPending a fixed value, so equal blocks give
    // equal bytes.
    std::memset(b, 0, kSize);
    PutInt32(b + 0, shoveX);
    PutInt32(b + 4, shoveY);
    PutInt32(b + 8, shoveTargetX);
    PutInt32(b + 12, shoveTargetY);
    PutInt32(b + 16, shoveTicks);
    PutInt32(b + 20, reserved20);
    PutInt32(b + 24, shoveDelay);
    PutInt32(b + 28, shoveDuration);
    PutInt32(b + 32, shoveWord);
    for (int i = 0; i < kOctants; ++i) b[36 + i] = mergeDirections[static_cast<std::size_t>(i)] ? 1 : 0;
    PutInt32(b + 44, dragX);
    PutInt32(b + 48, dragY);
    PutInt32(b + 52, dragTargetX);
    PutInt32(b + 56, dragTargetY);
    PutInt32(b + 60, warpX);
    PutInt32(b + 64, warpY);
    PutInt32(b + 68, warpCountdown);
    b[72] = warpPending ? 1 : 0;
    PutInt32(b + 76, springDuration);
    PutInt32(b + 80, springTicks);
    PutInt32(b + 84, springStartX);
    PutInt32(b + 88, springStartY);
}

// Must mirror the offsets in Write. The values are taken as they come, so Problem has to be asked
// before the block is used.
void GameItemBlock::Read(const std::uint8_t (&b)[kSize]) {
    shoveX = GetInt32(b + 0);
    shoveY = GetInt32(b + 4);
    shoveTargetX = GetInt32(b + 8);
    shoveTargetY = GetInt32(b + 12);
    shoveTicks = GetInt32(b + 16);
    reserved20 = GetInt32(b + 20);
    shoveDelay = GetInt32(b + 24);
    shoveDuration = GetInt32(b + 28);
    shoveWord = GetInt32(b + 32);
    // A stored byte other than zero counts as true; the eight bytes fill offsets 36 to 43, right
    // before dragX at 44.
    for (int i = 0; i < kOctants; ++i) mergeDirections[static_cast<std::size_t>(i)] = b[36 + i] != 0;
    dragX = GetInt32(b + 44);
    dragY = GetInt32(b + 48);
    dragTargetX = GetInt32(b + 52);
    dragTargetY = GetInt32(b + 56);
    warpX = GetInt32(b + 60);
    warpY = GetInt32(b + 64);
    warpCountdown = GetInt32(b + 68);
    warpPending = b[72] != 0;
    springDuration = GetInt32(b + 76);
    springTicks = GetInt32(b + 80);
    springStartX = GetInt32(b + 84);
    springStartY = GetInt32(b + 88);
}

// Returns the first problem found. Limiting each offset to 1 << 24 keeps a drag plus a shove
// within 33554432, far inside 32 bits. reserved20 and shoveWord are not checked, as no motion step
// reads them.
const char* GameItemBlock::Problem() const {
    const auto offset = [](std::int32_t v) { return v >= -GameItem::kMaxOffset && v <= GameItem::kMaxOffset; };
    for (std::int32_t v : {shoveX, shoveY, shoveTargetX, shoveTargetY, dragX, dragY, dragTargetX, dragTargetY, warpX,
                           warpY, springStartX, springStartY})
        if (!offset(v)) return "an offset is out of range";
    // ShoveStep takes the root of 1 - ticks / duration, which more ticks than duration would make
    // negative. 0 of 0 passes: it is the state of a piece that was never shoved.
    if (shoveDuration < 0 || shoveTicks < 0 || shoveTicks > shoveDuration)
        return "its shove ticks are outside its shove duration";
    if (shoveDelay < 0 || shoveDelay > GameItem::kMaxOffset) return "its shove delay is out of range";
    if (springDuration < 0 || springTicks < 0 || springTicks > springDuration)
        return "its spring ticks are outside its spring duration";
    if (warpCountdown < 0 || warpCountdown > 2) return "its pointer-warp countdown is out of range";
    return nullptr;
}

// --- GameItem

bool GameItem::Serialize(SaveStream stream) {
    std::uint8_t bytes[GameItemBlock::kSize];
    if (!stream.loading) {
        m_.Write(bytes);
        const bool ok = Kr::SerializeBytes(bytes, sizeof bytes, stream);
        return GridSprite::Serialize(stream) && ok;
    }
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure(NameOf(*this) + ": the record ends inside its motion block");
    GameItemBlock block;
    // The block is read into a temporary so that a bad record leaves m_ as it was.
    block.Read(bytes);
    if (const char* problem = block.Problem()) return Pieces::NoteLoadFailure(NameOf(*this) + ": " + problem);
    m_ = block;
    return GridSprite::Serialize(stream);
}

void GameItem::Update() {
    WarpStep();
    // The shove goes before the spring because its last tick arms the spring, which then takes its
    // first tick in the same call, with no idle tick between the two.
    ShoveStep();
    SpringStep();
}

void GameItem::Landed() {
    GridSprite::Landed();
    const CauldraGrid& grid = Pieces::CurrentGrid();
    // row must already be the landing row here. With an origin of 68 and squares of 80 px, row 2
    // gives y = 228.
    SetPos(GetX(), grid.grid_y_origin + row * grid.square_size);
}

bool GameItem::CanMergeWith(GameItem* other) {
    if (other == nullptr || other->inactive || other->dead) return false;
    const int dc = std::abs(column - other->column);
    const int dr = std::abs(row - other->row);
    if (dc > 1 || dr > 1) return false;
    // Both distances are at most 1 at this point, so a sum of 2 can only be a diagonal neighbour.
    if (!Pieces::CurrentGrid().allow_diagonal_merges && dc + dr == 2) return false;
    return true;
}

bool GameItem::MergeDirection(int octant) const {
    return octant >= 0 && octant < kOctants && m_.mergeDirections[static_cast<std::size_t>(octant)];
}

// Grabbing a piece in the middle of a shove or spring-back stops both and puts it back on its
// cell, so the pull starts from a zero offset. The directions are a snapshot: after the neighbours
// change, ComputeMergeDirections has to run again for the pull to notice.
void GameItem::StartDrag(bool warpPointer) {
    if (warpPointer) m_.warpCountdown = 2;
    m_.dragTargetX = m_.dragTargetY = 0;
    m_.dragX = m_.dragY = 0;
    m_.shoveX = m_.shoveY = 0;
    m_.shoveTicks = 0;
    m_.springTicks = 0;
    dragged = true;
    SetLayer(kDragLayer);
    ComputeMergeDirections();
}

void GameItem::ComputeMergeDirections() {
    m_.mergeDirections.fill(false);
    const CauldraGrid& grid = Pieces::CurrentGrid();
    for (int octant = 0; octant < kOctants; ++octant) {
        const CellStep d = OctantToDelta(octant);
        GameItem* neighbour = grid.GetCell(column + d.dx, row + d.dy);
        // The neighbour is asked about the held item, not the other way round, so the neighbour's
        // own override of CanMergeWith decides.
        if (neighbour != nullptr && neighbour->CanMergeWith(this))
            m_.mergeDirections[static_cast<std::size_t>(octant)] = true;
    }
}

bool GameItem::UpdateDrag(int x, int y, CellStep& step) {
    // Until the warps are done the pointer may still be where the previous move ended, and reading
    // it would count that distance as a new pull.
    if (m_.warpCountdown != 0 || m_.warpPending) return false;
    if (x == 0 && y == 0) return false;
    const CauldraGrid& grid = Pieces::CurrentGrid();
    // The cell's centre is taken 40 px in, whatever the square size.
    const std::int64_t cx = std::int64_t{column} * grid.square_size + grid.grid_x_origin + 40;
    const std::int64_t cy = std::int64_t{row} * grid.square_size + grid.grid_y_origin + 40;
    const std::int64_t dx = x - cx;
    const std::int64_t dy = y - cy;
    // atan2(0, 0) describes no direction, so a pointer on the centre leaves the offset as it was.
    if (dx == 0 && dy == 0) return false;
    const double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
    const int octant = OctantOfAngle(angle);
    const long double length = Kr::Hypot2ll(dx, dy);
    // Under 15 px the item follows the pointer in the same way but cannot commit.
    if (length < 15) {
        if (IsOctantAllowed(angle, 0)) {
            SnapDragTarget(length, octant);
            StepDragOffset();
        }
        return false;
    }
    // A closed direction leaves the offset untouched: a piece already pulled along an open
    // direction stays at that offset instead of going back to its cell.
    if (!IsOctantAllowed(angle, 0)) return false;
    SnapDragTarget(length, octant);
    StepDragOffset();
    // The pull is measured on the snapped target, not on the drawn offset, so a smooth item can
    // commit while it still lags behind. A straight pull of 50.9 px is cut to 50 and does not
    // commit. Diagonally, legs of 53 give 74.95 and legs of 54 give 76.4, so 54 is the smallest
    // that does.
    const long double pulled = Hypot2i(m_.dragTargetX, m_.dragTargetY);
    const bool diagonal = m_.dragTargetX != 0 && m_.dragTargetY != 0;
    if ((!diagonal && pulled > 50) || (diagonal && pulled > 75)) {
        step = CellStep{Sign(m_.dragTargetX), Sign(m_.dragTargetY)};
        return true;
    }
    return false;
}

KrPoint GameItem::ReleaseDrag() {
    SetLayer(kGridLayer);
    dragged = false;
    // The offset stays where it is and becomes the start of the spring. SpringStep does nothing
    // while dragged is set, so clearing that flag is what lets the way back begin.
    m_.springStartX = m_.dragX;
    m_.springStartY = m_.dragY;
    m_.springDuration = m_.springTicks = kSpringTicks;
    return KrPoint{m_.dragX, m_.dragY};
}

// Asks for the octants at the two ends of the spread, not for those between them. With a spread of
// 0 both ends are the angle itself.
bool GameItem::IsOctantAllowed(double angle, double spread) const {
    return MergeDirection(OctantOfAngle(angle + spread / 2)) || MergeDirection(OctantOfAngle(angle - spread / 2));
}

int GameItem::OctantOfAngle(double angle) {
    constexpr double pi = std::numbers::pi;
    // Turning by pi/8 centres the octants on the axes and diagonals: pi gives 9 pi/8, divided by
    // pi/4 is 4.5, so octant 4. The 1e9 limit keeps the quotient inside int. The final modulo
    // matters when a tiny negative sum plus 2 pi rounds to a full circle, where the quotient would
    // be 8.
    double a = angle + pi / 8;
    if (!std::isfinite(a) || std::fabs(a) > 1e9) return 0;
    if (a < 0) a += 2 * pi;
    return static_cast<int>(std::fabs(a / (pi / 4))) % kOctants;
}

void GameItem::SnapDragTarget(long double length, int octant) {
    const std::int32_t l = TruncOffset(length);
    // The length is shared out over two equal legs: 60.1 px gives 42.5, cut to 42. With y pointing
    // down, octants 1 to 3 have positive y. An octant outside 0 to 7 leaves the old target in
    // place.
    const std::int32_t a = TruncOffset(length * std::cos(std::numbers::pi_v<long double> / 4));
    switch (octant) {
        case 0: m_.dragTargetX = l, m_.dragTargetY = 0; break;
        case 1: m_.dragTargetX = a, m_.dragTargetY = a; break;
        case 2: m_.dragTargetX = 0, m_.dragTargetY = l; break;
        case 3: m_.dragTargetX = -a, m_.dragTargetY = a; break;
        case 4: m_.dragTargetX = -l, m_.dragTargetY = 0; break;
        case 5: m_.dragTargetX = -a, m_.dragTargetY = -a; break;
        case 6: m_.dragTargetX = 0, m_.dragTargetY = -l; break;
        case 7: m_.dragTargetX = a, m_.dragTargetY = -a; break;
        default: break;
    }
}

void GameItem::StepDragOffset() {
    if (DragsSmoothly()) {
        // There is no case for having arrived: at a target of 10 the offset goes 10, 9, 10, 9 for
        // as long as the pointer rests there.
        m_.dragX += m_.dragX < m_.dragTargetX ? 1 : -1;
        m_.dragY += m_.dragY < m_.dragTargetY ? 1 : -1;
    } else {
        m_.dragX = m_.dragTargetX;
        m_.dragY = m_.dragTargetY;
    }
}

void GameItem::StartShove(int dc, int dr, int sizeClass) {
    m_.shoveX = m_.shoveY = 0;
    // Size class 4 adds nothing, and each class above it adds 3 px to both targets on top of the
    // 15 px per cell.
    const int g = 3 * (sizeClass - 4);
    m_.shoveTargetX = dc * 15 + g;
    m_.shoveTargetY = dr * 15 + g;
    m_.shoveTicks = 15;
    m_.shoveDelay = 0;
    m_.shoveWord = 30;
    m_.shoveDuration = 15;
}

int GameItem::DrawnX() const { return GetX() + m_.dragX + m_.shoveX; }
int GameItem::DrawnY() const { return GetY() + m_.dragY + m_.shoveY; }
int GameItem::CenterX() const { return DrawnX() + Pieces::CurrentGrid().square_size / 2; }
int GameItem::CenterY() const { return DrawnY() + Pieces::CurrentGrid().square_size / 2; }

void GameItem::WarpStep() {
    if (m_.warpCountdown > 0) {
        --m_.warpCountdown;
        m_.warpPending = true;
        const CauldraGrid& grid = Pieces::CurrentGrid();
        // The target is worked out again on each counted tick, so it follows the item if its
        // column or row changes in between. Widening to 64 bits comes before the multiplication,
        // and TruncOffset brings the result back into the range that Problem accepts.
        m_.warpX = TruncOffset(static_cast<long double>(std::int64_t{column} * grid.square_size + grid.grid_x_origin + 40));
        m_.warpY = TruncOffset(static_cast<long double>(std::int64_t{row} * grid.square_size + grid.grid_y_origin + 40));
    }
    // Stands apart from the countdown so that a block loaded with warpPending set still warps
    // once, to the stored position, and then frees UpdateDrag again.
    if (m_.warpPending) {
        Pieces::WarpPointer(m_.warpX, m_.warpY);
        m_.warpPending = false;
    }
}

void GameItem::ShoveStep() {
    if (m_.shoveDelay > 0) {
        --m_.shoveDelay;
        return;
    }
    if (m_.shoveTicks <= 0) return;
    const int t = --m_.shoveTicks;
    if (t == 0 || m_.shoveDuration <= 0 || t > m_.shoveDuration) {
        // The displacement is handed to the spring.
        m_.springStartX = m_.dragX = m_.shoveTargetX;
        m_.springStartY = m_.dragY = m_.shoveTargetY;
        m_.springDuration = m_.springTicks = kSpringTicks;
        m_.shoveTicks = 0;
        m_.shoveX = m_.shoveY = 0;
        return;
    }
    // The root makes the push fast at first and slow at the end: of 15 ticks, the first reaches
    // 0.26 of the target and the fourteenth 0.97.
    const double f = std::sqrt(1.0 - static_cast<double>(t) / m_.shoveDuration);
    m_.shoveX = TruncOffset(f * m_.shoveTargetX);
    m_.shoveY = TruncOffset(f * m_.shoveTargetY);
}

void GameItem::SpringStep() {
    if (dragged || m_.springTicks <= 0) return;
    const int n = m_.springTicks;
    const int d = m_.springDuration;
    if ((m_.dragX != 0 || m_.dragY != 0) && d > 0 && n <= d) {
        // The tick count is lowered after this, so n runs from 30 to 1 and the first tick keeps
        // the full start. Offsets are computed from the stored start and not from the previous
        // offset, so cutting to whole pixels does not add up. The ticks run down even when the
        // offset is already zero.
        const double g = std::sqrt(1.0 - static_cast<double>(n) / d);
        m_.dragX = TruncOffset(m_.springStartX * (1.0 - g));
        m_.dragY = TruncOffset(m_.springStartY * (1.0 - g));
    }
    --m_.springTicks;
}

// --- Vector helpers

void Normalize2d(double& dx, double& dy) {
    const double length = static_cast<double>(Hypot2d(dx, dy));
    // A zero, infinite or NaN length leaves the vector unchanged, because dividing by it would
    // give NaN or lose the direction. (3, 4) has length 5 and becomes (0.6, 0.8).
    if (length == 0 || !std::isfinite(length)) return;
    dx /= length;
    dy /= length;
}

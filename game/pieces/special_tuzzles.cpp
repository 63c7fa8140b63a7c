/*
 * Runs two draggable board pieces that go off on meeting a tuzzle: one blasts the cells around it,
 * the other zaps tuzzles of one colour in a chain. Both start through Trigger directly or through
 * TakeOver, whose pending hop is finished by HopStep inside Update and passed on to GoOffAfterHop.
 * From there Update advances tick counters, hits or smashes cells through the playing screen and
 * sets dead at the end. The pictures belong to the shared image bank, so Update sets scale, angle
 * and transparency there and Draw places and draws them. Records are written from the derived
 * class down to GameItem and must be read back in that order.
 */
#include "game/pieces/special_tuzzles.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/tiled_overlay.h"
#include "foundation/math/kr_math.h"
#include "game/app/overlays.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/rockon_hooks.h"
#include "game/pieces/saved_bytes.h"
#include "game/pieces/tuzzle.h"
#include "game/pieces/tuzzle_effects.h"
#include "platform/random.h"

namespace {

using Pieces::GetInt32;
using Pieces::PutInt32;

int SignOf(int v) { return (v > 0) - (v < 0); }
using Pieces::IsBool;
bool IsColumn(std::int32_t c) { return c >= 0 && c < CauldraGrid::kColumns; }
bool IsRow(std::int32_t r) { return r >= 0 && r < CauldraGrid::kRows; }

// A random offset of -30..30 as the debris of a blast takes it.
int DebrisOffset() {
    // A draw of 16384 gives 30.5, cut to 30, and so an offset of 0. A draw of 32767 makes the
    // product exactly 61, which would become 31; the next line folds it back to 30.
    const int r = static_cast<int>(std::trunc(platform::Random() / 32767.0 * 61));
    return r == 61 ? 30 : r - 30;
}

void LaunchDebris(const char* member, int x, int y) {
    Rockons::Bit bit;
    bit.strip = member;
    bit.x = x;
    bit.y = y;
    bit.strength = 2;
    Rockons::LaunchBit(bit);
}

bool LoadMember(KrTiledOverlay& member, const char* file) {
    // The Draw methods request the pictures on each call, so this early return is what keeps a
    // loaded file from being read again per frame.
    if (member.HasImage()) return true;
    return member.LoadTiles(file, std::string(), 1, 1, 1);
}

}  // namespace

// --- Shared helpers

namespace Specials {

void ShuffleIntList(std::vector<std::int32_t>& list) {
    // The size is cast to int before the subtraction, so an empty list starts at -1 and skips the
    // loop instead of wrapping to a huge unsigned value. An entry may be swapped with itself.
    for (int i = static_cast<int>(list.size()) - 1; i >= 1; --i) {
        const int j = RandomInt(0, i);
        std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
    }
}

std::vector<std::int32_t> ShuffledOrder(int n) {
    std::vector<std::int32_t> list;
    for (int i = 0; i < n; ++i) list.push_back(i);
    ShuffleIntList(list);
    return list;
}

bool SerializeOrder(std::vector<std::int32_t>& list, std::size_t size, SaveStream stream) {
    if (!stream.loading) {
        auto count = static_cast<std::int32_t>(list.size());
        bool ok = Kr::SerializeValue(count, stream);
        // The write stands to the left of && so that it still runs after an earlier failure; the
        // other way round, the first failure would skip the rest of the entries.
        for (std::int32_t& v : list) ok = Kr::SerializeValue(v, stream) && ok;
        return ok;
    }
    std::int32_t count = 0;
    if (!Kr::SerializeValue(count, stream)) return false;
    // A negative count turns into a huge unsigned number in the cast and cannot equal the size of
    // 8 used here, so it is refused before the vector below is allocated.
    if (count != 0 && static_cast<std::size_t>(count) != size) return false;
    // Entries are read into a local list, so a bad one leaves the caller's list as it was.
    std::vector<std::int32_t> loaded(static_cast<std::size_t>(count));
    for (std::int32_t& v : loaded)
        if (!Kr::SerializeValue(v, stream) || v < 0 || static_cast<std::size_t>(v) >= size) return false;
    list = std::move(loaded);
    return true;
}

Tuzzle* LiveTuzzleAt(int column, int row) {
    GameItem* item = Pieces::CurrentGrid().GetCell(column, row);
    if (item == nullptr || !item->IsTuzzle()) return nullptr;
    return dynamic_cast<Tuzzle*>(item);
}

void LoadPictures() {
    Overlays* bank = Pieces::Bank();
    if (bank == nullptr) return;
    LoadMember(bank->ExplodingTuzzle, kExplodingPicture);
    LoadMember(bank->ColorBlast, kColorblastPicture);
    LoadMember(bank->BlastFlash, kBlastFlashPicture);
}

const SMARTPTR<KrFrameAnimationList>& BankAnimationList::Get() {
    return list_.Get([this] { return BuildAnimationList(specs_); });
}

}  // namespace Specials

// --- SlidingSpecialTuzzle

bool SlidingSpecialTuzzle::CanMergeWith(GameItem* other) {
    return other != nullptr && other->GetType() == PieceType::Tuzzle;
}

// Copies colour, position and cell and keeps no pointer, so the tuzzle need not exist any more
// when the hop lands. Until then column and row still name the old cell, while the pixel position
// is already the tuzzle's.
void SlidingSpecialTuzzle::TakeOver(Tuzzle& tuzzle) {
    hopTimer = 1;
    colour = tuzzle.Colour();
    SetPos(tuzzle.GetX(), tuzzle.GetY());
    targetColumn = tuzzle.column;
    targetRow = tuzzle.row;
}

void SlidingSpecialTuzzle::HopStep() {
    if (hopTimer <= 0) return;
    if (--hopTimer > 0) return;
    CauldraGrid& grid = Pieces::CurrentGrid();
    // TakeOver had placed the piece on the tuzzle's pixels. It goes back to the pixels of the cell
    // it still occupies before the grid is asked to move it, so position and cell agree at that
    // moment.
    const KrPoint own = grid.CellToPixel(GridCell{column, row});
    SetPos(own.x, own.y);
    grid.MoveItem(*this, std::nullopt, targetColumn, targetRow);
    GoOffAfterHop();
}

void SlidingSpecialTuzzle::GoOffAfterHop() { Trigger(Specials::LiveTuzzleAt(targetColumn, targetRow)); }

KrPoint SlidingSpecialTuzzle::PictureCentre() const {
    if (hopTimer > 0) {
        const int half = Pieces::CurrentGrid().square_size / 2;
        return KrPoint{GetX() + half, GetY() + half};
    }
    return KrPoint{CenterX(), CenterY()};
}

bool SlidingSpecialTuzzle::Serialize(SaveStream stream) {
    std::uint8_t b[kBlockSize];
    if (!stream.loading) {
        PutInt32(b + 0, colour);
        PutInt32(b + 4, hopTimer);
        PutInt32(b + 8, targetColumn);
        PutInt32(b + 12, targetRow);
        const bool ok = Kr::SerializeBytes(b, sizeof b, stream);
        return GameItem::Serialize(stream) && ok;
    }
    const std::string name = SavedClassName();
    if (!Kr::SerializeBytes(b, sizeof b, stream))
        return Pieces::NoteLoadFailure(name + ": the record ends inside its sliding block");
    const std::int32_t c = GetInt32(b + 0), hop = GetInt32(b + 4), tc = GetInt32(b + 8), tr = GetInt32(b + 12);
    // The upper bound is inclusive: kNoColour itself is a legal saved colour for a sliding piece.
    if (c < 0 || c > kNoColour) return Pieces::NoteLoadFailure(name + ": its colour is out of range");
    if (hop < 0 || hop > 1) return Pieces::NoteLoadFailure(name + ": its hop timer is out of range");
    // Checked even when no hop is pending. A piece that has not hopped saves its default target of
    // column 0, row 0, which passes.
    if (!IsColumn(tc) || !IsRow(tr)) return Pieces::NoteLoadFailure(name + ": its target cell is off the board");
    // Fields are assigned after all checks on this block, so a refused block leaves them
    // unchanged.
    colour = c;
    hopTimer = hop;
    targetColumn = tc;
    targetRow = tr;
    return GameItem::Serialize(stream);
}

// --- ExplodingTuzzle

void ExplodingTuzzle::Trigger(Tuzzle* partner) {
    (void)partner;
    // A second trigger during the explosion must not reset the counter or throw the debris again.
    // The first one does the visible blast at once; the neighbours are hit later, from Update, in
    // the order drawn below.
    if (exploding) return;
    exploding = true;
    blasting = done = false;
    updateCount = 0;
    blastIndex = 0;
    flashAngle = RandomInt(0, 360);
    BlowUp();
    Rockons::PlaySound(kSound);
    blastOrder = Specials::ShuffledOrder(8);
}

bool ExplodingTuzzle::Kill(int reason) {
    (void)reason;
    // Two exploding tuzzles in one row would otherwise kill each other for ever.
    if (killed_) return true;
    // Set before the row is hit, because HitCell may set off another exploding tuzzle whose own
    // row loop comes back to this one while the loop below is still running.
    killed_ = true;
    BlowUp();
    Rockons::PlaySound(kSound);
    // Without a playing screen the debris, shoves and sound still happen, but no cell is hit. The
    // piece's own column is left out.
    if (PlayingBase* playing = Pieces::Playing())
        for (int c = 0; c < CauldraGrid::kColumns; ++c)
            if (c != column) playing->HitCell(c, row);
    return true;
}

void ExplodingTuzzle::BlowUp() {
    const int x = GetX();
    const int y = GetY();
    const int s = Pieces::CurrentGrid().square_size;
    LaunchDebris("BombPieceMedCenter", x, y);
    LaunchDebris("BombPieceMedBL", x, y + s / 2);
    LaunchDebris("BombPieceMedUR", x + s / 2, y);
    for (int i = 0; i < 3; ++i)
        for (const char* piece : {"BombPieceSm1", "BombPieceSm2", "BombPieceSm3"}) {
            // The two offsets are drawn in separate statements because C++ leaves the evaluation
            // order of function arguments open; this way x takes the first random number and y the
            // second.
            const int dx = DebrisOffset();
            const int dy = DebrisOffset();
            LaunchDebris(piece, x + dx, y + dy);
        }
    for (const char* piece : {"BombPieceInt1", "BombPieceInt2", "BombPieceInt3"}) {
        const int dx = DebrisOffset();
        const int dy = DebrisOffset();
        LaunchDebris(piece, x + dx, y + dy);
    }
    Pieces::Burst("explosion", kNoColour, x + s / 2, y + s / 2);
    Pieces::Burst("pulse", kNoColour, x + s / 2, y + s / 2);

    const CauldraGrid& grid = Pieces::CurrentGrid();
    for (int c = column - 3; c <= column + 3; ++c)
        for (int r = row - 3; r <= row + 3; ++r) {
            // The window of seven by seven cells is not clipped to the board: GetCell gives null
            // for cells outside it, and those are skipped like empty ones.
            GameItem* item = grid.GetCell(c, r);
            if (item == nullptr) continue;
            const int dc = c - column;
            const int dr = r - row;
            const double d = std::hypot(static_cast<double>(dc), static_cast<double>(dr));
            // The push weakens and the delay grows with distance, so the shove spreads as a wave.
            // A direct neighbour has d = 1, a push of 25 and a delay of 10; a cell three columns
            // away in the same row gets 5 and 30. The piece itself has d = 0, but both signs are
            // 0, so it stays put.
            const int push = static_cast<int>(std::trunc(35 - 10 * d));
            GameItemBlock& m = item->Motion();
            // Starts the shove from zero, replacing whatever shove the item was already going
            // through.
            m.shoveX = m.shoveY = 0;
            m.shoveTargetX = push * SignOf(dc);
            m.shoveTargetY = push * SignOf(dr);
            m.shoveTicks = 15;
            m.shoveDuration = 15;
            m.shoveDelay = static_cast<std::int32_t>(std::trunc(10 * d));
            m.shoveWord = 125;
        }
    static constexpr std::int32_t kShake[3][2] = {{1, 1}, {-1, 1}, {-2, 2}};
    KrOverlay::StartScreenShake(kShake, 3, 30);
}

void ExplodingTuzzle::Update() {
    GameItem::Update();
    // Runs before the explosion test, so a hop that lands here triggers the blast and its first
    // tick is counted in this same update.
    HopStep();
    if (!exploding || updateCount >= kExplosionTicks) return;
    ++updateCount;
    const double t = updateCount / static_cast<double>(kExplosionTicks);
    if (Overlays* bank = Pieces::Bank()) {
        KrTiledOverlay& flash = bank->BlastFlash;
        // The square root makes the flash grow quickly at first, while the squared term below
        // delays the fading. At tick 15, t is 0.5: the scale is about 0.74 and the transparency
        // 23. At tick 30 they are 1.0 and 90.
        const double scale = std::sqrt(t) * 0.9 + 0.1;
        flash.SetScale(scale, scale);
        flash.SetAngle(flashAngle * 1000);
        const int f = static_cast<int>(std::trunc(100 - 90 * t * t));
        if (f >= 0 && f <= 100) flash.SetTransparency(100 - f);
    }
    // Becomes true at count 16, ahead of the test below, so that even count already hits. The even
    // counts from 16 to 30 are exactly eight, one per neighbour; a later kBlastStart or a smaller
    // kExplosionTicks would lose hits.
    if (updateCount > kBlastStart && !blasting) {
        blasting = true;
        blastIndex = 0;
    }
    if (blasting && !done && updateCount % 2 == 0) {
        // The loader accepts an empty order, even for a piece that is exploding. The index then
        // moves on without hitting anything and the explosion still ends on time.
        if (blastIndex >= 0 && static_cast<std::size_t>(blastIndex) < blastOrder.size()) {
            const std::int32_t entry = blastOrder[static_cast<std::size_t>(blastIndex)];
            if (entry >= 0 && entry < 8) {
                const CellStep step = Specials::kNeighbours[static_cast<std::size_t>(entry)];
                // Nothing here clips to the board: for a piece in column 0, entry 3 asks HitCell
                // for column -1.
                if (PlayingBase* playing = Pieces::Playing()) playing->HitCell(column + step.dx, row + step.dy);
            }
        }
        if (++blastIndex >= 8) done = true;
    }
    if (updateCount >= kExplosionTicks) dead = true;
}

void ExplodingTuzzle::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Pieces::Bank();
    if (bank == nullptr) return;
    Specials::LoadPictures();
    // The flash replaces the picture for good, since exploding is not cleared when the ticks run
    // out.
    if (exploding) {
        // The flash, as the update left it, over the cell.
        KrTiledOverlay& flash = bank->BlastFlash;
        const int half = Pieces::CurrentGrid().square_size / 2;
        flash.SetTile(0);
        flash.SetCenter(GetX() + half, GetY() + half);
        flash.Draw(g);
        return;
    }
    KrTiledOverlay& picture = bank->ExplodingTuzzle;
    const KrPoint centre = PictureCentre();
    picture.SetTile(0);
    picture.SetCenter(centre.x, centre.y);
    picture.Draw(g);
}

bool ExplodingTuzzle::Serialize(SaveStream stream) {
    std::uint8_t b[kBlockSize];
    if (!stream.loading) {
        // Byte 3 has no field of its own. Clearing the block makes it 0, which the loader insists
        // on.
        std::memset(b, 0, sizeof b);
        b[0] = exploding ? 1 : 0;
        b[1] = blasting ? 1 : 0;
        b[2] = done ? 1 : 0;
        PutInt32(b + 4, updateCount);
        PutInt32(b + 8, flashAngle);
        PutInt32(b + 12, blastIndex);
        bool ok = Specials::SerializeOrder(blastOrder, 8, stream);
        ok = Kr::SerializeBytes(b, sizeof b, stream) && ok;
        return SlidingSpecialTuzzle::Serialize(stream) && ok;
    }
    std::vector<std::int32_t> order;
    if (!Specials::SerializeOrder(order, 8, stream))
        return Pieces::NoteLoadFailure("ExplodingTuzzle: its blast order is short or damaged");
    if (!Kr::SerializeBytes(b, sizeof b, stream))
        return Pieces::NoteLoadFailure("ExplodingTuzzle: the record ends inside its explosion block");
    const std::int32_t count = GetInt32(b + 4), angle = GetInt32(b + 8), index = GetInt32(b + 12);
    if (!IsBool(b[0]) || !IsBool(b[1]) || !IsBool(b[2]) || b[3] != 0)
        return Pieces::NoteLoadFailure("ExplodingTuzzle: its explosion flags are damaged");
    if (count < 0 || count > kExplosionTicks)
        return Pieces::NoteLoadFailure("ExplodingTuzzle: its update count is out of range");
    if (angle < 0 || angle > 360) return Pieces::NoteLoadFailure("ExplodingTuzzle: its flash angle is out of range");
    // 8 is legal, because the index is stepped past the last neighbour when the final hit is done.
    if (index < 0 || index > 8) return Pieces::NoteLoadFailure("ExplodingTuzzle: its blast index is out of range");
    exploding = b[0] != 0;
    blasting = b[1] != 0;
    done = b[2] != 0;
    updateCount = count;
    flashAngle = angle;
    blastIndex = index;
    blastOrder = std::move(order);
    return SlidingSpecialTuzzle::Serialize(stream);
}

// --- ColorblastTuzzle

ColorblastTuzzle::ColorblastTuzzle() { bolt_.SetLayer(KrOverlay::kBackLayer); }

// With no partner there is no colour to blast, so the piece simply stays in its current state.
void ColorblastTuzzle::Trigger(Tuzzle* partner) {
    if (partner != nullptr) Charge(partner->Colour());
}

void ColorblastTuzzle::Charge(int colour) {
    state = kCharging;
    timer = kChargeTicks;
    blastColour = colour;
}

// Uses the colour copied by TakeOver. The inherited version would look for a live tuzzle in the
// target cell, where this special now sits, find none and start no charge.
void ColorblastTuzzle::GoOffAfterHop() { Charge(colour); }

// Works from grid coordinates instead of the piece's own position, so it serves distant cells too
// and ignores shoves. With a square size of 40 and an x origin of 10, column 2 is centred at 80 +
// 10 + 20 = 110.
KrPoint ColorblastTuzzle::CellCentre(int c, int r) const {
    const CauldraGrid& grid = Pieces::CurrentGrid();
    const int s = grid.square_size;
    return KrPoint{c * s + grid.grid_x_origin + s / 2, r * s + grid.grid_y_origin + s / 2};
}

// Distance is measured from the given cell, which moves along with the chain, while the cell left
// out is the special's own. From column 2, row 2, a match at (3, 3) is 1.41 away and beats one at
// (4, 2), which is 2 away. When nothing matches, the old target stays in place.
bool ColorblastTuzzle::FindNearest(int cx, int cr) {
    ++searchCount;
    bool found = false;
    double best = 0;
    for (int r = 0; r < CauldraGrid::kRows; ++r)
        for (int c = 0; c < CauldraGrid::kColumns; ++c) {
            if (c == column && r == row) continue;
            Tuzzle* tuzzle = Specials::LiveTuzzleAt(c, r);
            if (tuzzle == nullptr || tuzzle->Colour() != blastColour) continue;
            const double d = std::hypot(static_cast<double>(c - cx), static_cast<double>(r - cr));
            if (!found || d < best) {
                found = true;
                best = d;
                targetC = c;
                targetR = r;
            }
        }
    return found;
}

void ColorblastTuzzle::Finish() {
    const KrPoint centre = CellCentre(column, row);
    Pieces::Burst("pulse", kNoColour, centre.x, centre.y);
    dead = true;
    state = kFinished;
}

void ColorblastTuzzle::Update() {
    GameItem::Update();
    HopStep();
    bolt_.Tick();
    if (state == kCharging) {
        --timer;
        if (Overlays* bank = Pieces::Bank()) {
            // Fades the ball in: timer 19 gives 95, timer 10 gives 50 and timer 0 gives 0. The
            // 20.0 has to follow kChargeTicks. A loaded charge may start with timer 0, which drops
            // to -1 and yields -5; the range test below skips that value.
            const int transparency = 100 - static_cast<int>(std::trunc((1 - timer / 20.0) * 100));
            if (transparency >= 0 && transparency <= 100) bank->LightningBall.SetTransparency(transparency);
            bank->LightningBall.SetAngle(RandomInt(0, 360) * 1000);
        }
        if (timer > 0) return;
        timer = 0;
        originC = column;
        originR = row;
        // A charge that finds no tuzzle of its colour goes straight to the closing pulse, without
        // a bolt.
        if (!FindNearest(column, row)) {
            Finish();
            return;
        }
        const KrPoint from = CellCentre(column, row);
        const KrPoint to = CellCentre(targetC, targetR);
        bolt_.Start(from.x, from.y, to.x, to.y);
        state = kZapping;
        timer = kZapTicks;
    } else if (state == kZapping) {
        // The bolt is shown for the whole hop, and the target is smashed when the timer runs out.
        if (--timer > 0) return;
        timer = 0;
        const KrPoint hit = CellCentre(targetC, targetR);
        // Has to precede the next search. A target still standing would be at distance 0 from the
        // new origin and be chosen again.
        if (PlayingBase* playing = Pieces::Playing()) playing->SmashCell(GridCell{targetC, targetR});
        Pieces::Burst("pulse", kNoColour, hit.x, hit.y);
        originC = targetC;
        originR = targetR;
        // A smash leaves the cell empty; should the screen leave the tuzzle
        // standing, the zapping still ends after one hop a cell.
        if (searchCount > CauldraGrid::kCells || !FindNearest(originC, originR)) {
            Finish();
            return;
        }
        const KrPoint to = CellCentre(targetC, targetR);
        // The next bolt starts where the last one struck, so the hops join into one chain; the
        // state stays kZapping.
        bolt_.Start(hit.x, hit.y, to.x, to.y);
        timer = kZapTicks;
    }
}

void ColorblastTuzzle::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Pieces::Bank();
    if (bank != nullptr) {
        Specials::LoadPictures();
        KrTiledOverlay& picture = bank->ColorBlast;
        const KrPoint centre = PictureCentre();
        picture.SetTile(0);
        picture.SetCenter(centre.x, centre.y);
        picture.Draw(g);
    }
    bolt_.Draw(g);
    // The timer is above 0 while charging and between zaps, so the ball stays over the special's
    // own cell during the whole chain and vanishes once Finish has been reached.
    if (bank != nullptr && timer > 0) {
        const CauldraGrid& grid = Pieces::CurrentGrid();
        const int s = grid.square_size;
        bank->LightningBall.SetCenter(column * s + grid.grid_x_origin + s / 2, row * s + grid.grid_y_origin + 3);
        bank->LightningBall.Draw(g);
    }
}

bool ColorblastTuzzle::Serialize(SaveStream stream) {
    std::uint8_t b[kBlockSize];
    if (!stream.loading) {
        // This order is the record layout: the loader below reads the same nine positions back by
        // index, so both lists have to change together, along with kBlockSize (9 times 4 bytes).
        const std::int32_t fields[9] = {reserved, timer, searchCount, blastColour, targetC,
                                        targetR,  originC, originR,   state};
        for (std::size_t i = 0; i < 9; ++i) PutInt32(b + 4 * i, fields[i]);
        bool ok = bolt_.Serialize(stream);
        ok = Kr::SerializeBytes(b, sizeof b, stream) && ok;
        return SlidingSpecialTuzzle::Serialize(stream) && ok;
    }
    if (!bolt_.Serialize(stream)) return Pieces::NoteLoadFailure("ColorblastTuzzle: its bolt is short or damaged");
    if (!Kr::SerializeBytes(b, sizeof b, stream))
        return Pieces::NoteLoadFailure("ColorblastTuzzle: the record ends inside its blast block");
    std::int32_t f[9];
    for (std::size_t i = 0; i < 9; ++i) f[i] = GetInt32(b + 4 * i);
    if (f[0] != 0) return Pieces::NoteLoadFailure("ColorblastTuzzle: its reserved word is not 0");
    if (f[1] < 0 || f[1] > kChargeTicks) return Pieces::NoteLoadFailure("ColorblastTuzzle: its timer is out of range");
    // Update tests for more than kCells before it searches, so the last permitted search can raise
    // the count to kCells + 1.
    if (f[2] < 0 || f[2] > CauldraGrid::kCells + 1)
        return Pieces::NoteLoadFailure("ColorblastTuzzle: its search count is out of range");
    if (!IsTuzzleColour(f[3])) return Pieces::NoteLoadFailure("ColorblastTuzzle: its blast colour is out of range");
    if (!IsColumn(f[4]) || !IsRow(f[5]) || !IsColumn(f[6]) || !IsRow(f[7]))
        return Pieces::NoteLoadFailure("ColorblastTuzzle: a cell of its blast is off the board");
    if (f[8] < kIdle || f[8] > kFinished) return Pieces::NoteLoadFailure("ColorblastTuzzle: its state is out of range");
    reserved = f[0];
    timer = f[1];
    searchCount = f[2];
    blastColour = f[3];
    targetC = f[4];
    targetR = f[5];
    originC = f[6];
    originR = f[7];
    state = f[8];
    return SlidingSpecialTuzzle::Serialize(stream);
}

// Returns a default piece made with new, which the caller then owns.
GameItem* MakeExplodingTuzzle() { return new ExplodingTuzzle; }
GameItem* MakeColorblastTuzzle() { return new ColorblastTuzzle; }

/*
 * Runs a board piece that idles on an animation until it is triggered or killed, then spins and
 * shrinks until it is dead while a separate sprite feeds the cells around it. Trigger and Kill
 * both go through Release, which starts the countdown and hands a new Sprayer to Rockons. From
 * there the two run on their own Update counters and share no state, since the sprayer carries
 * copies of the cell and the feed mode. On loading, saved values are range-checked before play
 * goes on with them.
 */
#include "game/pieces/glorp_mass.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/overlays/tiled_overlay.h"
#include "game/app/overlays.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/rockon.h"
#include "game/pieces/rockon_hooks.h"
#include "game/pieces/saved_bytes.h"
#include "game/pieces/tuzzle.h"
#include "game/pieces/tuzzle_effects.h"

namespace {

using Pieces::GetDouble;
using Pieces::GetInt32;
using Pieces::PutDouble;
using Pieces::PutInt32;

constexpr std::int32_t kMaxAngle = 1000000;

using Pieces::IsBool;

// A function-local static: the list is built on the first call and shared by the masses created
// after that.
const SMARTPTR<KrFrameAnimationList>& IdleList() {
    static Specials::BankAnimationList list({{"idle", "sprites/special/glorpmass_tuzzle.png", "1-8;8-2", "(0,0)", 16}});
    return list.Get();
}

// Pixel centre of a cell, in whole numbers. With 80-pixel squares and an origin of (217, 68), cell
// (1, 1) gives 80 + 217 + 40 = 337 and 80 + 68 + 40 = 188.
KrPoint CellCentre(int column, int row) {
    const CauldraGrid& grid = Pieces::CurrentGrid();
    const int s = grid.square_size;
    return KrPoint{column * s + grid.grid_x_origin + s / 2, row * s + grid.grid_y_origin + s / 2};
}

}  // namespace

// --- GlorpmassTuzzle

GlorpmassTuzzle::GlorpmassTuzzle() {
    player.SetList(IdleList(), "<unnamed>");
    player.SetAnimation("idle", true);
}

void GlorpmassTuzzle::Trigger(Tuzzle* partner) {
    (void)partner;
    Release(false);
}

// The base rule runs first, so the partner's type is asked for only once that rule has accepted
// it.
bool GlorpmassTuzzle::CanMergeWith(GameItem* other) {
    return GameItem::CanMergeWith(other) && other->GetType() == PieceType::Tuzzle;
}

bool GlorpmassTuzzle::Kill(int reason) {
    Release(reason == 2);
    return false;
}

void GlorpmassTuzzle::Release(bool twice) {
    shrinkCountdown = kShrinkTicks;
    // The sprayer needs its cell before Start, which places the bursts there, and its shuffled
    // order before it is handed over.
    auto* sprayer = new Sprayer(8, twice, column, row);
    sprayer->SetLayer(7);
    sprayer->Start();
    Rockons::Append(sprayer);
    Rockons::PlaySound(kSpraySound);
}

void GlorpmassTuzzle::Update() {
    GameItem::Update();
    // The counter stops at kMaxTick, so it cannot overflow and stays within what Serialize
    // accepts.
    if (player.tickCount < Pieces::kMaxTick) ++player.tickCount;
    player.Advance(player.tickCount);
    if (shrinkCountdown < 1) return;
    const int d = --shrinkCountdown;
    // f runs from 1/80 on the first shrinking update to 1 on the last, so the turn falls from 7 to
    // 5 degrees per update. Halfway, at d = 40, f is 0.5, the turn is 7.25 cut to 7 and the scale
    // is 0.825.
    const double f = 1 - d / static_cast<double>(kShrinkTicks);
    angle -= static_cast<std::int32_t>(std::trunc(8 - 3 * f * f));
    // Adds whole turns, 360 * 2777 = 999720, so the picture does not jump and the angle stays
    // loadable.
    if (angle < -kMaxAngle) angle += 360 * (kMaxAngle / 360);
    scale = 1 - 0.7 * f * f;
    if (d == kPulseAt) {
        const KrPoint centre = CellCentre(column, row);
        Pieces::Burst("fast_pulse", kNoColour, centre.x, centre.y);
    }
    if (d == 0) dead = true;
}

void GlorpmassTuzzle::Draw(Pyxa::Graphics& g) {
    Overlays* bank = Pieces::Bank();
    if (bank == nullptr) return;
    KrTiledOverlay& picture = bank->GlorpmassTuzzle;
    if (shrinkCountdown > 0) {
        picture.SetTile(0);
        // Degrees become thousandths within one turn. The remainder keeps its sign, so -367 gives
        // -7000.
        picture.SetAngle(static_cast<int>(std::int64_t{angle} * 1000 % 360000));
        picture.SetScale(scale, scale);
        picture.SetCenter(CenterX(), CenterY());
        picture.KrOverlay::Draw(g);
        return;
    }
    // The bank's picture keeps the angle and scale a shrinking mass last gave it, so both are put
    // back before the idle drawing.
    picture.SetAngle(0);
    picture.SetScale(1.0, 1.0);
    player.centred = true;
    player.Draw(g, CenterX(), CenterY());
}

bool GlorpmassTuzzle::Serialize(SaveStream stream) {
    std::uint8_t b[kBlockSize];
    if (!stream.loading) {
        PutInt32(b + 0, shrinkCountdown);
        PutInt32(b + 4, angle);
        PutDouble(b + 8, scale);
        // Later layers are written even after an earlier one fails, because each call stands to
        // the left of && ok. The order must match the loading branch.
        bool ok = player.Serialize(stream);
        ok = Kr::SerializeBytes(b, sizeof b, stream) && ok;
        return GameItem::Serialize(stream) && ok;
    }
    if (!player.Serialize(stream)) return Pieces::NoteLoadFailure("GlorpmassTuzzle: its animation is short or damaged");
    if (!Kr::SerializeBytes(b, sizeof b, stream))
        return Pieces::NoteLoadFailure("GlorpmassTuzzle: the record ends inside its shrink block");
    const std::int32_t d = GetInt32(b + 0), a = GetInt32(b + 4);
    const double s = GetDouble(b + 8);
    if (d < 0 || d > kShrinkTicks) return Pieces::NoteLoadFailure("GlorpmassTuzzle: its shrink countdown is out of range");
    if (a < -kMaxAngle || a > kMaxAngle) return Pieces::NoteLoadFailure("GlorpmassTuzzle: its angle is out of range");
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(s >= 0.0 && s <= 1.0)) return Pieces::NoteLoadFailure("GlorpmassTuzzle: its scale is out of range");
    if (player.tickCount < 0 || player.tickCount > Pieces::kMaxTick)
        return Pieces::NoteLoadFailure("GlorpmassTuzzle: its update counter is out of range");
    shrinkCountdown = d;
    angle = a;
    scale = s;
    return GameItem::Serialize(stream);
}

// --- Sprayer

GlorpmassTuzzle::Sprayer::Sprayer() : GameSprite(1, true) {}

// sprayOrder stays empty until Start, and with an empty order Update feeds no cell.
GlorpmassTuzzle::Sprayer::Sprayer(int hitCount, bool feedTwice, int centreColumn, int centreRow) : Sprayer() {
    hits = hitCount;
    twice = feedTwice;
    column = centreColumn;
    row = centreRow;
}

void GlorpmassTuzzle::Sprayer::Start() {
    const KrPoint centre = CellCentre(column, row);
    Pieces::Burst("flash", kNoColour, centre.x, centre.y);
    Pieces::Burst("spray", kNoColour, centre.x, centre.y);
    sprayOrder = Specials::ShuffledOrder(8);
}

// Cells are not clipped to the board: a mass in column 0 also sprays column -1, so GrowTuzzleAt
// and LiveTuzzleAt are given such cells. A bounce starts only from idle, which leaves any other
// state and its remaining ticks alone.
void GlorpmassTuzzle::Sprayer::Spray(int c, int r) {
    PlayingBase* playing = Pieces::Playing();
    if (playing == nullptr) return;
    if (playing->GrowTuzzleAt(c, r)) return;
    Tuzzle* tuzzle = Specials::LiveTuzzleAt(c, r);
    if (tuzzle != nullptr && tuzzle->Data().state == Tuzzle::kIdle) {
        tuzzle->Data().state = Tuzzle::kBounce;
        tuzzle->Data().stateTicks = Tuzzle::kStateTicks;
    }
}

void GlorpmassTuzzle::Sprayer::Update() {
    ++updateCount;
    // The count first exceeds 20 at update 21, but feeding waits for an even count, so eight hits
    // fall on 22, 24 and so on to 36.
    if (!started && updateCount > kWait) {
        started = true;
        hitIndex = 0;
    }
    if (started && !done && updateCount % 2 == 0) {
        // A missing entry is skipped, yet the index still moves on below, so a sprayer with an
        // empty order also reaches done.
        if (hitIndex >= 0 && static_cast<std::size_t>(hitIndex) < sprayOrder.size()) {
            const std::int32_t entry = sprayOrder[static_cast<std::size_t>(hitIndex)];
            const CellStep step = Specials::kNeighbours[static_cast<std::size_t>(entry & 7)];
            for (int feed = 0; feed < (twice ? 2 : 1); ++feed) Spray(column + step.dx, row + step.dy);
        }
        if (++hitIndex >= hits) done = true;
    }
    if (updateCount >= kLife) dead = true;
}

bool GlorpmassTuzzle::Sprayer::Serialize(SaveStream stream) {
    std::uint8_t b[kBlockSize];
    if (!stream.loading) {
        // Byte 15 is not set below; clearing makes it the zero that loading insists on.
        std::memset(b, 0, sizeof b);
        PutInt32(b + 0, updateCount);
        PutInt32(b + 4, hits);
        PutInt32(b + 8, hitIndex);
        b[12] = started ? 1 : 0;
        b[13] = done ? 1 : 0;
        b[14] = twice ? 1 : 0;
        PutInt32(b + 16, column);
        PutInt32(b + 20, row);
        bool ok = Specials::SerializeOrder(sprayOrder, 8, stream);
        ok = Kr::SerializeBytes(b, sizeof b, stream) && ok;
        return GameSprite::Serialize(stream) && ok;
    }
    // The order is read into a local and the fields change only after the checks, so a damaged
    // block leaves them as they were.
    std::vector<std::int32_t> order;
    if (!Specials::SerializeOrder(order, 8, stream))
        return Pieces::NoteLoadFailure("GlorpmassTuzzle::Sprayer: its spray order is short or damaged");
    if (!Kr::SerializeBytes(b, sizeof b, stream))
        return Pieces::NoteLoadFailure("GlorpmassTuzzle::Sprayer: the record ends inside its spray block");
    const std::int32_t count = GetInt32(b + 0), h = GetInt32(b + 4), index = GetInt32(b + 8), c = GetInt32(b + 16),
                       r = GetInt32(b + 20);
    if (!IsBool(b[12]) || !IsBool(b[13]) || !IsBool(b[14]) || b[15] != 0)
        return Pieces::NoteLoadFailure("GlorpmassTuzzle::Sprayer: its flags are damaged");
    if (count < 0 || count > kLife) return Pieces::NoteLoadFailure("GlorpmassTuzzle::Sprayer: its update count is out of range");
    if (h < 0 || h > 8) return Pieces::NoteLoadFailure("GlorpmassTuzzle::Sprayer: its spray count is out of range");
    // An index equal to the count is valid: it is the state after the last hit, 8 of 8.
    if (index < 0 || index > h) return Pieces::NoteLoadFailure("GlorpmassTuzzle::Sprayer: its spray index is out of range");
    if (!CauldraGrid::IsValidCell(c, r)) return Pieces::NoteLoadFailure("GlorpmassTuzzle::Sprayer: its cell is off the board");
    updateCount = count;
    hits = h;
    hitIndex = index;
    started = b[12] != 0;
    done = b[13] != 0;
    twice = b[14] != 0;
    column = c;
    row = r;
    sprayOrder = std::move(order);
    return GameSprite::Serialize(stream);
}

GameItem* MakeGlorpmassTuzzle() { return new GlorpmassTuzzle; }

GameSprite* MakeSprayerByName(std::string_view className) {
    // The name must equal what SavedClassName returns. The sprite comes back with default values
    // for Serialize to fill in.
    if (className == "GlorpmassTuzzle::Sprayer") return new GlorpmassTuzzle::Sprayer;
    return nullptr;
}

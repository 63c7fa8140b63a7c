/*
 * Runs a grid piece that grows in two steps, then burns down into the tuzzle below and takes its
 * cell, together with the spinning pictures it sends out when it is hit. Act and Kill only start
 * things: they set timers and flags in the SunshineBlock, Update counts the timers down, and Draw
 * turns the block into tile, scale and sink. The block is also the saved record, so its fields
 * have to stay within the ranges that Read accepts. The pictures come from the shared overlay bank
 * and are set back after drawing.
 */
#include "game/pieces/sunshine.h"

#include <cmath>
#include <string>

#include "engine/overlays/tiled_overlay.h"
#include "game/app/overlays.h"
#include "game/pieces/cauldra_grid.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/playing_base.h"
#include "game/pieces/rockon_hooks.h"
#include "game/pieces/saved_bytes.h"
#include "game/pieces/tractor_beam.h"
#include "game/pieces/tuzzle_effects.h"

namespace {

using Pieces::GetDouble;
using Pieces::GetInt32;
using Pieces::PutDouble;
using Pieces::PutInt32;

constexpr const char* kGrowSound = "states/playing/sunshine/grow.ogg";
constexpr const char* kBurnSound = "states/playing/sunshine/burn.ogg";
constexpr const char* kShrinkSound = "states/playing/sunshine/shrink.ogg";
constexpr const char* kShineSound = "states/playing/sunshine/shine.ogg";
constexpr const char* kWipedSound = "states/playing/sunshine/sunshinegotwiped.ogg";

constexpr int kFactory = 3;
constexpr int kSunshineLevels = 0;
using Pieces::kMaxPixel;
// A limit for loaded records only; Kill itself starts clearers with delays of 0, 8 and 16.
constexpr std::int32_t kMaxDelay = 1 << 24;

// Ray angles stay within a turn either side, scales within the drawable.
bool RayAngleOk(double v) { return std::isfinite(v) && v >= -360.0 && v <= 720.0; }
bool ScaleOk(double v) { return std::isfinite(v) && v >= 0.0 && v <= 100.0; }

int SquareHalf() { return Pieces::CurrentGrid().square_size / 2; }

// The bank's overlays are shared, so an angle or scale left on one would carry over to the next
// user that does not set its own.
void ResetSunLook(KrOverlay& o) {
    o.SetAngle(0);
    o.SetScale(1, 1);
}

}  // namespace

// --- SunshineBlock

void SunshineBlock::Write(std::uint8_t* b) const {
    // Clearing everything first makes the bytes after the two flags zero. Read refuses a record
    // whose padding is not zero, and equal states give equal bytes.
    for (std::size_t i = 0; i < kSize; ++i) b[i] = 0;
    for (int i = 0; i < 3; ++i) {
        PutDouble(b + 8 * i, rayAngle[i]);
        PutDouble(b + 24 + 8 * i, rayScale[i]);
    }
    PutInt32(b + 48, rayStep);
    PutInt32(b + 52, burnTicks);
    PutInt32(b + 56, growth);
    PutInt32(b + 60, sink);
    PutInt32(b + 64, growTicks);
    PutInt32(b + 68, shrinkTicks);
    PutDouble(b + 72, bodyScale);
    b[80] = shining ? 1 : 0;
    b[81] = movedDown ? 1 : 0;
}

// Returns null on success, otherwise a message naming the first problem. Everything is read into a
// fresh block that is copied over this one only after the last check, so a damaged record leaves
// the current state untouched. The offsets must match those in Write.
const char* SunshineBlock::Read(const std::uint8_t* b) {
    SunshineBlock n;
    for (int i = 0; i < 3; ++i) {
        n.rayAngle[i] = GetDouble(b + 8 * i);
        n.rayScale[i] = GetDouble(b + 24 + 8 * i);
        if (!RayAngleOk(n.rayAngle[i])) return "a ray angle is out of range";
        if (!ScaleOk(n.rayScale[i])) return "a ray scale is out of range";
    }
    n.rayStep = GetInt32(b + 48);
    n.burnTicks = GetInt32(b + 52);
    n.growth = GetInt32(b + 56);
    n.sink = GetInt32(b + 60);
    n.growTicks = GetInt32(b + 64);
    n.shrinkTicks = GetInt32(b + 68);
    n.bodyScale = GetDouble(b + 72);
    if (n.rayStep < 0 || n.rayStep >= kRaySteps) return "its ray step is not 0..376";
    if (n.burnTicks < 0 || n.burnTicks > SunshineTuzzle::kBurnTicks) return "its burn ticks are not 0..40";
    if (n.growth < 0 || n.growth > 2) return "its growth is not 0..2";
    if (n.sink < 0 || n.sink > SunshineTuzzle::kMaxSink) return "its sink is not 0..80";
    if (n.growTicks < 0 || n.growTicks > SunshineTuzzle::kGrowTicks) return "its grow ticks are not 0..30";
    if (n.shrinkTicks < 0 || n.shrinkTicks > SunshineTuzzle::kShrinkTicks) return "its shrink ticks are not 0..20";
    if (!ScaleOk(n.bodyScale)) return "its body scale is out of range";
    if (b[80] > 1 || b[81] > 1) return "a flag byte is neither 0 nor 1";
    for (std::size_t i = 82; i < kSize; ++i)
        if (b[i] != 0) return "its padding is not zero";
    n.shining = b[80] != 0;
    n.movedDown = b[81] != 0;
    *this = n;
    return nullptr;
}

// --- SunshineTuzzle

void SunshineTuzzle::StepRays(SunshineBlock& b) {
    // The step wraps after 377 steps, and 377 / 30 = 12.567 is almost exactly 4 pi, two full
    // waves. The rays therefore swing on without a visible jump; a single wave would be 188.5
    // steps, which is not a whole number.
    const double t = b.rayStep / 30.0;
    b.rayAngle[0] = 5 * std::sin(t);
    b.rayAngle[1] = 45 + 5 * std::cos(t);
    b.rayAngle[2] = 60 + 5 * std::sin(t);
    b.rayScale[0] = 2 + 0.05 * std::sin(t);
    b.rayScale[1] = 2 + 0.05 * std::cos(t);
    b.rayScale[2] = 1.0;
    // The angles above belong to the step before this increment. Read refuses a step of 377, so
    // the wrap has to happen before the block can be saved.
    if (++b.rayStep >= SunshineBlock::kRaySteps) b.rayStep = 0;
}

void SunshineTuzzle::DrawRays(Pyxa::Graphics& g, const SunshineBlock& b, int cx, int cy) {
    Overlays* bank = Pieces::Bank();
    if (bank == nullptr) return;
    KrTiledOverlay& rays = bank->SunshineRays;
    // The lit tile is used only while it neither shines nor burns.
    const bool lit = !b.shining && b.burnTicks == 0;
    // Rays grow with the piece: half size at growth 0, three quarters at 1, full at 2, where the
    // body scale no longer counts. At growth 0 with body scale 1, a ray scale of 2.05 is drawn at
    // 1.025. A shining one skips this factor altogether.
    const double f = b.growth <= 0 ? 0.5 * b.bodyScale : b.growth == 1 ? 0.75 * b.bodyScale : 1.0;
    for (int i = 0; i < 3; ++i) {
        rays.SetTile(lit ? 1 : 0);
        rays.PrepareImageBits();
        // The angle is cut to whole degrees before it becomes thousandths, so 49.8 is drawn as
        // 49000.
        rays.SetAngle(static_cast<int>(std::trunc(b.rayAngle[i])) * 1000);
        const double s = b.shining ? b.rayScale[i] : f * b.rayScale[i];
        rays.SetScale(s, s);
        rays.SetCenter(cx, cy);
        rays.KrOverlay::Draw(g);
    }
    ResetSunLook(rays);
}

int SunshineTuzzle::CellCentreX() const { return GetX() + SquareHalf(); }
int SunshineTuzzle::CellCentreY() const { return GetY() + SquareHalf(); }

GameItem* SunshineTuzzle::TuzzleBelow() const {
    GameItem* below = Pieces::CurrentGrid().GetCell(column, row + 1);
    return below != nullptr && below->IsTuzzle() ? below : nullptr;
}

void SunshineTuzzle::Update() {
    GameItem::Update();
    StepRays(block_);
    SunshineBlock& b = block_;
    // One timer runs per update, in the order grow, burn, shrink; a later one stands still until
    // those before it reach 0. With none running the body is back at full scale.
    if (b.growTicks > 0) {
        const int n = --b.growTicks;
        // Starts quickly and settles: the scale is about 0.80 after the first tick, 0.93 after
        // half of the 30, and exactly 1 when the timer ends.
        b.bodyScale = 0.75 + 0.25 * std::sqrt(1.0 - n / static_cast<double>(kGrowTicks));
    } else if (b.burnTicks > 0) {
        const int n = --b.burnTicks;
        const double p = 1.0 - n / static_cast<double>(kBurnTicks);
        // The sink speeds up with the square of the time: halfway through the 40 ticks p is 0.5
        // and the sink 80 * 0.25 = 20. It reaches 80 on the last tick, where EndBurn sets it back
        // to 0.
        b.sink = static_cast<std::int32_t>(std::trunc(kMaxSink * p * p));
        if (n == 0) EndBurn();
    } else if (b.shrinkTicks > 0) {
        const int n = --b.shrinkTicks;
        b.bodyScale = 0.5 + 0.5 * std::sqrt(n / static_cast<double>(kShrinkTicks));
        // The body has shrunk to half size by now. Growth goes back to 0 only here, so the
        // full-grown tile stays in use while it shrinks and the next Act starts the cycle again.
        if (n == 0) b.growth = 0;
    } else {
        b.bodyScale = 1.0;
    }
    CheckFloor();
}

// Called by Update when the burn timer reaches 0. The shrink starts whether or not a tuzzle is
// still below, since that cell may have changed during the 40 ticks. If there is none, the piece
// stays where it is.
void SunshineTuzzle::EndBurn() {
    block_.sink = 0;
    block_.shrinkTicks = kShrinkTicks;
    Rockons::PlaySound(kShrinkSound);
    Pieces::Burst("pulse", kNoColour, CellCentreX(), CellCentreY());
    SetLayer(kGridLayer);
    CauldraGrid& grid = Pieces::CurrentGrid();
    GameItem* below = grid.GetCell(column, row + 1);
    if (below == nullptr || !below->IsTuzzle()) return;
    below->dead = true;
    // The flag is set only when the move succeeded. CanLeaveBottom reads it, so a piece that just
    // burned its way down does not leave until the next Act has cleared it.
    if (grid.MoveItem(*this, std::nullopt, column, row + 1)) block_.movedDown = true;
}

// Once the drawn picture touches the board's bottom, a DyingSunshineTuzzle takes over and this
// piece ends. Marking it dead keeps a later call from making a second one. Nothing happens while
// the playing phase is inactive, so the change waits for it.
void SunshineTuzzle::CheckFloor() {
    if (!leaving || dead) return;
    PlayingBase* playing = Pieces::Playing();
    if (playing == nullptr || !playing->IsPhaseActive()) return;
    Overlays* bank = Pieces::Bank();
    // Without a bank, or with a tile height of 0, the square size stands in for the picture's
    // height.
    const int height = bank != nullptr && bank->SunshineTuzzle.GetTileHeight() > 0
                           ? bank->SunshineTuzzle.GetTileHeight()
                           : Pieces::CurrentGrid().square_size;
    if (DrawnY() + height < Pieces::CurrentGrid().board.bottom) return;
    auto dying = std::make_unique<DyingSunshineTuzzle>();
    dying->Start(*this, block_.shining);
    Rockons::Append(dying.release());
    Disable();
    dead = true;
}

void SunshineTuzzle::Act() {
    // Cleared before the early return, so a piece that burned down into the last row can leave
    // after its next Act even though it does nothing else there.
    block_.movedDown = false;
    if (row >= CauldraGrid::kRows - 1 || block_.shining) return;
    Grow();
}

// Two calls bring growth from 0 to 2, and the third starts the burn. A full-grown piece with no
// tuzzle below does nothing and tries again at the next Act.
void SunshineTuzzle::Grow() {
    if (block_.growth >= 2) {
        if (!HasTuzzleBelow()) return;
        Rockons::PlaySound(kBurnSound);
        block_.burnTicks = kBurnTicks;
        SetLayer(kBurnLayer);
        return;
    }
    ++block_.growth;
    block_.growTicks = kGrowTicks;
    Pieces::Burst("fast_pulse", kNoColour, CellCentreX(), CellCentreY());
    Rockons::PlaySound(kGrowSound);
}

// The first hit does not end the piece: it starts to shine and the result is false. A hit while
// shining returns true. This method does not mark the piece dead itself, so the caller has to act
// on the result. Both hits send out the clearers.
bool SunshineTuzzle::Kill(int) {
    const bool ends = block_.shining;
    if (ends) {
        Rockons::PlaySound(kWipedSound);
    } else {
        block_.shining = true;
        Rockons::PlaySound(kShineSound);
    }
    const int x = CellCentreX(), y = CellCentreY();
    // Three clearers from the same centre start 8 updates apart, so they follow each other
    // outwards.
    for (int delay : {0, 8, 16}) {
        auto clearer = std::make_unique<SunshineClearer>();
        clearer->Start(x, y, delay);
        clearer->SetLayer(kBurnLayer);
        Rockons::Append(clearer.release());
    }
    Pieces::Burst("flash", kNoColour, x, y);
    return ends;
}

bool SunshineTuzzle::CanLeaveBottom() {
    PlayingBase* playing = Pieces::Playing();
    if (playing == nullptr || playing->gameType != kFactory || playing->factorySubType != kSunshineLevels)
        return false;
    // A shining one may leave even when it has just moved down; any other has to wait for the Act
    // that clears the flag.
    return block_.shining || !block_.movedDown;
}

void SunshineTuzzle::Draw(Pyxa::Graphics& g) {
    // Rays and body share the lowered centre, so they sink together, and the rays are drawn first
    // so that the body lies on top.
    const int cx = CenterX(), cy = CenterY() + block_.sink;
    DrawRays(g, block_, cx, cy);
    Overlays* bank = Pieces::Bank();
    if (bank == nullptr) return;
    KrTiledOverlay& body = bank->SunshineTuzzle;
    // Burning comes before shining, because a piece hit during its burn has both. Otherwise growth
    // 0, 1 and 2 show tiles 1, 2 and 3.
    body.SetTile(block_.burnTicks > 0 ? 4 : block_.shining ? 0 : block_.growth + 1);
    body.SetAngle(0);
    body.SetScale(block_.bodyScale, block_.bodyScale);
    body.SetCenter(cx, cy);
    body.KrOverlay::Draw(g);
    ResetSunLook(body);
}

// The block comes before the GameItem part in both directions. When loading, the checked block is
// kept aside until the GameItem part has loaded as well, so a failure there does not change
// block_.
bool SunshineTuzzle::Serialize(SaveStream stream) {
    std::uint8_t bytes[SunshineBlock::kSize];
    if (!stream.loading) {
        block_.Write(bytes);
        bool ok = Kr::SerializeBytes(bytes, sizeof bytes, stream);
        return GameItem::Serialize(stream) && ok;
    }
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure("SunshineTuzzle: the record ends inside its block");
    SunshineBlock loaded;
    if (const char* problem = loaded.Read(bytes)) return Pieces::NoteLoadFailure(std::string("SunshineTuzzle: ") + problem);
    if (!GameItem::Serialize(stream)) return false;
    block_ = loaded;
    return true;
}

// --- SunshineClearer

SunshineClearer::SunshineClearer() : GameSprite(1, true) {}

void SunshineClearer::Reset() {
    if (Overlays* bank = Pieces::Bank()) CopyAttributes(bank->SunshineClear);
    SetTiles(1, 1, 1);
    SetAdditive(true);
}

void SunshineClearer::Start(int x, int y, int wait) {
    Reset();
    delay = wait;
    centreX = x;
    centreY = y;
    step = 0;
    SetScale(3, 3);
    SetCenter(x, y);
}

// Waits out its delay, then lives for 30 updates, so the one with delay 16 is dead after 46. At
// step 15 b is 0.5: the scale is 3 + 0.71 and the angles are 90 and 270. At the end the scale is 4
// and both angles have made a full turn in opposite directions.
void SunshineClearer::Update() {
    if (delay > 0) {
        --delay;
        return;
    }
    if (step < kSteps) ++step;
    if (step >= kSteps) dead = true;
    const double b = step / static_cast<double>(kSteps);
    SetScale(3 + std::sqrt(b), 3 + std::sqrt(b));
    SetCenter(centreX, centreY);
    angle1 = static_cast<std::int32_t>(std::trunc(360 * b * b));
    angle2 = static_cast<std::int32_t>(std::trunc(360 - 360 * b * b));
}

// The same picture is drawn twice, once for each angle, so one object shows both opposite turns.
void SunshineClearer::Draw(Pyxa::Graphics& g) {
    for (std::int32_t angle : {angle1, angle2}) {
        PrepareImageBits();
        SetAngle(angle * 1000);
        KrTiledOverlay::Draw(g);
    }
}

bool SunshineClearer::Serialize(SaveStream stream) {
    // This order is the order in the record, and the indices of v in the checks below depend on
    // it.
    std::int32_t* fields[] = {&step, &delay, &angle1, &angle2, &centreX, &centreY};
    if (!stream.loading) {
        bool ok = true;
        for (std::int32_t* f : fields) ok &= Kr::SerializeValue(*f, stream);
        return GameSprite::Serialize(stream) && ok;
    }
    std::int32_t v[6];
    for (std::int32_t& f : v)
        if (!Kr::SerializeValue(f, stream))
            return Pieces::NoteLoadFailure("SunshineClearer: the record ends inside its fields");
    if (v[0] < 0 || v[0] > kSteps) return Pieces::NoteLoadFailure("SunshineClearer: its step is not 0..30");
    if (v[1] < 0 || v[1] > kMaxDelay) return Pieces::NoteLoadFailure("SunshineClearer: its delay is out of range");
    if (v[2] < 0 || v[2] > 360 || v[3] < 0 || v[3] > 360)
        return Pieces::NoteLoadFailure("SunshineClearer: an angle is not 0..360");
    if (v[4] < -kMaxPixel || v[4] > kMaxPixel || v[5] < -kMaxPixel || v[5] > kMaxPixel)
        return Pieces::NoteLoadFailure("SunshineClearer: its centre is out of range");
    if (!GameSprite::Serialize(stream)) return false;
    // The values are stored only after the checks and the GameSprite part have passed, so a
    // refused record leaves these six fields as they were.
    for (int i = 0; i < 6; ++i) *fields[i] = v[i];
    return true;
}

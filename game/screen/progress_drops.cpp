/*
 * Moves and saves the two small sprites of a chamber. Both fetch their picture from the bank in
 * Reset, which Start and Set call before choosing a tile, and both keep their position in doubles
 * that are cut to whole pixels at each move, so that speeds below one pixel still add up. They end
 * differently: a drip disables itself below the box, a bubble sets dead at its top. On loading,
 * the values go into locals and are checked, and the fields are assigned only after the base
 * sprite has loaded too.
 */
#include "game/screen/progress_drops.h"

#include <algorithm>
#include <cmath>

#include "foundation/files/save_stream.h"
#include "foundation/math/kr_math.h"
#include "framework/graphics/float_convert.h"
#include "game/app/overlays.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/saved_bytes.h"

namespace {

constexpr int kChamberLayer = 19;
// Coordinates farther off the screen than this are refused on loading.
constexpr double kFarAway = 100000.0;

// A null picture, as when no bank is set, leaves the sprite as it was.
void TakeTiles(KrTiledOverlay& sprite, KrTiledOverlay* picture) {
    if (picture == nullptr) return;
    sprite.CopyAttributes(*picture);
    sprite.SetTiles(picture->GetTileCount(), picture->GetRows(), picture->GetColumns());
}

// NaN and infinities are refused along with far values, so a loaded position fits an int when it
// is cut to pixels.
bool Near(double v) { return std::isfinite(v) && std::fabs(v) <= kFarAway; }
// Compares both ends instead of taking the absolute value, which would overflow for the lowest
// int32.
bool NearInt(std::int32_t v) { return v >= -kFarAway && v <= kFarAway; }

}  // namespace

// ---- ProgressDrip.

ProgressDrip::ProgressDrip() : GameSprite(kChamberLayer, true) {}

// Renews the picture only; the box, the delay and the motion stay as they are.
void ProgressDrip::Reset() {
    Overlays* bank = Pieces::Bank();
    TakeTiles(*this, bank != nullptr ? &bank->Droplet : nullptr);
}

void ProgressDrip::Start(int tile, int left, int top, int right, int bottom) {
    Reset();
    SetTile(tile);
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    x_ = RandomInt(left, right);
    y_ = top;
    delay_ = RandomInt(0, kMaxDelay);
    // Sideways speed in tenths of a pixel, from -1.0 to 1.0: a draw of -7 gives -0.7.
    vx_ = RandomInt(-10, 10) / 10.0;
    vy_ = 0;
    gravity_ = 0.1;
    SetPos(Pyxa::TruncToInt(x_), Pyxa::TruncToInt(y_));
}

void ProgressDrip::Update() {
    // A delay of 3 uses up three updates without moving; the fourth is the first to fall.
    if (delay_ > 0) {
        --delay_;
        return;
    }
    // Gravity is added before the move, so the first falling update already moves by 0.1 and the
    // second by 0.2, 0.3 in total.
    vy_ += gravity_;
    y_ += vy_;
    x_ += vx_;
    // Turns only while moving outwards. The position is not pulled back to the wall, so without
    // the test on the speed a drip still outside would turn at each update and never get back in.
    if ((x_ > right_ && vx_ > 0) || (x_ < left_ && vx_ < 0)) vx_ = -vx_;
    SetPos(Pyxa::TruncToInt(x_), Pyxa::TruncToInt(y_));
    if (y_ > bottom_) Disable();
}

bool ProgressDrip::Serialize(SaveStream stream) {
    std::uint8_t bytes[kBlockSize];
    if (!stream.loading) {
        const std::int32_t ints[] = {left_, top_, right_, bottom_, delay_};
        const double doubles[] = {vx_, vy_, gravity_, x_, y_};
        for (std::size_t i = 0; i < 5; ++i) Pieces::PutInt32(bytes + 4 * i, ints[i]);
        // The doubles begin at byte 20, after five int32 values, and end at 20 + 5 * 8 = 60.
        for (std::size_t i = 0; i < 5; ++i) Pieces::PutDouble(bytes + 20 + 8 * i, doubles[i]);
        const bool ok = Kr::SerializeBytes(bytes, sizeof bytes, stream);
        return GameSprite::Serialize(stream) && ok;
    }
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure("ProgressDrip: the record ends inside its block");
    std::int32_t ints[5];
    double doubles[5];
    for (std::size_t i = 0; i < 5; ++i) ints[i] = Pieces::GetInt32(bytes + 4 * i);
    for (std::size_t i = 0; i < 5; ++i) doubles[i] = Pieces::GetDouble(bytes + 20 + 8 * i);
    // The first four values are the box; the delay, the fifth, has its own narrower check below.
    for (std::size_t i = 0; i < 4; ++i)
        if (!NearInt(ints[i])) return Pieces::NoteLoadFailure("ProgressDrip: its box is out of range");
    // Equal sides pass, so a box without width or height can be loaded.
    if (ints[0] > ints[2] || ints[1] > ints[3]) return Pieces::NoteLoadFailure("ProgressDrip: its box is inside out");
    if (ints[4] < 0 || ints[4] > kMaxDelay) return Pieces::NoteLoadFailure("ProgressDrip: its delay is out of range");
    for (double d : doubles)
        if (!Near(d)) return Pieces::NoteLoadFailure("ProgressDrip: a speed or position is out of range");
    // A failure up to and including this call leaves the drip's own fields untouched.
    if (!GameSprite::Serialize(stream)) return false;
    left_ = ints[0], top_ = ints[1], right_ = ints[2], bottom_ = ints[3], delay_ = ints[4];
    vx_ = doubles[0], vy_ = doubles[1], gravity_ = doubles[2], x_ = doubles[3], y_ = doubles[4];
    return true;
}

// ---- ProgressBubble.

ProgressBubble::ProgressBubble() : GameSprite(kChamberLayer, true) {}

void ProgressBubble::Reset() {
    Overlays* bank = Pieces::Bank();
    TakeTiles(*this, bank != nullptr ? &bank->Cauldra.Normal.Progress.Bubbles : nullptr);
}

void ProgressBubble::Set(int left, int top, int right, int bottom, double x, double y, double speedY) {
    Reset();
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    x_ = x;
    y_ = y;
    vy_ = speedY;
    // FrameFor reads top_ and bottom_, so the box has to be stored before this.
    SetTile(FrameFor(y_));
    SetCenter(Pyxa::TruncToInt(x_), Pyxa::TruncToInt(y_));
}

int ProgressBubble::FrameFor(double y) const {
    // A fifth of the chamber's height, in floating point: a chamber lower
    // than five pixels (or none) still gives a tile.
    const double fifth = (bottom_ - top_) / 5.0;
    const double risen = bottom_ - y;
    // Exactly one fifth risen still gives tile 0. In a box from 100 to 200 a fifth is 20: y 180
    // gives 0, y 179 gives 21 / 20, tile 1. The test for 0 keeps a flat box out of the division.
    if (fifth <= 0 || risen <= fifth) return 0;
    // At the very top 100 / 20 is 5, one past the last tile, hence the cap at 4.
    return std::min(Pyxa::TruncToInt(risen / fifth), kTiles - 1);
}

void ProgressBubble::Update() {
    if (dead) return;
    y_ += vy_;
    SetTile(FrameFor(y_));
    SetCenter(Pyxa::TruncToInt(x_), Pyxa::TruncToInt(y_));
    // Compares the picture's upper edge, not its centre y_, so the bubble ends as soon as that
    // edge passes the top.
    if (GetY() < top_) dead = true;
}

bool ProgressBubble::Serialize(SaveStream stream) {
    std::uint8_t bytes[kBlockSize];
    if (!stream.loading) {
        const std::int32_t ints[] = {left_, top_, right_, bottom_};
        const double doubles[] = {vy_, x_, y_};
        for (std::size_t i = 0; i < 4; ++i) Pieces::PutInt32(bytes + 4 * i, ints[i]);
        for (std::size_t i = 0; i < 3; ++i) Pieces::PutDouble(bytes + 16 + 8 * i, doubles[i]);
        const bool ok = Kr::SerializeBytes(bytes, sizeof bytes, stream);
        return GameSprite::Serialize(stream) && ok;
    }
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure("ProgressBubble: the record ends inside its block");
    std::int32_t ints[4];
    double doubles[3];
    for (std::size_t i = 0; i < 4; ++i) ints[i] = Pieces::GetInt32(bytes + 4 * i);
    for (std::size_t i = 0; i < 3; ++i) doubles[i] = Pieces::GetDouble(bytes + 16 + 8 * i);
    for (std::int32_t v : ints)
        if (!NearInt(v)) return Pieces::NoteLoadFailure("ProgressBubble: its box is out of range");
    if (ints[0] > ints[2] || ints[1] > ints[3]) return Pieces::NoteLoadFailure("ProgressBubble: its box is inside out");
    for (double d : doubles)
        if (!Near(d)) return Pieces::NoteLoadFailure("ProgressBubble: a speed or position is out of range");
    if (!GameSprite::Serialize(stream)) return false;
    left_ = ints[0], top_ = ints[1], right_ = ints[2], bottom_ = ints[3];
    // The speed comes first in the block, before x and y, and must be read in the order it was
    // written.
    vy_ = doubles[0], x_ = doubles[1], y_ = doubles[2];
    return true;
}

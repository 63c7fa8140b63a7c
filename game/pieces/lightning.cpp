/*
 * Keeps a bolt as a start point, a whole-pixel step and a countdown, and works out the balls to
 * show from these at each draw. Start fixes the geometry, Tick moves time on and Draw changes
 * neither, so drawing more often alters only the flicker. The ball picture belongs to the shared
 * image bank, so Draw borrows it and puts its blending mode back.
 */
#include "game/pieces/lightning.h"

#include <cmath>

#include "foundation/math/kr_math.h"
#include "framework/graphics/float_convert.h"
#include "game/app/overlays.h"
#include "game/pieces/pieces_context.h"
#include "game/pieces/saved_bytes.h"

Lightning::Lightning() : KrOverlay(kBackLayer) {}

void Lightning::Start(int x1, int y1, int x2, int y2) {
    ticks_ = kTicks;
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    // Widening to double before subtracting keeps far-apart coordinates from overflowing int.
    const double length = std::hypot(static_cast<double>(x1) - x2, static_cast<double>(y1) - y2);
    segments_ = Pyxa::TruncToInt(length / kSegmentLength);
    // A bolt shorter than one segment has no steps (and shows no ball).
    stepX_ = segments_ > 0 ? (x2 - x1) / segments_ : 0;
    // The division drops the remainder, so the row can stop a few pixels short of the end: 64
    // pixels over 5 segments gives steps of 12, or 60 in all.
    stepY_ = segments_ > 0 ? (y2 - y1) / segments_ : 0;
}

void Lightning::Tick() {
    if (ticks_ > 0) --ticks_;
}

int Lightning::BallsShown() const {
    if (ticks_ <= 0) return 0;
    // With 5 segments and 3 ticks left this is 7 * 5 / 10 = 3. At the last visible tick it is 9 *
    // 5 / 10 = 4, so the full count is never reached.
    return (kTicks - ticks_) * segments_ / kTicks;
}

KrOverlay* Lightning::BallPicture() {
    Overlays* bank = Pieces::Bank();
    return bank != nullptr ? &bank->LightningBall : nullptr;
}

void Lightning::Draw(Pyxa::Graphics& g) {
    if (ticks_ <= 0) return;
    KrOverlay* ball = BallPicture();
    if (ball == nullptr) return;
    const bool wasAdditive = ball->IsAdditive();
    ball->SetAdditive(true);
    const int balls = BallsShown();
    for (int i = 0; i < balls; ++i) {
        // The jitter is drawn anew for each ball on each call and is not stored, so it does not
        // build up.
        const int x = x1_ + i * stepX_ + RandomInt(-kJitter, kJitter);
        const int y = y1_ + i * stepY_ + RandomInt(-kJitter, kJitter);
        ball->SetCenter(x, y);
        ball->Draw(g);
    }
    ball->SetAdditive(wasAdditive);
}

bool Lightning::Serialize(SaveStream stream) {
    std::uint8_t bytes[kBlockSize];
    // The order of this array is the saved order; changing it would break existing records.
    std::int32_t* const fields[] = {&ticks_, &segments_, &stepX_, &stepY_, &x1_, &y1_, &x2_, &y2_};
    if (!stream.loading) {
        for (std::size_t i = 0; i < 8; ++i) Pieces::PutInt32(bytes + 4 * i, *fields[i]);
        return Kr::SerializeBytes(bytes, sizeof bytes, stream);
    }
    if (!Kr::SerializeBytes(bytes, sizeof bytes, stream))
        return Pieces::NoteLoadFailure("Lightning: the record ends inside its bolt");
    const std::int32_t ticks = Pieces::GetInt32(bytes);
    const std::int32_t segments = Pieces::GetInt32(bytes + 4);
    // Both counts are checked before any field is written, so a refused record leaves the bolt as
    // it was.
    if (ticks < 0 || ticks > kTicks) return Pieces::NoteLoadFailure("Lightning: its tick count is out of range");
    if (segments < 0 || segments > kMaxSegments)
        return Pieces::NoteLoadFailure("Lightning: its segment count is out of range");
    for (std::size_t i = 0; i < 8; ++i) *fields[i] = Pieces::GetInt32(bytes + 4 * i);
    return true;
}

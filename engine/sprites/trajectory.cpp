/*
 * Computes where a straight motion stands from the time on its own timer, and saves or restores
 * that motion. Start sets the timer and the active flag, and GetPoint turns elapsed time into a
 * fraction of the way. GetPoint also changes state: the read that finds the duration over stops
 * the line, so callers should check IsActive before and after it.
 */
#include "engine/sprites/trajectory.h"

#include <algorithm>

#include "foundation/math/kr_math.h"

namespace {

// from + round(fraction x (to - from)), the difference taken wide enough for any pair.
std::int32_t Between(std::int32_t from, std::int32_t to, float fraction) {
    // The distance is rounded, not the result: from 10 to 5 at 0.5 the move is -2.5, rounded to
    // -3, which gives 7.
    const float span = static_cast<float>(static_cast<std::int64_t>(to) - from);
    const std::int64_t moved = RoundHalfAway(static_cast<double>(fraction * span));
    return static_cast<std::int32_t>(static_cast<std::int64_t>(from) + moved);
}

}  // namespace

void KrStraightLine::Init(KrPoint start, KrPoint end) {
    start_ = start;
    end_ = end;
    last_ = KrPoint{};
    duration_ = 0;
}

bool KrStraightLine::IsActive() const {
    return active_ && ElapsedSigned() >= 0;
}

void KrStraightLine::Start(std::int32_t elapsed) {
    // A negative delay survives the unsigned timer because ElapsedSigned casts it back: -5 is
    // stored as 4294967291 and read as -5.
    Restart(static_cast<std::uint32_t>(elapsed));
    active_ = true;
}

void KrStraightLine::GetPoint(KrPoint& out) {
    const std::int32_t elapsed = ElapsedSigned();
    // A paused line never finishes here, so its elapsed time may exceed the duration; hence the
    // clamp at both ends.
    if (IsPaused()) {
        if (duration_ <= 0) {
            out = end_;
            return;
        }
        const float fraction = std::clamp(
            static_cast<float>(elapsed) / static_cast<float>(duration_), 0.0f, 1.0f);
        out = KrPoint{Between(start_.x, end_.x, fraction), Between(start_.y, end_.y, fraction)};
        return;
    }
    if (elapsed >= duration_) {
        Restart();
        Stop();
        last_ = KrPoint{};
        out = end_;
        return;
    }
    // A delayed line has not moved yet.
    const float fraction =
        std::max(0.0f, static_cast<float>(elapsed) / static_cast<float>(duration_));
    out = KrPoint{Between(start_.x, end_.x, fraction), Between(start_.y, end_.y, fraction)};
}

bool KrStraightLine::Serialize(SaveStream stream) {
    // Everything moves through copies, so a failed load changes nothing.
    std::int32_t elapsed = ElapsedSigned();
    bool active = active_;
    bool centred = centred_;
    std::int32_t base_a = base_a_;
    std::int32_t base_b = base_b_;
    float base_scale = base_scale_;
    std::int32_t base_c = base_c_;
    KrPoint start = start_;
    KrPoint end = end_;
    KrPoint last = last_;
    std::int32_t duration = duration_;

    // Checked before the first read, so a short stream is refused without consuming anything.
    if (stream.loading && Kr::SaveStreamBytesLeft(stream) < kSavedSize) return false;
    bool ok = Kr::SerializeValue(elapsed, stream);
    // The order of these calls is the saved layout; saving and loading share it.
    ok = ok && Kr::SerializeValue(active, stream);
    ok = ok && Kr::SerializeValue(centred, stream);
    ok = ok && Kr::SerializeValue(base_a, stream);
    ok = ok && Kr::SerializeValue(base_b, stream);
    ok = ok && Kr::SerializeValue(base_scale, stream);
    ok = ok && Kr::SerializeValue(base_c, stream);
    ok = ok && Kr::SerializeValue(start.x, stream) && Kr::SerializeValue(start.y, stream);
    ok = ok && Kr::SerializeValue(end.x, stream) && Kr::SerializeValue(end.y, stream);
    ok = ok && Kr::SerializeValue(last.x, stream) && Kr::SerializeValue(last.y, stream);
    ok = ok && Kr::SerializeValue(duration, stream);
    if (!ok || !stream.loading) return ok;
    const auto bounded = [](std::int32_t v) { return v >= -kMaxSavedValue && v <= kMaxSavedValue; };
    for (const KrPoint& p : {start, end, last})
        if (!bounded(p.x) || !bounded(p.y)) return false;
    if (!bounded(duration)) return false;

    active_ = active;
    centred_ = centred;
    base_a_ = base_a;
    base_b_ = base_b;
    base_scale_ = base_scale;
    base_c_ = base_c;
    start_ = start;
    end_ = end;
    last_ = last;
    duration_ = duration;
    // Start would set the active flag and wake a line saved as stopped, so only the timer is
    // restarted.
    Restart(static_cast<std::uint32_t>(elapsed));
    return true;
}

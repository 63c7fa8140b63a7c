#pragma once
// Sprite motions.  A trajectory moves a point from a start to an end over a
// duration on its own timer; every sprite holds one for its position and one
// for its rotation.

#include <cstdint>

#include "foundation/files/save_stream.h"
#include "foundation/math/kr_rect.h"
#include "foundation/time/tick_count.h"

class KrTrajectory {
public:
    virtual ~KrTrajectory() = default;
    virtual bool IsActive() const = 0;
    // Starts the motion as if `elapsed` time units had already passed; a
    // negative value delays it by that much.
    virtual void Start(std::int32_t elapsed) = 0;
    virtual void Stop() = 0;
    // The current point; may finish the motion (see KrStraightLine).
    virtual void GetPoint(KrPoint& out) = 0;
    virtual void GetEnd(KrPoint& out) const = 0;
    virtual bool Serialize(SaveStream stream) = 0;
};

// A straight motion from the start point to the end point, rounded to whole
// units halves away from zero.  Time runs in milliseconds, or in engine
// updates when the timer runs on the engine's update counter.
class KrStraightLine : public KrTrajectory, public KrTickCount {
public:
    // The timer joins the global pause when registered.
    explicit KrStraightLine(bool engine_clock = false, bool registered = true)
        : KrTickCount(registered, engine_clock) {}

    // Sets the two points; the last point becomes (0, 0) and the duration 0.
    // The line stays as active or stopped as it was.
    void Init(KrPoint start, KrPoint end);
    void SetDuration(std::int32_t duration) { duration_ = duration; }
    std::int32_t Duration() const { return duration_; }
    void SetCentred(bool centred) { centred_ = centred; }
    bool IsCentred() const { return centred_; }
    void SetLastPoint(KrPoint last) { last_ = last; }
    KrPoint StartPoint() const { return start_; }
    KrPoint EndPoint() const { return end_; }

    // Active and its start time reached.
    bool IsActive() const override;
    void Start(std::int32_t elapsed) override;
    void Stop() override { active_ = false; }
    // Once the duration has passed (timer running), the line stops, restarts
    // its timer, clears the last point and answers the end point.  Before
    // that the point lies between start and end; while the timer is paused it
    // is the point of the frozen time, never past either end.  A duration of 0
    // (or less) answers the end point.
    void GetPoint(KrPoint& out) override;
    void GetEnd(KrPoint& out) const override { out = last_; }

    // The 50-byte saved form: elapsed time, active, centred, the four base
    // values, start, end, last point and duration.  Loading restarts the
    // timer from the saved elapsed time.  A short or failed load leaves the
    // line unchanged; the result is false when any value failed to move.
    // Loading also refuses a point coordinate beyond +-kMaxSavedValue or a
    // duration beyond +-kMaxSavedValue (a damaged save), so that what a line
    // answers stays far inside the int range.
    bool Serialize(SaveStream stream) override;
    static constexpr std::uint32_t kSavedSize = 50;
    static constexpr std::int32_t kMaxSavedValue = 1 << 24;

private:
    // Time since the timer's start (negative before a delayed start).
    std::int32_t ElapsedSigned() const { return static_cast<std::int32_t>(Elapsed()); }

    bool active_ = false;
    bool centred_ = false;
    // Base values kept only for the saved form.
    std::int32_t base_a_ = 0;
    std::int32_t base_b_ = 0;
    float base_scale_ = 1.0f;
    std::int32_t base_c_ = 0;
    KrPoint start_;
    KrPoint end_;
    KrPoint last_;
    std::int32_t duration_ = 0;
};

#pragma once
// The global screen shake: one sequence of up to 50 (dx, dy) offsets played
// once, one step per period of the wall clock.  The offset shown moves every
// overlay's drawing position; it changes no stored position or hit test.

#include <cstdint>

#include "foundation/math/kr_rect.h"
#include "foundation/time/tick_count.h"

class ScreenShake {
public:
    static constexpr int kMaxSteps = 50;

    // A registered wall-clock timer (it follows the global pause); inactive.
    ScreenShake();

    // Ignored without steps or with count outside 1..50.  The first step
    // falls due at once; since a step moves on before it shows, the first
    // offset shown is steps[1], and steps[0] never shows.
    void Start(const std::int32_t (*steps)[2], int count, std::uint32_t period);
    // Once per frame: unless the timer is paused, when a period has passed
    // the timer restarts from now (no catching up) and the sequence steps.
    void Advance();
    void Stop();

    bool IsActive() const { return active_; }
    KrPoint Offset() const { return offset_; }

private:
    void Step();

    KrTickCount timer_;
    std::int32_t steps_[kMaxSteps][2] = {};
    int count_ = 0;
    bool active_ = false;
    int index_ = 0;
    KrPoint offset_;
    std::uint32_t period_ = 0;
};

// The one screen shake, built before the program's entry point after the
// engine's first start-up objects (engine_startup_objects.h).
ScreenShake& TheScreenShake();

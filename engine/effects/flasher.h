#pragma once
// A flash: an overlay whose transparency runs two timed phases.  The first
// phase brings it from invisible to `peak` percent opaque over the given
// milliseconds; the second lasts duration / divisor and goes from peak
// back to invisible.  The application owns one as a white full-screen sheet.

#include <cstdint>

#include "engine/overlays/kr_overlay.h"
#include "foundation/time/tick_count.h"

class KrFlasher : public KrOverlay {
public:
    // Idle, on layer 31; divisor 10, peak 100.
    KrFlasher();

    // Starts the first phase now (the game's big flash: 500 ms, divisor 20, peak 100).
    void Start(std::uint32_t durationMs, int divisor, int peak);
    // Ends a flash under way at once: idle and invisible.
    void Stop();
    // A new blank 8 x 6 opaque white image, fully transparent, scaled 100
    // times on both axes so it covers an 800 x 600 screen.
    void MakeWhiteSheet();

    // Moves the flash on, then draws it (on either display).  A phase
    // of length 0 (also a second phase of a duration shorter than the
    // divisor, or a divisor of 0 or less) ends at once.
    void Draw(Pyxa::Graphics& g) override;

    bool IsIdle() const { return idle_; }
    bool IsRising() const { return rising_; }
    std::uint32_t PhaseDuration() const { return duration_; }

private:
    KrTickCount timer_;
    bool rising_ = false;
    bool idle_ = true;
    std::uint32_t duration_ = 0;
    std::int32_t divisor_ = 10;
    std::int32_t peak_ = 100;
};

/*
 * Fades an overlay through two timed phases, advanced only when Draw runs. Start arms the rising
 * phase; the first Draw past its end switches to the second, and the first past that one goes
 * idle. While idle, Draw returns without drawing.
 */
#include "engine/effects/flasher.h"

#include "framework/base/rect.h"
#include "framework/base/rgba.h"
#include "framework/graphics/dd_image.h"

KrFlasher::KrFlasher() : KrOverlay(kBackLayer) {}

void KrFlasher::Start(std::uint32_t durationMs, int divisor, int peak) {
    idle_ = false;
    rising_ = true;
    duration_ = durationMs;
    divisor_ = divisor;
    peak_ = peak;
    timer_.Restart();
}

void KrFlasher::Stop() {
    idle_ = true;
    rising_ = false;
    SetTransparency(100);
}

void KrFlasher::MakeWhiteSheet() {
    CreateImage(8, 6, true, false);
    // Every pixel opaque white, alpha included.
    GetImage()->FillRect(Pyxa::Rect(0, 0, 8, 6), Pyxa::Rgba(255, 255, 255, 255), 0);
    SetTransparency(100);
    SetScale(100.0, 100.0);
}

void KrFlasher::Draw(Pyxa::Graphics& g) {
    if (idle_) return;
    const std::uint32_t e = timer_.Elapsed();
    if (e > duration_ || duration_ == 0) {
        if (rising_) {
            rising_ = false;
            // 500 ms with divisor 20 leaves 25 ms; 10 ms leaves 0, which the next Draw ends before
            // any division by it.
            duration_ = divisor_ > 0 ? duration_ / static_cast<std::uint32_t>(divisor_) : 0;
            timer_.Restart();
        } else {
            idle_ = true;
        }
    } else {
        // 64-bit values keep elapsed * peak_ from overflowing on long phases.
        const std::int64_t elapsed = e;
        const std::int64_t length = duration_;
        if (rising_)
            SetTransparency(static_cast<int>(100 - elapsed * peak_ / length));
        else
            SetTransparency(static_cast<int>(peak_ + elapsed * (100 - peak_) / length));
    }
    KrOverlay::Draw(g);
}

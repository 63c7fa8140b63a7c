/*
 * Steps through a copied table of offsets, one entry per elapsed period, and returns to a zero
 * offset at the end.
 */
#include "engine/overlays/screen_shake.h"

#include "foundation/app/startup_objects.h"

namespace {

struct ScreenShakeObject {
    ScreenShakeObject() { Kr::EnsureStartupObjects(); }
    ScreenShake shake;
};

// After the dialog mouse overlay and the default lists (priority 102).
__attribute__((init_priority(103))) ScreenShakeObject g_screen_shake;

}  // namespace

ScreenShake& TheScreenShake() { return g_screen_shake.shake; }

ScreenShake::ScreenShake() : timer_(true, false) {}

void ScreenShake::Start(const std::int32_t (*steps)[2], int count, std::uint32_t period) {
    // Rejected input returns before anything is written, so a shake already running goes on.
    if (steps == nullptr || count <= 0 || count > kMaxSteps) return;
    active_ = true;
    count_ = count;
    period_ = period;
    for (int i = 0; i < count; ++i) {
        steps_[i][0] = steps[i][0];
        steps_[i][1] = steps[i][1];
    }
    index_ = 0;
    timer_.Restart(period);
}

void ScreenShake::Advance() {
    if (!active_ || timer_.IsPaused() || timer_.Elapsed() < period_) return;
    // Restarting from now means a late call advances one step only and does not catch up on missed
    // periods.
    timer_.Restart();
    Step();
}

void ScreenShake::Step() {
    if (++index_ == count_) {  // played once
        Stop();
        return;
    }
    offset_ = KrPoint{steps_[index_][0], steps_[index_][1]};
}

void ScreenShake::Stop() {
    active_ = false;
    offset_ = KrPoint{};
}

#include "platform/input_time.h"

#include "platform/clock.h"

namespace platform {

namespace {

// Input is dispatched on the thread that runs the windows.
thread_local bool dispatchingTimedInput = false;
thread_local std::uint32_t dispatchedInputTime = 0;

}  // namespace

std::optional<std::uint32_t> InputTime() {
    if (!dispatchingTimedInput) return std::nullopt;
    return dispatchedInputTime;
}

std::uint32_t InputAge() {
    if (!dispatchingTimedInput) return 0;
    const std::uint32_t now = GetTickCount();
    // A time after now (a clock a test set back) is taken as now.
    return TickNotBefore(now, dispatchedInputTime) ? now - dispatchedInputTime : 0;
}

ScopedInputTime::ScopedInputTime(std::optional<std::uint32_t> time)
    : hadTime_(dispatchingTimedInput), previous_(dispatchedInputTime) {
    if (!time) return;
    dispatchingTimedInput = true;
    dispatchedInputTime = *time;
}

ScopedInputTime::~ScopedInputTime() {
    dispatchingTimedInput = hadTime_;
    dispatchedInputTime = previous_;
}

}  // namespace platform

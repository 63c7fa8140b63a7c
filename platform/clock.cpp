/*
 * Sends time readings and sleeps through one atomic source pointer, so a replaced clock takes
 * effect from each thread's next call.
 */
#include "platform/clock.h"

#include <ctime>

namespace platform {

namespace {

class SystemClock : public ClockSource {
public:
    std::uint32_t Now() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
        // Dropping the high bits makes the count wrap to 0 after 0xFFFFFFFF.
        return static_cast<std::uint32_t>(ms);
    }

    void Sleep(std::uint32_t ms) override {
        timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
        // A signal ends nanosleep early with the time left written back to req, so the loop sleeps
        // only the remainder.
        while (nanosleep(&req, &req) != 0) {
        }
    }
};

SystemClock g_system_clock;
std::atomic<ClockSource*> g_source{&g_system_clock};

}  // namespace

std::uint32_t GetTickCount() { return g_source.load()->Now(); }

void Sleep(std::uint32_t ms) { g_source.load()->Sleep(ms); }

void SetClockSource(ClockSource* source) { g_source.store(source ? source : &g_system_clock); }

}  // namespace platform

/*
 * Answers counter, frequency and time-stamp queries through one replaceable source, and reads CPU
 * time straight from the system clocks. The source pointer is atomic, so it can be swapped while
 * other threads query.
 */
#include "platform/perf_counter.h"

#include <atomic>
#include <ctime>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace platform {

namespace {

std::int64_t MonotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widened before multiplying: 2 s and 5 ns give 2000000005.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

class SystemPerfCounter : public PerfCounterSource {
public:
    bool Counter(std::int64_t* value) override {
        *value = MonotonicNanoseconds();
        return true;
    }
    bool Frequency(std::int64_t* value) override {
        *value = 1000000000;
        return true;
    }
    std::uint64_t TimeStamp() override {
#if defined(__x86_64__) || defined(__i386__)
        // Counts in the processor's own units, so Frequency does not apply to it.
        return __rdtsc();
#else
        return static_cast<std::uint64_t>(MonotonicNanoseconds());
#endif
    }
};

SystemPerfCounter g_system_counter;
// Not owned: a source set here must outlive its use.
std::atomic<PerfCounterSource*> g_counter_source{&g_system_counter};

}  // namespace

bool QueryPerformanceCounter(std::int64_t* value) { return g_counter_source.load()->Counter(value); }

bool QueryPerformanceFrequency(std::int64_t* value) { return g_counter_source.load()->Frequency(value); }

std::uint64_t ReadTimeStampCounter() { return g_counter_source.load()->TimeStamp(); }

void SetPerfCounterSource(PerfCounterSource* source) {
    // Null brings the system source back.
    g_counter_source.store(source ? source : &g_system_counter);
}

bool ManualPerfCounter::Counter(std::int64_t* value) {
    // A frequency of zero or less makes both queries fail and leaves the output untouched.
    if (frequency <= 0) return false;
    *value = count;
    // Moves on after the value is handed out: count 100 with step 5 returns 100, then 105.
    Advance(step);
    return true;
}

bool ManualPerfCounter::Frequency(std::int64_t* value) {
    if (frequency <= 0) return false;
    *value = frequency;
    return true;
}

void ManualPerfCounter::Advance(std::int64_t counts) {
    count += counts;
    // Keeps the stamp in step: 5 counts at 3 stamps each add 15.
    stamp += static_cast<std::uint64_t>(counts) * stamps_per_count;
}

namespace {

double CpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

}  // namespace platform

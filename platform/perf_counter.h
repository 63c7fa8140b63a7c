#pragma once
// High-resolution time for measuring: the performance counter (counts and
// counts per second) and the processor's time-stamp counter.
//
// Both are read through one source that a test can replace, so that time
// moves only when the test says so.

#include <cstdint>

namespace platform {

// Where the counters come from.  The default source is the system's.
class PerfCounterSource {
public:
    virtual ~PerfCounterSource() = default;
    // The performance counter; false when the system has none.
    virtual bool Counter(std::int64_t* value) = 0;
    // Its counts per second; false when the system has none.
    virtual bool Frequency(std::int64_t* value) = 0;
    // The processor's time-stamp counter.
    virtual std::uint64_t TimeStamp() = 0;
};

// The performance counter and its frequency; false (and *value untouched)
// when there is none.  Backed by the monotonic clock in nanoseconds
// (frequency 1,000,000,000).
bool QueryPerformanceCounter(std::int64_t* value);
bool QueryPerformanceFrequency(std::int64_t* value);

// The processor's time-stamp counter (the nanosecond clock where the
// processor has none).
std::uint64_t ReadTimeStampCounter();

// Processor seconds used so far by the whole process, and by the calling
// thread alone: for measuring what a piece of work costs apart from the
// threads beside it.
double ProcessCpuSeconds();
double ThreadCpuSeconds();

// Replaces the source for the whole process; nullptr restores the system's.
// The source must outlive its installation.
void SetPerfCounterSource(PerfCounterSource* source);

// Counters a test drives.  Every read of the performance counter returns its
// value and then advances it by `step` counts (so code that waits for the
// counter to reach a value gets there); the time-stamp counter moves along
// with it by `stamps_per_count` for each count.  A frequency of 0 stands for
// a system without a performance counter.
class ManualPerfCounter : public PerfCounterSource {
public:
    bool Counter(std::int64_t* value) override;
    bool Frequency(std::int64_t* value) override;
    std::uint64_t TimeStamp() override { return stamp; }

    // Moves both counters on by `counts`.
    void Advance(std::int64_t counts);

    std::int64_t count = 0;
    std::int64_t frequency = 1000;
    std::int64_t step = 0;
    std::uint64_t stamp = 0;
    std::uint64_t stamps_per_count = 1000;
};

// Installs a ManualPerfCounter for the lifetime of the object.
class ScopedManualPerfCounter {
public:
    ScopedManualPerfCounter() { SetPerfCounterSource(&counter_); }
    ~ScopedManualPerfCounter() { SetPerfCounterSource(nullptr); }
    ScopedManualPerfCounter(const ScopedManualPerfCounter&) = delete;
    ScopedManualPerfCounter& operator=(const ScopedManualPerfCounter&) = delete;
    ManualPerfCounter& operator*() { return counter_; }
    ManualPerfCounter* operator->() { return &counter_; }

private:
    ManualPerfCounter counter_;
};

}  // namespace platform

#pragma once
// The framework's profiler: named sections measured in processor time-stamp
// ticks, converted to milliseconds with the processor's calibrated tick rate,
// and a text report.  A debugging aid for the main thread only.
//
// Code being measured brackets a section with ProfileBegin / ProfileEnd (or a
// ScopedProfileSection); nothing is recorded while profiling is off.  Nested
// calls of one section count as calls but are measured once, from the
// outermost begin to the outermost end.

#include <cstdint>
#include <string>

namespace Pyxa {

// Starts a new measurement from an empty table.
void ProfileStart();
// Ends the measurement and computes the total and every section's times.
// Nothing happens while profiling is off.
void ProfileStop();
bool IsProfiling();

// "Total Time: %.2f\n", then one line per section in name order (letter case
// ignored): "name (calls calls, %share time): total (average avg, longest
// longest)", times in milliseconds.
std::string GetProfileReport();

// Markers around the code of a section.
void ProfileBegin(const char* section);
void ProfileEnd(const char* section);

class ScopedProfileSection {
public:
    explicit ScopedProfileSection(const char* section) : section_(section) { ProfileBegin(section_); }
    ~ScopedProfileSection() { ProfileEnd(section_); }
    ScopedProfileSection(const ScopedProfileSection&) = delete;
    ScopedProfileSection& operator=(const ScopedProfileSection&) = delete;

private:
    const char* section_;
};

// The time-stamp counter's ticks per second, calibrated once per process
// against the performance counter over 10 ms; at least 1 (1 when the system
// has no performance counter).
std::int64_t GetTickRate();

// One calibration, not cached.
std::int64_t MeasureTickRate();

// Test seam: forgets the cached tick rate.
void ResetTickRateForTesting();

// What the profiler's debug key needs of the application.
class ProfilerKeyHost {
public:
    virtual ~ProfilerKeyHost() = default;
    // Restarts the main loop's frame timing (a long report box must not count
    // as owed update time).
    virtual void ResetFrameTimer() = 0;
    // A system message box with a byte-string text and caption.
    virtual int ShowSystemMessageBox(const std::string& text, const std::string& caption,
                                     std::uint32_t type) = 0;
};

// The profiler key (F2): when off, resets the frame timer and starts
// profiling; when on, stops, shows the report captioned "Perf Results" and
// resets the frame timer.
void ToggleProfiling(ProfilerKeyHost& host);

}  // namespace Pyxa

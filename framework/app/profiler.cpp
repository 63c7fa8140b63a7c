/*
 * Measures named sections by recording begin and end stamps and working them out later, which
 * keeps the cost inside the measured code small. Record queues events, and full batches and
 * ProfileStop fold them into a table of ticks per section. Ticks become milliseconds only in
 * ProfileStop, so the report shows finished figures only after a stop. All of this works on one
 * process-wide state without a lock; only the cached tick rate is atomic.
 */
#include "framework/app/profiler.h"

#include <atomic>
#include <map>
#include <vector>

#include "framework/base/format_string.h"
#include "framework/base/string_helpers.h"
#include "platform/message_box.h"
#include "platform/perf_counter.h"

namespace Pyxa {

namespace {

// Recorded events are applied to the table in batches of this size while
// profiling runs, so a long measurement does not keep every event.
constexpr size_t kMaxPendingEvents = 4096;

struct ProfileEvent {
    std::string section;
    std::uint64_t stamp;
    bool begin;
};

// Ticks gather here while events are applied; the millisecond fields stay 0 until ProfileStop
// fills them. The depth counts open begins, and outer_begin is meaningful only while the depth is
// above 0.
struct ProfileSection {
    int calls = 0;
    int depth = 0;
    std::uint64_t outer_begin = 0;
    std::uint64_t total_ticks = 0;
    std::uint64_t longest_ticks = 0;
    double total_ms = 0.0;
    double longest_ms = 0.0;
};

struct Profiler {
    bool running = false;
    std::uint64_t start_ticks = 0;
    std::uint64_t overhead = 0;
    std::vector<ProfileEvent> pending;
    // Names that differ only in case share one entry, which keeps the spelling seen first.
    std::map<std::string, ProfileSection, NoCaseLess> sections;
    double total_ms = 0.0;
};

Profiler& TheProfiler() {
    static Profiler profiler;
    return profiler;
}

// Zero means not calibrated yet; a measured rate is at least 1.
std::atomic<std::int64_t> g_tick_rate{0};

double TicksToMs(std::uint64_t ticks, std::int64_t rate) {
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(rate);
}

void ApplyEvent(Profiler& p, const ProfileEvent& event) {
    if (event.begin) {
        ProfileSection& section = p.sections[event.section];
        ++section.calls;
        // Only the outermost begin sets the stamp. With begins at 0 and 10 and ends at 30 and 60,
        // the section gets one interval of 60 ticks and two calls.
        if (section.depth++ == 0) section.outer_begin = event.stamp;
        return;
    }
    auto found = p.sections.find(event.section);
    // An end without a matching begin changes nothing (it must not leave the
    // section's nesting count below zero).
    if (found == p.sections.end() || found->second.depth == 0) return;
    ProfileSection& section = found->second;
    if (--section.depth > 0) return;
    const std::uint64_t elapsed = event.stamp - section.outer_begin;
    section.total_ticks += elapsed;
    if (elapsed > section.longest_ticks) section.longest_ticks = elapsed;
}

// Applies the pending events in order; the time this takes counts as the
// profiler's overhead.
void ApplyPendingEvents(Profiler& p) {
    const std::uint64_t before = platform::ReadTimeStampCounter();
    for (const ProfileEvent& event : p.pending) ApplyEvent(p, event);
    p.pending.clear();
    p.overhead += platform::ReadTimeStampCounter() - before;
}

void Record(const char* section, bool begin) {
    Profiler& p = TheProfiler();
    if (!p.running) return;
    // Braced initializers are evaluated from left to right, so the name is copied before the stamp
    // is read.
    p.pending.push_back({section, platform::ReadTimeStampCounter(), begin});
    if (p.pending.size() >= kMaxPendingEvents) ApplyPendingEvents(p);
}

}  // namespace

void ProfileStart() {
    Profiler& p = TheProfiler();
    p.sections.clear();
    p.pending.clear();
    p.overhead = 0;
    p.total_ms = 0.0;
    p.running = true;
    // Read last, so that emptying the old tables is not part of the measured time.
    p.start_ticks = platform::ReadTimeStampCounter();
}

void ProfileStop() {
    Profiler& p = TheProfiler();
    if (!p.running) return;
    // Taken before the remaining events are applied, so that this final work falls outside the
    // total.
    const std::uint64_t now = platform::ReadTimeStampCounter();
    // Only the overhead spent before `now` lies inside the measured time.
    const std::uint64_t overhead_before = p.overhead;
    ApplyPendingEvents(p);
    p.running = false;
    // The first call may calibrate for 10 ms; by now the end stamp has been taken, so the total is
    // unaffected.
    const std::int64_t rate = GetTickRate();
    // For example, a start at 1000, an end at 61000 and 1000 ticks of overhead leave 59000 ticks,
    // or 59 ms at a million ticks per second.
    p.total_ms = TicksToMs(now - overhead_before - p.start_ticks, rate);
    // A section still open at this point keeps its call count, but its unfinished interval adds no
    // time.
    for (auto& [name, section] : p.sections) {
        section.total_ms = TicksToMs(section.total_ticks, rate);
        section.longest_ms = TicksToMs(section.longest_ticks, rate);
    }
}

bool IsProfiling() { return TheProfiler().running; }

std::string GetProfileReport() {
    const Profiler& p = TheProfiler();
    std::string report = FormatString("Total Time: %.2f\n", p.total_ms);
    for (const auto& [name, section] : p.sections) {
        const double share = p.total_ms > 0.0 ? section.total_ms * 100.0 / p.total_ms : 0.0;
        // The division by calls is sound because an entry is created only by a begin, which counts
        // a call at once.
        report += FormatString("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n", name.c_str(),
                               section.calls, share, section.total_ms, section.total_ms / section.calls,
                               section.longest_ms);
    }
    return report;
}

void ProfileBegin(const char* section) { Record(section, true); }

void ProfileEnd(const char* section) { Record(section, false); }

std::int64_t MeasureTickRate() {
    // The calling thread would be raised to the highest priority for the
    // 10 ms; an unprivileged process cannot raise itself here, so it keeps
    // its priority.
    std::int64_t rate = 0;
    std::int64_t frequency = 0;
    std::int64_t now = 0;
    if (platform::QueryPerformanceFrequency(&frequency) && frequency > 0 &&
        platform::QueryPerformanceCounter(&now)) {
        // A hundredth of the counts per second is 10 ms, hence the factor of 100 when the ticks
        // are scaled up to a second below.
        const std::int64_t target = now + frequency / 100;
        const std::uint64_t first = platform::ReadTimeStampCounter();
        // A busy wait: sleeping could overshoot the target by much more than a poll does. A
        // failing counter read also ends it.
        while (platform::QueryPerformanceCounter(&now) && now < target) {
        }
        const std::uint64_t last = platform::ReadTimeStampCounter();
        rate = static_cast<std::int64_t>(last - first) * 100;
    }
    return rate > 0 ? rate : 1;
}

std::int64_t GetTickRate() {
    std::int64_t rate = g_tick_rate.load();
    if (rate > 0) return rate;
    rate = MeasureTickRate();
    g_tick_rate.store(rate);
    return rate;
}

void ResetTickRateForTesting() { g_tick_rate.store(0); }

void ToggleProfiling(ProfilerKeyHost& host) {
    if (!IsProfiling()) {
        host.ResetFrameTimer();
        ProfileStart();
        return;
    }
    // Stopped before the box opens, so the time it stays on screen is not measured.
    ProfileStop();
    host.ShowSystemMessageBox(GetProfileReport(), "Perf Results", platform::MB_OK);
    host.ResetFrameTimer();
}

}  // namespace Pyxa

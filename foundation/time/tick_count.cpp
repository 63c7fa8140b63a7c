/*
 * Measures time as the unsigned difference between a clock and a stored start. A pause stores that
 * difference, and the last resume moves the start so that counting goes on from it. Registered
 * counters sit in one mutex-guarded list, through which PauseAll and ResumeAll apply the same
 * steps to each. Saving writes a fixed 20-byte form, and loading restores the pause state but
 * restarts the clock.
 */
#include "foundation/time/tick_count.h"

#include <limits>
#include <memory>
#include <mutex>

#include "foundation/time/engine_update_counter.h"
#include "foundation/files/save_stream.h"
#include "platform/clock.h"

namespace {

// The global counter list and pause depth.  Never destroyed, so counters
// that outlive static destruction can still leave the list.
struct TimerRegistry {
    // Guards the list and the global depth. A counter's own Pause, Resume and Elapsed do not take
    // it.
    std::mutex mutex;
    std::unique_ptr<std::list<KrTickCount*>> counters;  // absent while nobody is registered
    std::int32_t pause_depth = 0;
};

TimerRegistry& TheTimerRegistry() {
    static TimerRegistry& registry = *new TimerRegistry;
    return registry;
}

// Stops at the maximum, because signed overflow is undefined.
void RaiseDepth(std::int32_t& depth) {
    if (depth < std::numeric_limits<std::int32_t>::max()) ++depth;
}

// Low byte first whatever the host order: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::uint8_t* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetU32(const std::uint8_t* in) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return v;
}

}  // namespace

KrTickCount::KrTickCount(bool registered, bool engine_clock) : engine_clock_(engine_clock) {
    // Set before Register, which subtracts start_ from the clock when it joins a global pause.
    start_ = Now();
    if (registered) Register(true);
}

KrTickCount::~KrTickCount() { Unregister(); }

KrTickCount::KrTickCount(const KrTickCount& other)
    : start_(other.start_), frozen_(other.frozen_), depth_(other.depth_), engine_clock_(other.engine_clock_) {
    // The copied depth and frozen value already describe the pause, so joining the global one
    // would overwrite them.
    if (other.registered_) Register(false);
}

// registered_ and place_ are left out because place_ points at this object's own list entry.
KrTickCount& KrTickCount::operator=(const KrTickCount& other) {
    start_ = other.start_;
    frozen_ = other.frozen_;
    depth_ = other.depth_;
    engine_clock_ = other.engine_clock_;
    return *this;
}

std::uint32_t KrTickCount::Now() const { return engine_clock_ ? EngineUpdateCounter.load() : platform::GetTickCount(); }

void KrTickCount::Register(bool join_pause) {
    TimerRegistry& registry = TheTimerRegistry();
    std::lock_guard lock(registry.mutex);
    if (registered_) return;
    if (!registry.counters) registry.counters = std::make_unique<std::list<KrTickCount*>>();
    // The kept iterator lets Unregister erase without a search; other insertions and removals do
    // not invalidate it.
    place_ = registry.counters->insert(registry.counters->end(), this);
    registered_ = true;
    if (join_pause && registry.pause_depth > 0) {
        // Joins the pause in force, so it resumes with the counters already listed.
        depth_ = registry.pause_depth;
        frozen_ = Now() - start_;
    }
}

void KrTickCount::Unregister() {
    if (!registered_) return;
    TimerRegistry& registry = TheTimerRegistry();
    std::lock_guard lock(registry.mutex);
    registry.counters->erase(place_);
    registered_ = false;
    if (registry.counters->empty()) registry.counters.reset();
}

std::uint32_t KrTickCount::Restart(std::uint32_t offset) {
    // At clock 1000 an offset of 30 gives start 970, so Elapsed reads 30 at once.
    start_ = Now() - offset;
    return start_;
}

// Correct across a wrap: start 0xFFFFFFF0 and clock 0x10 give 0x20, or 32.
std::uint32_t KrTickCount::Elapsed() const { return depth_ > 0 ? frozen_ : Now() - start_; }

std::uint32_t KrTickCount::ElapsedAt(std::uint32_t ago) const {
    if (depth_ > 0) return frozen_;
    const std::uint32_t elapsed = Now() - start_;
    // With 50 elapsed, an ago of 20 gives 30 and an ago of 80 gives 0; a bare subtraction would
    // wrap to a huge value.
    return elapsed > ago ? elapsed - ago : 0;
}

bool KrTickCount::IntervalElapsed(std::uint32_t interval, std::uint32_t ago) {
    if (depth_ > 0 || ElapsedAt(ago) < interval) return false;
    // With start 1000, clock 1130, interval 100 and ago 20, 110 has passed and the new start is
    // 1110. The 10 beyond the interval are not carried over.
    start_ = Now() - ago;
    return true;
}

void KrTickCount::Pause() {
    // Only the first level freezes, since start_ is not adjusted during a pause and a later
    // difference would include paused time.
    if (depth_ == 0) frozen_ = Now() - start_;
    RaiseDepth(depth_);
}

void KrTickCount::Resume() {
    if (depth_ <= 0) return;
    // With 40 frozen and the clock at 500, the start becomes 460 and Elapsed goes on from 40.
    if (--depth_ == 0) start_ = Now() - frozen_;
}

void KrTickCount::PauseAll() {
    TimerRegistry& registry = TheTimerRegistry();
    std::lock_guard lock(registry.mutex);
    if (!registry.counters) return;
    RaiseDepth(registry.pause_depth);
    for (KrTickCount* counter : *registry.counters) {
        // A counter already paused on its own keeps its earlier frozen value and just gains a
        // level. Each counter reads its own clock.
        if (counter->depth_ == 0) counter->frozen_ = counter->Now() - counter->start_;
        RaiseDepth(counter->depth_);
    }
}

void KrTickCount::ResumeAll() {
    TimerRegistry& registry = TheTimerRegistry();
    std::lock_guard lock(registry.mutex);
    if (!registry.counters || registry.pause_depth == 0) return;
    --registry.pause_depth;
    for (KrTickCount* counter : *registry.counters) {
        // A depth of 0 here means the counter's own Resume has already undone the pause.
        if (counter->frozen_ == kNeverFrozen || counter->depth_ <= 0) continue;
        if (--counter->depth_ == 0) counter->start_ = counter->Now() - counter->frozen_;
    }
}

std::int32_t KrTickCount::GlobalPauseDepth() {
    TimerRegistry& registry = TheTimerRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.pause_depth;
}

void KrTickCount::SaveTo(std::uint8_t (&bytes)[kSavedSize]) const {
    PutU32(bytes + 0, start_);
    PutU32(bytes + 4, frozen_);
    PutU32(bytes + 8, static_cast<std::uint32_t>(depth_));
    bytes[12] = engine_clock_ ? 1 : 0;
    bytes[13] = bytes[14] = bytes[15] = 0;
    PutU32(bytes + 16, registered_ ? 1u : 0u);
}

bool KrTickCount::LoadFrom(const std::uint8_t (&bytes)[kSavedSize]) {
    const auto depth = static_cast<std::int32_t>(GetU32(bytes + 8));
    // Tested before the first member is written, so a rejected load changes nothing.
    if (depth < 0) return false;  // no run of pauses and resumes leaves a negative depth
    frozen_ = GetU32(bytes + 4);
    depth_ = depth;
    engine_clock_ = bytes[12] != 0;
    // The loaded depth is kept rather than replaced by the global one. A zero word does not remove
    // an existing registration.
    if (GetU32(bytes + 16) != 0) Register(false);
    // Must follow the clock flag, which decides what Now reads. The saved start is not used.
    start_ = Now();
    return true;
}

bool KrTickCount::Serialize(SaveStream stream) {
    std::uint8_t bytes[kSavedSize];
    if (!stream.loading) {
        SaveTo(bytes);
        const bool block_written = Kr::SerializeBytes(bytes, 16, stream);
        // The call stands left of the && so the last 4 bytes are written even if the first block
        // failed.
        return Kr::SerializeBytes(bytes + 16, 4, stream) && block_written;
    }
    // Both reads fill a local buffer, so a failed read leaves the counter untouched.
    if (!Kr::SerializeBytes(bytes, 16, stream)) return false;
    if (!Kr::SerializeBytes(bytes + 16, 4, stream)) return false;
    return LoadFrom(bytes);
}

bool KrCountdown::Step() {
    // Cleared first, so reached holds for one step only: from 2, the steps return true, then false
    // with reached set, then false with it cleared.
    reached = false;
    if (count <= 0) return false;
    if (--count == 0) {
        reached = true;
        return false;
    }
    return true;
}

#pragma once
// Tick counters: timers that report the time since they started, in
// milliseconds of the wall clock or in updates of the engine's fixed-step
// loop, and countdowns stepped once per update.
//
// A counter may register in one process-wide list, so that the whole program
// pauses and resumes at once (PauseAll / ResumeAll); a paused counter reports
// the time it had reached when the pause began.  Clock arithmetic is unsigned
// 32-bit, so differences stay right across a wrap of the clock.
//
// Counters belong to the thread that uses them (the main thread); one that
// another thread reads is wrapped as LOCKED<KrTickCount>.  The global list
// itself may be joined and left from any thread.

#include <cstddef>
#include <cstdint>
#include <list>

struct SaveStream;

class KrTickCount {
public:
    // The frozen value of a counter that has never been paused.
    static constexpr std::uint32_t kNeverFrozen = 0xCCCCCCCCu;

    // Starts now.  A registered counter joins the global list; while the
    // global pause is in force it starts paused as deep as the global pause,
    // at 0, and runs when that pause is resumed.  engine_clock selects the
    // engine's update counter instead of the wall clock.
    explicit KrTickCount(bool registered = false, bool engine_clock = false);
    ~KrTickCount();
    // A copy takes the state and joins the global list when the original is in it.
    KrTickCount(const KrTickCount& other);
    // Takes the other's state; this counter's own registration is kept.
    KrTickCount& operator=(const KrTickCount& other);

    // start = now - offset; returns the new start.  While paused the restart
    // has no lasting effect: the resume sets the start from the frozen value.
    std::uint32_t Restart(std::uint32_t offset = 0);
    // now - start while running; the frozen value while paused.
    std::uint32_t Elapsed() const;
    // What Elapsed() was `ago` ms before now (0 when the counter started
    // later); the frozen value while paused.  With Restart(ago), an event
    // handled late is measured from when it happened.
    std::uint32_t ElapsedAt(std::uint32_t ago) const;
    // False while paused or while less than interval has passed; otherwise
    // restarts from now and returns true.  Measured at a moment `ago` ms
    // before now (an event handled late), it restarts from that moment.
    bool IntervalElapsed(std::uint32_t interval, std::uint32_t ago = 0);

    // Pauses this counter alone (freezing its elapsed value at the first level).
    void Pause();
    // Undoes one pause; at the last one the counter runs on from its frozen value.
    void Resume();

    // Pause and resume every registered counter; nothing happens while no
    // counter is registered.  ResumeAll without a PauseAll does nothing, and
    // it leaves alone a counter whose frozen value is still kNeverFrozen.
    static void PauseAll();
    static void ResumeAll();
    // PauseAll calls not yet resumed.
    static std::int32_t GlobalPauseDepth();

    // Saves or loads the counter in its 20-byte form.  Loading registers the
    // counter when it was saved registered, then restarts it from now: a
    // counter saved running reads 0, one saved paused keeps its frozen value
    // and depth.  A failed or damaged load leaves the counter unchanged.
    bool Serialize(SaveStream stream);

    // The 20-byte saved form: start, frozen, depth (32-bit each), the clock
    // flag byte, three zero bytes, then the registered word.
    static constexpr std::size_t kSavedSize = 20;
    void SaveTo(std::uint8_t (&bytes)[kSavedSize]) const;
    // Loads the saved form as Serialize does; false (and no change) when it is damaged.
    bool LoadFrom(const std::uint8_t (&bytes)[kSavedSize]);

    bool IsPaused() const { return depth_ > 0; }
    std::int32_t PauseDepth() const { return depth_; }
    bool IsRegistered() const { return registered_; }
    bool UsesEngineClock() const { return engine_clock_; }
    std::uint32_t StartValue() const { return start_; }
    std::uint32_t FrozenValue() const { return frozen_; }

    // The current value of this counter's clock.
    std::uint32_t Now() const;

private:
    // Joins the global list; with join_pause, also the global pause in force.
    void Register(bool join_pause);
    void Unregister();

    bool registered_ = false;
    std::list<KrTickCount*>::iterator place_{};
    std::uint32_t start_ = 0;
    std::uint32_t frozen_ = kNeverFrozen;
    std::int32_t depth_ = 0;
    bool engine_clock_ = false;
};

// A per-update countdown.
struct KrCountdown {
    std::int32_t count = 0;
    bool reached = false;

    // Clears reached.  A count above 0 falls by one: true while it stays above
    // 0; the step that makes it 0 sets reached and returns false.  A count of
    // 0 (or below) returns false.
    bool Step();
};

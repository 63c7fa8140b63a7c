#pragma once
// CStreamingSound: a long sound played through one ring buffer of 16 chunks
// that a worker thread refills, chunk by chunk, as the play cursor passes
// the end of each (every chunk passed, when one wake-up stands for several).  It loops its file or ends with silence, and carries the
// fade-in and fade-out the game uses for music; the fade volume is updated
// after every refill.
//
// The main thread (play, stop, fades, volume) and the worker (refill, fade
// update) meet only under the stream's lock.  Stop joins the worker, so it
// is never called with the lock held.  Destruction stops and joins the
// worker before anything is closed; no thread is ever killed.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/threads/kr_thread.h"
#include "foundation/threads/signals.h"
#include "foundation/time/tick_count.h"
#include "sound/direct_sound.h"

// An auto-reset event: one waiter gets through each time it is set.
class AutoResetEvent : public KrSignal {
public:
    AutoResetEvent() { Attach(platform::CreateEvent(false, false)); }
};

class CStreamingSound : public CDirectSound, public KrThread {
public:
    static constexpr std::uint32_t kChunks = 16;
    static constexpr std::int32_t kFadeInStartVolume = -3333;

    // Takes the voice (one reference) and the file; the buffer holds
    // kChunks x chunk_size bytes and is filled from the start of the file.
    CStreamingSound(IDirectSoundBuffer* voice, std::unique_ptr<CSoundFile> file, std::uint32_t chunk_size);
    ~CStreamingSound() override;

    HRESULT Play(std::uint32_t priority, std::uint32_t flags, std::int32_t volume, std::int32_t pan) override;
    HRESULT Rewind() override;
    HRESULT SetVolume(std::int32_t volume) override;
    HRESULT Stop() override;
    CStreamingSound* AsStream() override { return this; }

    // Starts a fade-in (playing from the start at kFadeInStartVolume), or turns
    // a running fade round from its current level.  E_FAIL on a stream that
    // plays without a fade.
    HRESULT StreamFadeIn(bool loop, std::uint32_t ms);
    // Starts a fade-out, or turns a running fade round.  E_FAIL when not playing.
    HRESULT StreamFadeOut(std::uint32_t ms);

    struct FadeState {
        int direction = 0;  // 0 none, 1 in, -1 out
        std::uint32_t duration = 0;
        bool looping = false;
    };
    FadeState ReadFade();
    // The last volume set from outside the worker (0 = full).
    std::int32_t StreamVolume();
    std::uint32_t ChunkSize() const { return chunk_size_; }
    // The event the buffer's notifications set.
    platform::Handle NotifyEvent() const { return notify_.GetHandle(); }
    // Notifications the worker has handled since the stream was made.
    std::uint64_t RefillCount() const { return refills_.load(); }
    // Whether the worker is running.
    bool WorkerRunning() const { return !IsEmpty() && !IsSignaled(); }
    // Called on the worker once it has decided to leave, just before it
    // ends, outside the lock (tests use it to hold a leaving worker back).
    void SetWorkerLeavingHookForTest(std::function<void()> hook);

protected:
    void Run(const RSMRO& stop) override;

private:
    class Hold;
    // Under the lock: refills what has played (RefillChunks) and decides
    // whether the worker leaves (a failure, or the voice no longer plays).
    // True when it leaves; *hook then receives the leaving hook.
    bool Refill(const RSMRO& stop, std::function<void()>* hook);
    // Marks the worker as leaving and gives the leaving hook; the lock is
    // held.  Always true.
    bool Leave(std::function<void()>* hook);
    // Refills every chunk the play cursor has left since the last refill,
    // then moves the fade on; the lock is held.
    HRESULT RefillChunks(const RSMRO& stop);
    // Writes the next chunk from the file (or silence after its end) and
    // counts what has played; *stopped when the whole sound has played and
    // the voice was stopped.
    HRESULT RefillChunk(IDirectSoundBuffer* voice, bool* stopped);
    // Moves the fade on after a refill; the refill holds the lock.
    void UpdateFade();
    bool StopRequested(const RSMRO& stop) const { return stop.IsSignaled(); }

    MXLOCK lock_;
    bool looping_ = false;
    KrTickCount fade_timer_;
    std::uint32_t fade_duration_ = 0;
    int fade_direction_ = 0;
    std::int32_t stream_volume_ = 0;
    AutoResetEvent notify_;
    std::uint32_t last_play_position_ = 0;
    std::uint64_t total_played_ = 0;
    std::uint32_t chunk_size_;
    std::uint32_t next_write_offset_ = 0;
    bool ended_ = false;
    std::atomic<std::uint64_t> refills_{0};
    std::function<void()> leaving_hook_;
    // Set by the worker, under the lock, once it has decided to end: it
    // still runs but handles no more notifications.
    bool worker_leaving_ = false;
};

// Makes the stream for the file (chunk_size bytes a chunk) and gives it to the handle.
HRESULT CreateStreamingSound(SoundHandle* handle, std::unique_ptr<CSoundFile>& file, IDirectSound* device,
                             std::uint32_t chunk_size);

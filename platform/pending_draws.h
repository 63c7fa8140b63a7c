#pragma once
// Internal to the stand-ins: draws made into a surface later than asked.
// The software 3D device records a frame's draws and makes them all at once
// (in bands, on every core); before anything else reads or writes any
// surface's memory (a lock, a blit, a flip, a device context, a read-back)
// the surface calls SettlePendingDraws, so whoever looks sees every draw
// asked for before, as if each had been made at once.

#include <atomic>
#include <thread>

namespace platform::ddraw {

class PendingDraws {
public:
    // Makes the draws held so far.  Called on the thread that recorded them.
    virtual void Settle() = 0;

    // The thread whose draws are held; none while nothing is held.
    std::atomic<std::thread::id> recordingThread;

protected:
    ~PendingDraws() = default;
};

// A holder of draws joins for its life.
void AddPendingDraws(PendingDraws* holder);
void RemovePendingDraws(PendingDraws* holder);

// Makes the draws held for the calling thread (draws of other threads wait
// for theirs).
void SettlePendingDraws();

}  // namespace platform::ddraw

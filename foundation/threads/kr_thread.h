#pragma once
// The worker-thread base: a thread that runs Run() until its stop event is
// set, started and stopped by its owner with time-outs.
//
// The worker and its owner talk through two manual-reset events: Run sets
// the started event (SignalStarted) once it is ready, and watches the stop
// event it is given.  A class derived from KrThread must stop its worker in
// its own destructor: by the time this base is destroyed the derived part
// the worker runs in is already gone.

#include <cstdint>

#include "foundation/threads/signals.h"

class KrThread : public KrSignal {  // the signal is the thread handle
public:
    // Exit status of the process when a guarded worker faults (a foundation
    // error, a hardware fault or an exception escaping Run).
    static constexpr int kWorkerFaultExitCode = 1;
    // How long destruction waits for a running worker by default.
    static constexpr std::uint32_t kDefaultDestroyTimeoutMs = 5000;

    KrThread();
    // A running worker is asked to stop and given the destroy time-out; one
    // that does not stop is left running (never killed) and reported on stderr.
    ~KrThread() override;

protected:
    // The worker's body, given the stop event.
    virtual void Run(const RSMRO& stop) = 0;

public:
    // Starts the worker and waits up to timeout_ms for its started event.
    // False when a worker is still running (it is left alone), when the thread
    // cannot be created, or when the started event is not set in time (the
    // worker then keeps running).
    virtual bool Start(std::uint32_t timeout_ms);
    // Sets the stop event; true when the worker has ended within timeout_ms
    // (at once when there never was one).
    virtual bool Stop(std::uint32_t timeout_ms);

    std::uint32_t GetThreadId() const { return thread_id_; }
    void SetDestroyTimeout(std::uint32_t timeout_ms) { destroy_timeout_ms_ = timeout_ms; }

protected:
    // Called by Run once the worker is ready.
    void SignalStarted() { started_.Set(); }

private:
    struct Launch;
    static std::uint32_t ThreadProc(void* launch);

    std::uint32_t thread_id_ = 0;
    RSMRO started_;
    RSMRO stop_;
    std::uint32_t destroy_timeout_ms_ = kDefaultDestroyTimeoutMs;
};

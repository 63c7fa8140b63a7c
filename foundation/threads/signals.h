#pragma once
// Owners of kernel handles: the signal base, unnamed mutexes, the mutex with a
// wait time-out, manual-reset events, and the process-wide formatting mutex.

#include <cstdint>

#include "platform/kernel.h"

// Owns one kernel handle (null when empty) and closes it when destroyed.
// Copies hold their own duplicate of the handle, so a copy keeps working after
// the original is gone.
class KrSignal {
public:
    // Results of the waits with message wake-up.
    enum WaitResult : int {
        kTimeout = 0,
        kSignaled = 1,
        kSecondSignaled = 2,
        kMessage = 3,
        kFailed = 4,
    };

    KrSignal() = default;
    // Duplicates the handle (when not null); the caller keeps its own.
    explicit KrSignal(platform::Handle handle);
    KrSignal(const KrSignal& other);
    // Closes the own handle, then duplicates the other's (empty when it is empty).
    KrSignal& operator=(const KrSignal& other);
    virtual ~KrSignal();

    platform::Handle GetHandle() const { return handle_; }
    bool IsEmpty() const { return handle_ == nullptr; }

    // A zero time-out wait: true only when the object is signalled (a thread: it has ended).
    bool IsSignaled() const;
    // True only when the object is signalled within the time-out.
    bool Wait(std::uint32_t timeout_ms) const;
    // Waits without time-out for the handle or a message in the thread's queue:
    // kSignaled, kMessage, kTimeout or kFailed.
    int WaitOrMessage() const;
    // Waits for either handle or a message: kSignaled (this one), kSecondSignaled,
    // kMessage, kTimeout or kFailed.  An empty second signal is ignored.
    int WaitEitherOrMessage(const KrSignal& second) const;

protected:
    // Takes ownership of a fresh handle without duplicating it.
    void Attach(platform::Handle owned);
    void Close();

private:
    platform::Handle handle_ = nullptr;
};

// An unnamed mutex, created not owned.  The owning thread may take it again.
class MUTEX : public KrSignal {
public:
    MUTEX();
};

// A mutex with a wait time-out.
class MXLOCK : public MUTEX {
public:
    explicit MXLOCK(std::uint32_t timeout_ms = platform::INFINITE) : timeout_ms_(timeout_ms) {}

    // Waits up to the time-out; true only when the mutex was acquired.  An
    // abandoned mutex counts as failure (the caller then owns it all the same).
    bool Lock();
    void Unlock();

    std::uint32_t GetTimeout() const { return timeout_ms_; }

private:
    std::uint32_t timeout_ms_;
};

// An unnamed manual-reset event, created not signalled.
class SMRO : public KrSignal {
public:
    SMRO();
    bool Set();
    bool Reset();
};

class RSMRO : public SMRO {};

// The process-wide mutex around printf-style formatting (time-out 20000 ms).
// Created on first use and kept for the whole run.
MXLOCK& GetFormatMutex();

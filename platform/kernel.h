#pragma once
// Kernel objects: unnamed mutexes, events and threads behind handles, handle
// duplication, and waits with their results.
//
// A handle names one object; duplicating gives a second handle on the same
// object, which lives until its last handle is closed (a running thread keeps
// its own object alive).  Failed calls set the thread's last-error value.
//
// Waits with message wake-up also return when the thread's message queue
// reports a new arrival.  Whoever delivers messages to a thread (the window
// layer, or a test) calls PostMessageArrival for that thread.

#include <cstdint>

namespace platform {

struct HandleSlot;
using Handle = HandleSlot*;

inline constexpr std::uint32_t INFINITE = 0xFFFFFFFFu;

// Wait results.  A wait on several handles adds the index of the first
// signalled (or abandoned) one; a message wake-up answers WAIT_OBJECT_0 + count.
inline constexpr std::uint32_t WAIT_OBJECT_0 = 0;
inline constexpr std::uint32_t WAIT_ABANDONED = 0x80;
inline constexpr std::uint32_t WAIT_TIMEOUT = 258;
inline constexpr std::uint32_t WAIT_FAILED = 0xFFFFFFFFu;

// Wake mask for any input or message.
inline constexpr std::uint32_t QS_ALLINPUT = 0x04FF;

// Exit code of a thread that is still running.
inline constexpr std::uint32_t STILL_ACTIVE = 259;

// A mutex the owning thread may take again (it must release it as often).
// Ending a thread that owns it abandons it: the next wait takes it and
// reports WAIT_ABANDONED + index.
Handle CreateMutex(bool initially_owned);
bool ReleaseMutex(Handle mutex);  // fails (ERROR_NOT_OWNER) unless the caller owns it

// An event; a manual-reset event stays set until reset, an auto-reset event
// lets one waiter through and clears itself.
Handle CreateEvent(bool manual_reset, bool initially_set);
bool SetEvent(Handle event);
bool ResetEvent(Handle event);

// Starts a thread at once on proc(arg).  The thread's handle is signalled
// when proc returns; its exit code is proc's result.
using ThreadProc = std::uint32_t (*)(void* arg);
Handle BeginThread(ThreadProc proc, void* arg, std::uint32_t* thread_id);
bool GetExitCodeThread(Handle thread, std::uint32_t* exit_code);
std::uint32_t GetCurrentThreadId();

// A second handle on the same object (same access, not inheritable).
bool DuplicateHandle(Handle source, Handle* target);
bool CloseHandle(Handle handle);

std::uint32_t WaitForSingleObject(Handle handle, std::uint32_t timeout_ms);
std::uint32_t WaitForMultipleObjects(std::uint32_t count, const Handle* handles, std::uint32_t timeout_ms);

// Waits for any handle, or for a message arriving in the calling thread's
// queue when wake_mask is not 0.  Reporting an arrival consumes it.
std::uint32_t MsgWaitForMultipleObjects(std::uint32_t count, const Handle* handles, std::uint32_t timeout_ms,
                                        std::uint32_t wake_mask);

// Tells the thread with this id that a message arrived in its queue.
void PostMessageArrival(std::uint32_t thread_id);

}  // namespace platform

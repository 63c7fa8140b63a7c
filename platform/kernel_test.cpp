/*
 * Exercises the kernel objects end to end: events, mutexes, threads, duplicated handles and waits,
 * with gtest. Most tests wait with a timeout of 0 to read an object's state without blocking, and
 * use INFINITE where the object is already signalled or another thread is sure to signal it.
 * Helper threads are joined, or waited for through their handle, before their results are checked.
 * Handles sit in a scope guard except where a test closes them itself.
 */
#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/last_error.h"

namespace platform {
namespace {

// Closes a handle at the end of a scope.
struct Owned {
    // May be null, for instance when creation failed; the destructor then closes nothing.
    Handle h;
    explicit Owned(Handle handle) : h(handle) {}
    ~Owned() {
        if (h) CloseHandle(h);
    }
    // Lets the guard be passed straight to the kernel calls. The guard keeps ownership, so the
    // handle must not be closed by hand as well.
    operator Handle() const { return h; }
};

TEST(Kernel, AManualResetEventStaysSetUntilReset) {
    Owned e(CreateEvent(true, false));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(SetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    // The wait before did not clear the event; if it had, this one would hang instead of
    // returning.
    EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(ResetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 1), WAIT_TIMEOUT);
}

TEST(Kernel, AnAutoResetEventLetsOneWaitThrough) {
    Owned e(CreateEvent(false, true));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    // The first wait used up the initial set, so a second one finds the event clear.
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
}

TEST(Kernel, AWaitEndsWhenAnotherThreadSetsTheEvent) {
    Owned e(CreateEvent(true, false));
    // Either order works: if the event is set before the wait begins, a manual-reset event is
    // still set when the wait looks.
    std::thread setter([&] { SetEvent(e); });
    EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
    setter.join();
}

TEST(Kernel, TheOwnerMayTakeAMutexAgainAndMustReleaseItAsOften) {
    Owned m(CreateMutex(false));
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ReleaseMutex(m));
    std::uint32_t other = WAIT_FAILED;
    // The attempt must come from another thread, since the owner would simply be let in again. Two
    // takes less one release leave the mutex held once.
    std::thread([&] { other = WaitForSingleObject(m, 1); }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT);  // still held once
    ASSERT_TRUE(ReleaseMutex(m));
    std::thread([&] {
        other = WaitForSingleObject(m, 0);
        // Released by the thread that took it; ending while still owning it would abandon the
        // mutex.
        ReleaseMutex(m);
    }).join();
    EXPECT_EQ(other, WAIT_OBJECT_0);
}

TEST(Kernel, OnlyTheOwnerReleasesAMutex) {
    Owned m(CreateMutex(true));
    bool released = true;
    std::uint32_t error = 0;
    std::thread([&] {
        released = ReleaseMutex(m);
        // The last-error value belongs to the thread whose call failed, so it is read here and
        // carried out.
        error = GetLastError();
    }).join();
    EXPECT_FALSE(released);
    EXPECT_EQ(error, ERROR_NOT_OWNER);
    EXPECT_TRUE(ReleaseMutex(m));
    // The single initial ownership is already given back, so even the former owner is refused.
    EXPECT_FALSE(ReleaseMutex(m));
}

TEST(Kernel, AMutexHeldByAnEndedThreadIsAbandoned) {
    Owned m(CreateMutex(false));
    // The thread ends without releasing, which is what abandons the mutex.
    std::thread([&] { WaitForSingleObject(m, 0); }).join();
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED);  // and now owned
    EXPECT_TRUE(ReleaseMutex(m));
    // Abandonment is reported to one wait only; after a normal release the next wait gets the
    // plain result.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
}

// Hands the pointer's number back as the exit code. The cast goes through uintptr_t because a
// pointer may be wider than 32 bits; 17 comes back as 17.
std::uint32_t ReturnArg(void* arg) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(arg)); }

std::uint32_t TakeMutexAndEnd(void* arg) {
    WaitForSingleObject(static_cast<Handle>(arg), 0);
    return 0;
}

TEST(Kernel, AThreadHandleIsSignalledWhenTheThreadEnds) {
    std::uint32_t id = 0;
    Owned t(BeginThread(&ReturnArg, reinterpret_cast<void*>(std::uintptr_t{17}), &id));
    ASSERT_NE(t.h, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    std::uint32_t code = 0;
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 17u);
}

TEST(Kernel, AMutexIsAbandonedBeforeItsThreadsHandleIsSignalled) {
    Owned m(CreateMutex(false));
    Owned t(BeginThread(&TakeMutexAndEnd, m.h, nullptr));
    // Once the thread's handle is signalled the mutex must already count as abandoned; otherwise
    // the zero timeout below could answer WAIT_TIMEOUT.
    ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED);
    ReleaseMutex(m);
}

TEST(Kernel, ARunningThreadReportsStillActive) {
    Owned gate(CreateEvent(true, false));
    Owned t(BeginThread(
        [](void* g) -> std::uint32_t {
            WaitForSingleObject(static_cast<Handle>(g), INFINITE);
            return 0;
        },
        gate.h, nullptr));
    std::uint32_t code = 0;
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    // The thread cannot have ended yet, because its gate is not set until further down.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
    SetEvent(gate);
    // Waiting here keeps the gate's handle open until the thread has finished with it.
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
}

TEST(Kernel, ADuplicateOutlivesTheOriginalHandle) {
    // Plain handles, because the test closes both itself and a guard would close them twice.
    Handle original = CreateEvent(true, false);
    Handle copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(original, &copy));
    EXPECT_NE(copy, original);
    ASSERT_TRUE(CloseHandle(original));
    EXPECT_TRUE(SetEvent(copy));
    EXPECT_EQ(WaitForSingleObject(copy, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(copy));
}

TEST(Kernel, ClosedOrNullHandlesFail) {
    Handle h = CreateEvent(true, false);
    ASSERT_TRUE(CloseHandle(h));
    // Cleared first, so that the code read below must come from the failed wait.
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}

TEST(Kernel, AWaitOnSeveralHandlesNamesTheFirstThatIsSignalled) {
    Owned a(CreateEvent(true, false));
    Owned b(CreateEvent(true, false));
    Handle both[2] = {a, b};
    EXPECT_EQ(WaitForMultipleObjects(2, both, 0), WAIT_TIMEOUT);
    SetEvent(b);
    EXPECT_EQ(WaitForMultipleObjects(2, both, INFINITE), WAIT_OBJECT_0 + 1);
    SetEvent(a);
    // Both events are set now, b still from before, and the lower index wins: 0 rather than 1.
    EXPECT_EQ(WaitForMultipleObjects(2, both, INFINITE), WAIT_OBJECT_0);
}

TEST(Kernel, AMessageArrivalWakesAMessageWaitOnce) {
    Owned e(CreateEvent(true, false));
    Handle h = e;
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &h, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    PostMessageArrival(GetCurrentThreadId());
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);  // plain waits ignore messages
    // The arrival was posted before this wait began and is kept for it. With one handle the
    // message result is 0 + 1, one past the last handle index.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &h, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &h, 0, QS_ALLINPUT), WAIT_TIMEOUT);  // consumed
    PostMessageArrival(GetCurrentThreadId());
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &h, 0, 0), WAIT_TIMEOUT);  // no wake mask: not asked for
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &h, 0, QS_ALLINPUT), WAIT_OBJECT_0 + 1);  // kept for a wait that asks
}

TEST(Kernel, AMessagePostedFromAnotherThreadWakesTheWaiter) {
    Owned e(CreateEvent(true, false));
    Handle h = e;
    // Zero means the waiter has not yet published its id. It is atomic because this thread polls
    // it while the other writes it.
    std::atomic<std::uint32_t> waiter_id{0};
    std::uint32_t result = WAIT_FAILED;
    std::thread waiter([&] {
        waiter_id = GetCurrentThreadId();
        result = MsgWaitForMultipleObjects(1, &h, INFINITE, QS_ALLINPUT);
    });
    while (waiter_id == 0) std::this_thread::yield();
    // The waiter may not have entered its wait yet; a stored arrival ends the wait in either
    // order.
    PostMessageArrival(waiter_id);
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0 + 1);
}

}  // namespace
}  // namespace platform

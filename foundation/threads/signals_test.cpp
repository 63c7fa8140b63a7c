/*
 * Checks handle ownership and wait results on real events and mutexes. Copies must survive their
 * originals, a caller's raw handle must stay open, and the message waits must tell which source
 * woke them. The mutex tests use second threads, because the owning thread can lock again without
 * waiting; other events or joins fix the order, so the results do not depend on scheduling.
 */
#include "foundation/threads/signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

TEST(KrSignal, AnEmptySignalIsNeverSignalled) {
    KrSignal empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.IsSignaled());
    EXPECT_FALSE(empty.Wait(0));
    // The null handle is passed through without duplication, giving an empty signal.
    EXPECT_EQ(KrSignal(nullptr).GetHandle(), nullptr);
}

TEST(KrSignal, ACopyOutlivesItsOriginal) {
    auto original = std::make_unique<SMRO>();
    KrSignal copy(*original);
    EXPECT_NE(copy.GetHandle(), original->GetHandle());
    original->Set();
    // Closes only the original's handle; the event object lives on while the copy holds another.
    original.reset();
    EXPECT_TRUE(copy.IsSignaled());
    // Cannot block: the manual-reset event stayed set after the check above.
    EXPECT_TRUE(copy.Wait(platform::INFINITE));
}

TEST(KrSignal, ConstructionFromAHandleDuplicatesIt) {
    // Created already signalled, so the duplicate can be recognised by its state.
    platform::Handle raw = platform::CreateEvent(true, true);
    {
        KrSignal signal(raw);
        EXPECT_NE(signal.GetHandle(), raw);
        EXPECT_TRUE(signal.IsSignaled());
    }
    EXPECT_TRUE(platform::CloseHandle(raw));  // ours was not closed by the signal
}

TEST(KrSignal, AssignmentReplacesTheHandle) {
    SMRO set_event;
    set_event.Set();
    SMRO other;
    KrSignal signal(other);
    EXPECT_FALSE(signal.IsSignaled());
    // Closes only the signal's own duplicate; other keeps its handle.
    signal = set_event;
    EXPECT_TRUE(signal.IsSignaled());
    signal = KrSignal();
    EXPECT_TRUE(signal.IsEmpty());
    signal = signal;  // self-assignment keeps it as it is
    EXPECT_TRUE(signal.IsEmpty());
}

TEST(KrSignal, WaitOrMessageReportsTheSignalOrAMessage) {
    SMRO event;
    // Posted to this very thread beforehand, so the wait without time-out has something to return
    // for.
    platform::PostMessageArrival(platform::GetCurrentThreadId());
    EXPECT_EQ(event.WaitOrMessage(), KrSignal::kMessage);
    event.Set();
    EXPECT_EQ(event.WaitOrMessage(), KrSignal::kSignaled);
    // An empty signal makes the wait fail at once instead of blocking for ever.
    EXPECT_EQ(KrSignal().WaitOrMessage(), KrSignal::kFailed);
}

TEST(KrSignal, WaitEitherOrMessageNamesWhichOneFired) {
    SMRO first, second;
    second.Set();
    EXPECT_EQ(first.WaitEitherOrMessage(second), KrSignal::kSecondSignaled);
    // Both are now set, and the first handle takes precedence.
    first.Set();
    EXPECT_EQ(first.WaitEitherOrMessage(second), KrSignal::kSignaled);
    // Both events are cleared so that only the message can end the next wait.
    first.Reset();
    second.Reset();
    platform::PostMessageArrival(platform::GetCurrentThreadId());
    EXPECT_EQ(first.WaitEitherOrMessage(second), KrSignal::kMessage);
    first.Set();
    EXPECT_EQ(first.WaitEitherOrMessage(KrSignal()), KrSignal::kSignaled);  // empty second: WaitOrMessage
}

TEST(KrSignal, ASecondSignalSetFromAnotherThreadWakesTheWaiter) {
    SMRO first, second;
    // The setter may run before or during the wait; the event stays set, so the wake-up cannot be
    // missed.
    std::thread setter([&] { second.Set(); });
    EXPECT_EQ(first.WaitEitherOrMessage(second), KrSignal::kSecondSignaled);
    setter.join();
}

TEST(MXLOCK, TheOwnerMayLockAgain) {
    MXLOCK lock(10);
    ASSERT_TRUE(lock.Lock());
    ASSERT_TRUE(lock.Lock());
    lock.Unlock();
    // Starts true, so the false below must come from the failed Lock.
    bool other = true;
    std::thread([&] { other = lock.Lock(); }).join();
    EXPECT_FALSE(other);  // still held once: the other thread times out
    // The second Unlock matches the second Lock and frees the mutex for the other thread.
    lock.Unlock();
    std::thread([&] {
        other = lock.Lock();
        lock.Unlock();
    }).join();
    EXPECT_TRUE(other);
}

TEST(MXLOCK, ATimeOutIsReportedAsFalse) {
    MXLOCK lock(1);
    SMRO held, done;
    std::thread holder([&] {
        lock.Lock();
        held.Set();
        done.Wait(platform::INFINITE);
        lock.Unlock();
    });
    // Makes sure the holder owns the mutex before Lock is tried here; done then keeps it owned
    // until the time-out has been seen.
    held.Wait(platform::INFINITE);
    EXPECT_FALSE(lock.Lock());
    done.Set();
    holder.join();
    EXPECT_TRUE(lock.Lock());
    lock.Unlock();
}

TEST(MXLOCK, AnAbandonedMutexCountsAsFailure) {
    MXLOCK lock(0);
    std::thread([&] { lock.Lock(); }).join();  // ends without unlocking
    // The wait reports the abandoned state, which Lock does not count as success although
    // ownership passes to this thread.
    EXPECT_FALSE(lock.Lock());
    lock.Unlock();  // the failed lock owns it all the same
    // The abandoned state was reported once, so after the Unlock the mutex locks normally.
    EXPECT_TRUE(lock.Lock());
    lock.Unlock();
}

TEST(GetFormatMutex, IsOneMutexWithA20SecondTimeOut) {
    EXPECT_EQ(&GetFormatMutex(), &GetFormatMutex());
    EXPECT_EQ(GetFormatMutex().GetTimeout(), 20000u);
    ASSERT_TRUE(GetFormatMutex().Lock());
    GetFormatMutex().Unlock();
}

}  // namespace

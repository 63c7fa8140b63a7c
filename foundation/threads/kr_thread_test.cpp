/*
 * Runs KrThread against real worker threads through start, refused second start, restart, stop,
 * time-outs, destruction and faults. Small derived classes each give Run one behaviour, and the
 * tests watch the outcome through the thread handle, the thread id and the exit code. Worker
 * classes that rely on their own stop call Stop in their destructors, while two leave that to the
 * base on purpose. The fault tests run in a child process because the fault ends it, and they
 * depend on the stored TrapExceptions value, which a worker reads before Run.
 */
#include "foundation/threads/kr_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "foundation/errors/foundation_error.h"
#include "foundation/app/kr_reg.h"

namespace {

constexpr std::uint32_t kLong = 10000;  // never reached when the test passes

// Starts at once and runs until asked to stop.
class Worker : public KrThread {
public:
    // Stops before the runs member is destroyed, since Run writes to it. Stop returns at once if
    // no worker was started or it has already ended.
    ~Worker() override { Stop(kLong); }
    std::atomic<int> runs{0};

protected:
    void Run(const RSMRO& stop) override {
        // Counted before SignalStarted, so a test whose Start returned true already sees this run.
        ++runs;
        SignalStarted();
        stop.Wait(platform::INFINITE);
    }
};

// Never reports that it started; ends when stopped.
class Silent : public KrThread {
public:
    ~Silent() override { Stop(kLong); }

protected:
    // Without SignalStarted, Start waits out its whole time-out and returns false although the
    // thread exists.
    void Run(const RSMRO& stop) override { stop.Wait(platform::INFINITE); }
};

// Ends by itself once started.
class OneShot : public KrThread {
public:
    ~OneShot() override { Stop(kLong); }

protected:
    // Start may return before the thread has fully ended, so a test must wait on the handle before
    // starting again.
    void Run(const RSMRO&) override { SignalStarted(); }
};

TEST(KrThread, StartsAndStops) {
    Worker w;
    EXPECT_TRUE(w.IsEmpty());
    ASSERT_TRUE(w.Start(kLong));
    EXPECT_NE(w.GetThreadId(), 0u);
    EXPECT_FALSE(w.IsSignaled());
    EXPECT_TRUE(w.Stop(kLong));
    EXPECT_TRUE(w.IsSignaled());
    // Preset to a value the worker does not return, so the 0 below must come from ThreadProc.
    std::uint32_t code = 99;
    ASSERT_TRUE(platform::GetExitCodeThread(w.GetHandle(), &code));
    EXPECT_EQ(code, 0u);
}

TEST(KrThread, StartingARunningThreadFailsAndLeavesItAlone) {
    Worker w;
    ASSERT_TRUE(w.Start(kLong));
    std::uint32_t id = w.GetThreadId();
    // Start checks for a live worker before it resets events or replaces the handle, so the id,
    // run count and thread stay as they were.
    EXPECT_FALSE(w.Start(kLong));
    EXPECT_EQ(w.GetThreadId(), id);
    EXPECT_EQ(w.runs, 1);
    EXPECT_FALSE(w.IsSignaled());
    EXPECT_TRUE(w.Stop(kLong));
}

TEST(KrThread, StoppingANeverStartedThreadSucceeds) {
    Worker w;
    // With an empty handle Stop returns true before any wait, so even a zero time-out succeeds.
    EXPECT_TRUE(w.Stop(0));
}

TEST(KrThread, AStartThatIsNeverReportedTimesOutWhileTheWorkerRuns) {
    Silent s;
    EXPECT_FALSE(s.Start(1));
    // The handle is attached before Start waits for the started event, so a timed-out Start still
    // leaves a worker to stop.
    EXPECT_FALSE(s.IsEmpty());
    EXPECT_FALSE(s.IsSignaled());  // still running
    EXPECT_TRUE(s.Stop(kLong));
}

TEST(KrThread, AnEndedThreadCanBeStartedAgain) {
    OneShot o;
    ASSERT_TRUE(o.Start(kLong));
    // Start refuses while the old thread is unsignalled, so its end must be seen first.
    ASSERT_TRUE(o.Wait(kLong));
    std::uint32_t first = o.GetThreadId();
    ASSERT_TRUE(o.Start(kLong));
    EXPECT_NE(o.GetThreadId(), first);
    EXPECT_TRUE(o.Wait(kLong));
}

TEST(KrThread, AStopTimeOutIsReportedAsFalse) {
    // Declared before busy, so it is destroyed after the worker that waits on it has been stopped.
    SMRO release;
    class Busy : public KrThread {
    public:
        explicit Busy(SMRO& r) : release_(r) {}
        ~Busy() override { Stop(kLong); }

    protected:
        void Run(const RSMRO&) override {
            SignalStarted();
            release_.Wait(platform::INFINITE);
        }

    private:
        SMRO& release_;
    } busy(release);
    ASSERT_TRUE(busy.Start(kLong));
    // Run ignores the stop event, so one millisecond passes with the thread alive; the second Stop
    // succeeds only because release is set in between.
    EXPECT_FALSE(busy.Stop(1));
    release.Set();
    EXPECT_TRUE(busy.Stop(kLong));
}

// Ignores its stop event; after SignalStarted it touches nothing of its
// object, so it may outlive it.
class Stubborn : public KrThread {
public:
    explicit Stubborn(const SMRO& release) : release_(release) {}

protected:
    void Run(const RSMRO&) override {
        // Duplicated before SignalStarted, while Start still keeps the owner from destroying the
        // object. From then on the worker needs only this local handle.
        KrSignal release(release_);
        SignalStarted();
        release.Wait(platform::INFINITE);
    }

private:
    const SMRO& release_;
};

TEST(KrThread, DestructionLeavesAWorkerThatWillNotStopRunningAndSaysSo) {
    SMRO release;
    KrSignal thread;
    ::testing::internal::CaptureStderr();
    {
        Stubborn s(release);
        ASSERT_TRUE(s.Start(kLong));
        // Copies just the thread handle, so the worker can still be observed after s is gone.
        thread = s;
        // Stubborn has no Stop in its destructor, so the base destructor does the waiting, and
        // this value appears in its message.
        s.SetDestroyTimeout(1);
    }
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("did not stop within 1 ms"), std::string::npos) << err;
    EXPECT_FALSE(thread.IsSignaled());  // not killed
    // The worker's duplicate refers to the same event, so setting it here lets the thread end
    // normally with code 0.
    release.Set();
    EXPECT_TRUE(thread.Wait(kLong));
    std::uint32_t code = 99;
    ASSERT_TRUE(platform::GetExitCodeThread(thread.GetHandle(), &code));
    EXPECT_EQ(code, 0u);
}

TEST(KrThread, DestructionStopsAWorkerThatListens) {
    KrSignal thread;
    {
        class Plain : public KrThread {
        protected:
            void Run(const RSMRO& stop) override {
                SignalStarted();
                stop.Wait(platform::INFINITE);  // the stop event outlives the object
            }
        } p;
        // A true result means Run has already been entered, so the virtual call is over before the
        // Plain part is destroyed.
        ASSERT_TRUE(p.Start(kLong));
        thread = p;
    }
    // The base destructor set the stop event and waited, by default up to 5000 ms, so the thread
    // has ended by here.
    EXPECT_TRUE(thread.IsSignaled());
}

TEST(KrThread, TheFaultSwitchIsCreatedOnFirstStart) {
    {
        KrReg wendrix("Wendrix");
        wendrix.DeleteValue("TrapExceptions");
    }
    Worker w;
    // The switch is read, and written when absent, before Run is called; a successful Start
    // therefore means the value exists.
    ASSERT_TRUE(w.Start(kLong));
    ASSERT_TRUE(w.Stop(kLong));
    KrReg wendrix("Wendrix");
    std::uint32_t trap = 0;
    EXPECT_TRUE(wendrix.ReadDword("TrapExceptions", trap));
    EXPECT_EQ(trap, 1u);
}

class Faulty : public KrThread {
public:
    ~Faulty() override { Stop(kLong); }

protected:
    void Run(const RSMRO&) override {
        SignalStarted();
        // Raised after SignalStarted, so the owner gets past Start and is waiting on the thread
        // when the fault occurs.
        RaiseFoundationError("!!! WORKER BROKE !!!", "Faulty::Run", "");
    }
};

TEST(KrThreadDeathTest, AGuardedWorkerFaultEndsTheProcessWithAFailure) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The text before the message is the end of the heading ReportWorkerFault prints. Reaching
    // _Exit(0) would give status 0 and fail the test.
    EXPECT_EXIT(
        {
            Faulty f;
            f.Start(kLong);
            f.Wait(kLong);
            std::_Exit(0);  // not reached: the worker ends the process first
        },
        ::testing::ExitedWithCode(KrThread::kWorkerFaultExitCode), "worker thread: !!! WORKER BROKE !!!");
}

class Throwing : public KrThread {
public:
    ~Throwing() override { Stop(kLong); }

protected:
    void Run(const RSMRO&) override {
        SignalStarted();
        // Throws a plain string rather than a foundation error, to show that the guard also
        // handles exceptions of other types.
        throw "worker threw";
    }
};

TEST(KrThreadDeathTest, AnExceptionEscapingAGuardedWorkerEndsTheProcessWithAFailure) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Throwing t;
            t.Start(kLong);
            t.Wait(kLong);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(KrThread::kWorkerFaultExitCode), "worker thread: worker threw");
}

TEST(KrThreadDeathTest, WithTheSwitchOffAWorkerFaultGoesToTheProcessHandler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    KrReg wendrix("Wendrix");
    // Zero makes ThreadProc call Run directly, so the expected heading is not the one
    // ReportWorkerFault prints.
    ASSERT_TRUE(wendrix.WriteDword(0, "TrapExceptions"));
    EXPECT_DEATH(
        {
            Faulty f;
            f.Start(kLong);
            f.Wait(kLong);
        },
        "Unrecoverable Error: !!! WORKER BROKE !!!");
    // The stored value outlasts this test, so the guard is switched back on for later workers.
    wendrix.WriteDword(1, "TrapExceptions");
}

}  // namespace

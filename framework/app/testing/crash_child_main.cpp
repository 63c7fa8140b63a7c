// A program that crashes on purpose, for the crash catcher's tests.
//
//   crash_child worker    a bad access on a worker thread
//   crash_child loader    a bad access in the application's loading thread
//   crash_child throw     an exception escapes a worker thread
//   crash_child divide    an integer division by zero on a worker thread
//   crash_child after-a-write
//                         a bad access on a worker thread while a slow write
//                         of "queued.txt" in the current folder is queued
//
// After the mode: "details" publishes the application's details first, and
// "--in <folder>" makes the folder the current one, "--report-to <folder>"
// sends the report there.  Anything else exits
// with 2 (the catcher never took part).

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "framework/app/crash_catcher.h"
#include "framework/app/pyxa_app_base.h"
#include "platform/crash_handoff.h"
#include "platform/files.h"
#include "platform/write_behind.h"

namespace {

// Real hardware faults, which the sanitizers' own checks (null stores,
// division by zero) do not catch first: an unmapped address that is not
// null, and the processor's own division.
int* volatile g_nowhere = reinterpret_cast<int*>(std::uintptr_t{16});
volatile int g_zero = 0;
volatile int g_quotient = 0;

__attribute__((noinline)) void CrashWithBadAccess() { *g_nowhere = 42; }

__attribute__((noinline)) void CrashWithDivision() {
#if defined(__x86_64__)
    int quotient = 7;
    const int divisor = g_zero;
    asm volatile("cltd\n\tidivl %1" : "+a"(quotient) : "r"(divisor) : "edx");
    g_quotient = quotient;
#else
    g_quotient = 7 / g_zero;
#endif
}

__attribute__((noinline)) void CrashWithThrow() { throw std::runtime_error("thrown on purpose"); }

// Keeps the frame of the function it ends in the stack at every
// optimisation level: with code after the call, the call cannot become a
// jump (a sibling call) that replaces the caller's frame.
#define KEEP_FRAME() asm volatile("" ::: "memory")

class LoadingApp : public Pyxa::PyxaAppBase {
public:
    // The test looks for this frame in the report's stack.
    __attribute__((noinline)) void RunLoadingTasks() override {
        CrashWithBadAccess();
        KEEP_FRAME();
    }
};

template <typename Body>
void OnWorker(Body body) {
    std::thread worker(body);
    worker.join();
}

}  // namespace

int main(int argc, char** argv) {
    Pyxa::EnsureCrashCatcher();
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "details") == 0) {
            Pyxa::PublishCrashReportDetails("Product: Crash Child\nVersion: 1.0", "Video driver: none");
        } else if (std::strcmp(argv[i], "--in") == 0 && i + 1 < argc) {
            if (!platform::SetCurrentFolder(argv[++i])) return 3;
        } else if (std::strcmp(argv[i], "--report-to") == 0 && i + 1 < argc) {
            platform::SetCrashReportFolder(argv[++i]);
        }
    }
    if (mode == "worker") OnWorker(&CrashWithBadAccess);
    if (mode == "after-a-write") {
        platform::SetWriteBehind(true);
        platform::QueueWrite("queued.txt", [] {
            std::this_thread::sleep_for(std::chrono::seconds(1));  // a slow disk
            std::ofstream("queued.txt") << "written";
        });
        OnWorker(&CrashWithBadAccess);
    }
    if (mode == "divide") OnWorker(&CrashWithDivision);
    if (mode == "throw") OnWorker(&CrashWithThrow);
    if (mode == "loader") {
        LoadingApp app;
        app.LaunchLoader();
        app.JoinLoader();
    }
    return 2;
}

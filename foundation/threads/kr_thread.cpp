#include "foundation/threads/kr_thread.h"

#include <cstdio>
#include <memory>

#include "foundation/errors/fatal_error.h"
#include "foundation/errors/foundation_error.h"
#include "foundation/app/kr_reg.h"
#include "platform/process.h"

// What a new worker receives: its object and its own handle on the stop
// event, which stays valid even if the object is destroyed first.
struct KrThread::Launch {
    KrThread* self;
    RSMRO stop;
};

namespace {

// Whether workers run under the fault guard: "TrapExceptions" under the
// "Wendrix" key, written as 1 when absent.
bool TrapExceptions() {
    KrReg reg("Wendrix");
    std::uint32_t trap = 1;
    if (!reg.ReadDword("TrapExceptions", trap)) {
        trap = 1;
        reg.WriteDword(trap, "TrapExceptions");
    }
    return trap != 0;
}

// A fault the guard accepted on a worker: reported, and the process ends
// with a failure status at once (no dialog).
[[noreturn]] void ReportWorkerFault() {
    const char* heading = "Unrecoverable error in a worker thread";
    FatalErrorInfo info;
    if (Kr::GetCapturedFoundationError(&info)) {
        Kr::PrintFatalError(info, heading);
    } else {
        const char* message = Kr::GetFatalMessage();
        std::fprintf(stderr, "%s: %s\n", heading, message ? message : "unknown fault");
        std::fflush(stderr);
    }
    platform::EndProcessNow(KrThread::kWorkerFaultExitCode);
}

}  // namespace

KrThread::KrThread() = default;

KrThread::~KrThread() {
    if (IsEmpty() || IsSignaled()) return;
    if (!Stop(destroy_timeout_ms_)) {
        std::fprintf(stderr, "KrThread: worker thread %u did not stop within %u ms; it is left running\n",
                     thread_id_, destroy_timeout_ms_);
        std::fflush(stderr);
    }
}

bool KrThread::Start(std::uint32_t timeout_ms) {
    if (!IsEmpty() && !IsSignaled()) return false;
    stop_.Reset();
    started_.Reset();
    Close();
    auto launch = std::make_unique<Launch>(Launch{this, stop_});
    std::uint32_t id = 0;
    platform::Handle thread = platform::BeginThread(&KrThread::ThreadProc, launch.get(), &id);
    if (thread == nullptr) return false;
    launch.release();  // the worker owns it now
    Attach(thread);
    thread_id_ = id;
    return started_.Wait(timeout_ms);
}

bool KrThread::Stop(std::uint32_t timeout_ms) {
    if (IsEmpty()) return true;
    stop_.Set();
    return Wait(timeout_ms);
}

std::uint32_t KrThread::ThreadProc(void* launch_arg) {
    std::unique_ptr<Launch> launch(static_cast<Launch*>(launch_arg));
    if (TrapExceptions()) {
        KrThread* self = launch->self;
        const RSMRO& stop = launch->stop;
        Kr::RunUnderFatalErrorGuards(
            [self, &stop] {
                self->Run(stop);
                return 0;
            },
            &ReportWorkerFault);
    } else {
        launch->self->Run(launch->stop);
    }
    return 0;
}

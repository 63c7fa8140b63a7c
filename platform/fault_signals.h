#pragma once
// Hardware faults (bad memory access, bad instruction, arithmetic traps,
// breakpoints) as the program sees them: one shared handler for the signals
// SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGTRAP, running on an alternate stack
// so that a stack overflow reaches it too.
//
// The handler hands the fault to the innermost FaultCatcher of the thread
// that faulted; a thread without one (or whose catchers all pass) goes to the
// process's unguarded catcher, the seam for the crash catcher.  When nobody
// takes the fault the signal's default action follows (the process ends).
//
// Catchers run inside the signal handler: they may only record the fault
// and leave by siglongjmp to a frame of their own thread; anything that
// shows a window happens after that jump, or in another process.

#include <csignal>
#include <cstdint>

namespace platform {

struct FaultSignal {
    int signal_number = 0;
    int code = 0;                              // si_code
    std::uintptr_t instruction_address = 0;    // the faulting instruction
    std::uintptr_t data_address = 0;           // si_addr
    std::uintptr_t stack_pointer = 0;          // the faulting thread's, 0 when unknown
    const void* machine_context = nullptr;     // the thread's saved registers (crash_handoff.h reads them), or null
};

// Answers true when it takes the fault (it then leaves by siglongjmp and
// never returns), false to pass the fault on.
using FaultCatcher = bool (*)(const FaultSignal& fault, void* context);

// Installs the shared handler once per process and gives the calling thread
// an alternate signal stack (kept for the thread's life).  Cheap to call again.
void InstallFaultHandlers();

// Gives the calling thread an alternate signal stack when it has none.
void EnsureAlternateSignalStack();

// Routes faults of the calling thread to a catcher while the object lives.
// Catchers nest; the innermost one is asked first, then the outer ones.
// Installs the handlers and the thread's alternate stack.
class ScopedFaultCatcher {
public:
    ScopedFaultCatcher(FaultCatcher catcher, void* context);
    ~ScopedFaultCatcher();
    ScopedFaultCatcher(const ScopedFaultCatcher&) = delete;
    ScopedFaultCatcher& operator=(const ScopedFaultCatcher&) = delete;

private:
    FaultCatcher catcher_;
    void* context_;
    ScopedFaultCatcher* outer_;
    friend bool DispatchFault(const FaultSignal& fault);
};

// The catcher for faults no thread catcher takes (null: none).
void SetUnguardedFaultCatcher(FaultCatcher catcher, void* context);

// Offers a fault to the calling thread's catchers, then to the unguarded
// catcher; true when one took it.  The signal handler's core, callable by
// tests with a made-up fault.
bool DispatchFault(const FaultSignal& fault);

}  // namespace platform

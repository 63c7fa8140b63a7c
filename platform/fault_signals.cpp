/*
 * Turns hardware fault signals into calls of catchers. The handler packs signal, addresses and
 * registers into a FaultSignal and gives it to DispatchFault, which walks the faulting thread's
 * chain of ScopedFaultCatcher objects outwards and then tries the process-wide catcher. The
 * objects are themselves the links of that chain, so they must be destroyed on their own thread,
 * in the reverse order of their construction.
 */
#include "platform/fault_signals.h"

#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

// Head of the thread's chain. A link's outer_ is the head it replaced, so walking the chain inside
// the handler needs no lock and no allocation.
thread_local ScopedFaultCatcher* t_catcher = nullptr;
thread_local bool t_has_stack = false;

std::atomic<FaultCatcher> g_unguarded{nullptr};
std::atomic<void*> g_unguarded_context{nullptr};

std::uintptr_t InstructionAddress(void* context) {
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

std::uintptr_t StackPointer(void* context) {
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
    return static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_ESP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.sp);
#else
    (void)context;
    return 0;
#endif
}

void OnFaultSignal(int signal_number, siginfo_t* info, void* context) {
    FaultSignal fault;
    fault.signal_number = signal_number;
    fault.code = info ? info->si_code : 0;
    fault.data_address = info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
    fault.instruction_address = context ? InstructionAddress(context) : 0;
    fault.stack_pointer = context ? StackPointer(context) : 0;
    fault.machine_context = context;
    if (DispatchFault(fault)) return;  // a catcher that takes a fault never gets here
    // Nobody took it: the default action, once the handler returns and the
    // instruction runs again (or at once for a signal sent by someone).
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal_number, &fallback, nullptr);
    // A fault raised by the CPU has a positive si_code and strikes again when its instruction is
    // rerun. A signal sent by kill or raise has a code of zero or less and would not recur, and a
    // trap may resume past its instruction, so both are raised again. The signal stays blocked
    // until the handler returns and then takes the default action.
    if (info == nullptr || info->si_code <= 0 || signal_number == SIGTRAP) raise(signal_number);
}

std::once_flag g_install_once;

}  // namespace

void EnsureAlternateSignalStack() {
    if (t_has_stack) return;
    stack_t current{};
    // An alternate stack that the thread already has, whoever set it, is kept.
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) {
        t_has_stack = true;
        return;
    }
    // Kept for the thread's life (and beyond: a signal may still be running on it).
    const std::size_t size = 64 * 1024 + static_cast<std::size_t>(SIGSTKSZ);
    void* memory = std::malloc(size);
    if (memory == nullptr) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = size;
    stack.ss_flags = 0;
    if (sigaltstack(&stack, nullptr) == 0) {
        t_has_stack = true;
    } else {
        std::free(memory);
    }
}

void InstallFaultHandlers() {
    std::call_once(g_install_once, [] {
        for (int s : kFaultSignals) {
            struct sigaction action {};
            action.sa_sigaction = &OnFaultSignal;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            sigaction(s, &action, nullptr);
        }
    });
    // Handlers belong to the process but an alternate stack to a single thread, so this stays
    // outside the call_once.
    EnsureAlternateSignalStack();
}

ScopedFaultCatcher::ScopedFaultCatcher(FaultCatcher catcher, void* context)
    : catcher_(catcher), context_(context), outer_(t_catcher) {
    InstallFaultHandlers();
    t_catcher = this;
}

ScopedFaultCatcher::~ScopedFaultCatcher() { t_catcher = outer_; }

void SetUnguardedFaultCatcher(FaultCatcher catcher, void* context) {
    // The context is stored first, so a handler that loads the new catcher does not pair it with
    // the context from before.
    g_unguarded_context.store(context);
    g_unguarded.store(catcher);
    if (catcher) InstallFaultHandlers();
}

bool DispatchFault(const FaultSignal& fault) {
    for (ScopedFaultCatcher* c = t_catcher; c != nullptr; c = c->outer_) {
        if (c->catcher_ && c->catcher_(fault, c->context_)) return true;
    }
    FaultCatcher unguarded = g_unguarded.load();
    return unguarded != nullptr && unguarded(fault, g_unguarded_context.load());
}

}  // namespace platform

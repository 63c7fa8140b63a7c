/*
 * Takes an unrecoverable error from the raise to the end of the process. The raise copies its
 * texts into a record on its own stack and offers it to the thread's innermost guard, or else to
 * the process handler, with an abort behind both. Guards are chained through a thread-local
 * pointer and need no lock, while threads share the process handler, so it is read and set under a
 * mutex.
 */
#include "foundation/errors/foundation_error.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

thread_local FatalErrorGuard* t_guard = nullptr;

std::mutex& ProcessHandlerLock() {
    // Never deleted, so an error raised during static destruction still finds a live mutex.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

FatalErrorHandler& ProcessHandler() {
    static FatalErrorHandler* handler = new FatalErrorHandler;
    return *handler;
}

[[noreturn]] void DefaultHandler(const FatalErrorInfo& info) {
    Kr::PrintFatalError(info, "Unrecoverable Error");
    std::abort();
}

}  // namespace

void Kr::CopyToField(char* field, std::size_t field_size, const char* text) {
    if (field_size == 0) return;
    std::size_t n = text ? std::strlen(text) : 0;
    // For 5000 characters and a 1024-byte field n becomes 1023, which leaves the memset one byte
    // for the NUL.
    if (n > field_size - 1) n = field_size - 1;
    if (n) std::memcpy(field, text, n);
    std::memset(field + n, 0, field_size - n);
}

void Kr::PrintFatalError(const FatalErrorInfo& info, const char* heading) {
    std::fprintf(stderr, "%s: %s\n  function: %s\n  detail: %s\n  code address: 0x%08llX\n", heading, info.message,
                 info.function, info.detail, static_cast<unsigned long long>(info.code_address));
    std::fflush(stderr);
}

__attribute__((noinline)) void RaiseFoundationError(const char* message, const char* function, const char* detail) {
    FatalErrorInfo info;
    Kr::CopyToField(info.message, sizeof info.message, message);
    Kr::CopyToField(info.function, sizeof info.function, function);
    Kr::CopyToField(info.detail, sizeof info.detail, detail);
    info.code_address = reinterpret_cast<std::uintptr_t>(__builtin_extract_return_addr(__builtin_return_address(0)));

    if (FatalErrorGuard* guard = FatalErrorGuard::Current()) guard->Dispatch(info);

    FatalErrorHandler handler;
    {
        // The handler is copied out and called after the lock is released, so it may itself set
        // the process handler without deadlocking.
        std::lock_guard<std::mutex> g(ProcessHandlerLock());
        handler = ProcessHandler();
    }
    if (handler) handler(info);
    DefaultHandler(info);
}

FatalErrorGuard::FatalErrorGuard(FatalErrorHandler handler) : handler_(std::move(handler)), outer_(t_guard) {
    t_guard = this;
}

// Guards must die in reverse order of their making, on the thread that made them, or t_guard is
// left pointing at the wrong one.
FatalErrorGuard::~FatalErrorGuard() { t_guard = outer_; }

FatalErrorGuard* FatalErrorGuard::Current() { return t_guard; }

void FatalErrorGuard::Dispatch(const FatalErrorInfo& info) const {
    if (handler_) handler_(info);
    DefaultHandler(info);
}

void Kr::SetProcessFatalErrorHandler(FatalErrorHandler handler) {
    std::lock_guard<std::mutex> g(ProcessHandlerLock());
    ProcessHandler() = std::move(handler);
}

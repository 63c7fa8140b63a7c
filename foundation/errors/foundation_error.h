#pragma once
// The foundation error: the one unrecoverable condition of the foundation.
//
// RaiseFoundationError fills a FatalErrorInfo record and hands it to the
// calling thread's guard, the innermost FatalErrorGuard alive on that thread,
// or to the process handler when the thread has no guard.  A handler never
// returns into the raising code: it ends the process (a test handler may
// leave by an exception of its own that only the test catches).  Should a
// handler return all the same, the process aborts.

#include <cstddef>
#include <cstdint>
#include <functional>

// The record every foundation error carries; the fields follow each other
// without gaps, each text NUL-terminated within its field.
struct FatalErrorInfo {
    char message[1024];
    char function[1024];
    char detail[2048];
    std::uintptr_t code_address;  // the raising code's address (pointer-wide, so the fault location is exact)
};
static_assert(offsetof(FatalErrorInfo, code_address) == 1024 + 1024 + 2048);

// Structured-exception code of the foundation error.
inline constexpr std::uint32_t kFoundationErrorCode = 0xE0000001u;

// Fills a record (each text truncated to its field, null counting as empty)
// and dispatches it to the current thread's guard.  Never returns.
[[noreturn]] void RaiseFoundationError(const char* message, const char* function, const char* detail);

namespace Kr {
// Copies text into a fixed field, truncated so that the last character stays NUL.
void CopyToField(char* field, std::size_t field_size, const char* text);
}  // namespace Kr

using FatalErrorHandler = std::function<void(const FatalErrorInfo& info)>;

// Guards the calling thread for its lifetime: foundation errors raised on
// this thread go to its handler.  Guards nest; the innermost one wins.
class FatalErrorGuard {
public:
    explicit FatalErrorGuard(FatalErrorHandler handler);
    ~FatalErrorGuard();
    FatalErrorGuard(const FatalErrorGuard&) = delete;
    FatalErrorGuard& operator=(const FatalErrorGuard&) = delete;

    // The innermost guard of the calling thread, or null.
    static FatalErrorGuard* Current();

    // Hands the record to the handler; aborts if the handler returns.
    [[noreturn]] void Dispatch(const FatalErrorInfo& info) const;

private:
    FatalErrorHandler handler_;
    FatalErrorGuard* outer_;
};

namespace Kr {
// Handler for threads without a guard; an empty handler restores the default,
// which prints the record on stderr and aborts.
void SetProcessFatalErrorHandler(FatalErrorHandler handler);

// Prints the record on stderr in the program's usual form.
void PrintFatalError(const FatalErrorInfo& info, const char* heading);
}  // namespace Kr

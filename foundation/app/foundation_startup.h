#pragma once
// What the foundation sets up once per process, before the program's entry
// point (the program's table of global objects runs it first): the random generator seeded from the tick count, and the handler
// for the runtime's invalid-parameter reports.  Runs under a fatal-error
// guard; a failure is reported and aborts.

#include <cstdint>

// Runs the start-up once per process; later calls do nothing.
void FoundationStartup();

struct FatalErrorInfo;

namespace Kr {
// Replaces the start-up failure report (the default prints and aborts).
// The handler must not return.
void SetStartupFailureReport(void (*report)(const FatalErrorInfo& info));
}  // namespace Kr

// The runtime's invalid-parameter report: raises the foundation error
// "!!! EXCEPTION_INVALID_PARAMETER !!!" with the function name ("<unknown>"
// when missing or empty after conversion) and the expression text as detail.
// Wide texts are converted as the "C" locale does: code points 0..255 pass
// through as bytes, others become '?'.
[[noreturn]] void InvalidParameterHandler(const wchar_t* expression, const wchar_t* function, const wchar_t* file,
                                          unsigned int line, std::uintptr_t reserved);

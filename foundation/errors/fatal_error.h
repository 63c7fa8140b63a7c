#pragma once
// Unrecoverable errors: naming a fault, finding where it happened, and the
// guards that turn an exception escaping the application's initialisation,
// main loop or shutdown into the "Unrecoverable Error" report.
//
// Faults come in three kinds: hardware faults (signals, caught through
// platform/fault_signals.h), foundation errors (RaiseFoundationError, which
// calls the thread's guard), and thrown exceptions (a KrString or a text
// thrown as a pointer carry the message to show).  The state below is
// process-wide and not locked: the first fatal message stays, the fault
// address is the last one stored.

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/errors/foundation_error.h"

// Exception codes the filter names.
inline constexpr std::uint32_t EXCEPTION_ACCESS_VIOLATION = 0xC0000005u;
inline constexpr std::uint32_t EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002u;
inline constexpr std::uint32_t EXCEPTION_BREAKPOINT = 0x80000003u;
inline constexpr std::uint32_t EXCEPTION_SINGLE_STEP = 0x80000004u;
inline constexpr std::uint32_t EXCEPTION_ARRAY_BOUNDS_EXCEEDED = 0xC000008Cu;
inline constexpr std::uint32_t EXCEPTION_FLT_DENORMAL_OPERAND = 0xC000008Du;
inline constexpr std::uint32_t EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008Eu;
inline constexpr std::uint32_t EXCEPTION_FLT_INEXACT_RESULT = 0xC000008Fu;
inline constexpr std::uint32_t EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090u;
inline constexpr std::uint32_t EXCEPTION_FLT_OVERFLOW = 0xC0000091u;
inline constexpr std::uint32_t EXCEPTION_FLT_STACK_CHECK = 0xC0000092u;
inline constexpr std::uint32_t EXCEPTION_FLT_UNDERFLOW = 0xC0000093u;
inline constexpr std::uint32_t EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094u;
inline constexpr std::uint32_t EXCEPTION_INT_OVERFLOW = 0xC0000095u;
inline constexpr std::uint32_t EXCEPTION_PRIV_INSTRUCTION = 0xC0000096u;
inline constexpr std::uint32_t EXCEPTION_IN_PAGE_ERROR = 0xC0000006u;
inline constexpr std::uint32_t EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001Du;
inline constexpr std::uint32_t EXCEPTION_NONCONTINUABLE_EXCEPTION = 0xC0000025u;
inline constexpr std::uint32_t EXCEPTION_STACK_OVERFLOW = 0xC00000FDu;
inline constexpr std::uint32_t EXCEPTION_INVALID_DISPOSITION = 0xC0000026u;
inline constexpr std::uint32_t EXCEPTION_GUARD_PAGE = 0x80000001u;
inline constexpr std::uint32_t EXCEPTION_INVALID_HANDLE = 0xC0000008u;
inline constexpr std::uint32_t STATUS_CONTROL_C_EXIT = 0xC000013Au;
// A language exception (anything thrown with `throw`).
inline constexpr std::uint32_t kLanguageExceptionCode = 0xE06D7363u;

// The process's exit status after the report (the runtime's abort status).
inline constexpr int kFatalAbortExitCode = 3;

// What the filter is given about one exception.
struct FatalException {
    std::uint32_t code = 0;
    std::uintptr_t address = 0;                   // the faulting instruction, 0 when unknown
    const FatalErrorInfo* foundation_error = nullptr;  // for kFoundationErrorCode
};

namespace Kr {
// The table text of a code ("!!!! EXCEPTION_ACCESS_VIOLATION !!!!\n"...;
// "!!!! TOTALLY UNKNOWN EXCEPTION !!!!\n" for codes not in it).
const char* FatalExceptionText(std::uint32_t code);

// The exception code of a hardware fault signal and its si_code.
std::uint32_t ExceptionCodeOfSignal(int signal_number, int code);
}  // namespace Kr

// Classifies an exception: 1 to run the guard's report, 0 to pass it on
// (breakpoint and single step).  Async-signal-safe.
int FatalErrorFilter(const FatalException& exception);

// Keeps the text (at most 1022 characters) as the fatal message unless one is set.
void RecordFatalMessage(const char* text);

namespace Kr {
// The state the filter wrote.
const char* GetFatalMessage();  // null until set
std::uintptr_t GetFaultAddress();
// True and a copy of the record once a foundation error was captured.
bool GetCapturedFoundationError(FatalErrorInfo* info);
// Back to nothing recorded (tests).
void ResetFatalErrorState();
}  // namespace Kr

// The fault-location text: "Unknown fault location" for address 0, else
// the module's file name in upper case, "+" and "0x%08X" of the offset in it
// (more digits when the offset needs them).
const std::string& ComputeFaultLocation();
namespace Kr {
const std::string& GetFaultLocationText();  // as last computed
}  // namespace Kr

// The base address of the loaded module holding address (0 when none), and a
// module's file name (0: the executable; empty when unknown).
std::uintptr_t ModuleBaseOf(std::uintptr_t address);
std::string ModuleFileName(std::uintptr_t module_base);

// The operating-system block of the diagnostics ("Unknown" when the system
// cannot be asked).
std::string OperatingSystemText();

// The system's text for an error number, without up to three trailing CR,
// LF or "." characters; empty when there is none.
std::string FormatSystemMessage(int error_number);

// Shows the "Unrecoverable Error" dialog for what was recorded, with the
// diagnostics, then ends the process with kFatalAbortExitCode.
[[noreturn]] void ShowFatalErrorAndAbort(const std::string& diagnostics);

// The report of a failed foundation start-up: the dialog with the
// operating-system block.
[[noreturn]] void ReportStartupFailure();

namespace Kr {
// True once a hardware fault has been taken (its report then shows no window
// inside the faulting process).
bool FaultWasHardware();
}  // namespace Kr

// Runs body under the fatal-error guards and returns its value.  A KrString
// or a text thrown as a pointer is recorded as the fatal message and thrown
// on; anything that escapes body, a foundation error raised on this thread
// and a hardware fault on this thread are classified by FatalErrorFilter,
// and when it accepts them `report` runs (it must not return).
using FatalReport = void (*)();
namespace Kr {
int RunUnderFatalErrorGuards(const std::function<int()>& body, FatalReport report);
}  // namespace Kr

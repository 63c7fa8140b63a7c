/*
 * Turns a fatal condition into one recorded description, shows it in a dialog and ends the
 * process. RunUnderFatalErrorGuards sets up three ways in: a signal catcher that jumps back to its
 * frame, a guard for foundation errors and the try blocks of GuardedBody. Each builds a
 * FatalException and passes it to FatalErrorFilter, which writes the shared globals and answers
 * whether the report should run. ShowFatalErrorAndAbort reads those globals back, so with nothing
 * recorded before it, it has only the diagnostics to show.
 */
#include "foundation/errors/fatal_error.h"

#include <setjmp.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/errors/abort_dialog.h"
#include "foundation/text/kr_string.h"
#include "platform/fault_signals.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/system_info.h"

namespace {

struct CodeText {
    std::uint32_t code;
    const char* text;
};

// Each text ends with its own newline. Kr::FatalExceptionText hands out these pointers and
// g_fatal_message may keep one, so the texts need static lifetime.
constexpr CodeText kTexts[] = {
    {EXCEPTION_ACCESS_VIOLATION, "!!!! EXCEPTION_ACCESS_VIOLATION !!!!\n"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "!!!! EXCEPTION_DATATYPE_MISALIGNMENT !!!!\n"},
    {EXCEPTION_BREAKPOINT, "!!!! EXCEPTION_BREAKPOINT !!!!\n"},
    {EXCEPTION_SINGLE_STEP, "!!!! EXCEPTION_SINGLE_STEP !!!!\n"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "!!!! EXCEPTION_ARRAY_BOUNDS_EXCEEDED !!!!\n"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, "!!!! EXCEPTION_FLT_DENORMAL_OPERAND !!!!\n"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "!!!! EXCEPTION_FLT_DIVIDE_BY_ZERO !!!!\n"},
    {EXCEPTION_FLT_INEXACT_RESULT, "!!!! EXCEPTION_FLT_INEXACT_RESULT !!!!\n"},
    {EXCEPTION_FLT_INVALID_OPERATION, "!!!! EXCEPTION_FLT_INVALID_OPERATION !!!!\n"},
    {EXCEPTION_FLT_OVERFLOW, "!!!! EXCEPTION_FLT_OVERFLOW !!!!\n"},
    {EXCEPTION_FLT_STACK_CHECK, "!!!! EXCEPTION_FLT_STACK_CHECK !!!!\n"},
    {EXCEPTION_FLT_UNDERFLOW, "!!!! EXCEPTION_FLT_UNDERFLOW !!!!\n"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "!!!! EXCEPTION_INT_DIVIDE_BY_ZERO !!!!\n"},
    {EXCEPTION_INT_OVERFLOW, "!!!! EXCEPTION_INT_OVERFLOW !!!!\n"},
    {EXCEPTION_PRIV_INSTRUCTION, "!!!! EXCEPTION_PRIV_INSTRUCTION !!!!\n"},
    {EXCEPTION_IN_PAGE_ERROR, "!!!! EXCEPTION_IN_PAGE_ERROR !!!!\n"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "!!!! EXCEPTION_ILLEGAL_INSTRUCTION !!!!\n"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, "!!!! EXCEPTION_NONCONTINUABLE_EXCEPTION !!!!\n"},
    {EXCEPTION_STACK_OVERFLOW, "!!!! EXCEPTION_STACK_OVERFLOW !!!!\n"},
    {EXCEPTION_INVALID_DISPOSITION, "!!!! EXCEPTION_INVALID_DISPOSITION !!!!\n"},
    {EXCEPTION_GUARD_PAGE, "!!!! EXCEPTION_GUARD_PAGE !!!!\n"},
    {EXCEPTION_INVALID_HANDLE, "!!!! EXCEPTION_INVALID_HANDLE !!!!\n"},
    {STATUS_CONTROL_C_EXIT, "!!!! CONTROL_C_EXIT !!!!\n"},
};
constexpr const char* kUnknownText = "!!!! TOTALLY UNKNOWN EXCEPTION !!!!\n";

// The process-wide state.  Plain storage, so that the signal handler may
// write it and it outlives every destructor.
std::atomic<const char*> g_fatal_message{nullptr};
// Holds 1022 characters and the terminator. It is filled before g_fatal_message points to it.
char g_recorded_message[1023];
std::atomic<std::uintptr_t> g_fault_address{0};
// Meaningful only while g_captured_set is true. It is copied with memcpy and cleared with memset,
// so FatalErrorInfo has to stay trivially copyable.
FatalErrorInfo g_captured;
std::atomic<bool> g_captured_set{false};
std::atomic<bool> g_hardware_fault{false};

// The string is never freed, so references to it stay valid during static destruction. The next
// ComputeFaultLocation call changes the text they see.
std::string& FaultLocation() {
    static auto* text = new std::string;
    return *text;
}

// A bad access just beyond the stack pointer is the stack running out.
bool IsStackOverflow(const platform::FaultSignal& fault) {
    constexpr std::uintptr_t kReach = 64 * 1024;
    // A null access has to stay an access violation, and without a stack pointer there is nothing
    // to measure from.
    if (fault.stack_pointer == 0 || fault.data_address == 0) return false;
    // The values are unsigned, so the smaller is taken from the larger to avoid wrapping. With the
    // stack pointer at 0x7FFF0000, an access at 0x7FFEFFF8 is 8 bytes away and counts as stack
    // overflow, while one at address 16 does not.
    const std::uintptr_t distance = fault.data_address > fault.stack_pointer ? fault.data_address - fault.stack_pointer
                                                                              : fault.stack_pointer - fault.data_address;
    return distance < kReach;
}

// Jumps back to the guard that caught a hardware fault.
bool CatchFault(const platform::FaultSignal& fault, void* context) {
    // This runs in the signal handler: returning false declines the fault, while accepting it
    // leaves through siglongjmp.
    FatalException exception;
    exception.code = Kr::ExceptionCodeOfSignal(fault.signal_number, fault.code);
    if (exception.code == EXCEPTION_ACCESS_VIOLATION && IsStackOverflow(fault)) exception.code = EXCEPTION_STACK_OVERFLOW;
    exception.address = fault.instruction_address;
    // A second fault (one in the report itself) is left to the default action.
    if (g_hardware_fault.load()) return false;
    // The check for a second fault comes before the filter, so a fault in the report cannot
    // overwrite the first one's address.
    if (FatalErrorFilter(exception) == 0) return false;
    g_hardware_fault.store(true);
    // Lands in RunUnderFatalErrorGuards with the value 1. The stack used by body is given up,
    // which leaves the report room to run even after a stack overflow.
    siglongjmp(*static_cast<sigjmp_buf*>(context), 1);
}

// The language-exception guards; a hardware fault or a foundation error is
// taken by the guards of RunUnderFatalErrorGuards's own frame.
__attribute__((noinline)) int GuardedBody(const std::function<int()>& body, FatalReport report) {
    try {
        try {
            // What one handler rethrows is not seen by its siblings, so the inner block only
            // records the text and the outer one classifies. A std::exception matches neither
            // inner handler, so its what() text is not recorded.
            return body();
        } catch (const KrString& text) {
            RecordFatalMessage(text.c_str());
            throw;
        } catch (const char* text) {
            RecordFatalMessage(text);
            throw;
        }
    } catch (...) {
        FatalException exception;
        // The address stays 0, so the location reads as unknown. The filter keeps a text recorded
        // by the inner block; without one, this code is not in kTexts and gives kUnknownText.
        exception.code = kLanguageExceptionCode;
        if (FatalErrorFilter(exception)) report();
        throw;
    }
}

}  // namespace

const char* Kr::FatalExceptionText(std::uint32_t code) {
    for (const CodeText& entry : kTexts) {
        if (entry.code == code) return entry.text;
    }
    return kUnknownText;
}

// The signal picks the group and si_code the case within it. A signal not listed gives 0, which is
// not in kTexts and therefore reads as kUnknownText.
std::uint32_t Kr::ExceptionCodeOfSignal(int signal_number, int code) {
    switch (signal_number) {
        case SIGSEGV:
            return EXCEPTION_ACCESS_VIOLATION;
        case SIGBUS:
            return code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
        case SIGFPE:
            switch (code) {
                case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
                case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
                case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
                case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
                case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
                case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
                case FPE_FLTINV: return EXCEPTION_FLT_INVALID_OPERATION;
                case FPE_FLTSUB: return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
                default: return EXCEPTION_FLT_INVALID_OPERATION;
            }
        case SIGILL:
            return (code == ILL_PRVOPC || code == ILL_PRVREG) ? EXCEPTION_PRIV_INSTRUCTION
                                                              : EXCEPTION_ILLEGAL_INSTRUCTION;
        case SIGTRAP:
            return code == TRAP_TRACE ? EXCEPTION_SINGLE_STEP : EXCEPTION_BREAKPOINT;
        default:
            return 0;
    }
}

int FatalErrorFilter(const FatalException& exception) {
    // Stored before the early return below, which is why the address follows the latest exception
    // while the message stays with the first.
    g_fault_address.store(exception.address);
    if (g_fatal_message.load() != nullptr) return 1;
    if (exception.code == kFoundationErrorCode && exception.foundation_error != nullptr) {
        // The flag is set after the copy, so whoever sees it true finds a complete record. No
        // fatal message is written, as the record carries its own.
        std::memcpy(&g_captured, exception.foundation_error, sizeof g_captured);
        g_captured_set.store(true);
        g_fault_address.store(exception.foundation_error->code_address);
        return 1;
    }
    g_fatal_message.store(Kr::FatalExceptionText(exception.code));
    return (exception.code == EXCEPTION_BREAKPOINT || exception.code == EXCEPTION_SINGLE_STEP) ? 0 : 1;
}

void RecordFatalMessage(const char* text) {
    if (g_fatal_message.load() != nullptr) return;
    // Copied because a thrown KrString may be destroyed before the report reads its text.
    Kr::CopyToField(g_recorded_message, sizeof g_recorded_message, text);
    g_fatal_message.store(g_recorded_message);
}

const char* Kr::GetFatalMessage() { return g_fatal_message.load(); }
std::uintptr_t Kr::GetFaultAddress() { return g_fault_address.load(); }

bool Kr::GetCapturedFoundationError(FatalErrorInfo* info) {
    if (!g_captured_set.load()) return false;
    if (info) std::memcpy(info, &g_captured, sizeof g_captured);
    return true;
}

void Kr::ResetFatalErrorState() {
    g_fatal_message.store(nullptr);
    g_fault_address.store(0);
    std::memset(&g_captured, 0, sizeof g_captured);
    g_captured_set.store(false);
    g_hardware_fault.store(false);
    FaultLocation().clear();
}

bool Kr::FaultWasHardware() { return g_hardware_fault.load(); }

std::uintptr_t ModuleBaseOf(std::uintptr_t address) {
    const auto module = platform::ModuleContaining(address);
    // With no module the base is 0, and ComputeFaultLocation then prints the whole address as the
    // offset.
    return module ? module->base : 0;
}

std::string ModuleFileName(std::uintptr_t module_base) {
    if (module_base != 0) {
        // Only an exact base is accepted; an address elsewhere in a module falls through to the
        // executable's path.
        const auto module = platform::ModuleContaining(module_base);
        // The main program is listed under an empty or relative name.
        if (module && module->base == module_base && !module->file_name.empty() && module->file_name[0] == '/') {
            return module->file_name;
        }
    }
    return platform::ExecutablePath();
}

const std::string& Kr::GetFaultLocationText() { return FaultLocation(); }

const std::string& ComputeFaultLocation() {
    std::string& text = FaultLocation();
    const std::uintptr_t address = g_fault_address.load();
    if (address == 0) {
        text = "Unknown fault location";
        return text;
    }
    try {
        const std::uintptr_t base = ModuleBaseOf(address);
        std::string name = ModuleFileName(base);
        KrString::ToUpper(name);
        // Address 0x401234 in a module based at 0x400000 gives 0x1234, printed as 0x00001234. The
        // name is upper-cased before the parts are joined, so the x stays in lower case.
        const unsigned long long offset = address - base;
        char number[32];
        std::snprintf(number, sizeof number, "0x%08llX", offset);
        text = name + "+" + number;
    } catch (const std::exception&) {
        // Keeps the previous text.
    }
    return text;
}

std::string OperatingSystemText() {
    const auto version = platform::GetOperatingSystemVersion();
    if (!version) return "Unknown";
    unsigned major = 0, minor = 0, build = 0;
    // Parts that cannot be read stay 0. A release of 6.8.0-45-generic gives 6, 8 and 0, because
    // reading stops at the hyphen.
    std::sscanf(version->release.c_str(), "%u.%u.%u", &major, &minor, &build);
    std::string text = "Operating System information:\n";
    char line[64];
    std::snprintf(line, sizeof line, "Major version: %u\n", major);
    text += line;
    std::snprintf(line, sizeof line, "Minor version: %u\n", minor);
    text += line;
    std::snprintf(line, sizeof line, "Build number:  %u\n", build);
    text += line;
    const std::string release = version->name + " " + version->release + " " + version->machine;
    if (!release.empty()) text += release + "\n";
    return text;
}

std::string FormatSystemMessage(int error_number) {
    char buffer[512];
    buffer[0] = '\0';
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    // The GNU form returns the text, which may lie outside buffer. The POSIX form in the other
    // branch fills buffer and returns 0 on success.
    const char* text = strerror_r(error_number, buffer, sizeof buffer);
#else
    const char* text = strerror_r(error_number, buffer, sizeof buffer) == 0 ? buffer : "";
#endif
    std::string message = text ? text : "";
    // Text ending in a dot, CR and LF loses all three. With four trailing dots one remains, as the
    // loop runs three times at most.
    for (int i = 0; i < 3 && !message.empty(); ++i) {
        const char c = message.back();
        if (c != '\r' && c != '\n' && c != '.') break;
        message.pop_back();
    }
    return message;
}

void ShowFatalErrorAndAbort(const std::string& diagnostics) {
    // A report that fails on its own ends the process at once.
    static std::atomic<bool> reporting{false};
    if (reporting.exchange(true)) {
        std::fflush(stderr);
        platform::EndProcessNow(kFatalAbortExitCode);
    }
    // Refreshes what Kr::GetFaultLocationText returns, so it has to come before the dialog.
    ComputeFaultLocation();
    FatalErrorInfo info;
    // A captured foundation error wins over a recorded message, and its detail goes after the
    // diagnostics.
    if (Kr::GetCapturedFoundationError(&info)) {
        ShowAbortDialog(info.message, diagnostics + info.detail, info.function);
    } else {
        const char* message = Kr::GetFatalMessage();
        ShowAbortDialog(message ? message : "", diagnostics, "");
    }
    std::fflush(stdout);
    std::fflush(stderr);
    platform::EndProcessNow(kFatalAbortExitCode);
}

void ReportStartupFailure() { ShowFatalErrorAndAbort(OperatingSystemText()); }

int Kr::RunUnderFatalErrorGuards(const std::function<int()>& body, FatalReport report) {
    // Both guards live in this frame, so they are still in place when a
    // fault jumps back here past the frames of body.
    sigjmp_buf jump;
    platform::ScopedFaultCatcher catcher(&CatchFault, &jump);
    // A foundation error is reported from inside the raising call, without unwinding body first.
    FatalErrorGuard guard([report](const FatalErrorInfo& info) {
        FatalException exception;
        exception.code = kFoundationErrorCode;
        exception.address = info.code_address;
        exception.foundation_error = &info;
        if (FatalErrorFilter(exception)) report();
    });
    // The direct call returns 0 and goes on to body. The argument 1 saves the signal mask, so the
    // jump out of the handler also unblocks signals that were blocked while it ran.
    if (sigsetjmp(jump, 1) != 0) {
        // Back from a hardware fault taken on this thread.
        report();
        // There is nothing to return to if report comes back, since the frames of body were jumped
        // over.
        platform::EndProcessNow(kFatalAbortExitCode);
    }
    return GuardedBody(body, report);
}

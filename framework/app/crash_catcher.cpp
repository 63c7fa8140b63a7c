/*
 * Works on both sides of a crash. In the running program, three handlers (fault, std::terminate,
 * foundation error) each fill a crash header with an exception code and pass it to
 * platform::HandOffCrashAndEnd, along with the formatter for the short report and the exit status
 * derived from that code. In the copy, RunCrashReportCopyIfAsked swaps in handlers that just end
 * the process, decodes the payload from standard input, and has WriteCrashReport build and store
 * the report before it acknowledges and opens the window. The two sides share no memory, only the
 * payload, the environment and the acknowledgement.
 */
#include "framework/app/crash_catcher.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "foundation/errors/fatal_error.h"
#include "foundation/errors/foundation_error.h"
#include "framework/app/crash_map_file.h"
#include "platform/clipboard.h"
#include "platform/crash_handoff.h"
#include "platform/display_presence.h"
#include "platform/fault_signals.h"
#include "platform/files.h"
#include "platform/process.h"

namespace Pyxa {
namespace {

// The copy's test seam: makes the copy fault before it writes anything.
constexpr const char* kCopyFaultVariable = "KR_CRASH_REPORT_TEST_FAULT";
// And the file that takes the clipboard's text instead.
constexpr const char* kClipboardRecordVariable = "KR_CLIPBOARD_RECORD_FILE";

// Gates install and remove through exchange, so g_previous_terminate is read only after an install
// has set this flag.
std::atomic<bool> g_installed{false};
std::terminate_handler g_previous_terminate = nullptr;
std::atomic<CrashWindowRunner> g_window_runner{nullptr};

// ---- Async-signal-safe text for the fallback report.
class SafeText {
public:
    SafeText(char* buffer, std::size_t size) : buffer_(buffer), size_(size) {}
    SafeText& Text(const char* text) {
        while (text && *text) Char(*text++);
        return *this;
    }
    // Digits come out lowest first into reversed, are padded with zeros up to min_digits, then are
    // emitted backwards: 0x2A with min_digits 8 gives "0000002A". The do-while makes a zero value
    // print one digit, and 16 places hold any 64-bit value, so wide values are not cut to
    // min_digits.
    SafeText& Hex(std::uint64_t value, int min_digits, bool lower = false) {
        const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
        char reversed[16];
        int n = 0;
        do {
            reversed[n++] = digits[value & 0xF];
            value >>= 4;
        } while (value != 0 && n < 16);
        while (n < min_digits && n < 16) reversed[n++] = '0';
        while (n > 0) Char(reversed[--n]);
        return *this;
    }
    std::size_t Length() const { return length_; }

private:
    // Drops what no longer fits instead of failing, so a small buffer yields a truncated report.
    // No terminating zero is added; readers must go by Length().
    void Char(char c) {
        if (length_ < size_) buffer_[length_++] = c;
    }
    char* buffer_;
    std::size_t size_;
    std::size_t length_ = 0;
};

// The code is settled first because the exit status is computed from it. The machine context goes
// along so that the registers of the faulting code can be reported, not those of this handler.
bool OnUnguardedFault(const platform::FaultSignal& fault, void*) {
    platform::CrashHeader header;
    header.code = CrashCodeOfSignal(fault.signal_number, fault.code, fault.data_address, fault.stack_pointer);
    header.address = fault.instruction_address;
    platform::HandOffCrashAndEnd(header, fault.machine_context, 0, &FormatFallbackCrashReport,
                                 CrashExitStatus(header.code));
}

[[noreturn]] void OnTerminate() {
    platform::CrashHeader header;
    header.code = kCrashLanguageExceptionCode;
    // This frame is the catcher's own; the runtime's frames follow.
    platform::HandOffCrashAndEnd(header, nullptr, 1, &FormatFallbackCrashReport, CrashExitStatus(header.code));
}

// There is no machine context here, as no signal was raised; the address comes from the error's
// own record.
void OnFoundationErrorOutsideGuards(const FatalErrorInfo& info) {
    platform::CrashHeader header;
    header.code = kCrashFoundationErrorCode;
    header.address = info.code_address;
    platform::HandOffCrashAndEnd(header, nullptr, 2, &FormatFallbackCrashReport, CrashExitStatus(header.code));
}

// In the copy: any fault ends it at once; the crashed process then writes
// its own short report.
bool EndCopyAtOnce(const platform::FaultSignal&, void*) { platform::EndProcessNow(70); }
[[noreturn]] void EndCopyOnTerminate() { platform::EndProcessNow(70); }

}  // namespace

void InstallCrashCatcher() {
    if (g_installed.exchange(true)) return;
    // Prepared before any handler is set, so that a crash right after the first registration finds
    // the hand-off ready.
    platform::PrepareCrashHandOff();
    platform::SetUnguardedFaultCatcher(&OnUnguardedFault, nullptr);
    g_previous_terminate = std::set_terminate(&OnTerminate);
    Kr::SetProcessFatalErrorHandler(&OnFoundationErrorOutsideGuards);
}

namespace {

// Writes to a temporary file next to the target and renames it into place, so path itself is
// touched only by a complete, synced text. fclose stands first in the condition so that the stream
// is closed even after a failed write, and before the rename. Any failure removes the temporary
// file.
bool WriteWhole(const std::string& path, const std::string& text) {
    std::string temp;
    std::FILE* file = platform::CreateTempFileBeside(path, &temp);
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && platform::SyncStream(file);
    if (std::fclose(file) != 0 || !written || !platform::RenameFile(temp, path)) {
        platform::RemoveFile(temp);
        return false;
    }
    return true;
}

}  // namespace

// Only the terminate handler is restored to its earlier value; the fault catcher and the
// foundation error handler are cleared. Without a preceding install this does nothing.
void RemoveCrashCatcher() {
    if (!g_installed.exchange(false)) return;
    platform::SetUnguardedFaultCatcher(nullptr, nullptr);
    std::set_terminate(g_previous_terminate);
    Kr::SetProcessFatalErrorHandler(FatalErrorHandler());
}

void PublishCrashReportDetails(const std::string& details, const std::string& diagnostics,
                               const std::string& productName, const std::string& productVersion) {
    platform::PublishCrashTexts({details, diagnostics, productName, productVersion});
}

// For example 0xC0000005 gives 5 and 0xC0000094 gives 0x94, or 148.
int CrashExitStatus(std::uint32_t code) { return static_cast<int>(code & 0xFF); }

std::uint32_t CrashCodeOfSignal(int signal_number, int code, std::uintptr_t data_address,
                                std::uintptr_t stack_pointer) {
    // Only an access violation (0xC0000005) can be turned into a stack overflow (0xC00000FD), and
    // only when both addresses are known, zero counting as unknown.
    std::uint32_t exception = Kr::ExceptionCodeOfSignal(signal_number, code);
    if (exception == 0xC0000005u && stack_pointer != 0 && data_address != 0) {
        // A bad access just beyond the stack pointer is the stack running out.
        constexpr std::uintptr_t kReach = 64 * 1024;
        // Subtracts the smaller from the larger, since the unsigned difference would otherwise
        // wrap. With the stack pointer at 0x70001000 and the access at 0x70000FF0 the distance is
        // 16, so the code becomes stack overflow; at 65536 bytes or more it stays an access
        // violation.
        const std::uintptr_t distance =
            data_address > stack_pointer ? data_address - stack_pointer : stack_pointer - data_address;
        if (distance < kReach) exception = 0xC00000FDu;
    }
    return exception;
}

std::size_t FormatFallbackCrashReport(const platform::CrashHeader& header, const platform::CrashFrame* frames,
                                      std::size_t count, char* buffer, std::size_t size) {
    SafeText out(buffer, size);
    if (const char* name = CrashExceptionName(header.code)) {
        out.Text("Exception: ").Text(name).Text(" (code 0x").Hex(header.code, 1, true).Text(")");
    } else {
        out.Text("Unknown exception: (code 0x").Hex(header.code, 1, true).Text(")");
    }
    out.Text(" at address ").Hex(header.address, 8).Text(" in thread ").Hex(header.thread_id, 1).Text("\r\n");
    // Module and logical addresses are fixed placeholders, as no module lookup happens here; the
    // raw addresses carry the information.
    out.Text("Module: \r\nLogical Address: 0000:00000000\r\n\r\n");
    for (std::size_t i = 0; i < count; ++i) {
        out.Hex(frames[i].frame, 8).Text(" ").Hex(frames[i].pc, 8).Text(" 0000:00000000 \r\n");
    }
    out.Text("\r\n");
    const platform::CrashRegisters& r = header.registers;
    out.Text("RAX:").Hex(r.rax, 8).Text(" RBX:").Hex(r.rbx, 8).Text(" RCX:").Hex(r.rcx, 8);
    out.Text(" RDX:").Hex(r.rdx, 8).Text(" RSI:").Hex(r.rsi, 8).Text(" RDI:").Hex(r.rdi, 8).Text("\r\n");
    out.Text("RIP:").Hex(r.rip, 8).Text(" RSP:").Hex(r.rsp, 8).Text("  RBP:").Hex(r.rbp, 8).Text("\r\n");
    out.Text("Flags:").Hex(r.flags, 8).Text("\r\n\r\n");
    return out.Length();
}

CrashReportOutcome WriteCrashReport(const platform::CrashPayload& payload, const CrashSystemFacts& facts,
                                    const std::string& folder, const std::string& reportFolder) {
    CrashReportOutcome outcome;
    const CrashModules modules(payload.module_map);
    outcome.report = BuildCrashReport(payload, modules, facts);
    outcome.hasApplication = payload.header.has_application != 0;
    outcome.productName = payload.product_name;
    outcome.productVersion = payload.product_version;
    // The clipboard gets the report as built; the file and the window get it
    // annotated from the map.
    PutCrashReportOnClipboard(outcome.report.text);
    outcome.annotatedText = outcome.report.text;
    outcome.mapFile = FindMapFile(folder);
    if (!outcome.mapFile.empty()) outcome.annotatedText = AnnotateWithMap(outcome.report.text, ReadMapFile(outcome.mapFile));
    const std::string& into = reportFolder.empty() ? folder : reportFolder;
    // Adds a slash only where the folder lacks one: "/data" and "/data/" lead to the same file,
    // and an empty folder becomes "./".
    outcome.reportPath = (into.empty() ? std::string(".") : into) + (!into.empty() && into.back() == '/' ? "" : "/") +
                         platform::kCrashReportFile;
    // The closing line break goes to the file alone; annotatedText in the outcome stays without
    // it. A failed write shows only in outcome.written.
    outcome.written = WriteWhole(outcome.reportPath, outcome.annotatedText + "\r\n");
    return outcome;
}

void PutCrashReportOnClipboard(const std::string& text) {
    // A variable that is set but empty counts as unset, and the text goes to the real clipboard.
    if (const char* path = std::getenv(kClipboardRecordVariable); path != nullptr && *path != '\0') {
        WriteWhole(path, text);
        return;
    }
    platform::SetClipboardText(text);
}

void SetCrashWindowRunner(CrashWindowRunner runner) { g_window_runner.store(runner); }

// Returns only in a process without the marker; in a copy every path ends the process.
bool RunCrashReportCopyIfAsked() {
    if (!platform::TakeCrashReportCopyMarker()) return false;
    // Set before the payload is read, so that a fault while decoding or building ends this copy
    // rather than starting another hand-off.
    platform::SetUnguardedFaultCatcher(&EndCopyAtOnce, nullptr);
    std::set_terminate(&EndCopyOnTerminate);
    platform::CrashPayload payload;
    const bool decoded = platform::DecodeCrashPayload(platform::ReadStandardInput(), &payload);
    if (std::getenv(kCopyFaultVariable) != nullptr) {
        // The pointer itself is volatile, so the compiler cannot reason about its value and drop
        // the store. The fault ends in EndCopyAtOnce, before the clipboard or the file is touched.
        int* volatile nowhere = reinterpret_cast<int*>(std::uintptr_t{16});  // unmapped, not null
        *nowhere = 1;
    }
    if (!decoded) platform::EndProcessNow(1);
    // The map is looked for beside the program; the report goes to the
    // folder the crashed process named (the account's own data folder).
    const char* reportFolder = std::getenv(platform::kCrashReportFolderVariable);
    const CrashReportOutcome outcome = WriteCrashReport(payload, CurrentCrashSystemFacts(), platform::CurrentDirectory(),
                                                        reportFolder != nullptr ? reportFolder : "");
    // Acknowledged before the window opens, so the confirmation does not wait for the user to
    // close it, and withheld if the file was not written.
    if (outcome.written) platform::AcknowledgeCrashReport();
    // Loaded once, so the pointer that is tested is the one called.
    if (CrashWindowRunner runner = g_window_runner.load(); runner != nullptr && platform::HasRealDisplay()) {
        runner(outcome);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    platform::EndProcessNow(0);
}

}  // namespace Pyxa

/*
 * Formats a crash payload as report text with CRLF line ends, plus a short title. BuildCrashReport
 * first settles the crash address, because the heading, the module lines, the title and the stack
 * trace depend on it, and then appends the parts in their fixed order to one string. CrashModules
 * resolves addresses to modules, sections and symbols. The facts about the machine are gathered
 * apart by CurrentCrashSystemFacts and passed in.
 */
#include "framework/app/crash_report.h"

#include <cstdarg>
#include <cstdio>

#include "platform/library_versions.h"

namespace Pyxa {
namespace {

struct CodeName {
    std::uint32_t code;
    const char* name;
};

// Windows exception and status codes. The search takes the first match, so the order is free as
// long as each code appears once.
constexpr CodeName kNames[] = {
    {0x40000005u, "Segment Notification"},
    {0x80000003u, "Breakpoint"},
    {0x80000004u, "Single step"},
    {0x00000000u, "Wait 0"},
    {0x00000080u, "Abandoned Wait 0"},
    {0x000000C0u, "User APC"},
    {0x00000102u, "Timeout"},
    {0x00000103u, "Pending"},
    {0x80000001u, "Guard Page Violation"},
    {0x80000002u, "Data Type Misalignment"},
    {0xC0000005u, "Access Violation"},
    {0xC0000006u, "In Page Error"},
    {0xC0000017u, "No Memory"},
    {0xC000001Du, "Illegal Instruction"},
    {0xC0000025u, "Noncontinuable Exception"},
    {0xC0000026u, "Invalid Disposition"},
    {0xC000008Cu, "Array Bounds Exceeded"},
    {0xC000008Du, "Float Denormal Operand"},
    {0xC000008Eu, "Divide by Zero"},
    {0xC000008Fu, "Float Inexact Result"},
    {0xC0000090u, "Float Invalid Operation"},
    {0xC0000091u, "Float Overflow"},
    {0xC0000092u, "Float Stack Check"},
    {0xC0000093u, "Float Underflow"},
    {0xC0000094u, "Integer Divide by Zero"},
    {0xC0000095u, "Integer Overflow"},
    {0xC0000096u, "Privileged Instruction"},
    {0xC00000FDu, "Stack Overflow"},
    {0xC000013Au, "Ctrl+C Exit"},
};

// The attribute lets the compiler check the arguments against the format string.
__attribute__((format(printf, 2, 3))) void Append(std::string* out, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so it can exceed the buffer: for
    // 1500, the 1023 characters that fit are appended.
    if (n > 0) out->append(line, static_cast<std::size_t>(n) < sizeof line ? static_cast<std::size_t>(n) : sizeof line - 1);
}

using ull = unsigned long long;

// Lone "\n" become "\r\n".
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Looking at the previous input character leaves existing pairs alone: "a\nb\r\n" becomes
        // "a\r\nb\r\n".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

bool IsRuntimeModule(const std::string& path) {
    const std::string name = FileNameOf(path);
    // These are prefix tests. The '.' or '-' after libc admits names such as libc.so.6 but not
    // libcrypto.
    return name.rfind("libstdc++", 0) == 0 || name.rfind("libgcc", 0) == 0 || name.rfind("libc.", 0) == 0 ||
           name.rfind("libc-", 0) == 0;
}

// For a thrown exception: the first frame of the program's own code below
// the runtime's frames that took the throw.
std::uint64_t ThrowingAddress(const platform::CrashPayload& payload, const CrashModules& modules) {
    // With frames in libc, libstdc++ and then the program, the program's frame is returned. Frames
    // ahead of the first runtime frame are passed over, and a frame in no known module counts as
    // the program's own. If nothing qualifies, the first frame is used, or 0 when there are none.
    bool seen_runtime = false;
    for (const platform::CrashFrame& f : payload.frames) {
        const bool runtime = IsRuntimeModule(modules.ModulePathOf(f.pc));
        if (runtime) seen_runtime = true;
        else if (seen_runtime) return f.pc;
    }
    return payload.frames.empty() ? 0 : payload.frames.front().pc;
}

// Where a frame's code lies.  Below the faulting frame a frame's address is
// a return address, which may already be past the end of its function: the
// call instruction before it is looked up instead.
CodeLocation LocateFrame(const CrashModules& modules, std::uint64_t pc, bool exact) {
    // For pc 0, subtracting 1 would wrap to the highest address.
    if (exact || pc == 0) return modules.Locate(pc);
    CodeLocation at = modules.Locate(pc - 1);
    // Undoes the step back so that the printed values belong to pc itself. For a function at
    // 0x1100 of size 0x50 and pc 0x1150, the lookup at 0x114F finds +4F and the report shows +50.
    // Unknown parts stay 0.
    if (at.section != 0) ++at.offset;
    if (!at.symbol.empty()) ++at.displacement;
    return at;
}

void AppendStackTrace(std::string* out, const platform::CrashPayload& payload, const CrashModules& modules,
                      std::uint64_t address) {
    // The walked frames are preferred; the frame pointer chain is a fallback with shorter lines,
    // no parameters, and the code address ahead of the frame address.
    if (!payload.frames.empty()) {
        for (const platform::CrashFrame& f : payload.frames) {
            // The frame whose pc equals the crash address is looked up as it is; the others are
            // treated as return addresses.
            const CodeLocation at = LocateFrame(modules, f.pc, f.pc == address);
            if (!at.symbol.empty()) {
                Append(out, "%08llX %08llX %s+%llX\r\n", ull(f.frame), ull(f.pc), at.symbol.c_str(), ull(at.displacement));
            } else {
                Append(out, "%08llX %08llX %04X:%08llX %s\r\n", ull(f.frame), ull(f.pc), at.section, ull(at.offset),
                       FileNameOf(at.module_path).c_str());
            }
            Append(out, "Params: %08llX %08llX %08llX %08llX\r\n", ull(f.params[0]), ull(f.params[1]),
                   ull(f.params[2]), ull(f.params[3]));
            *out += "\r\n";
        }
        return;
    }
    if (payload.frame_pointer_frames.empty()) {
        *out += "StackWalk failed (error 0)\r\n";
        return;
    }
    for (const platform::CrashFrame& f : payload.frame_pointer_frames) {
        const CodeLocation at = LocateFrame(modules, f.pc, f.pc == address);
        Append(out, "%08llX  %08llX  %04X:%08llX %s\r\n", ull(f.pc), ull(f.frame), at.section, ull(at.offset),
               FileNameOf(at.module_path).c_str());
    }
}

void AppendRegisters(std::string* out, const platform::CrashRegisters& r) {
    // Eight digits are a minimum width: a larger 64-bit value prints in full, so columns may
    // shift.
    Append(out, "RAX:%08llX RBX:%08llX RCX:%08llX RDX:%08llX RSI:%08llX RDI:%08llX\r\n", ull(r.rax), ull(r.rbx),
           ull(r.rcx), ull(r.rdx), ull(r.rsi), ull(r.rdi));
    Append(out, "R8:%08llX R9:%08llX R10:%08llX R11:%08llX R12:%08llX R13:%08llX R14:%08llX R15:%08llX\r\n",
           ull(r.r8), ull(r.r9), ull(r.r10), ull(r.r11), ull(r.r12), ull(r.r13), ull(r.r14), ull(r.r15));
    Append(out, "RIP:%08llX RSP:%08llX  RBP:%08llX\r\n", ull(r.rip), ull(r.rsp), ull(r.rbp));
    Append(out, "CS:%04X SS:%04X DS:%04X ES:%04X FS:%04X GS:%04X\r\n", r.cs, r.ss, r.ds, r.es, r.fs, r.gs);
    Append(out, "Flags:%08llX\r\n", ull(r.flags));
}

}  // namespace

const char* CrashExceptionName(std::uint32_t code) {
    for (const CodeName& entry : kNames) {
        if (entry.code == code) return entry.name;
    }
    // CrashReportFirstLine takes null as the sign to write its "Unknown exception" form.
    return nullptr;
}

// Code 0xC0000005 at 0x401000 in thread 0x1A2B gives "Exception: Access Violation (code
// 0xc0000005) at address 00401000 in thread 1A2B".
std::string CrashReportFirstLine(std::uint32_t code, std::uint64_t address, std::uint32_t thread_id) {
    std::string line;
    if (const char* name = CrashExceptionName(code)) {
        Append(&line, "Exception: %s (code 0x%x) at address %08llX in thread %X\r\n", name, code, ull(address), thread_id);
    } else {
        Append(&line, "Unknown exception: (code 0x%x) at address %08llX in thread %X\r\n", code, ull(address), thread_id);
    }
    return line;
}

CrashSystemFacts CurrentCrashSystemFacts() {
    CrashSystemFacts facts;
    facts.system = platform::GetOperatingSystemVersion();
    facts.displayLibrary = platform::DisplayLibraryVersion();
    facts.soundLibrary = platform::SoundLibraryVersion();
    return facts;
}

std::string CrashSystemLine(const CrashSystemFacts& facts) {
    unsigned major = 0, minor = 0, build = 0;
    std::string name = "Unknown", extra;
    if (facts.system) {
        name = facts.system->name;
        const std::string& release = facts.system->release;
        int used = 0;
        // %n records how much was read but is not counted among the 3. If the release does not
        // start with three numbers, the whole string is kept as extra.
        if (std::sscanf(release.c_str(), "%u.%u.%u%n", &major, &minor, &build, &used) < 3) used = 0;
        extra = release.substr(static_cast<std::size_t>(used));
        // One separator is dropped: "5.15.0-91-generic" gives 5, 15 and build 0, with "91-generic"
        // as extra, and the line ends in "5.15 91-generic Build 0".
        if (!extra.empty() && (extra[0] == '-' || extra[0] == '+' || extra[0] == '.')) extra.erase(0, 1);
    }
    std::string line = "System Ver: " + name + " ";
    Append(&line, "%u.%u", major, minor);
    line += " " + extra + " ";
    Append(&line, "Build %u\r\n", build);
    return line;
}

CrashReport BuildCrashReport(const platform::CrashPayload& payload, const CrashModules& modules,
                             const CrashSystemFacts& facts) {
    const platform::CrashHeader& h = payload.header;
    std::uint64_t address = h.address;
    // For these two codes an address of 0 means that none was recorded, so it is derived from the
    // stack. For other codes 0 is kept, since a jump through a null pointer really ends there.
    if (address == 0 && (h.code == kCrashLanguageExceptionCode || h.code == kCrashFoundationErrorCode)) {
        address = ThrowingAddress(payload, modules);
    }
    CrashReport report;
    std::string& text = report.text;
    text = CrashReportFirstLine(h.code, address, h.thread_id);

    const CodeLocation at = modules.Locate(address);
    text += "Module: " + FileNameOf(at.module_path) + "\r\n";
    // Four digits, a colon and eight digits are the form AnnotateWithMap searches for; a change
    // here must be matched there.
    Append(&text, "Logical Address: %04X:%08llX\r\n", at.section, ull(at.offset));
    text += "\r\n";
    Append(&report.title, "Exception at %04X:%08llX", at.section, ull(at.offset));

    AppendStackTrace(&text, payload, modules, address);
    text += "\r\n";

    AppendRegisters(&text, h.registers);
    text += "\r\n";

    text += CrashSystemLine(facts);
    // Library versions, details and diagnostics are written just for a payload that carries
    // application data, and an empty one leaves out its heading or blank line too.
    if (h.has_application) {
        if (!facts.displayLibrary.empty()) text += "DDraw Ver: " + facts.displayLibrary + "\r\n";
        if (!facts.soundLibrary.empty()) text += "DSound Ver: " + facts.soundLibrary + "\r\n";
        // The payload's text may use bare "\n", so it is converted to match the rest of the
        // report.
        if (!payload.details.empty()) text += "\r\n" + WithCrLf(payload.details);
        if (!payload.diagnostics.empty()) text += "\r\n" + WithCrLf(payload.diagnostics);
    }
    return report;
}

}  // namespace Pyxa

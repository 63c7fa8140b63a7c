#pragma once
// The text of a crash report, built by the report copy of the program from
// what the crashed process handed over (platform/crash_payload.h).
//
// Every line ends in CR LF.  In order: the exception line, the module and
// the logical address (section:offset in the module's file), the stack
// trace, the registers, the system's and libraries' versions, then the
// application's crash-report details and its diagnostics.  Addresses and
// registers are printed with at least 8 hexadecimal digits, more when the
// 64-bit value needs them.

#include <cstdint>
#include <optional>
#include <string>

#include "framework/app/crash_modules.h"
#include "platform/crash_payload.h"
#include "platform/system_info.h"

namespace Pyxa {

// Codes of exceptions that are no hardware fault.
inline constexpr std::uint32_t kCrashLanguageExceptionCode = 0xE06D7363u;  // a thrown exception nothing caught
inline constexpr std::uint32_t kCrashFoundationErrorCode = 0xE0000001u;    // a foundation error outside every guard

// The table's name of an exception code; null for a code not in it.
const char* CrashExceptionName(std::uint32_t code);

// "Exception: <name> (code 0x<code>) at address <address> in thread <id>\r\n",
// or for a code not in the table "Unknown exception: (code 0x...) ...".
std::string CrashReportFirstLine(std::uint32_t code, std::uint64_t address, std::uint32_t thread_id);

// What the report says about the system it ran on.
struct CrashSystemFacts {
    std::optional<platform::OperatingSystemVersion> system;
    std::string displayLibrary;  // version text; the line is left out when empty
    std::string soundLibrary;
};
CrashSystemFacts CurrentCrashSystemFacts();

// "System Ver: <name> <major>.<minor> <release extra> Build <build>\r\n".
std::string CrashSystemLine(const CrashSystemFacts& facts);

struct CrashReport {
    std::string text;
    std::string title;  // "Exception at SSSS:OOOOOOOO"
};

CrashReport BuildCrashReport(const platform::CrashPayload& payload, const CrashModules& modules,
                             const CrashSystemFacts& facts);

}  // namespace Pyxa

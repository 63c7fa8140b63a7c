/*
 * Seeds the random generator once per process under a guard that turns a fatal error into a
 * start-up report and an abort. It also converts the wide texts of an invalid-parameter report to
 * bytes and raises them as a foundation error.
 */
#include "foundation/app/foundation_startup.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "foundation/errors/foundation_error.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace {

std::atomic<bool> g_started{false};
std::atomic<void (*)(const FatalErrorInfo&)> g_startup_report{nullptr};

[[noreturn]] void ReportStartupFailureDefault(const FatalErrorInfo& info) {
    Kr::PrintFatalError(info, "Start-up failed");
    std::abort();
}

std::string Narrow(const wchar_t* text) {
    std::string out;
    if (text == nullptr) return out;
    for (; *text; ++text) {
        auto c = static_cast<std::uint32_t>(*text);
        out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    }
    return out;
}

// The runtime's abort-message flags, its small-block heap threshold and its
// invalid-parameter reports have no counterpart here; InvalidParameterHandler
// is called by code that checks its own parameters.

}  // namespace

void FoundationStartup() {
    // The flag is set before the work starts, so a second thread returns at once, possibly before
    // the seeding is done.
    if (g_started.exchange(true)) return;
    auto report = g_startup_report.load();
    // The report is captured by value: replacing it later does not affect this run. If it returns
    // after all, the default report still aborts.
    FatalErrorGuard guard([report](const FatalErrorInfo& info) {
        if (report) report(info);
        ReportStartupFailureDefault(info);
    });
    platform::SeedRandom(platform::GetTickCount());
}

void Kr::SetStartupFailureReport(void (*report)(const FatalErrorInfo& info)) { g_startup_report.store(report); }

void InvalidParameterHandler(const wchar_t* expression, const wchar_t* function, const wchar_t* file,
                             unsigned int line, std::uintptr_t reserved) {
    std::string function_text = Narrow(function);
    // Narrow turns a null pointer into an empty string, so this one test covers both a missing and
    // an empty name.
    if (function_text.empty()) function_text = "<unknown>";
    std::string detail = Narrow(expression);
    RaiseFoundationError("!!! EXCEPTION_INVALID_PARAMETER !!!", function_text.c_str(), detail.c_str());
}

/*
 * Sends text either to a string installed by a test or to standard error, with one mutex guarding
 * both the choice and the write. DebugPrint finishes formatting before that lock is taken.
 */
#include "framework/base/debug_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "framework/base/format_string.h"
#include "framework/base/string_helpers.h"

namespace Pyxa {

namespace {

std::mutex& OutputMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string* g_capture = nullptr;

}  // namespace

void OutputDebugText(const std::string& text) {
    std::lock_guard<std::mutex> lock(OutputMutex());
    if (g_capture) {
        g_capture->append(text);
        return;
    }
    // Read once, on the first call that finds no capture; later changes to the variable have no
    // effect.
    static const bool enabled = std::getenv("PYXA_DEBUG") != nullptr;
    if (enabled) std::fputs(text.c_str(), stderr);
}

void DebugPrint(const wchar_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const std::wstring text = FormatStringV(fmt, args);
    va_end(args);
    OutputDebugText(WideToNarrow(text));
}

void SetDebugOutputCaptureForTesting(std::string* sink) {
    std::lock_guard<std::mutex> lock(OutputMutex());
    g_capture = sink;
}

}  // namespace Pyxa

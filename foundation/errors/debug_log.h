#pragma once
// The debug log: trace lines appended to "<executable without extension>_log.txt"
// beside the executable while the application's trace switch is on.
//
// The first line of a process moves an older log aside to the first free
// "_log.%03d.txt" (001 to 999; with all taken the old log grows).  Each line
// opens, appends and closes the file, so the log survives a crash.  Any
// failure turns the switch off for the rest of the run.  Calls from any
// thread are serialised by the log lock; a call made while the same thread
// is writing a line returns without writing.

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <string>

#include "foundation/text/kr_string.h"

namespace Kr {
// Formats and appends one line exactly as formatted (no line break or time
// stamp added) while trace_flag is non-zero.  A formatting-lock time-out
// raises "!!! MUTEX_LOCK_FAILED_ON_VSPRINTF !!!".
void WriteDebugLog(std::atomic<std::int32_t>& trace_flag, const char* format, va_list args) KR_PRINTF_FORMAT(2, 0);

// The log's path once the first traced line prepared it; empty before, and
// after a failed preparation.
std::string DebugLogPath();

// Forgets the prepared path, so the next traced line prepares it again
// (tests; the executable's path can be substituted with
// platform::SetExecutablePathOverride).
void ResetDebugLogForTesting();
}  // namespace Kr

// Texts up to this many characters are formatted without a heap allocation.
inline constexpr int kDebugLogStackLimit = 2048;
namespace Kr {
// How many heap buffers the log has formatted into (tests).
int DebugLogHeapFormats();
}  // namespace Kr

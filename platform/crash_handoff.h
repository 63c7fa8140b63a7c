#pragma once
// The crashed process's half of the crash report.
//
// A fault nothing else takes (or an exception nothing catches) ends here,
// on the faulting thread and usually inside a signal handler, so
// everything below HandOffCrashAndEnd is async-signal-safe: no heap, no
// locks, no stdio.  It saves the registers and the stack frames, starts a
// fresh copy of this program (marked with kCrashReportCopyMarker), streams
// the crash payload (crash_payload.h) into the copy's standard input, and
// waits until the copy has written the report and closed its window.  When
// the copy never confirms the report (it could not start, or it faulted
// itself), the crashed process writes a short report of its own, so that a
// second fault never loses the report.  The settings and files queued for
// writing before the fault (write_behind.h) are written before the end (a
// wait of at most ten seconds).  Then the process ends with the status it
// was given.
//
// Only the first crash of a process is reported: any other thread that
// faults meanwhile waits for the end of the process.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/crash_payload.h"

namespace platform {

// The environment marker of the copy that writes the report.
inline constexpr const char* kCrashReportCopyMarker = "KR_CRASH_REPORT_COPY";
// The copy's descriptor on which it confirms that the report is written.
inline constexpr int kCrashAcknowledgeDescriptor = 3;

// Finds the executable and warms up the unwinder, so that the signal
// handler later loads nothing.  Cheap to call again.
void PrepareCrashHandOff();

// Keeps the application's texts for a crash to come (each cut to 32 KiB):
// its crash-report details and diagnostics, its product name and version.
// Any thread; a crash while they are being copied goes without them.
struct CrashPublishedTexts {
    std::string details;
    std::string diagnostics;
    std::string product_name;
    std::string product_version;
};
void PublishCrashTexts(const CrashPublishedTexts& texts);
// The texts kept now: what a crash would carry (empty ones before any).
CrashPublishedTexts PublishedCrashTexts();

// Formats the crashed process's own short report into buffer (at most size
// bytes, async-signal-safe) and returns its length.
using CrashFallbackFormatter = std::size_t (*)(const CrashHeader& header, const CrashFrame* frames,
                                              std::size_t count, char* buffer, std::size_t size);

// The report's file, in the folder SetCrashReportFolder gave (the account's
// own data folder) or, before that, in the current folder.
inline constexpr const char* kCrashReportFile = "crash.txt";
// The variable that hands the report's folder to the copy that writes it.
inline constexpr const char* kCrashReportFolderVariable = "KR_CRASH_REPORT_FOLDER";
// Sets where a crash's report goes from now on (empty: the current folder).
void SetCrashReportFolder(const std::string& folder);
// The report's file a crash now would write.
std::string CrashReportPath();

// Saves the registers of machine_context (a signal's saved context, or
// null for the caller's own), the frames of the calling thread from the
// faulting instruction on (or, without a context, skipping `skip_frames`
// of the caller's own), and hands everything to the copy as described
// above.  Never returns: the process ends with exit_status.
[[noreturn]] void HandOffCrashAndEnd(CrashHeader header, const void* machine_context, int skip_frames,
                                     CrashFallbackFormatter fallback, int exit_status);

// True in the copy started to write a report (its marker is then removed
// from the environment, so programs it starts do not see it).
bool TakeCrashReportCopyMarker();

// In the copy: tells the crashed process that the report is written (once;
// nothing in any other process).
void AcknowledgeCrashReport();

// Writes bytes to path through a temporary file beside it and a rename, so
// that the file is whole or untouched.  Async-signal-safe.
bool WriteFileWholeSignalSafe(const char* path, const char* bytes, std::size_t size);

}  // namespace platform

#pragma once
// The process-wide allocation tracker and its leak report.  Nothing in the
// program records allocations; the tracker and its report exist for tools.

#include <cstddef>
#include <string>

namespace Pyxa {

// Records an allocation of size bytes made at file:line (only while enabled).
void TrackAllocation(const void* address, std::size_t size, const char* file, int line);
// Forgets an allocation.
void UntrackAllocation(const void* address);

// Tracking is enabled at start-up.
void SetAllocationTrackingEnabled(bool enabled);
bool IsAllocationTrackingEnabled();

// When set, the report is written at process exit (nothing sets it here).
void SetLeakReportAtExit(bool enabled);

// Writes "mem_leaks.txt" in the current folder and the same lines to the debug
// output; nothing when tracking is disabled or the file does not open.
void WriteLeakReport();

// The report to the given file path (WriteLeakReport uses "mem_leaks.txt").
void WriteLeakReportTo(const std::string& path);

}  // namespace Pyxa

/*
 * Keeps a process-wide table of allocations, keyed by address, and writes what is left in it as a
 * leak report. The free functions reach one shared tracker and hold its mutex while they touch its
 * state. The report goes line by line to both a file and the debug output. It can be asked for at
 * any time, or be written when the tracker is destroyed at process exit.
 */
#include "framework/app/allocation_tracker.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>

#include "framework/base/debug_output.h"
#include "framework/base/format_string.h"
#include "platform/files.h"

namespace Pyxa {

namespace {

struct AllocationRecord {
    const void* address;
    std::size_t size;
    std::string file;
    int line;
};

class AllocationTracker {
public:
    ~AllocationTracker() {
        // Must come before tracking is switched off, because WriteReport does nothing while
        // disabled.
        if (reportAtExit) WriteReport("mem_leaks.txt");
        enabled = false;
    }

    void WriteReport(const std::string& path) {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        // Checked before the file is opened, so a disabled tracker neither creates nor empties a
        // file.
        if (!enabled) return;
        std::FILE* file = platform::OpenStream(path, "w");
        if (!file) return;

        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[64];
        asctime_r(&local, stamp);  // ends with its own line break
        // The stamp's own line break plus this one leave a blank line under the heading.
        const std::string heading = FormatString("Memory Leak Report for %s\n", stamp);
        std::fputs(heading.c_str(), file);
        OutputDebugText("\n" + heading);

        unsigned long long total = 0;
        for (const auto& [address, record] : records) {
            // The plural depends on a size above 1, so sizes 0 and 1 both read "byte".
            const std::string line = FormatString("%s(%d) : Leak %d byte%s\n", record.file.c_str(), record.line,
                                                  static_cast<int>(record.size), record.size > 1 ? "s" : "");
            OutputDebugText(line);
            std::fputs(line.c_str(), file);
            total += record.size;
        }
        const std::string dashes = "-----------------------------------------------------------\n";
        std::fputs(dashes.c_str(), file);
        OutputDebugText(dashes);
        // The kilobytes are rounded down: 2049 bytes show as 2KB.
        const std::string totals = FormatString("Total Unfreed: %d bytes (%dKB)\n\n", static_cast<int>(total),
                                                static_cast<int>(total / 1024));
        OutputDebugText(totals);
        std::fputs(totals.c_str(), file);
        // The report is complete on disk once written; this tracker keeps no
        // handle open for the exit.
        std::fclose(file);
    }

    std::recursive_mutex mutex;
    std::map<const void*, AllocationRecord> records;  // ordered by address
    bool enabled = true;
    bool reportAtExit = false;
};

// Built on first use, so allocations can be tracked during static initialisation; C++ makes the
// construction thread-safe.
AllocationTracker& Tracker() {
    static AllocationTracker tracker;
    return tracker;
}

}  // namespace

void TrackAllocation(const void* address, std::size_t size, const char* file, int line) {
    AllocationTracker& t = Tracker();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    // A second record for the same address replaces the first. A null file name is stored as empty
    // text, since a std::string must not be built from null.
    if (t.enabled) t.records[address] = AllocationRecord{address, size, file ? file : "", line};
}

void UntrackAllocation(const void* address) {
    AllocationTracker& t = Tracker();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    // Works while tracking is disabled too, so memory freed in that time does not show up later as
    // a leak. An unknown address is ignored.
    t.records.erase(address);
}

void SetAllocationTrackingEnabled(bool enabled) {
    AllocationTracker& t = Tracker();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    // Existing records are kept, so a report after re-enabling still lists them.
    t.enabled = enabled;
}

bool IsAllocationTrackingEnabled() {
    AllocationTracker& t = Tracker();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    return t.enabled;
}

void SetLeakReportAtExit(bool enabled) {
    AllocationTracker& t = Tracker();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    t.reportAtExit = enabled;
}

void WriteLeakReport() { Tracker().WriteReport("mem_leaks.txt"); }

void WriteLeakReportTo(const std::string& path) { Tracker().WriteReport(path); }

}  // namespace Pyxa

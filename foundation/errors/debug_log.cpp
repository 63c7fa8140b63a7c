/*
 * Formats trace lines and appends them to a log file beside the executable, with one state object
 * for the whole process. WriteDebugLog checks the flag, takes the lock and calls WriteLine, which
 * settles the path on the first line and then opens, writes and closes the file. A false result
 * from any step comes back to WriteDebugLog, which sets the caller's flag to 0.
 */
#include "foundation/errors/debug_log.h"

#include <cstdio>
#include <memory>

#include "foundation/errors/foundation_error.h"
#include "foundation/threads/locks.h"
#include "foundation/files/path.h"
#include "foundation/threads/signals.h"
#include "platform/files.h"

namespace {

constexpr std::size_t kPathCapacity = 260;

struct LogState {
    CSECTION lock;
    std::string path;
    bool prepared = false;
    bool writing = false;
    std::atomic<int> heap_formats{0};
};

LogState& State() {
    // Never deleted, so tracing still works while other static objects are being destroyed at
    // exit.
    static auto* state = new LogState;
    return *state;
}

// Builds the log path and moves an older log aside; false on failure.
bool PreparePath(LogState& state) {
    state.path.clear();
    const std::string exe = platform::ExecutablePath();
    if (exe.empty() || exe.size() >= kPathCapacity) return false;
    std::string drive, directory, name;
    if (!Path::Split(exe.c_str(), &drive, &directory, &name, nullptr)) return false;
    const std::string log = drive + directory + name + "_log.txt";
    if (log.size() >= kPathCapacity) return false;
    if (FileExists(log)) {
        // "game_log.txt" gives the stem "game_log", and with n = 1 the name "game_log.001.txt".
        const std::string stem = log.substr(0, log.size() - 4);  // without ".txt"
        for (int n = 1; n <= 999; ++n) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, ".%03d.txt", n);
            const std::string rotated = stem + suffix;
            if (rotated.size() >= kPathCapacity) return false;
            if (FileExists(rotated)) continue;
            if (!platform::RenameFile(log, rotated)) return false;
            break;
        }
    }
    state.path = log;
    return true;
}

// One line; false on any failure.
bool WriteLine(LogState& state, const char* format, va_list args) {
    if (!state.prepared) {
        // Set before the attempt, so a failed preparation is not repeated; the path stays empty
        // and later lines stop at the check below.
        state.prepared = true;
        if (!PreparePath(state)) return false;
    }
    if (state.path.empty()) return false;

    platform::AppendFile file(state.path);
    if (!file.IsOpen()) return false;

    MXLOCK& format_lock = GetFormatMutex();
    if (!format_lock.Lock()) {
        file.Close();
        RaiseFoundationError("!!! MUTEX_LOCK_FAILED_ON_VSPRINTF !!!", "KrWinApp::DebugTrace", "");
    }
    va_list measure;
    // Measuring uses up an argument list, so it runs on a copy and leaves args for the real
    // formatting.
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // One more for the closing NUL: 2048 characters still fit here, 2049 go to the heap.
    char stack_buffer[kDebugLogStackLimit + 1];
    std::unique_ptr<char[]> heap_buffer;
    char* text = stack_buffer;
    if (n > kDebugLogStackLimit) {
        heap_buffer.reset(new char[static_cast<std::size_t>(n) + 1]);
        text = heap_buffer.get();
        state.heap_formats.fetch_add(1);
    }
    if (n >= 0) std::vsnprintf(text, static_cast<std::size_t>(n) + 1, format, args);
    format_lock.Unlock();

    // A negative length is a formatting failure; zero is a success that writes nothing.
    bool ok = n >= 0;
    if (n > 0) ok = file.Write(text, static_cast<std::size_t>(n));
    if (!file.Close()) ok = false;
    return ok;
}

}  // namespace

void Kr::WriteDebugLog(std::atomic<std::int32_t>& trace_flag, const char* format, va_list args) {
    if (trace_flag.load() == 0) return;
    LogState& state = State();
    CSectionGuard guard(state.lock);
    // The flag is read again because another thread may have cleared it during the wait for the
    // lock.
    if (trace_flag.load() == 0 || state.writing) return;
    state.writing = true;
    if (!WriteLine(state, format, args)) trace_flag.exchange(0);
    state.writing = false;
}

std::string Kr::DebugLogPath() {
    LogState& state = State();
    CSectionGuard guard(state.lock);
    return state.path;
}

void Kr::ResetDebugLogForTesting() {
    LogState& state = State();
    CSectionGuard guard(state.lock);
    state.path.clear();
    state.prepared = false;
    state.heap_formats.store(0);
}

int Kr::DebugLogHeapFormats() { return State().heap_formats.load(); }

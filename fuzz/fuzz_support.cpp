/*
 * Gives the fuzz targets their shared services: scratch files, actions put off to the end of a
 * run, a time budget and the check behind them all. Failures end in Check, which prints a message
 * and aborts, so code after a failed check is not reached. Scratch paths and waiting actions live
 * in function-local statics and persist between calls.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "platform/files.h"

namespace fuzz {

namespace {

// The scratch file of each extension, removed when the process ends.
struct ScratchFiles {
    std::map<std::string, std::string> paths;
    ~ScratchFiles() {
        for (const auto& entry : paths) std::remove(entry.second.c_str());
    }
};

}  // namespace

std::string WriteScratchFile(const std::uint8_t* data, std::size_t size, const std::string& extension) {
    static ScratchFiles scratch;
    // There is one file per extension, so a second call with the same extension overwrites what
    // the first one wrote.
    std::string& path = scratch.paths[extension];
    if (path.empty()) {
        // Memory-backed when the system has such a folder: rewriting a file
        // on a disk's file system each run costs milliseconds.
        const std::string folder = platform::IsDirectory("/dev/shm") ? "/dev/shm/" : platform::TempDirectory();
        std::FILE* unique = platform::CreateTempFileBeside(folder + "kr_fuzz" + extension, &path);
        if (!unique) Check(false, "no scratch file can be created");
        std::fclose(unique);
    }
    // Opening with "wb" empties the file first, so a short input leaves no tail of a longer one.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) Check(false, "the scratch file cannot be written");
    if (size > 0 && std::fwrite(data, 1, size, file) != size) Check(false, "the scratch file cannot be written");
    std::fclose(file);
    return path;
}

namespace {

double SecondsNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

namespace {

std::vector<std::function<void()>>& EndOfRunActions() {
    static std::vector<std::function<void()>> actions;
    return actions;
}

}  // namespace

void AtEndOfRun(std::function<void()> action) { EndOfRunActions().push_back(std::move(action)); }

void RunEndOfRunActions() {
    std::vector<std::function<void()>> actions;
    // Swapping the list out first lets an action register another without disturbing this loop;
    // the new one waits for the next call. Actions run last to first.
    actions.swap(EndOfRunActions());
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) (*it)();
}

SlowInputGuard::SlowInputGuard(const char* what, double defaultSeconds)
    : what_(what), budget_(defaultSeconds), start_(SecondsNow()) {
    if (const char* given = std::getenv("KR_FUZZ_SLOW_SECONDS")) {
        const double seconds = std::atof(given);
        // The variable is the budget of a guard whose default is 1 second, and others scale with
        // it: 3 with a default of 2 gives 6 seconds. Text that is not a number reads as 0 and
        // keeps the default.
        if (seconds > 0) budget_ = seconds * (defaultSeconds / 1.0);
    }
}

SlowInputGuard::~SlowInputGuard() {
    const double took = SecondsNow() - start_;
    if (took <= budget_) return;
    std::fprintf(stderr, "fuzz: %s took %.2f s (budget %.2f s)\n", what_, took, budget_);
    Check(false, "a slow input");
}

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz

#pragma once
// What every fuzz target defines: the entry libFuzzer calls with one input,
// and the small valid inputs its corpus starts from.
//
// A target lives in fuzz/<name>/<name>_fuzz.cpp.  Inputs that ever made it
// fail are kept as files in fuzz/<name>/crashes/; the ordinary tests replay
// them, and the seeds, through the same entry (see replay_main.cpp).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Small valid inputs of the reader's format.
std::vector<std::string> FuzzSeeds();

namespace fuzz {

// Bytes as a string, for seeds built as byte vectors.
inline std::string AsString(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Writes the input to this process's scratch file of that kind (".ini",
// ".txt"...: one file each, a unique name) and returns its path, for readers
// that take a path.
std::string WriteScratchFile(const std::uint8_t* data, std::size_t size, const std::string& extension);

// Fails loudly (abort) when a property the reader promises does not hold.
void Check(bool condition, const char* what);

// Work to do once every input has run, before the program ends (while
// every object it may use still exists): the replay runs it before main
// returns.
void AtEndOfRun(std::function<void()> action);
void RunEndOfRunActions();

// A slow input is a finding: a reader of outside data must not let a
// damaged file hold the program up.  The guard fails (Check) when the
// input took longer than its budget from its making to its end, far beyond
// what any sound input of the size the fuzzer makes needs.
// KR_FUZZ_SLOW_SECONDS sets the budget of a one-second guard, for slow
// machines and sanitized builds; other guards scale with it.
class SlowInputGuard {
public:
    explicit SlowInputGuard(const char* what, double defaultSeconds = 1.0);
    ~SlowInputGuard();
    SlowInputGuard(const SlowInputGuard&) = delete;
    SlowInputGuard& operator=(const SlowInputGuard&) = delete;

private:
    const char* what_;
    double budget_;
    double start_;
};

}  // namespace fuzz

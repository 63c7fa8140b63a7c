#pragma once
// Starting and ending processes: a copy of this program that is handed a
// text on its standard input, the environment marker by which that copy
// knows what it is for, and the immediate end of the process.
//
// Tests install a ScopedCopyRecorder (copies are recorded, never started)
// or a ScopedProcessEndCatcher (an immediate end throws ProcessEnded).

#include <string>
#include <utility>
#include <vector>

namespace platform {

// Starts this program's executable again with `marker`=1 added to its
// environment, writes `input` to the copy's standard input, closes it and
// waits for the copy to end.  False when the copy could not be started.
bool RunCopyOfThisProgram(const std::string& marker, const std::string& input);

// True when the environment variable `marker` is set.  It is removed, so
// programs started from here on do not see it.
bool TakeEnvironmentMarker(const std::string& marker);

// Everything on standard input, up to its end or the first read error.
std::string ReadStandardInput();

// What a finished program took: its exit status (-1 when it did not end
// normally), its processor time (user and system), the wall time and the
// most memory it held resident at once.
struct ProgramRun {
    int exitStatus = -1;
    double processorSeconds = 0.0;
    double wallSeconds = 0.0;
    double peakResidentBytes = 0.0;
};

// Runs `program` with the arguments and exactly the environment given
// ("NAME=value" entries), its standard output discarded, and waits for it.
// False when it could not be started.
bool RunProgramMeasured(const std::string& program, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment, ProgramRun* run);

// Ends the process at once with `status`: no exit handlers, no destructors
// and no stream flushes.
[[noreturn]] void EndProcessNow(int status);

// Records the copies RunCopyOfThisProgram is asked to start (marker, input)
// for the recorder's lifetime; RunCopyOfThisProgram then returns true.
class ScopedCopyRecorder {
public:
    ScopedCopyRecorder();
    ~ScopedCopyRecorder();
    ScopedCopyRecorder(const ScopedCopyRecorder&) = delete;
    ScopedCopyRecorder& operator=(const ScopedCopyRecorder&) = delete;

    std::vector<std::pair<std::string, std::string>> Started() const;
};

// What EndProcessNow throws while a ScopedProcessEndCatcher is installed.
struct ProcessEnded {
    int status = 0;
};

// For the catcher's lifetime, EndProcessNow throws ProcessEnded instead of
// ending the process (on any thread).
class ScopedProcessEndCatcher {
public:
    ScopedProcessEndCatcher();
    ~ScopedProcessEndCatcher();
    ScopedProcessEndCatcher(const ScopedProcessEndCatcher&) = delete;
    ScopedProcessEndCatcher& operator=(const ScopedProcessEndCatcher&) = delete;
};

}  // namespace platform

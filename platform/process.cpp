/*
 * Starts child processes with posix_spawn, waits for them, and ends the current process. A copy of
 * this program gets its input through a pipe and its purpose through an environment entry, which
 * the copy takes with TakeEnvironmentMarker before reading the text with ReadStandardInput. A
 * measured run instead collects the child's resource usage as it is reaped. Two process-wide
 * switches, a call recording and a count of catchers, turn starting a copy and ending the process
 * into something a test can observe.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>

#include "platform/call_recording.h"
#include "platform/files.h"

extern char** environ;

namespace platform {
namespace {

using CopyRecording = CallRecording<std::pair<std::string, std::string>>;

CopyRecording& TheCopyRecording() {
    // Allocated once and never destroyed, so it stays usable while other statics are torn down at
    // exit.
    static auto* recording = new CopyRecording;
    return *recording;
}

// A count and not a flag, so that with nested catchers the end keeps throwing until the last one
// is gone.
std::atomic<int> g_end_catchers{0};

}  // namespace

bool RunCopyOfThisProgram(const std::string& marker, const std::string& input) {
    if (TheCopyRecording().RecordIfInstalled({marker, input})) return true;
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
    // Without this the copy would hold the write end of its own input open and never see that
    // input end.
    posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
    std::string program = ExecutablePath();
    char* argv[] = {program.data(), nullptr};
    std::string marker_entry = marker + "=1";
    // These pointers borrow the strings of environ and marker_entry, which must stay in place
    // until the spawn has returned.
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e) env.push_back(*e);
    env.push_back(marker_entry.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    // What is started is the kernel's link to the running executable; the path found above only
    // serves as argv[0].
    const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[0]);
    if (rc == 0) WriteAllToDescriptor(pipe_ends[1], input.data(), input.size());
    ::close(pipe_ends[1]);
    if (rc != 0) return false;
    // The write end is closed before this wait: a copy that reads to the end of its input would
    // otherwise never finish. Its exit status is not passed on.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

bool TakeEnvironmentMarker(const std::string& marker) {
    if (std::getenv(marker.c_str()) == nullptr) return false;
    ::unsetenv(marker.c_str());
    return true;
}

std::string ReadStandardInput() {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n > 0) {
            // Appending by length keeps zero bytes in the text.
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    return text;
}

void EndProcessNow(int status) {
    if (g_end_catchers.load() > 0) throw ProcessEnded{status};
    ::_exit(status);
}

ScopedCopyRecorder::ScopedCopyRecorder() { TheCopyRecording().Install(); }

ScopedCopyRecorder::~ScopedCopyRecorder() { TheCopyRecording().Uninstall(); }

std::vector<std::pair<std::string, std::string>> ScopedCopyRecorder::Started() const {
    return TheCopyRecording().Calls();
}

ScopedProcessEndCatcher::ScopedProcessEndCatcher() { g_end_catchers.fetch_add(1); }
ScopedProcessEndCatcher::~ScopedProcessEndCatcher() { g_end_catchers.fetch_sub(1); }

bool RunProgramMeasured(const std::string& program, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment, ProgramRun* run) {
    std::vector<std::string> argText = {program};
    argText.insert(argText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers are taken only once argText is complete, since growing it could move the
    // strings they point into.
    for (std::string& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText = environment;
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, where getrusage would add up all children waited
    // for so far.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run->wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Whole seconds and microseconds are summed apart: 1 s and 300,000 us of user time with
    // 200,000 us of system time give 1.5.
    run->processorSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run->peakResidentBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;  // counted in kilobytes
    run->exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

}  // namespace platform

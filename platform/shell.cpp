#include "platform/shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/call_recording.h"
#include "platform/files.h"
#include "platform/last_error.h"

extern char** environ;

namespace platform {

namespace {

CallRecording<std::string>& TheRecording() {
    static auto* recording = new CallRecording<std::string>;
    return *recording;
}

bool EqualsNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return i == a.size() && b[i] == '\0';
}

// Reaps the opener and ends with its exit status, so the thread's handle
// stands for the process.
std::uint32_t WaitForOpener(void* arg) {
    const pid_t pid = static_cast<pid_t>(reinterpret_cast<std::intptr_t>(arg));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
    return 1;
}

std::uint32_t AlreadyEnded(void*) { return 0; }

}  // namespace

bool IsOpenableLink(const std::string& link) {
    const std::size_t colon = link.find(':');
    if (colon == std::string::npos) return false;
    for (unsigned char c : link) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    const std::string scheme = link.substr(0, colon);
    return EqualsNoCase(scheme, "http") || EqualsNoCase(scheme, "https") || EqualsNoCase(scheme, "mailto");
}

namespace {

// Starts xdg-open with the one argument; the handle stands for its process.
Handle StartOpener(const std::string& target) {
    if (TheRecording().RecordIfInstalled(target)) {
        Handle done = BeginThread(&AlreadyEnded, nullptr, nullptr);
        if (done) WaitForSingleObject(done, INFINITE);
        return done;
    }
    std::string program = "xdg-open";
    std::string argument = target;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    Handle process = BeginThread(&WaitForOpener, reinterpret_cast<void*>(static_cast<std::intptr_t>(pid)), nullptr);
    if (process == nullptr) {
        // Nobody can wait for it now; reap it here rather than leave a zombie.
        WaitForOpener(reinterpret_cast<void*>(static_cast<std::intptr_t>(pid)));
    }
    return process;
}

}  // namespace

Handle OpenLink(const std::string& link) {
    if (!IsOpenableLink(link)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The link is one argument; a leading '-' cannot be taken for an option
    // because every accepted link starts with its scheme.
    return StartOpener(link);
}

Handle OpenDocument(const std::string& path) {
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7F) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    std::string resolved = ResolvePath(path);
    if (resolved.empty() || !PathExists(resolved) || IsDirectory(resolved)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // Absolute, so the argument starts with '/' and cannot pass for an option.
    if (resolved[0] != '/') resolved = CurrentDirectory() + "/" + resolved;
    return StartOpener(resolved);
}

ScopedLinkRecorder::ScopedLinkRecorder() { TheRecording().Install(); }

ScopedLinkRecorder::~ScopedLinkRecorder() { TheRecording().Uninstall(); }

std::vector<std::string> ScopedLinkRecorder::Opened() const { return TheRecording().Calls(); }

}  // namespace platform

#pragma once
// The mark of a running copy of the program: an exclusive lock on a file
// private to the user, held until the process ends (the system drops it
// then, also after a crash); and the notice a second copy gives the running
// one, over a Unix socket beside the lock that only the same user can reach.

#include <string>

namespace platform {

enum class InstanceLockResult {
    kAcquired,       // this process holds the lock now
    kHeldElsewhere,  // another holder has it (another process, or an earlier call)
    kFailed,         // the lock file could not be opened
};

// Takes the lock named `name` (characters other than letters, digits, '-',
// '_' and '.' become '_') in the given folder, or in InstanceLockFolder()
// when the folder is empty.  The lock file is "<name>.lock", mode 0600.
InstanceLockResult AcquireInstanceLock(const std::string& name, const std::string& folder = std::string());

// $XDG_RUNTIME_DIR when it is an existing folder, else empty (the caller
// then names a folder of its own).  Ends with '/' when not empty.
std::string InstanceLockFolder();

// The path of the file `name` + suffix in the folder (InstanceLockFolder()
// when empty), with the name made safe as above; empty without a folder.
std::string InstanceFilePath(const std::string& name, const std::string& folder, const char* suffix);

// The running copy's end of the notice: a listening socket "<name>.notify",
// mode 0600.  Accepts connections only from processes of the same user.
class InstanceNoticeListener {
public:
    InstanceNoticeListener() = default;
    ~InstanceNoticeListener();
    InstanceNoticeListener(const InstanceNoticeListener&) = delete;
    InstanceNoticeListener& operator=(const InstanceNoticeListener&) = delete;

    // Starts listening (replacing a socket file left by an ended copy); call
    // it only while holding the instance lock of the same name.
    bool Listen(const std::string& name, const std::string& folder = std::string());
    // Never blocks: true when at least one notice arrived since the last call.
    bool Poll();
    bool IsListening() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string path_;
};

// The second copy's end: true when the running copy's socket took the notice.
bool SendInstanceNotice(const std::string& name, const std::string& folder = std::string());

}  // namespace platform

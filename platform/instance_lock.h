#pragma once
// The mark of a running copy of the program: an exclusive lock on a file
// private to the user, held until the process ends (the system drops it
// then, also after a crash).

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

}  // namespace platform

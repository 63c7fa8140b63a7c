#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/files.h"

namespace platform {

namespace {

// A folder this process has locked, with the names of the marks taken on it.
struct HeldFolder {
    pid_t owner = 0;  // a child made by fork inherits the table, not the marks
    dev_t device = 0;
    ino_t inode = 0;
    int fd = -1;      // the folder
    int lockFd = -1;  // what is locked: the lock file, or the folder itself
    std::vector<std::string> names;
};

std::mutex& TableMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::vector<HeldFolder>& Table() {
    static auto* table = new std::vector<HeldFolder>;
    return *table;
}

// An entry whose folder has been removed since (its link count is 0) marks
// nothing any more; a new folder may come to have its number.
bool IsGone(const HeldFolder& held) {
    struct stat st {};
    return fstat(held.fd, &st) != 0 || st.st_nlink == 0;
}

struct LockTaken {
    InstanceLockResult result = InstanceLockResult::kFailed;
    int fd = -1;
};

// An exclusive lock on `fd`, never waiting.
InstanceLockResult LockExclusive(int fd) {
    int rc;
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc == 0) return InstanceLockResult::kAcquired;
    return errno == EWOULDBLOCK ? InstanceLockResult::kHeldElsewhere : InstanceLockResult::kFailed;
}

// The lock file in the folder, opened without following a link and only
// when it is a plain file: for writing (made when missing, for the account
// alone), else for reading when it is there but cannot be written (a
// read-only disk).  -1 when neither.
int OpenLockFile(int dirFd, bool mayMake) {
    const int flags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = mayMake ? openat(dirFd, kInstanceLockFile, O_RDWR | O_CREAT | flags, 0600) : -1;
    if (fd < 0) fd = openat(dirFd, kInstanceLockFile, O_RDWR | flags);
    if (fd < 0) fd = openat(dirFd, kInstanceLockFile, O_RDONLY | flags);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Locks the lock file in the folder where there is one or one can be made,
// else the folder itself.  Every copy on the folder thus locks the same
// thing; a file system that emulates these locks with record locks (a
// network home) needs the file, open for writing, and a lock another
// account takes on the folder (which it may be able to open) does not
// stop the copy.
LockTaken LockFolder(int dirFd, LockPlace place) {
    const int fileFd = OpenLockFile(dirFd, place == LockPlace::kFileInFolder);
    if (fileFd >= 0) {
        const InstanceLockResult result = LockExclusive(fileFd);
        if (result == InstanceLockResult::kAcquired) return {result, fileFd};
        close(fileFd);
        if (result == InstanceLockResult::kHeldElsewhere) return {result, -1};
        // The file cannot be locked as it was opened (read only, on a
        // network home): the folder may still be.
    }
    return {LockExclusive(dirFd), dirFd};
}

}  // namespace

InstanceLockResult AcquireInstanceLock(const std::string& name, const std::string& folder, LockPlace place) {
    if (folder.empty()) return InstanceLockResult::kFailed;
    // Not inherited by programs this one starts, which must not keep the
    // mark alive.
    const int dirFd = open(ResolvePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return InstanceLockResult::kFailed;
    struct stat st {};
    if (fstat(dirFd, &st) != 0) {
        close(dirFd);
        return InstanceLockResult::kFailed;
    }
    const std::lock_guard<std::mutex> guard(TableMutex());
    std::vector<HeldFolder>& table = Table();
    const pid_t self = getpid();
    // Marks on folders removed since are let go.
    std::erase_if(table, [self](const HeldFolder& held) {
        if (held.owner != self || !IsGone(held)) return false;
        if (held.lockFd != held.fd) close(held.lockFd);
        close(held.fd);
        return true;
    });
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it->owner != self || it->device != st.st_dev || it->inode != st.st_ino) continue;
        close(dirFd);
        if (std::find(it->names.begin(), it->names.end(), name) != it->names.end())
            return InstanceLockResult::kHeldElsewhere;
        it->names.push_back(name);
        return InstanceLockResult::kAcquired;
    }
    const LockTaken taken = LockFolder(dirFd, place);
    if (taken.result != InstanceLockResult::kAcquired) {
        close(dirFd);
        return taken.result;
    }
    // The lock's descriptor stays open for the rest of the process: it is
    // the mark.  The folder's stays to tell when the folder is gone.
    table.push_back(HeldFolder{self, st.st_dev, st.st_ino, dirFd, taken.fd, {name}});
    return InstanceLockResult::kAcquired;
}

void ReleaseInstanceLock(const std::string& name, const std::string& folder) {
    struct stat st {};
    if (folder.empty() || stat(ResolvePath(folder).c_str(), &st) != 0) return;
    const std::lock_guard<std::mutex> guard(TableMutex());
    std::vector<HeldFolder>& table = Table();
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it->owner != getpid() || it->device != st.st_dev || it->inode != st.st_ino) continue;
        std::erase(it->names, name);
        if (it->names.empty()) {
            if (it->lockFd != it->fd) close(it->lockFd);  // the lock goes with its descriptor
            close(it->fd);
            table.erase(it);
        }
        return;
    }
}

}  // namespace platform

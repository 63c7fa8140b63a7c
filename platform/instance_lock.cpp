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
    int fd = -1;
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

}  // namespace

InstanceLockResult AcquireInstanceLock(const std::string& name, const std::string& folder) {
    if (folder.empty()) return InstanceLockResult::kFailed;
    // Not inherited by programs this one starts, which must not keep the
    // mark alive.
    const int fd = open(ResolvePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return InstanceLockResult::kFailed;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return InstanceLockResult::kFailed;
    }
    const std::lock_guard<std::mutex> guard(TableMutex());
    std::vector<HeldFolder>& table = Table();
    const pid_t self = getpid();
    // Marks on folders removed since are let go.
    std::erase_if(table, [self](const HeldFolder& held) {
        if (held.owner != self || !IsGone(held)) return false;
        close(held.fd);
        return true;
    });
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it->owner != self || it->device != st.st_dev || it->inode != st.st_ino) continue;
        close(fd);
        if (std::find(it->names.begin(), it->names.end(), name) != it->names.end())
            return InstanceLockResult::kHeldElsewhere;
        it->names.push_back(name);
        return InstanceLockResult::kAcquired;
    }
    int rc;
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const bool held = (errno == EWOULDBLOCK);
        close(fd);
        return held ? InstanceLockResult::kHeldElsewhere : InstanceLockResult::kFailed;
    }
    // The descriptor stays open for the rest of the process: it is the mark.
    table.push_back(HeldFolder{self, st.st_dev, st.st_ino, fd, {name}});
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
            close(it->fd);  // the lock goes with the descriptor
            table.erase(it);
        }
        return;
    }
}

}  // namespace platform

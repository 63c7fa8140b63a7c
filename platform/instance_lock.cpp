#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

std::string SafeName(const std::string& name) {
    std::string out;
    for (char c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.';
        out.push_back(keep ? c : '_');
    }
    // Long names keep their start and a digest of the whole, within the
    // file system's limit on one name.
    constexpr std::size_t kMaxName = 200;
    if (out.size() > kMaxName) {
        std::uint64_t hash = 1469598103934665603ull;
        for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
        char digest[24];
        std::snprintf(digest, sizeof digest, "-%016llx", static_cast<unsigned long long>(hash));
        out = out.substr(0, kMaxName - 17) + digest;
    }
    return out;
}

}  // namespace

std::string InstanceLockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return std::string();
    struct stat st {};
    if (stat(runtime, &st) != 0 || !S_ISDIR(st.st_mode)) return std::string();
    std::string folder = runtime;
    if (folder.back() != '/') folder.push_back('/');
    return folder;
}

std::string InstanceFilePath(const std::string& name, const std::string& folder, const char* suffix) {
    std::string where = folder.empty() ? InstanceLockFolder() : folder;
    if (where.empty()) return where;
    if (where.back() != '/') where.push_back('/');
    return where + SafeName(name) + suffix;
}

InstanceLockResult AcquireInstanceLock(const std::string& name, const std::string& folder) {
    const std::string path = InstanceFilePath(name, folder, ".lock");
    if (path.empty()) return InstanceLockResult::kFailed;
    // Not inherited by child processes, which must not keep the mark alive.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return InstanceLockResult::kFailed;
    int rc;
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const bool held = (errno == EWOULDBLOCK);
        close(fd);
        return held ? InstanceLockResult::kHeldElsewhere : InstanceLockResult::kFailed;
    }
    // The descriptor stays open for the rest of the process: it is the mark.
    return InstanceLockResult::kAcquired;
}

}  // namespace platform

// The single-instance notice over a Unix stream socket.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/instance_lock.h"

namespace platform {

namespace {

bool MakeAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

InstanceNoticeListener::~InstanceNoticeListener() {
    if (fd_ < 0) return;
    close(fd_);
    unlink(path_.c_str());
}

bool InstanceNoticeListener::Listen(const std::string& name, const std::string& folder) {
    if (fd_ >= 0) return true;
    const std::string path = InstanceFilePath(name, folder, ".notify");
    sockaddr_un address;
    if (!MakeAddress(path, &address)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Only the lock holder listens, so a socket file here is a stale one.
    unlink(path.c_str());
    const mode_t old = umask(0077);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    umask(old);
    if (!bound || chmod(path.c_str(), 0600) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    return true;
}

bool InstanceNoticeListener::Poll() {
    if (fd_ < 0) return false;
    bool noticed = false;
    for (;;) {
        const int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0) break;
        ucred credentials{};
        socklen_t size = sizeof credentials;
        if (getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == geteuid()) {
            noticed = true;
        }
        close(peer);
    }
    return noticed;
}

bool SendInstanceNotice(const std::string& name, const std::string& folder) {
    sockaddr_un address;
    if (!MakeAddress(InstanceFilePath(name, folder, ".notify"), &address)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int rc;
    while ((rc = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address)) != 0 && errno == EINTR) {
    }
    if (rc == 0) {
        const char notice = 'N';
        rc = send(fd, &notice, 1, MSG_NOSIGNAL) == 1 ? 0 : -1;
    }
    close(fd);
    return rc == 0;
}

}  // namespace platform

// The single-instance notice over a Unix stream socket in the abstract
// namespace.

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/instance_lock.h"

namespace platform {

namespace {

// The socket's name in the abstract namespace: "krandell-notice-", then a
// digest of the mark's name, the folder's device and its inode, so any path
// to the folder gives the same name.  Socket names there hold no file.
bool MakeAddress(const std::string& name, const std::string& folder, sockaddr_un* address, socklen_t* size) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    struct stat st {};
    if (folder.empty() || stat(ResolvePath(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    char text[96];
    const int length = std::snprintf(text, sizeof text, "krandell-notice-%016llx-%llx-%llx",
                                     static_cast<unsigned long long>(hash), static_cast<unsigned long long>(st.st_dev),
                                     static_cast<unsigned long long>(st.st_ino));
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof address->sun_path - 1) return false;
    // The leading NUL puts the name in the abstract namespace.
    std::memcpy(address->sun_path + 1, text, static_cast<std::size_t>(length));
    *size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<std::size_t>(length));
    return true;
}

}  // namespace

InstanceNoticeListener::~InstanceNoticeListener() {
    if (fd_ >= 0) close(fd_);
}

bool InstanceNoticeListener::Listen(const std::string& name, const std::string& folder) {
    if (fd_ >= 0) return true;
    sockaddr_un address;
    socklen_t size = 0;
    if (!MakeAddress(name, folder, &address, &size)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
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
    socklen_t size = 0;
    if (!MakeAddress(name, folder, &address, &size)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int rc;
    while ((rc = connect(fd, reinterpret_cast<sockaddr*>(&address), size)) != 0 && errno == EINTR) {
    }
    if (rc == 0) {
        const char notice = 'N';
        rc = send(fd, &notice, 1, MSG_NOSIGNAL) == 1 ? 0 : -1;
    }
    close(fd);
    return rc == 0;
}

}  // namespace platform

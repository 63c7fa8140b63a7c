#pragma once
// A listening TCP socket on 127.0.0.1 for tests, with bounded waits, and
// small helpers over connected descriptors.  It uses the system calls
// directly, so it checks the socket layer instead of relying on it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace kr_testing {

inline constexpr std::uint32_t kLoopbackAddress = 0x7F000001;  // 127.0.0.1

// Waits up to timeout_ms for the descriptor to become readable (or ended).
inline bool WaitReadable(int fd, int timeout_ms) {
    pollfd entry{fd, POLLIN, 0};
    int polled;
    do {
        polled = ::poll(&entry, 1, timeout_ms);
    } while (polled < 0 && errno == EINTR);
    return polled > 0;
}

// Sends every byte on a blocking descriptor; false when the peer is gone.
inline bool SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        done += static_cast<size_t>(sent);
    }
    return true;
}

class LoopbackListener {
public:
    // Listens on a free port of 127.0.0.1 with the given backlog.
    explicit LoopbackListener(int backlog = 8) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(kLoopbackAddress);
        socklen_t size = sizeof(address);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, backlog) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            Close();
            return;
        }
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackListener() { Close(); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    bool Ok() const { return fd_ >= 0; }
    std::uint16_t Port() const { return port_; }
    // "127.0.0.1:" and the port.
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

    // The next connection (a blocking descriptor), or -1 after timeout_ms.
    int Accept(int timeout_ms) {
        if (fd_ < 0 || !WaitReadable(fd_, timeout_ms)) return -1;
        return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    }

    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// A blocking connection to the port of 127.0.0.1, or -1.  It completes once
// the listener has queued it, before anyone accepts it.
inline int ConnectToLoopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(kLoopbackAddress);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A port of 127.0.0.1 on which nothing listens (it was free a moment ago).
inline std::uint16_t ClosedLoopbackPort() {
    LoopbackListener probe;
    return probe.Port();
}

}  // namespace kr_testing

/*
 * Carries out the socket calls on POSIX descriptors: each SOCKET value is turned back into a
 * descriptor, the system call is made, and a failing errno becomes a WSA code in the last-error
 * value. ConnectSocket enters an attempt that is under way in a locked table, SelectSocket
 * consults that table after poll to tell a finished connect from a failed one, and CloseSocket
 * removes the entry. The count of starts stands apart: no socket call checks it.
 */
#include "platform/sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/last_error.h"

namespace platform {

namespace {

std::atomic<int> g_started{0};

// Sockets whose connect was started without blocking and has not been seen
// to succeed, with the error it ended in (0 while it is still under way).
// Callers expect a failed attempt as an exception on every later wait; the
// system reports it once, so it is kept here until the socket is closed.
std::mutex g_connecting_lock;
std::map<int, int> g_connecting;

// Several errno values share a code: an operation that would block and a connect under way both
// become WSAEWOULDBLOCK, so callers test one value. Errors not listed become WSAEINVAL.
int ToWsaError(int error) {
    switch (error) {
    case EWOULDBLOCK:
#if EAGAIN != EWOULDBLOCK
    // Where the two names have the same value, a second case label would not compile.
    case EAGAIN:
#endif
    case EINPROGRESS:
    case EALREADY:
        return WSAEWOULDBLOCK;
    case EINTR: return WSAEINTR;
    case EBADF:
    case ENOTSOCK: return WSAENOTSOCK;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETUNREACH: return WSAENETUNREACH;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    default: return WSAEINVAL;
    }
}

int FailWith(int wsa_error) {
    SetLastError(static_cast<std::uint32_t>(wsa_error));
    return SOCKET_ERROR;
}

// Call this straight after the failing system call, before anything else can change errno.
int FailFromErrno() { return FailWith(ToWsaError(errno)); }

// The descriptor behind a socket, or -1 for a value no descriptor can have.
int Descriptor(SOCKET s) {
    if (s == INVALID_SOCKET || s > static_cast<SOCKET>(INT32_MAX)) return -1;
    return static_cast<int>(s);
}

bool IsHostNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// For a socket with a connect under way: -1 while it still is, 0 once it
// has connected (it is then forgotten), or the error it ended in.
int ConnectOutcome(int fd, short revents) {
    std::lock_guard<std::mutex> guard(g_connecting_lock);
    auto it = g_connecting.find(fd);
    // No entry means no connect is being followed, so the caller goes on to the ordinary readiness
    // checks.
    if (it == g_connecting.end()) return 0;
    // Reading SO_ERROR clears it, so later waits are answered from the stored error.
    if (it->second != 0) return it->second;
    // Without one of these events the attempt has not ended. SO_ERROR would read 0 at this point
    // and pass for success.
    if ((revents & (POLLOUT | POLLERR | POLLHUP)) == 0) return -1;
    int error = 0;
    socklen_t size = sizeof(error);
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    // A hang-up that left no error to read must still count as a failure, so it gets a nonzero
    // value here.
    if (error == 0 && (revents & (POLLERR | POLLHUP)) != 0) error = ENOTCONN;
    if (error == 0) {
        g_connecting.erase(it);
        return 0;
    }
    it->second = error;
    return error;
}

}  // namespace

int WSAStartup(std::uint16_t version) {
    // The major version is the low byte: 0x0101 passes, 0x0100 is refused. The code is returned
    // directly, and neither the count nor the last error changes.
    if ((version & 0xFF) == 0) return WSAVERNOTSUPPORTED;
    g_started.fetch_add(1);
    return 0;
}

int WSACleanup() {
    int count = g_started.load();
    // The count is lowered only if it still has the value that was tested; otherwise the exchange
    // reloads it and the test runs again. Two threads cleaning up at once therefore cannot take it
    // below 0.
    while (count > 0) {
        if (g_started.compare_exchange_weak(count, count - 1)) return 0;
    }
    return FailWith(WSANOTINITIALISED);
}

int WSAGetLastError() { return static_cast<int>(GetLastError()); }

SOCKET OpenTcpSocket() {
    // SOCK_CLOEXEC keeps programs started by this process from inheriting the connection.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        FailFromErrno();
        return INVALID_SOCKET;
    }
    return static_cast<SOCKET>(fd);
}

int SetSocketNonBlocking(SOCKET s, bool non_blocking) {
    const int fd = Descriptor(s);
    if (fd < 0) return FailWith(WSAENOTSOCK);
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return FailFromErrno();
    // Only the O_NONBLOCK bit changes; the other status flags are written back as they were read.
    const int wanted = non_blocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (fcntl(fd, F_SETFL, wanted) != 0) return FailFromErrno();
    return 0;
}

bool ParseDottedAddress(const std::string& text, std::uint32_t* address) {
    in_addr parsed{};
    // The result goes to a local first, so a refused text leaves *address alone. inet_pton gives
    // network byte order, which ntohl turns into the host order that callers use.
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
    *address = ntohl(parsed.s_addr);
    return true;
}

bool ResolveHostName(const std::string& name, std::uint32_t* address) {
    bool valid = !name.empty() && name.size() <= 253;
    for (char c : name) valid = valid && IsHostNameCharacter(c);
    if (!valid) {
        FailWith(WSAHOST_NOT_FOUND);
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        FailWith(WSAHOST_NOT_FOUND);
        return false;
    }
    bool ok = false;
    for (addrinfo* entry = found; entry != nullptr && !ok; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
        sockaddr_in ipv4{};
        std::memcpy(&ipv4, entry->ai_addr, sizeof(ipv4));
        *address = ntohl(ipv4.sin_addr.s_addr);
        ok = true;
    }
    freeaddrinfo(found);
    if (!ok) FailWith(WSAHOST_NOT_FOUND);
    return ok;
}

int ConnectSocket(SOCKET s, std::uint32_t address, std::uint16_t port) {
    const int fd = Descriptor(s);
    if (fd < 0) return FailWith(WSAENOTSOCK);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(address);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0) return 0;
    // Saved at once, because taking the lock below may change errno.
    const int error = errno;
    // Only an attempt still under way is entered, with 0 for "no result yet". One that fails at
    // once is reported here and needs no later wait.
    if (error == EINPROGRESS) {
        std::lock_guard<std::mutex> guard(g_connecting_lock);
        g_connecting[fd] = 0;
    }
    return FailWith(ToWsaError(error));
}

int SendSocket(SOCKET s, const char* data, int length) {
    const int fd = Descriptor(s);
    if (fd < 0) return FailWith(WSAENOTSOCK);
    if (length < 0) return FailWith(WSAEINVAL);
    // Without MSG_NOSIGNAL, sending on a broken connection raises SIGPIPE, which ends the process
    // by default. With it the call fails with EPIPE, reported as WSAECONNRESET.
    const ssize_t sent = ::send(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    if (sent < 0) return FailFromErrno();
    return static_cast<int>(sent);
}

int ReceiveSocket(SOCKET s, char* buffer, int length) {
    const int fd = Descriptor(s);
    if (fd < 0) return FailWith(WSAENOTSOCK);
    if (length < 0) return FailWith(WSAEINVAL);
    const ssize_t received = ::recv(fd, buffer, static_cast<size_t>(length), 0);
    if (received < 0) return FailFromErrno();
    return static_cast<int>(received);
}

int CloseSocket(SOCKET s) {
    const int fd = Descriptor(s);
    if (fd < 0) return FailWith(WSAENOTSOCK);
    {
        // The entry goes before the descriptor is closed. The system reuses descriptor numbers, so
        // a new socket could otherwise meet the old one's stored error, or lose its own entry to
        // this erase.
        std::lock_guard<std::mutex> guard(g_connecting_lock);
        g_connecting.erase(fd);
    }
    if (::close(fd) != 0) return FailFromErrno();
    return 0;
}

int SelectSocket(SOCKET s, bool check_read, bool check_write, bool check_except, std::uint32_t timeout_ms,
                 SocketReadiness* ready) {
    *ready = SocketReadiness{};
    const int fd = Descriptor(s);
    if (fd < 0) return FailWith(WSAENOTSOCK);
    pollfd entry{};
    entry.fd = fd;
    // check_except needs no flag here: poll reports POLLERR and POLLHUP whether or not they are
    // asked for.
    entry.events = static_cast<short>((check_read ? POLLIN : 0) | (check_write ? POLLOUT : 0));
    // poll takes a signed int, where a negative value waits without limit. Time-outs above
    // INT32_MAX, such as 0xFFFFFFFF, become that endless wait.
    const int timeout = timeout_ms > static_cast<std::uint32_t>(INT32_MAX) ? -1 : static_cast<int>(timeout_ms);
    const int polled = ::poll(&entry, 1, timeout);
    if (polled < 0) {
        if (errno == EINTR) return 0;  // counts as a wait that found nothing
        return FailFromErrno();
    }
    if (entry.revents & POLLNVAL) return FailWith(WSAENOTSOCK);

    const int outcome = ConnectOutcome(fd, entry.revents);
    if (outcome != 0) {
        // Still connecting (nothing to report), or the attempt failed.
        ready->exception = outcome > 0 && check_except;
        if (ready->exception) return 1;
        // A failed attempt wakes poll at once; a wait that is not told
        // about failures still lasts its full time.
        if (polled > 0) ::poll(nullptr, 0, timeout);
        return 0;
    }
    // An ended connection counts as ready for whatever was asked, so the caller goes on to receive
    // or send and learns of the end there.
    const bool ended = (entry.revents & (POLLHUP | POLLERR)) != 0;
    ready->readable = check_read && ((entry.revents & POLLIN) != 0 || ended);
    ready->writable = check_write && ((entry.revents & POLLOUT) != 0 || ended);
    // Asking for both conditions can give 2, so callers should compare with 0, not 1.
    return (ready->readable ? 1 : 0) + (ready->writable ? 1 : 0);
}

}  // namespace platform

#pragma once
// TCP client sockets over IPv4, with the results and error codes the
// program's network code is written against.
//
// Calls that fail answer SOCKET_ERROR (or INVALID_SOCKET, or false) and leave
// the reason, one of the WSAE* codes below, in the thread's last-error value
// (WSAGetLastError).  A connect on a non-blocking socket that is still under
// way fails with WSAEWOULDBLOCK; when it completes the socket turns writable,
// and when it fails the socket reports an exception to SelectSocket.
// Addresses are in host byte order (127.0.0.1 is 0x7F000001).

#include <cstdint>
#include <string>

namespace platform {

using SOCKET = std::uintptr_t;
inline constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
inline constexpr int SOCKET_ERROR = -1;

inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSAHOST_NOT_FOUND = 11001;

// Starts the socket layer for a caller; version is (minor << 8) | major, so
// 1.1 is 0x0101.  0, or WSAVERNOTSUPPORTED for a major version of 0.  Every
// successful start is matched by one WSACleanup.
int WSAStartup(std::uint16_t version);

// Ends one start: 0, or SOCKET_ERROR (WSANOTINITIALISED) without a start.
int WSACleanup();

// The calling thread's last socket error.
int WSAGetLastError();

// A new TCP socket (stands for socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)).
SOCKET OpenTcpSocket();

// Switches non-blocking mode on or off (ioctlsocket with FIONBIO): 0 or
// SOCKET_ERROR.
int SetSocketNonBlocking(SOCKET s, bool non_blocking);

// Reads text of four dotted decimal numbers (inet_addr); false for anything
// else, with *address untouched.
bool ParseDottedAddress(const std::string& text, std::uint32_t* address);

// The first IPv4 address of a host name (gethostbyname).  Only names made of
// letters, digits, "-" and "." (at most 253 characters) are looked up; false
// (WSAHOST_NOT_FOUND) for any other name or when the lookup fails.
bool ResolveHostName(const std::string& name, std::uint32_t* address);

// Connects to address:port: 0, or SOCKET_ERROR.
int ConnectSocket(SOCKET s, std::uint32_t address, std::uint16_t port);

// Sends up to length bytes: the count sent, or SOCKET_ERROR.  A connection
// the peer closed fails here (never with a signal).
int SendSocket(SOCKET s, const char* data, int length);

// Receives up to length bytes: the count, 0 once the peer has closed the
// connection, or SOCKET_ERROR.
int ReceiveSocket(SOCKET s, char* buffer, int length);

// Closes the socket: 0 or SOCKET_ERROR.
int CloseSocket(SOCKET s);

// What a wait found on a socket.
struct SocketReadiness {
    bool readable = false;   // data waits, or the connection has ended
    bool writable = false;   // connected, with room to send
    bool exception = false;  // the connection attempt failed
};

// select on one socket: waits up to timeout_ms for any of the asked
// conditions.  Returns how many of them hold (0 after the time-out) and
// fills *ready, or SOCKET_ERROR.
int SelectSocket(SOCKET s, bool check_read, bool check_write, bool check_except, std::uint32_t timeout_ms,
                 SocketReadiness* ready);

}  // namespace platform

/*
 * Runs the socket calls over real loopback connections, with a listener in the same process as the
 * peer. StartConnect begins an attempt that may finish at once or later, and WaitFor brings it to
 * a result through SelectSocket. From there the tests exchange bytes, close one end or look at the
 * failure. The owner structs close what is still open when an ASSERT leaves a test early.
 */
#include "platform/sockets.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/loopback_listener.h"

namespace platform {
namespace {

using kr_testing::kLoopbackAddress;
using kr_testing::LoopbackListener;

// Closes a socket at the end of a scope.
struct OwnedSocket {
    SOCKET s;
    explicit OwnedSocket(SOCKET socket) : s(socket) {}
    ~OwnedSocket() {
        if (s != INVALID_SOCKET) CloseSocket(s);
    }
};

// Closes a descriptor at the end of a scope.
struct OwnedFd {
    int fd;
    explicit OwnedFd(int descriptor) : fd(descriptor) {}
    ~OwnedFd() {
        // A negative value marks a descriptor the test has already closed itself.
        if (fd >= 0) ::close(fd);
    }
};

// Waits in bounded steps until the socket reports one of the asked
// conditions; the readiness it ended with.
SocketReadiness WaitFor(SOCKET s, bool read, bool write) {
    SocketReadiness ready;
    // At most 50 waits of 100 ms, about 5 seconds, so a condition that never comes ends in a
    // failed expectation and not a hang. Exceptions are asked for each time, which lets a failed
    // connect end the loop early.
    for (int i = 0; i < 50; ++i) {
        if (SelectSocket(s, read, write, true, 100, &ready) != 0) break;
    }
    return ready;
}

// A non-blocking socket whose connect to the port has been started.
SOCKET StartConnect(std::uint16_t port, int* connect_error) {
    const SOCKET s = OpenTcpSocket();
    EXPECT_NE(s, INVALID_SOCKET);
    // This has to come before the connect, which would otherwise block until the attempt ended.
    EXPECT_EQ(SetSocketNonBlocking(s, true), 0);
    *connect_error = ConnectSocket(s, kLoopbackAddress, port) == 0 ? 0 : WSAGetLastError();
    return s;
}

TEST(Sockets, StartupAndCleanupPair) {
    EXPECT_EQ(WSAStartup(0x0101), 0);
    EXPECT_EQ(WSAStartup(0x0202), 0);
    // Minor 1, major 0. A refused start is not counted, so the two good starts allow exactly two
    // cleanups and the third fails.
    EXPECT_EQ(WSAStartup(0x0100), WSAVERNOTSUPPORTED);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

TEST(Sockets, DottedAddresses) {
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t address;
    };
    const Case cases[] = {
        {"127.0.0.1", true, 0x7F000001},  {"10.1.2.3", true, 0x0A010203},     {"255.255.255.255", true, 0xFFFFFFFF},
        {"256.0.0.1", false, 0},          {"127.0.0", false, 0},             {"example", false, 0},
        {"", false, 0},                   {"1.2.3.4 ", false, 0},            {"-1.0.0.0", false, 0},
    };
    for (const Case& c : cases) {
        // None of the addresses in the table has this value, so it shows whether a refused text
        // left the result untouched.
        std::uint32_t address = 0x12345678;
        EXPECT_EQ(ParseDottedAddress(c.text, &address), c.ok) << c.text;
        EXPECT_EQ(address, c.ok ? c.address : 0x12345678u) << c.text;
    }
}

TEST(Sockets, OnlyHostNamesAreLookedUp) {
    std::uint32_t address = 0;
    // Digits and dots are host name characters, so a dotted address is accepted and resolves to
    // itself.
    ASSERT_TRUE(ResolveHostName("127.0.0.1", &address));
    EXPECT_EQ(address, kLoopbackAddress);

    // The last name is one character over the limit of 253; the others are empty or hold a
    // character that is not allowed.
    const std::string refused[] = {"", "bad host", "a/b", "x;y", "name\n", std::string(254, 'a')};
    for (const std::string& name : refused) {
        address = 7;
        EXPECT_FALSE(ResolveHostName(name, &address)) << name;
        EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND) << name;
        EXPECT_EQ(address, 7u) << name;
    }
}

TEST(Sockets, ConnectsWithoutBlockingThenExchangesBytes) {
    LoopbackListener listener;
    ASSERT_TRUE(listener.Ok());
    int connect_error = -1;
    OwnedSocket client(StartConnect(listener.Port(), &connect_error));
    // A loopback connect may complete within the call, so both outcomes are accepted.
    EXPECT_TRUE(connect_error == 0 || connect_error == WSAEWOULDBLOCK) << connect_error;

    // Turning writable is the sign that the connect has succeeded; sending before that could fail.
    const SocketReadiness connected = WaitFor(client.s, false, true);
    EXPECT_TRUE(connected.writable);
    EXPECT_FALSE(connected.exception);

    // The system completes the handshake while the connection waits in the listener's queue, which
    // is why the client could turn writable before this call.
    OwnedFd server(listener.Accept(5000));
    ASSERT_GE(server.fd, 0);
    ASSERT_EQ(SendSocket(client.s, "ping", 4), 4);
    char got[8] = {};
    ASSERT_TRUE(kr_testing::WaitReadable(server.fd, 5000));
    ASSERT_EQ(::recv(server.fd, got, sizeof(got), 0), 4);
    EXPECT_EQ(std::string(got, 4), "ping");

    // Nothing to read yet: a short wait finds nothing.
    SocketReadiness ready;
    EXPECT_EQ(SelectSocket(client.s, true, false, true, 10, &ready), 0);
    EXPECT_FALSE(ready.readable);
    char buffer[16];
    // An open connection with no data fails with WSAEWOULDBLOCK. A result of 0 is kept for a peer
    // that has closed.
    EXPECT_EQ(ReceiveSocket(client.s, buffer, sizeof(buffer)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    ASSERT_TRUE(kr_testing::SendAll(server.fd, "pong!"));
    EXPECT_TRUE(WaitFor(client.s, true, false).readable);
    // Taking 3 of the 5 bytes leaves "g!" queued. The next receive returns those 2 without waiting
    // to fill its 16-byte buffer.
    ASSERT_EQ(ReceiveSocket(client.s, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "pon");
    ASSERT_EQ(ReceiveSocket(client.s, buffer, sizeof(buffer)), 2);
    EXPECT_EQ(std::string(buffer, 2), "g!");

    // The peer's close reads as readable, then as 0 bytes.
    ::close(server.fd);
    // Keeps OwnedFd from closing the number a second time, when it might already belong to another
    // descriptor.
    server.fd = -1;
    EXPECT_TRUE(WaitFor(client.s, true, false).readable);
    EXPECT_EQ(ReceiveSocket(client.s, buffer, sizeof(buffer)), 0);
}

TEST(Sockets, ARefusedConnectionFailsAtOnceOrAsAnExceptionThatStays) {
    int connect_error = 0;
    OwnedSocket client(StartConnect(kr_testing::ClosedLoopbackPort(), &connect_error));
    if (connect_error == WSAEWOULDBLOCK) {
        // The system hands over the connect error only once, so the second round passes only if
        // SelectSocket kept it from the first.
        for (int round = 0; round < 2; ++round) {
            const SocketReadiness ready = WaitFor(client.s, false, true);
            EXPECT_TRUE(ready.exception) << round;
            EXPECT_FALSE(ready.writable) << round;
        }
    } else {
        EXPECT_EQ(connect_error, WSAECONNREFUSED);
    }
}

TEST(Sockets, AConnectionTheServerDoesNotTakeStaysPending) {
    // A backlog of 0 holds one waiting connection; the next one stays in
    // its handshake.
    LoopbackListener listener(0);
    ASSERT_TRUE(listener.Ok());
    int first_error = 0;
    OwnedSocket first(StartConnect(listener.Port(), &first_error));
    // The first connection must have finished its handshake, and so hold the one waiting place,
    // before the second one starts.
    ASSERT_TRUE(WaitFor(first.s, false, true).writable);

    int connect_error = 0;
    OwnedSocket pending(StartConnect(listener.Port(), &connect_error));
    ASSERT_EQ(connect_error, WSAEWOULDBLOCK);
    SocketReadiness ready;
    // All three conditions are asked for, so a result of 0 shows that a pending connect counts as
    // none of them.
    EXPECT_EQ(SelectSocket(pending.s, true, true, true, 50, &ready), 0);
    EXPECT_FALSE(ready.writable || ready.readable || ready.exception);
}

TEST(Sockets, SendingToAClosedPeerFailsWithoutASignal) {
    LoopbackListener listener;
    ASSERT_TRUE(listener.Ok());
    int connect_error = 0;
    OwnedSocket client(StartConnect(listener.Port(), &connect_error));
    ASSERT_TRUE(WaitFor(client.s, false, true).writable);
    {
        // The inner scope closes the server's end before the client starts sending.
        OwnedFd server(listener.Accept(5000));
        ASSERT_GE(server.fd, 0);
    }
    const std::string chunk(4096, 'x');
    int result = 0;
    // A send only has to place bytes in the local buffer, so the first can succeed although the
    // peer is gone. The failure appears once the peer's reset has arrived; the limit of 200 chunks
    // stops the loop if it never does.
    for (int i = 0; i < 200 && result != SOCKET_ERROR; ++i) {
        WaitFor(client.s, false, true);
        result = SendSocket(client.s, chunk.data(), static_cast<int>(chunk.size()));
    }
    ASSERT_EQ(result, SOCKET_ERROR);
    // EPIPE and ECONNRESET both map to this code, so it does not matter which of them the system
    // reports.
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
}

TEST(Sockets, CallsOnNoSocketFail) {
    char buffer[4];
    SocketReadiness ready;
    // The length is valid, so the missing descriptor is the only reason to fail, and it is found
    // before any system call.
    EXPECT_EQ(SendSocket(INVALID_SOCKET, "x", 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(ReceiveSocket(INVALID_SOCKET, buffer, 4), SOCKET_ERROR);
    EXPECT_EQ(ConnectSocket(INVALID_SOCKET, kLoopbackAddress, 80), SOCKET_ERROR);
    EXPECT_EQ(SetSocketNonBlocking(INVALID_SOCKET, true), SOCKET_ERROR);
    EXPECT_EQ(SelectSocket(INVALID_SOCKET, true, true, true, 0, &ready), SOCKET_ERROR);
    EXPECT_EQ(CloseSocket(INVALID_SOCKET), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

}  // namespace
}  // namespace platform

#pragma once
// A one-connection server on 127.0.0.1 for transfer tests: it takes one
// connection, reads the request, sends a scripted answer and closes.  Every
// wait is bounded, so a test that goes wrong fails instead of hanging.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/testing/loopback_listener.h"

namespace kr_testing {

struct LoopbackExchange {
    std::size_t request_bytes = 0;  // bytes to read before answering
    std::string response;           // sent once the request has arrived
    bool close_at_once = false;     // close right after accepting, reading nothing
    bool hold_open = false;         // after answering, keep the connection until Release or the client closes
};

class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(LoopbackExchange exchange);
    // Releases a held connection and waits for the server to end.
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::uint16_t Port() const { return listener_.Port(); }
    // "127.0.0.1:" and the port.
    std::string Address() const;

    // Waits for the exchange to end; the bytes the client sent.
    std::string Received();
    // Waits (bounded) until at least count bytes have arrived or the
    // exchange has ended; the bytes received so far.
    std::string ReceivedSoFar(std::size_t count);
    // Lets a held connection close.
    void Release() { released_ = true; }

private:
    void Serve();
    void Exchange(int fd);

    LoopbackExchange exchange_;
    LoopbackListener listener_;
    std::atomic<bool> released_{false};
    std::mutex lock_;  // guards received_ and ended_
    std::condition_variable arrived_;
    std::string received_;
    bool ended_ = false;
    std::thread server_;
};

}  // namespace kr_testing

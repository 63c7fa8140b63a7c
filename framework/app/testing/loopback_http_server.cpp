/*
 * Plays one scripted HTTP exchange on a thread of its own. The constructor starts Serve, which
 * accepts a connection, runs Exchange and then marks the end; received bytes pass to the test's
 * thread under lock_, with arrived_ signalling progress.
 */
#include "framework/app/testing/loopback_http_server.h"

#include <chrono>
#include <vector>

namespace kr_testing {

namespace {

constexpr int kWaitMs = 5000;
constexpr int kHoldSteps = 500;  // of 20 ms

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(LoopbackExchange exchange) : exchange_(std::move(exchange)) {
    if (listener_.Ok()) server_ = std::thread(&LoopbackHttpServer::Serve, this);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Set before joining, or a held connection would keep the destructor waiting for the rest of
    // its time.
    released_ = true;
    if (server_.joinable()) server_.join();
}

std::string LoopbackHttpServer::Address() const { return "127.0.0.1:" + std::to_string(Port()); }

std::string LoopbackHttpServer::Received() {
    // Joined before taking the lock, because Serve needs that lock to finish.
    if (server_.joinable()) server_.join();
    std::lock_guard<std::mutex> guard(lock_);
    return received_;
}

std::string LoopbackHttpServer::ReceivedSoFar(std::size_t count) {
    std::unique_lock<std::mutex> guard(lock_);
    arrived_.wait_for(guard, std::chrono::milliseconds(kWaitMs),
                      [&] { return ended_ || received_.size() >= count; });
    return received_;
}

void LoopbackHttpServer::Serve() {
    const int fd = listener_.Accept(kWaitMs);
    if (fd >= 0) Exchange(fd);
    // Also reached when no client came, so waiters wake up in that case too.
    std::lock_guard<std::mutex> guard(lock_);
    ended_ = true;
    arrived_.notify_all();
}

void LoopbackHttpServer::Exchange(int fd) {
    if (!exchange_.close_at_once) {
        std::vector<char> buffer(65536);
        std::size_t total = 0;
        while (total < exchange_.request_bytes && WaitReadable(fd, kWaitMs)) {
            const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (got <= 0) break;
            total += static_cast<std::size_t>(got);
            std::lock_guard<std::mutex> guard(lock_);
            received_.append(buffer.data(), static_cast<std::size_t>(got));
            arrived_.notify_all();
        }
        SendAll(fd, exchange_.response);
        // Holds for at most about 500 * 20 ms = 10 s; released_ is looked at again on every step.
        for (int step = 0; exchange_.hold_open && !released_ && step < kHoldSteps; ++step) {
            // The client's close shows as readable with nothing to read.
            if (WaitReadable(fd, 20) && ::recv(fd, buffer.data(), buffer.size(), 0) <= 0) break;
        }
    }
    ::close(fd);
}

}  // namespace kr_testing

/*
 * Runs one HTTP exchange at a time on a worker thread over a non-blocking socket. SendRequest
 * joins an earlier worker, fills the plain members and then starts the thread, so the worker reads
 * the host, port and request without a lock. Work connects, sends and receives in turn; a failing
 * step stores its result and raises stop_requested_, which ends the wait, send and receive loops.
 * The body and its length are shared under body_lock_, the flags and the result as atomics.
 */
#include "framework/app/http_transfer.h"

#include <system_error>

#include "framework/app/http_address.h"
#include "framework/app/http_response_reader.h"

namespace Pyxa {

using namespace platform;

namespace {

std::atomic<int> g_last_transfer_id{0};

int NewTransferId() { return ++g_last_transfer_id; }

constexpr std::uint32_t kWaitStepMs = 100;
constexpr int kReceiveBytes = 256;

}  // namespace

HTTPTransfer::HTTPTransfer() : transfer_id_(NewTransferId()) {}

HTTPTransfer::~HTTPTransfer() { StopWorker(); }

// A thread stays joinable after its function has returned, so a finished worker is joined here
// too. SendRequest depends on this: assigning to a joinable std::thread terminates the program.
void HTTPTransfer::StopWorker() {
    if (!worker_.joinable()) return;
    Abort();
    worker_.join();
}

void HTTPTransfer::SendRequest(const std::string& address, const std::string& request) {
    StopWorker();
    Prepare(address);
    request_ = request;
    // Set before the thread starts, or a quick worker's final false could be overwritten with
    // true.
    running_ = true;
    try {
        worker_ = std::thread(&HTTPTransfer::Work, this);
    } catch (const std::system_error&) {
        running_ = false;
        Fail(RESULT_SOCKET_FAILED);
    }
}

void HTTPTransfer::Prepare(const std::string& address) {
    transfer_id_ = NewTransferId();
    url_ = address;
    // Cleared only once the old worker is joined, because StopWorker has just raised both flags
    // through Abort.
    stop_requested_ = false;
    aborted_ = false;
    result_ = RESULT_RUNNING;
    {
        std::lock_guard<std::mutex> guard(body_lock_);
        body_.clear();
        content_length_ = 0;
    }
    const HttpAddress parts = ParseHttpAddress(address);
    protocol_ = parts.protocol;
    host_ = parts.host;
    port_ = parts.port;
    path_ = parts.path;
}

void HTTPTransfer::Abort() {
    // Set before stop_requested_, so a worker that leaves a loop because of the stop already finds
    // aborted_ true in Work.
    aborted_ = true;
    stop_requested_ = true;
}

void HTTPTransfer::Reset() {
    StopWorker();
    transfer_id_ = NewTransferId();
    result_ = RESULT_IDLE;
    {
        std::lock_guard<std::mutex> guard(body_lock_);
        body_.clear();
    }
    url_.clear();
    request_.clear();
    path_.clear();
}

std::string HTTPTransfer::GetBody() const {
    std::lock_guard<std::mutex> guard(body_lock_);
    return body_;
}

int HTTPTransfer::GetContentLength() const {
    std::lock_guard<std::mutex> guard(body_lock_);
    return content_length_;
}

void HTTPTransfer::Fail(int result) {
    result_ = result;
    stop_requested_ = true;
}

void HTTPTransfer::SetStatusResult(int result) {
    int running = RESULT_RUNNING;
    // Only RESULT_RUNNING is replaced, so an earlier failure stays and repeated calls change
    // nothing.
    result_.compare_exchange_strong(running, result);
}

void HTTPTransfer::Work() {
    if (WSAStartup(0x0101) != 0) {
        Fail(RESULT_SOCKET_FAILED);
    } else {
        socket_ = OpenTcpSocket();
        // A failure does not return here; it raises the stop flag, which skips Connect and still
        // reaches the cleanup below.
        if (socket_ == INVALID_SOCKET || SetSocketNonBlocking(socket_, true) != 0) Fail(RESULT_SOCKET_FAILED);
        if (!stop_requested_ && Connect()) {
            Send();
            if (!stop_requested_) Receive();
        }
        if (socket_ != INVALID_SOCKET) CloseSocket(socket_);
        socket_ = INVALID_SOCKET;
        WSACleanup();
    }
    // An abort replaces whatever result the steps stored, including the connect failure that an
    // interrupted wait leaves behind.
    if (aborted_) {
        result_ = RESULT_ABORTED;
    } else {
        int running = RESULT_RUNNING;
        result_.compare_exchange_strong(running, RESULT_DONE);
    }
    // Cleared last, so a caller that sees IsRunning false reads the final result.
    running_ = false;
}

bool HTTPTransfer::Connect() {
    std::uint32_t address = 0;
    if (!ParseDottedAddress(host_, &address) && !ResolveHostName(host_, &address)) {
        Fail(RESULT_RESOLVE_FAILED);
        return false;
    }
    // Checked before the cast to 16 bits, which would turn 65536 into port 0.
    if (port_ < 1 || port_ > 65535) {
        Fail(RESULT_CONNECT_FAILED);
        return false;
    }
    // WSAEWOULDBLOCK means the connection is still being made; the wait for writability below
    // tells when it is ready.
    if (ConnectSocket(socket_, address, static_cast<std::uint16_t>(port_)) != 0 &&
        WSAGetLastError() != WSAEWOULDBLOCK) {
        Fail(RESULT_CONNECT_FAILED);
        return false;
    }
    if (!WaitForSocket(false, true)) {
        Fail(RESULT_CONNECT_FAILED);
        return false;
    }
    return true;
}

void HTTPTransfer::Send() {
    while (!request_.empty() && !stop_requested_) {
        if (!WaitForSocket(false, true)) return;
        const int length = request_.size() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(request_.size());
        const int sent = SendSocket(socket_, request_.data(), length);
        if (sent < 1) {
            Fail(RESULT_SEND_FAILED);
            return;
        }
        // A send may take only part of the request, so the rest moves to the front for the next
        // round.
        request_.erase(0, static_cast<std::size_t>(sent));
    }
}

void HTTPTransfer::Receive() {
    HttpResponseReader reader(&body_);
    char buffer[kReceiveBytes];
    while (!stop_requested_) {
        if (!WaitForSocket(true, false)) break;
        const int count = ReceiveSocket(socket_, buffer, kReceiveBytes);
        // A closed connection and a receive error both just end the reading; the status seen so
        // far decides the result.
        if (count < 1) break;
        bool more;
        {
            // The reader was given body_, which GetBody may be copying on another thread.
            std::lock_guard<std::mutex> guard(body_lock_);
            more = reader.Feed(buffer, static_cast<std::size_t>(count));
            content_length_ = reader.ContentLength();
        }
        switch (reader.GetStatus()) {
        case HttpResponseReader::Status::NotFound: SetStatusResult(RESULT_NOT_FOUND); break;
        case HttpResponseReader::Status::Other: SetStatusResult(RESULT_BAD_STATUS); break;
        default: break;
        }
        if (!more) break;
    }
    // A connection that ends without any status line brought no answer.
    if (reader.GetStatus() == HttpResponseReader::Status::None) SetStatusResult(RESULT_BAD_STATUS);
}

bool HTTPTransfer::WaitForSocket(bool read, bool write) {
    while (!stop_requested_) {
        SocketReadiness ready;
        const int count = SelectSocket(socket_, read, write, true, kWaitStepMs, &ready);
        if (count == SOCKET_ERROR || ready.exception) {
            Fail(RESULT_SOCKET_FAILED);
            return false;
        }
        if ((read && ready.readable) || (write && ready.writable)) return true;
    }
    return false;
}

HTTPTransfer& TheHttpTransfer() {
    static HTTPTransfer transfer;
    return transfer;
}

}  // namespace Pyxa

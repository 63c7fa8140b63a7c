#pragma once
// HTTPTransfer: a small HTTP/1.1 client that sends one prepared request to a
// server on a worker thread and collects the response body.
//
// The caller writes the whole request (request line, headers and body); the
// transfer connects to the host and port of the address it is given, sends
// the request as it is, and reads the answer.  GetResult, IsRunning, GetBody
// and Abort may be called from any thread; SendRequest and Reset from one
// thread at a time.  Socket waits last 100 ms at a time, so an abort ends
// the transfer within about that long.  The program keeps one transfer for
// its whole run (TheHttpTransfer).

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sockets.h"

namespace Pyxa {

class HTTPTransfer {
public:
    // Result codes.
    enum Result : int {
        RESULT_DONE = 0,            // the response was read without an error code
        RESULT_IDLE = 1,            // nothing prepared since the last reset
        RESULT_RUNNING = 2,         // prepared or running
        RESULT_NOT_FOUND = 3,       // the server answered status "404"
        RESULT_BAD_STATUS = 4,      // any status but "200" and "404", or no status line at all
        RESULT_ABORTED = 5,         // aborted by the caller
        RESULT_SOCKET_FAILED = 6,   // no socket, or a wait on it failed or reported an exception
        RESULT_RESOLVE_FAILED = 7,  // the host name could not be resolved
        RESULT_CONNECT_FAILED = 8,  // the connection failed (a port outside 1..65535 included)
        RESULT_SEND_FAILED = 9,     // sending failed
    };

    HTTPTransfer();
    // Aborts a running transfer and waits for its worker to end.
    ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    // Prepares a transfer to address ("http://host:port/path", "host:port"
    // or "host") and starts the worker that sends request and reads the
    // answer.  A worker still running from an earlier call is aborted and
    // waited for first.
    void SendRequest(const std::string& address, const std::string& request);

    // Asks the worker to stop; the transfer then ends with RESULT_ABORTED.
    void Abort();

    // Aborts and waits for a started worker, then returns to idle with a new
    // transfer id; the body, address, request and path are emptied.
    void Reset();

    int GetResult() const { return result_.load(); }
    bool IsRunning() const { return running_.load(); }
    int GetTransferId() const { return transfer_id_; }

    // The response body collected so far, and the last "Content-Length: "
    // value seen (0 when none).
    std::string GetBody() const;
    int GetContentLength() const;

    // The address last given and its parts; read on the caller's thread.
    const std::string& GetUrl() const { return url_; }
    const std::string& GetProtocol() const { return protocol_; }
    const std::string& GetHost() const { return host_; }
    int GetPort() const { return port_; }
    const std::string& GetPath() const { return path_; }

private:
    void Prepare(const std::string& address);
    void StopWorker();
    void Work();
    bool Connect();
    void Send();
    void Receive();
    // Waits in 100 ms steps until the socket can be read or written, for
    // as long as no stop is asked.
    bool WaitForSocket(bool read, bool write);
    // A failure: the result, and every loop of the worker ends.
    void Fail(int result);
    // The answer's status decides the result unless something already did.
    void SetStatusResult(int result);

    int transfer_id_;
    platform::SOCKET socket_ = platform::INVALID_SOCKET;
    std::string request_;
    std::string url_;
    std::string protocol_;
    std::string host_;
    int port_ = 80;
    std::string path_;
    mutable std::mutex body_lock_;  // guards body_ and content_length_
    int content_length_ = 0;
    std::string body_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_requested_{false};
    std::atomic<bool> aborted_{false};
    std::atomic<int> result_{RESULT_IDLE};
    std::thread worker_;
};

// The program's one transfer.
HTTPTransfer& TheHttpTransfer();

}  // namespace Pyxa

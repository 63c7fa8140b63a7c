#pragma once
// Reads an HTTP/1.x response as its bytes arrive: the status line and the
// headers, then the body, framed by chunked transfer coding, by
// Content-Length, or by the end of the connection.
//
// Header lines are matched exactly as written ("Content-Length: ",
// "Transfer-Encoding: ").  Everything the peer sends is bounded before it is
// used: a line may hold at most kMaxLineBytes besides its CR LF, the body
// at most kMaxBodyBytes, and a Content-Length or chunk size that is not a
// number fitting an int ends the reading.

#include <cstddef>
#include <string>

namespace Pyxa {

class HttpResponseReader {
public:
    static constexpr std::size_t kMaxLineBytes = 8192;
    static constexpr std::size_t kMaxBodyBytes = 1 << 20;

    // What the status line said.
    enum class Status {
        None,      // no status line yet
        Ok,        // "200"
        NotFound,  // "404"
        Other,     // anything else, a status line too short to hold one included
    };

    // Body bytes are appended to *body.
    explicit HttpResponseReader(std::string* body);

    // Takes the next bytes received.  False once reading should end: the
    // body is complete, a chunk size of 0 or one that cannot be read came,
    // a line or the body outgrew its limit.  Bytes after the end are ignored.
    bool Feed(const char* data, std::size_t size);

    // True once reading has ended by itself (Feed answered false).
    bool Ended() const { return ended_; }

    Status GetStatus() const { return status_; }
    bool Chunked() const { return chunked_; }
    // True once the empty line after the headers has come.
    bool HeadersDone() const { return headers_done_; }
    // The last "Content-Length: " value that could be read, 0 when none.
    int ContentLength() const { return content_length_; }

private:
    enum class State { Headers, ChunkSize, ChunkData, ChunkEnd, Length, UntilClose, Done };

    // Takes one complete line (without its CR LF) of the headers.
    void HeaderLine(const std::string& line);
    // Starts the body once the empty line has ended the headers.
    void StartBody();
    // Takes the line that gives the next chunk's size.
    void ChunkSizeLine(const std::string& line);
    // Moves up to wanted bytes from data into the body; the count taken.
    std::size_t TakeBody(const char* data, std::size_t size, std::size_t wanted);
    void End() { state_ = State::Done; ended_ = true; }

    std::string* body_;
    std::string line_;  // a line still waiting for its CR LF
    State state_ = State::Headers;
    Status status_ = Status::None;
    bool chunked_ = false;
    bool headers_done_ = false;
    bool ended_ = false;
    int content_length_ = 0;
    std::size_t remaining_ = 0;  // bytes left of the chunk or the Content-Length body
};

}  // namespace Pyxa

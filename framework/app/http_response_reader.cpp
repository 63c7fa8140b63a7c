/*
 * Turns response bytes, cut anywhere, into a status and a body. Feed runs a state machine: line
 * states collect bytes in line_ until CR LF and pass the line to HeaderLine or ChunkSizeLine,
 * which choose the next state; body states copy through TakeBody and count down remaining_. End
 * moves to Done, from which nothing leads back, so one reader serves one response.
 */
#include "framework/app/http_response_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "framework/base/string_helpers.h"

namespace Pyxa {

namespace {

const char kStatusPrefix[] = "HTTP/1.";
const char kTransferEncoding[] = "Transfer-Encoding: ";
const char kContentLength[] = "Content-Length: ";

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Digits in the given base, the whole text, without passing INT_MAX.
bool ParseSize(const std::string& text, int base, long long* value) {
    if (text.empty()) return false;
    long long v = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0 || digit >= base) return false;
        // v is at most INT_MAX before this step, so even times 16 it fits a long long.
        v = v * base + digit;
        if (v > INT_MAX) return false;
    }
    *value = v;
    return true;
}

}  // namespace

HttpResponseReader::HttpResponseReader(std::string* body) : body_(body) {}

bool HttpResponseReader::Feed(const char* data, std::size_t size) {
    std::size_t pos = 0;
    while (pos < size && state_ != State::Done) {
        switch (state_) {
        case State::Headers:
        case State::ChunkSize: {
            const void* newline = std::memchr(data + pos, '\n', size - pos);
            const std::size_t take =
                newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - (data + pos)) + 1 : size - pos;
            // A line may arrive over several calls; line_ carries the part received so far.
            line_.append(data + pos, take);
            pos += take;
            const std::size_t length = line_.size();
            // The 2 allows for CR LF. Testing before looking for the line end stops a line that
            // never ends, too: byte 8195 ends the reading.
            if (length > kMaxLineBytes + 2) {
                End();
            } else if (length >= 2 && line_[length - 2] == '\r' && line_[length - 1] == '\n') {
                const std::string line = line_.substr(0, length - 2);
                line_.clear();
                if (state_ == State::Headers) {
                    HeaderLine(line);
                } else {
                    ChunkSizeLine(line);
                }
            }
            break;
        }
        case State::ChunkData:
        case State::Length: {
            const std::size_t taken = TakeBody(data + pos, size - pos, remaining_);
            pos += taken;
            remaining_ -= taken;
            // remaining_ is above 0 on entry. When the body is full, TakeBody calls End and
            // returns 0, so both tests fail and Done is not overwritten.
            if (remaining_ == 0 && state_ == State::Length) {
                End();
            } else if (remaining_ == 0 && state_ == State::ChunkData) {
                state_ = State::ChunkEnd;
                remaining_ = 2;  // the CR LF after the chunk
            }
            break;
        }
        case State::ChunkEnd: {
            // The two bytes are skipped without being looked at, and may come in separate calls.
            const std::size_t skipped = std::min(size - pos, remaining_);
            pos += skipped;
            remaining_ -= skipped;
            if (remaining_ == 0) state_ = State::ChunkSize;
            break;
        }
        case State::UntilClose:
            pos += TakeBody(data + pos, size - pos, size - pos);
            break;
        case State::Done:
            break;
        }
    }
    return !ended_;
}

void HttpResponseReader::HeaderLine(const std::string& line) {
    if (line.empty()) {
        StartBody();
    } else if (StartsWith(line, kStatusPrefix)) {
        // In "HTTP/1.1 200" the code is characters 9 to 11, so 12 is the shortest length that
        // holds one.
        const std::string code = line.size() >= 12 ? line.substr(9, 3) : std::string();
        const Status status = code == "200" ? Status::Ok : code == "404" ? Status::NotFound : Status::Other;
        // The first answer other than "200" is the one that counts.
        if (status_ == Status::None || status_ == Status::Ok) status_ = status;
    } else if (StartsWith(line, kTransferEncoding)) {
        // Any value but exactly "identity" counts, an empty one or "gzip" included.
        if (line.compare(std::strlen(kTransferEncoding), std::string::npos, "identity") != 0) chunked_ = true;
    } else if (StartsWith(line, kContentLength)) {
        long long value = 0;
        if (ParseSize(TrimWhitespace(line.substr(std::strlen(kContentLength))), 10, &value)) {
            content_length_ = static_cast<int>(value);
        } else {
            // Ends before the empty line, so headers_done_ stays false and the body stays empty.
            End();
        }
    }
}

void HttpResponseReader::StartBody() {
    headers_done_ = true;
    // Chunked framing wins over a Content-Length. A length of 0 is treated like none and reads
    // until the connection closes.
    if (chunked_) {
        state_ = State::ChunkSize;
    } else if (content_length_ > 0) {
        state_ = State::Length;
        remaining_ = static_cast<std::size_t>(content_length_);
    } else {
        state_ = State::UntilClose;
    }
}

void HttpResponseReader::ChunkSizeLine(const std::string& line) {
    std::string text = TrimWhitespace(line);
    const size_t extension = text.find(';');
    // " 3 ;name=value" is left as "3".
    if (extension != std::string::npos) text = TrimWhitespace(text.substr(0, extension));
    long long size = 0;
    if (!text.empty() && !ParseSize(text, 16, &size)) size = 0;  // a size that cannot be read ends the body
    if (size == 0) {
        End();
        return;
    }
    state_ = State::ChunkData;
    remaining_ = static_cast<std::size_t>(size);
}

std::size_t HttpResponseReader::TakeBody(const char* data, std::size_t size, std::size_t wanted) {
    // The min keeps the subtraction from wrapping should *body_ already be longer than the limit.
    const std::size_t room = kMaxBodyBytes - std::min(body_->size(), kMaxBodyBytes);
    if (room == 0) {
        End();
        return 0;
    }
    const std::size_t take = std::min({size, wanted, room});
    body_->append(data, take);
    return take;
}

}  // namespace Pyxa

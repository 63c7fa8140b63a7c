/*
 * Feeds literal responses to the reader through Read, which cuts them into pieces as a network
 * might, and checks the outcome: status, framing, body, and whether the reader ended by itself.
 * Running the same response with different piece sizes shows that results do not depend on where
 * the bytes are split. The later tests cover bad numbers and the limits on lines and body.
 */
#include "framework/app/http_response_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Pyxa {
namespace {

using Status = HttpResponseReader::Status;

// What a reader made of a response fed in pieces of the given size.
struct Outcome {
    bool ended = false;
    Status status = Status::None;
    bool headers_done = false;
    bool chunked = false;
    int content_length = 0;
    std::string body;
};

// Stops feeding at the first false, as a caller would. When the response runs out first, ended
// stays false, which stands for a connection closed by the peer.
Outcome Read(const std::string& response, std::size_t piece = 256) {
    Outcome out;
    HttpResponseReader reader(&out.body);
    for (std::size_t pos = 0; pos < response.size(); pos += piece) {
        const std::size_t size = std::min(piece, response.size() - pos);
        if (!reader.Feed(response.data() + pos, size)) break;
    }
    out.ended = reader.Ended();
    out.status = reader.GetStatus();
    out.headers_done = reader.HeadersDone();
    out.chunked = reader.Chunked();
    out.content_length = reader.ContentLength();
    return out;
}

TEST(HttpResponseReader, StatusLines) {
    struct Case {
        const char* line;
        Status status;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK", Status::Ok},
        {"HTTP/1.1 200", Status::Ok},
        {"HTTP/1.0 404 Not Found", Status::NotFound},
        {"HTTP/1.1 500 Internal Server Error", Status::Other},
        {"HTTP/1.1 201 Created", Status::Other},
        {"HTTP/1.1 20", Status::Other},  // too short to hold a status
        {"HTTP/1.", Status::Other},
        {"HTTP/2 200 OK", Status::None},  // not a line this reader knows
        {"Server: x", Status::None},
    };
    for (const Case& c : cases) {
        // The added empty line completes the headers, so even a line that is no status line gets
        // fully processed.
        EXPECT_EQ(Read(std::string(c.line) + "\r\n\r\n").status, c.status) << c.line;
    }
}

TEST(HttpResponseReader, TheFirstStatusOtherThan200Counts) {
    // An answer other than 200 sticks, while a 200 gives way to a later status line.
    EXPECT_EQ(Read("HTTP/1.1 404 A\r\nHTTP/1.1 200 B\r\n\r\n").status, Status::NotFound);
    EXPECT_EQ(Read("HTTP/1.1 200 A\r\nHTTP/1.1 500 B\r\n\r\n").status, Status::Other);
}

TEST(HttpResponseReader, AContentLengthBodyTakesExactlyThatManyBytes) {
    const std::string response = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX: y\r\n\r\nhelloEXTRA";
    // Pieces of 1 split each CR from its LF; 256 delivers headers, body and surplus in one call.
    // "EXTRA" must be left out in all cases.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{256}}) {
        const Outcome out = Read(response, piece);
        EXPECT_TRUE(out.ended) << piece;
        EXPECT_EQ(out.body, "hello") << piece;
        EXPECT_EQ(out.content_length, 5) << piece;
        EXPECT_EQ(out.status, Status::Ok) << piece;
    }
}

TEST(HttpResponseReader, TheLastContentLengthCounts) {
    // The second length of 2 replaces the 9, so "c" is not taken.
    EXPECT_EQ(Read("HTTP/1.1 200 OK\r\nContent-Length: 9\r\nContent-Length: 2\r\n\r\nabc").body, "ab");
}

TEST(HttpResponseReader, WithoutALengthTheBodyRunsToTheEndOfTheConnection) {
    for (const char* response : {"HTTP/1.0 404 Not Found\r\n\r\nmissing page", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\nmissing page"}) {
        // A length of 0 behaves like no length at all. Nothing in the data marks the end, hence
        // ended is false although the whole body arrived.
        const Outcome out = Read(response, 4);
        EXPECT_FALSE(out.ended) << response;
        EXPECT_TRUE(out.headers_done) << response;
        EXPECT_EQ(out.body, "missing page") << response;
    }
}

TEST(HttpResponseReader, ChunkedBodies) {
    struct Case {
        const char* name;
        std::string response;
        std::string body;
    };
    // Shared by all cases; each adds its chunks after the empty line. In "several" the size e
    // means 14 bytes, and the CR LF pairs among them are body, not framing.
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const Case cases[] = {
        {"four then zero", head + "4\r\nWiki\r\n0\r\n\r\nignored", "Wiki"},
        {"several", head + "4\r\nWiki\r\n5\r\npedia\r\ne\r\n in\r\n\r\nchunks.\r\n0\r\n\r\n", "Wikipedia in\r\n\r\nchunks."},
        {"size with blanks and an extension", head + " 3 ;name=value\r\nabc\r\n0\r\n\r\n", "abc"},
        {"upper-case hex", head + "A\r\n0123456789\r\n0\r\n\r\n", "0123456789"},
        {"an empty size line ends it", head + "\r\nabc", ""},
        {"a size that is no number", head + "zz\r\nabc\r\n", ""},
        {"a negative size", head + "-4\r\nabcd\r\n", ""},
        {"a size above the int range", head + "FFFFFFFFFF\r\nabcd\r\n", ""},
        {"a size that would wrap", head + "100000000\r\nabcd\r\n", ""},
        {"prefixed hex is no size", head + "0x4\r\nabcd\r\n", ""},
    };
    // A size that cannot be read ends the body just as a 0 does. "100000000" is 2 to the power of
    // 32, which would become 0 in 32 bits; it is refused for exceeding an int.
    for (const Case& c : cases) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{256}}) {
            const Outcome out = Read(c.response, piece);
            EXPECT_TRUE(out.ended) << c.name << " / " << piece;
            EXPECT_TRUE(out.chunked) << c.name;
            EXPECT_EQ(out.body, c.body) << c.name << " / " << piece;
        }
    }
}

TEST(HttpResponseReader, TransferEncodingsOtherThanIdentityMeanChunked) {
    struct Case {
        const char* header;
        bool chunked;
    };
    const Case cases[] = {
        {"Transfer-Encoding: chunked", true},
        {"Transfer-Encoding: gzip", true},
        {"Transfer-Encoding: identity", false},
        {"Transfer-Encoding: ", true},
        {"transfer-encoding: chunked", false},  // names match as written
        {"Transfer-Encoding:chunked", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(std::string("HTTP/1.1 200 OK\r\n") + c.header + "\r\n\r\n").chunked, c.chunked) << c.header;
    }
}

TEST(HttpResponseReader, AContentLengthThatIsNoNumberEndsTheReading) {
    // Reading ends at the header itself, so the empty line is not reached and "body" is ignored.
    for (const char* value : {"abc", "-5", "99999999999", "5x", ""}) {
        const Outcome out = Read(std::string("HTTP/1.1 200 OK\r\nContent-Length: ") + value + "\r\n\r\nbody");
        EXPECT_TRUE(out.ended) << value;
        EXPECT_FALSE(out.headers_done) << value;
        EXPECT_EQ(out.body, "") << value;
        EXPECT_EQ(out.content_length, 0) << value;
    }
    // Extra blanks around the number are trimmed away, unlike the "5x" above.
    EXPECT_EQ(Read("HTTP/1.1 200 OK\r\nContent-Length:  3 \r\n\r\nabcd").body, "abc");
}

TEST(HttpResponseReader, LinesEndOnlyAtCrLf) {
    // Without a CR the whole response is one unfinished line, so not even the status is seen.
    const Outcome out = Read("HTTP/1.1 200 OK\nContent-Length: 2\n\nab");
    EXPECT_FALSE(out.headers_done);
    EXPECT_EQ(out.status, Status::None);
    EXPECT_EQ(out.body, "");
}

TEST(HttpResponseReader, OverlongLinesEndTheReading) {
    const std::string long_value(HttpResponseReader::kMaxLineBytes, 'v');
    // A line at the limit is still read.
    EXPECT_EQ(Read("HTTP/1.1 200 OK\r\n" + long_value + "\r\nContent-Length: 1\r\n\r\nab").body, "a");
    // Both tails bring the line to 8195 bytes, one over the 8192 + 2 allowed: the first with its
    // CR LF included, the second without any line end in sight.
    for (const std::string& tail : {std::string("v\r\n\r\nab"), std::string("vvv")}) {
        const Outcome out = Read("HTTP/1.1 200 OK\r\n" + long_value + tail);
        EXPECT_TRUE(out.ended);
        EXPECT_FALSE(out.headers_done);
    }
    // The same limit holds for a chunk size line: 8192 + 3 bytes.
    const Outcome chunk = Read("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + long_value + "123");
    EXPECT_TRUE(chunk.ended);
    EXPECT_EQ(chunk.body, "");
}

TEST(HttpResponseReader, TheBodyStopsAtItsLimit) {
    const std::size_t limit = HttpResponseReader::kMaxBodyBytes;
    // 1000 bytes more than fit, so that each framing meets a full body with data still waiting.
    const std::string big(limit + 1000, 'b');
    struct Case {
        const char* name;
        std::string response;
    };
    const Case cases[] = {
        {"until close", "HTTP/1.1 200 OK\r\n\r\n" + big},
        {"by length", "HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\n" + big},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7FFFFFFF\r\n" + big},
    };
    // 2000000000 and 7FFFFFFF both fit an int and are accepted as sizes. The body limit is what
    // stops these two, not the number check.
    for (const Case& c : cases) {
        const Outcome out = Read(c.response, 4096);
        EXPECT_TRUE(out.ended) << c.name;
        EXPECT_EQ(out.body.size(), limit) << c.name;
    }
    // A body of exactly the limit ends normally.
    const Outcome exact = Read("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(limit) + "\r\n\r\n" +
                               std::string(limit, 'e'));
    // The length runs out on the same byte that fills the body, and the reader ends through the
    // length.
    EXPECT_TRUE(exact.ended);
    EXPECT_EQ(exact.body.size(), limit);
}

TEST(HttpResponseReader, NothingIsTakenAfterTheEnd) {
    std::string body;
    HttpResponseReader reader(&body);
    const std::string response = "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx";
    // False although the data was good: it means finished, not failed. The second call must answer
    // the same and leave the body alone.
    EXPECT_FALSE(reader.Feed(response.data(), response.size()));
    EXPECT_FALSE(reader.Feed("more", 4));
    EXPECT_EQ(body, "x");
}

}  // namespace
}  // namespace Pyxa

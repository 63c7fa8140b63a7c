// The HTTP response reader, fed the bytes in pieces as a socket gives them.

#include <algorithm>

#include "framework/app/http_response_reader.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the size of the pieces.
    const std::size_t piece = 1 + data[0] % 64;
    std::string body;
    Pyxa::HttpResponseReader reader(&body);
    for (std::size_t at = 1; at < size; at += piece) {
        const std::size_t n = std::min(piece, size - at);
        if (!reader.Feed(reinterpret_cast<const char*>(data) + at, n)) break;
    }
    fuzz::Check(body.size() <= Pyxa::HttpResponseReader::kMaxBodyBytes, "the body stays within its limit");
    fuzz::Check(body.size() < size, "the body holds only bytes that came");
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    return {
        "\x07HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
        "\x03HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n5;x=y\r\npedia\r\n0\r\n\r\n",
        "\x40HTTP/1.0 404 Not Found\r\n\r\nmissing until close",
    };
}

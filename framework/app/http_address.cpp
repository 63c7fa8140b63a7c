/*
 * Cuts an address apart from left to right with plain string searches. Malformed text is not
 * reported: whatever is missing keeps its default.
 */
#include "framework/app/http_address.h"

namespace Pyxa {

namespace {

// Leading decimal digits of text, held at 65536 once the value passes 65535.
int LeadingPortNumber(const std::string& text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Stopping here also keeps the int from overflowing: value is at most 65535 * 10 + 9
        // before this test.
        if (value > 65535) return 65536;
    }
    return value;
}

}  // namespace

HttpAddress ParseHttpAddress(const std::string& url) {
    HttpAddress address;
    size_t host_start = 0;
    const size_t slashes = url.find("//");
    if (slashes != std::string::npos) {
        address.protocol = url.substr(0, slashes);
        // "//h/p" has nothing before the slashes, and pop_back on an empty string is undefined.
        if (!address.protocol.empty()) address.protocol.pop_back();
        host_start = slashes + 2;
    }
    const size_t path_start = url.find('/', host_start);
    std::string host_part;
    if (path_start == std::string::npos) {
        host_part = url.substr(host_start);
    } else {
        host_part = url.substr(host_start, path_start - host_start);
        address.path = url.substr(path_start);
    }
    // Searched after the path is cut off, so a colon in the path starts no port.
    const size_t colon = host_part.find(':');
    if (colon != std::string::npos) {
        address.port = LeadingPortNumber(host_part.substr(colon + 1));
        host_part.erase(colon);
    }
    address.host = host_part;
    return address;
}

}  // namespace Pyxa

#pragma once
// The parts of a transfer address such as "http://host:8080/path".

#include <string>

namespace Pyxa {

struct HttpAddress {
    std::string protocol;  // the text before "//" without its last character (the colon); empty without "//"
    std::string host;      // host name or dotted address
    int port = 80;         // the decimal number after a ":" in the host part, else 80
    std::string path = "/";  // from the first "/" after the host; "/" when there is none
};

// Splits an address.  The host part starts after "//" (or at the start) and
// ends at the next "/".  When it holds a ":", the host is the text before
// the first one and the port the decimal digits after it: 0 when there are
// none, and 65536 for any number above 65535, so that a port out of range
// never turns into another one.
HttpAddress ParseHttpAddress(const std::string& url);

}  // namespace Pyxa

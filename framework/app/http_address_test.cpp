/*
 * Checks the address splitter against a table of whole and odd addresses, comparing all four parts
 * each time. The table fixes the edge cases: a colon without digits gives port 0, digits stop at
 * the first other character, and a huge number gives 65536 instead of wrapping.
 */
#include "framework/app/http_address.h"

#include <gtest/gtest.h>

namespace Pyxa {
namespace {

TEST(HttpAddress, SplitsAddresses) {
    struct Case {
        const char* url;
        const char* protocol;
        const char* host;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"reports.example", "", "reports.example", 80, "/"},
        {"host:8080", "", "host", 8080, "/"},
        {"http://h:8080/x", "http", "h", 8080, "/x"},
        {"http://h/a/b?c=d", "http", "h", 80, "/a/b?c=d"},
        {"https://h", "https", "h", 80, "/"},
        {"//h/p", "", "h", 80, "/p"},
        {"127.0.0.1:81/up", "", "127.0.0.1", 81, "/up"},
        {"h:/x", "", "h", 0, "/x"},
        {"h:80x", "", "h", 80, "/"},
        {"h:99999999999999999999", "", "h", 65536, "/"},
        {"h:65535", "", "h", 65535, "/"},
        {"h:1:2", "", "h", 1, "/"},
        {"", "", "", 80, "/"},
        {"/only/a/path", "", "", 80, "/only/a/path"},
    };
    for (const Case& c : cases) {
        // "h:1:2" splits at the first colon; the digits then stop at the second, which leaves port
        // 1.
        const HttpAddress a = ParseHttpAddress(c.url);
        EXPECT_EQ(a.protocol, c.protocol) << c.url;
        EXPECT_EQ(a.host, c.host) << c.url;
        EXPECT_EQ(a.port, c.port) << c.url;
        EXPECT_EQ(a.path, c.path) << c.url;
    }
}

TEST(HttpAddress, AHostPartEndingInAColonTakesThePortAfterIt) {
    // The address is joined at run time from two pieces.
    EXPECT_EQ(ParseHttpAddress(std::string("h:") + "8080").port, 8080);
}

}  // namespace
}  // namespace Pyxa

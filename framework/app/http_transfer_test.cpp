/*
 * Runs HTTPTransfer against loopback servers and listeners, so real sockets carry each exchange
 * that gets as far as connecting. Most tests start a transfer, wait for its worker with
 * WaitUntilDone and only then read the result and body. The abort, reset, replace and destroy
 * tests instead keep the worker busy with a peer that does not finish, then stop it in different
 * ways. Servers are declared before the transfer that uses them, so the transfer is destroyed, and
 * its worker joined, while the server still exists.
 */
#include "framework/app/http_transfer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "framework/app/http_response_reader.h"
#include "framework/app/testing/loopback_http_server.h"
#include "platform/testing/loopback_listener.h"

namespace Pyxa {
namespace {

using kr_testing::LoopbackExchange;
using kr_testing::LoopbackHttpServer;

// The Content-Length of 4 matches the four bytes of "body"; the transfer adds no headers itself,
// so the text must be complete.
const std::string kRequest =
    "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4\r\nConnection: close\r\n\r\nbody";

// Waits in bounded steps until the transfer's worker has ended.
bool WaitUntilDone(const HTTPTransfer& transfer) {
    // At most 1000 sleeps of 10 ms, so a stuck worker makes the test fail after roughly ten
    // seconds instead of hanging it.
    for (int i = 0; i < 1000 && transfer.IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !transfer.IsRunning();
}

// Runs one exchange of kRequest with a loopback server answering response.
struct Exchange {
    int result;
    std::string body;
    std::string received;
};

// A timed-out wait is recorded but does not stop the function, so the values returned may then be
// those of an unfinished transfer.
Exchange RunExchange(const std::string& response) {
    LoopbackHttpServer server({kRequest.size(), response});
    HTTPTransfer transfer;
    transfer.SendRequest("http://" + server.Address() + "/upload", kRequest);
    EXPECT_TRUE(WaitUntilDone(transfer));
    return {transfer.GetResult(), transfer.GetBody(), server.Received()};
}

// Two transfers are built because ids come from one shared counter and must differ even before a
// request is sent.
TEST(HttpTransfer, StartsIdle) {
    HTTPTransfer a, b;
    EXPECT_EQ(a.GetResult(), HTTPTransfer::RESULT_IDLE);
    EXPECT_FALSE(a.IsRunning());
    EXPECT_NE(a.GetTransferId(), b.GetTransferId());
    EXPECT_EQ(a.GetUrl(), "");
    EXPECT_EQ(a.GetPath(), "");
    EXPECT_EQ(a.GetPort(), 80);
}

// The answer carries more than its Content-Length of 5 allows; the body must end after "hello" and
// drop " and more".
TEST(HttpTransfer, SendsTheRequestAsItIsAndReadsALengthBody) {
    const Exchange e = RunExchange("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello and more");
    EXPECT_EQ(e.received, kRequest);
    EXPECT_EQ(e.result, HTTPTransfer::RESULT_DONE);
    EXPECT_EQ(e.body, "hello");
}

TEST(HttpTransfer, KeepsTheAddressParts) {
    LoopbackHttpServer server({kRequest.size(), "HTTP/1.1 200 OK\r\n\r\n"});
    HTTPTransfer transfer;
    const int idle_id = transfer.GetTransferId();
    transfer.SendRequest("http://" + server.Address() + "/a/b", kRequest);
    // The id and the address parts are set on the calling thread inside SendRequest, so they can
    // be checked while the worker may still be running.
    EXPECT_NE(transfer.GetTransferId(), idle_id);
    EXPECT_EQ(transfer.GetProtocol(), "http");
    EXPECT_EQ(transfer.GetHost(), "127.0.0.1");
    EXPECT_EQ(transfer.GetPort(), server.Port());
    EXPECT_EQ(transfer.GetPath(), "/a/b");
    EXPECT_EQ(transfer.GetUrl(), "http://" + server.Address() + "/a/b");
    ASSERT_TRUE(WaitUntilDone(transfer));
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::RESULT_DONE);
}

TEST(HttpTransfer, ALargeRequestArrivesByteForByte) {
    std::string request = "POST / HTTP/1.1\r\n\r\n";
    // Adding i / 251 keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256 is
    // 1. A block that is lost, doubled or moved by the partial sends therefore shows up.
    for (int i = 0; i < 3 * 1024 * 1024; ++i) request.push_back(static_cast<char>((i * 7 + i / 251) & 0xFF));
    LoopbackHttpServer server({request.size(), "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    HTTPTransfer transfer;
    transfer.SendRequest(server.Address(), request);
    ASSERT_TRUE(WaitUntilDone(transfer));
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::RESULT_DONE);
    EXPECT_EQ(transfer.GetBody(), "ok");
    const std::string received = server.Received();
    EXPECT_EQ(received.size(), request.size());
    // Compared as a boolean so that a failure does not print two strings of 3 MiB each.
    EXPECT_TRUE(received == request);
}

// With an empty request the send loop is never entered, and the worker goes straight on to
// Receive. The answer has no Content-Length, so its body runs to the end of the connection.
TEST(HttpTransfer, AnEmptyRequestSendsNothingAndStillReads) {
    LoopbackHttpServer server({0, "HTTP/1.1 200 OK\r\n\r\nanswer"});
    HTTPTransfer transfer;
    transfer.SendRequest(server.Address(), "");
    ASSERT_TRUE(WaitUntilDone(transfer));
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::RESULT_DONE);
    EXPECT_EQ(transfer.GetBody(), "answer");
    EXPECT_EQ(server.Received(), "");
}

TEST(HttpTransfer, AnswersDecideTheResult) {
    // 5000 bytes more than the reader keeps, so the last case can show that the body is cut at the
    // limit while the result stays RESULT_DONE.
    const std::string big(HttpResponseReader::kMaxBodyBytes + 5000, 'z');
    struct Case {
        const char* name;
        std::string response;
        int result;
        std::string body;
    };
    // The 404 and 500 cases expect a body as well, since a bad status sets the result but does not
    // stop the reading. The Content-Length of 4294967301 is 2^32 + 5: cut to 32 bits it would
    // become 5 and let "abc" through, so an empty body is expected. The oversized chunk is
    // likewise refused without changing the result of its 200 status.
    const Case cases[] = {
        {"404 after its body", "HTTP/1.0 404 Not Found\r\n\r\nno such page", HTTPTransfer::RESULT_NOT_FOUND,
         "no such page"},
        {"500", "HTTP/1.1 500 Oops\r\nContent-Length: 3\r\n\r\nbad", HTTPTransfer::RESULT_BAD_STATUS, "bad"},
        {"a short status line", "HTTP/1.1 2\r\n\r\n", HTTPTransfer::RESULT_BAD_STATUS, ""},
        {"chunked 4 then 0", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n0\r\n\r\n",
         HTTPTransfer::RESULT_DONE, "Wiki"},
        {"to the end of the connection", "HTTP/1.1 200 OK\r\n\r\nall of it", HTTPTransfer::RESULT_DONE, "all of it"},
        {"no status line", "hello\r\n\r\nworld", HTTPTransfer::RESULT_BAD_STATUS, "world"},
        {"nothing at all", "", HTTPTransfer::RESULT_BAD_STATUS, ""},
        {"a huge chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFF\r\nabc",
         HTTPTransfer::RESULT_DONE, ""},
        {"a Content-Length beyond int", "HTTP/1.1 200 OK\r\nContent-Length: 4294967301\r\n\r\nabc",
         HTTPTransfer::RESULT_DONE, ""},
        {"a body beyond the limit", "HTTP/1.1 200 OK\r\n\r\n" + big, HTTPTransfer::RESULT_DONE,
         big.substr(0, HttpResponseReader::kMaxBodyBytes)},
    };
    for (const Case& c : cases) {
        const Exchange e = RunExchange(c.response);
        EXPECT_EQ(e.result, c.result) << c.name;
        // Reports only the size on a mismatch, because one of the bodies is as long as the
        // reader's limit.
        EXPECT_TRUE(e.body == c.body) << c.name << ": " << e.body.size() << " bytes";
    }
}

// Whether the refusal comes from the connect call or from the wait after it, Connect stores
// RESULT_CONNECT_FAILED last, over any socket failure the wait has set.
TEST(HttpTransfer, ARefusedConnectionFails) {
    HTTPTransfer transfer;
    transfer.SendRequest("127.0.0.1:" + std::to_string(kr_testing::ClosedLoopbackPort()), kRequest);
    ASSERT_TRUE(WaitUntilDone(transfer));
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::RESULT_CONNECT_FAILED);
}

TEST(HttpTransfer, AServerThatClosesAtOnceGivesNoAnswerOrAFailedSend) {
    LoopbackExchange exchange;
    exchange.close_at_once = true;
    LoopbackHttpServer server(exchange);
    HTTPTransfer transfer;
    // Large enough that it cannot all be sent before the close is seen.
    transfer.SendRequest(server.Address(), std::string(8 * 1024 * 1024, 'r'));
    ASSERT_TRUE(WaitUntilDone(transfer));
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::RESULT_SEND_FAILED);

    LoopbackHttpServer quiet(exchange);
    HTTPTransfer small;
    small.SendRequest(quiet.Address(), "GET / HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(WaitUntilDone(small));
    const int result = small.GetResult();
    // A small request may be accepted whole before the close is noticed. Then the send succeeds,
    // the reading ends without a status line and the result is RESULT_BAD_STATUS; otherwise the
    // send itself fails.
    EXPECT_TRUE(result == HTTPTransfer::RESULT_BAD_STATUS || result == HTTPTransfer::RESULT_SEND_FAILED) << result;
    EXPECT_EQ(small.GetBody(), "");
}

TEST(HttpTransfer, BadAddressesFailBeforeConnecting) {
    struct Case {
        const char* address;
        int result;
    };
    // Connect looks up the host before it checks the port, so the first two cases fail on the
    // host. The others have a valid dotted address and fail on a port outside 1..65535; 65536 is
    // the first value above the range.
    const Case cases[] = {
        {"bad host!", HTTPTransfer::RESULT_RESOLVE_FAILED},
        {"http:///path", HTTPTransfer::RESULT_RESOLVE_FAILED},
        {"127.0.0.1:0", HTTPTransfer::RESULT_CONNECT_FAILED},
        {"127.0.0.1:", HTTPTransfer::RESULT_CONNECT_FAILED},
        {"127.0.0.1:65536", HTTPTransfer::RESULT_CONNECT_FAILED},
        {"127.0.0.1:99999999999999/x", HTTPTransfer::RESULT_CONNECT_FAILED},
    };
    for (const Case& c : cases) {
        HTTPTransfer transfer;
        transfer.SendRequest(c.address, kRequest);
        ASSERT_TRUE(WaitUntilDone(transfer)) << c.address;
        EXPECT_EQ(transfer.GetResult(), c.result) << c.address;
    }
}

TEST(HttpTransfer, AbortDuringTheConnectionWait) {
    // A backlog of 0 holds one waiting connection; the transfer's own
    // connection then stays in its handshake.
    kr_testing::LoopbackListener listener(0);
    ASSERT_TRUE(listener.Ok());
    const int filler = kr_testing::ConnectToLoopback(listener.Port());
    // The filler must hold the one waiting place, or the transfer would connect and the test would
    // no longer cover the connection wait.
    ASSERT_GE(filler, 0);

    HTTPTransfer transfer;
    transfer.SendRequest(listener.Address(), kRequest);
    // Longer than one 100 ms wait step, so a wait that gave up after its first timeout would
    // already have ended the transfer.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(transfer.IsRunning());
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::RESULT_RUNNING);
    transfer.Abort();
    ASSERT_TRUE(WaitUntilDone(transfer));
    // The interrupted Connect stores RESULT_CONNECT_FAILED on its way out; Work must replace it
    // with RESULT_ABORTED.
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::RESULT_ABORTED);
    ::close(filler);
}

TEST(HttpTransfer, AbortWhileWaitingForTheAnswer) {
    LoopbackExchange exchange{kRequest.size(), "", false, true};
    LoopbackHttpServer server(exchange);
    HTTPTransfer transfer;
    transfer.SendRequest(server.Address(), kRequest);
    // Once the server has the whole request, all that is left for the worker is the wait for an
    // answer, which is where the abort should reach it.
    EXPECT_EQ(server.ReceivedSoFar(kRequest.size()), kRequest);
    EXPECT_TRUE(transfer.IsRunning());
    transfer.Abort();
    ASSERT_TRUE(WaitUntilDone(transfer));
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::RESULT_ABORTED);
}

TEST(HttpTransfer, ResetStopsAndReturnsToIdle) {
    LoopbackExchange exchange{kRequest.size(), "HTTP/1.1 200 OK\r\n\r\npartial", false, true};
    LoopbackHttpServer server(exchange);
    HTTPTransfer transfer;
    transfer.SendRequest("http://" + server.Address() + "/p", kRequest);
    const int running_id = transfer.GetTransferId();
    EXPECT_EQ(server.ReceivedSoFar(kRequest.size()), kRequest);
    transfer.Reset();
    // No waiting is needed, because Reset joins the worker before it returns. It also stores
    // RESULT_IDLE after the join, over the RESULT_ABORTED that the worker left.
    EXPECT_FALSE(transfer.IsRunning());
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::RESULT_IDLE);
    EXPECT_NE(transfer.GetTransferId(), running_id);
    EXPECT_EQ(transfer.GetBody(), "");
    EXPECT_EQ(transfer.GetUrl(), "");
    EXPECT_EQ(transfer.GetPath(), "");
}

TEST(HttpTransfer, ANewRequestReplacesARunningOne) {
    LoopbackExchange held{kRequest.size(), "", false, true};
    LoopbackHttpServer first(held);
    LoopbackHttpServer second({kRequest.size(), "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecond"});
    HTTPTransfer transfer;
    transfer.SendRequest(first.Address(), kRequest);
    EXPECT_EQ(first.ReceivedSoFar(kRequest.size()), kRequest);
    // The second call aborts and joins the first worker, then clears the stop flags. If they
    // stayed set, the new exchange would end as aborted instead of RESULT_DONE.
    transfer.SendRequest(second.Address(), kRequest);
    ASSERT_TRUE(WaitUntilDone(transfer));
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::RESULT_DONE);
    EXPECT_EQ(transfer.GetBody(), "second");
}

TEST(HttpTransfer, DestroyingARunningTransferStopsIt) {
    LoopbackExchange held{kRequest.size(), "", false, true};
    LoopbackHttpServer server(held);
    {
        HTTPTransfer transfer;
        transfer.SendRequest(server.Address(), kRequest);
        EXPECT_EQ(server.ReceivedSoFar(kRequest.size()), kRequest);
    }
    // The server sees the client's close before its own hold ends.
    EXPECT_EQ(server.Received(), kRequest);
}

TEST(HttpTransfer, TheProgramHasOneTransfer) {
    EXPECT_EQ(&TheHttpTransfer(), &TheHttpTransfer());
    // No test here sends through the shared transfer, so it must still be idle.
    EXPECT_EQ(TheHttpTransfer().GetResult(), HTTPTransfer::RESULT_IDLE);
}

}  // namespace
}  // namespace Pyxa

/*
 * Checks the bytes of the form and the request, then runs whole uploads against small servers on
 * the local machine. Message boxes are answered by a script and, where time matters, the clock is
 * moved by hand, so no test waits for a user or for the real time limit. Each upload follows the
 * window's own path: Start, then Poll until the state leaves kSending.
 */
#include "framework/app/crash_upload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "framework/app/testing/loopback_http_server.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace Pyxa {
namespace {

CrashUploadTexts SampleTexts() {
    CrashUploadTexts texts;
    texts.product = "Tuzzles";
    texts.version = "1.0";
    texts.comment = "It broke";
    texts.title = "Exception at 0001:00000010";
    texts.report = "Exception: Access Violation\r\n";
    return texts;
}

// The boundary is written out here and not taken from the constant, so a change to the constant
// shows up as a failure. The extra field must come before the fixed ones.
TEST(CrashUploadTest, TheFormHasOnePartPerFieldInOrder) {
    CrashUploadTexts texts = SampleTexts();
    texts.extraFields = {{"player", "Ann"}};
    const std::string b = "---------------------------7d3e1f30eec";
    const std::string part = "\r\nContent-Disposition: form-data; name=\"";
    EXPECT_EQ(BuildCrashReportForm(texts), "--" + b + part + "player\"\r\n\r\nAnn\r\n" +              //
                                               "--" + b + part + "prod\"\r\n\r\nTuzzles\r\n" +         //
                                               "--" + b + part + "version\"\r\n\r\n1.0\r\n" +          //
                                               "--" + b + part + "usertext\"\r\n\r\nIt broke\r\n" +    //
                                               "--" + b + part + "errortitle\"\r\n\r\n" + texts.title + "\r\n" +
                                               "--" + b + part + "errortext\"\r\n\r\n" + texts.report + "\r\n" +
                                               "--" + b + "--\r\n");
    texts.comment = std::string(9000, 'c');
    // A comment of 9000 characters is cut to 8191: that many followed directly by the line break
    // are found, and no run of 8192 is.
    EXPECT_NE(BuildCrashReportForm(texts).find(std::string(8191, 'c') + "\r\n"), std::string::npos);
    EXPECT_EQ(BuildCrashReportForm(texts).find(std::string(8192, 'c')), std::string::npos);
}

TEST(CrashUploadTest, TheHostHeaderCarriesTheHostAndAPortOtherThan80) {
    struct Case {
        const char* address;
        const char* host;
    };
    // The scheme may be missing, and an explicit port 80 is dropped just like an absent one.
    const Case cases[] = {
        {"http://reports.example.com/submit", "reports.example.com"},
        {"http://reports.example.com:8080/submit", "reports.example.com:8080"},
        {"reports.example.com:80", "reports.example.com"},
        {"127.0.0.1:5000", "127.0.0.1:5000"},
    };
    for (const Case& c : cases) EXPECT_EQ(CrashReportHostHeader(c.address), c.host) << c.address;
    // The path in the address, "/x", does not reach the request; the POST line has a fixed path.
    // The length counts the body alone, so "BODY" gives 4.
    EXPECT_EQ(BuildCrashReportRequest("http://h:81/x", "BODY"),
              "POST /lavisk_error.php HTTP/1.1\r\n"
              "Content-Type: multipart/form-data; boundary=---------------------------7d3e1f30eec\r\n"
              "User-Agent: Mozilla/4.0 (compatible; quaxel)\r\n"
              "Host: h:81\r\n"
              "Content-Length: 4\r\n"
              "Connection: close\r\n"
              "\r\n"
              "BODY");
    EXPECT_EQ(CrashReportAddress(), "");
}

// The upload is never started, so no thread or server is involved. Ten ticks bring the text back
// to no dots, since the count is taken modulo 10.
TEST(CrashUploadTest, TheProgressTextGrowsADotEachSecondUpToNine) {
    HTTPTransfer transfer;
    CrashReportUpload upload(transfer, "", SampleTexts());
    EXPECT_EQ(upload.ProgressText(), "Please Wait");
    for (int i = 0; i < 3; ++i) upload.Tick();
    EXPECT_EQ(upload.ProgressText(), "Please Wait . . .");
    for (int i = 0; i < 7; ++i) upload.Tick();
    EXPECT_EQ(upload.ProgressText(), "Please Wait");
}

// Polls as the 20 ms timer would, until the upload leaves kSending (bounded).
CrashReportUpload::State PollUntilSettled(CrashReportUpload& upload) {
    CrashReportUpload::State state = CrashReportUpload::State::kSending;
    // At most 1000 polls with 10 ms between them, about ten seconds; after that kSending is
    // returned and the caller's expectation fails instead of the test hanging.
    for (int i = 0; i < 1000 && (state = upload.Poll()) == CrashReportUpload::State::kSending; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return state;
}

TEST(CrashUploadTest, AnAcceptedReportFinishesTheUploadWithTheRequestAsBuilt) {
    const std::string expected_body = BuildCrashReportForm(SampleTexts());
    // The request's size with a five-digit port, as every port the system hands out has.
    const std::size_t size = BuildCrashReportRequest("127.0.0.1:65535", expected_body).size();
    kr_testing::LoopbackHttpServer exact({size, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK"});
    // The port is part of the Host header, so its digits change the request's size. The size above
    // holds only for five digits, which this makes sure of.
    ASSERT_GE(exact.Port(), 10000);
    platform::ScopedMessageBoxScript boxes;
    HTTPTransfer transfer;
    CrashReportUpload upload(transfer, exact.Address(), SampleTexts());
    upload.Start();
    EXPECT_EQ(PollUntilSettled(upload), CrashReportUpload::State::kFinished);
    EXPECT_EQ(exact.Received(), BuildCrashReportRequest(exact.Address(), expected_body));
    EXPECT_NE(exact.Received().find("\r\nHost: 127.0.0.1:" + std::to_string(exact.Port()) + "\r\n"),
              std::string::npos);
    // The script holds no answers, as a successful upload must not ask anything.
    EXPECT_TRUE(boxes.Shown().empty());
}

// Three different failures, an unreadable answer, a connection closed early and an error status,
// must all end in the same question.
TEST(CrashUploadTest, AServerThatFailsOffersRetryAndCancel) {
    struct Case {
        const char* what;
        kr_testing::LoopbackExchange exchange;
    };
    const Case cases[] = {
        {"garbage", {1, "\x01\x02 no status line at all\r\n\r\n"}},
        {"closes early", {0, "", true}},
        {"not found", {1, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kr_testing::LoopbackHttpServer server(c.exchange);
        // Answering Cancel ends the upload; Retry would send the request again.
        platform::ScopedMessageBoxScript boxes({platform::IDCANCEL});
        HTTPTransfer transfer;
        CrashReportUpload upload(transfer, server.Address(), SampleTexts());
        upload.Start();
        EXPECT_EQ(PollUntilSettled(upload), CrashReportUpload::State::kCancelled);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "Failed to connect to server.");
        EXPECT_EQ(boxes.Shown()[0].caption, "Connection Failed");
        ASSERT_EQ(boxes.Shown()[0].buttons.size(), 2u);
        EXPECT_EQ(boxes.Shown()[0].buttons[0].id, platform::IDRETRY);
        EXPECT_EQ(transfer.GetResult(), HTTPTransfer::RESULT_IDLE);  // reset after the failure
    }
}

TEST(CrashUploadTest, RetryStartsAgainAndASilentServerFailsAfterTheTimeLimit) {
    platform::ScopedManualClock clock(1000);
    kr_testing::LoopbackHttpServer silent({1, "", false, true});  // reads, never answers
    platform::ScopedMessageBoxScript boxes({platform::IDRETRY, platform::IDCANCEL});
    HTTPTransfer transfer;
    CrashReportUpload upload(transfer, silent.Address(), SampleTexts());
    upload.Start();
    silent.ReceivedSoFar(1);
    EXPECT_EQ(upload.Poll(), CrashReportUpload::State::kSending);
    // One millisecond short of the limit the upload is still waiting; the next millisecond makes
    // it fail.
    clock->Advance(CrashReportUpload::kAnswerTimeLimit - 1);
    EXPECT_EQ(upload.Poll(), CrashReportUpload::State::kSending);
    clock->Advance(1);
    // Retry: a new attempt, with its own time limit; then Cancel.
    EXPECT_EQ(upload.Poll(), CrashReportUpload::State::kSending);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    // The retry took a new start time of 31000, so it fails at 61000. Had it kept the first start
    // time of 1000, the next poll would have failed at once.
    clock->Advance(CrashReportUpload::kAnswerTimeLimit);
    EXPECT_EQ(upload.Poll(), CrashReportUpload::State::kCancelled);
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

TEST(CrashUploadTest, AbortEndsTheUploadWithoutAQuestion) {
    kr_testing::LoopbackHttpServer silent({1, "", false, true});
    // Cancel is scripted so that an unwanted question would end in kCancelled and be seen, not
    // block the test.
    platform::ScopedMessageBoxScript boxes({platform::IDCANCEL});
    HTTPTransfer transfer;
    CrashReportUpload upload(transfer, silent.Address(), SampleTexts());
    upload.Start();
    upload.Abort();  // the request is handed over first, whenever the abort comes
    EXPECT_EQ(PollUntilSettled(upload), CrashReportUpload::State::kFinished);
    // An abort leaves the transfer as it is, unlike a failure, which resets it to idle.
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::RESULT_ABORTED);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
}  // namespace Pyxa

/*
 * Turns the texts of a crash into a multipart POST and carries one upload through to finished or
 * cancelled. Start builds the request on its own thread and hands it to the transfer, and Poll,
 * called again and again, reads the result. Failures go through Fail, which asks the user and may
 * call Start again. The sending thread is joined before the transfer is reset or aborted, so a
 * late request cannot slip in afterwards.
 */
#include "framework/app/crash_upload.h"

#include "framework/app/http_address.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace Pyxa {
namespace {

void AppendPart(std::string* body, const std::string& name, const std::string& value) {
    *body += "--";
    *body += kCrashFormBoundary;
    *body += "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

}  // namespace

std::string CrashReportAddress() { return std::string(); }

std::string BuildCrashReportForm(const CrashUploadTexts& texts) {
    std::string body;
    for (const auto& [name, value] : texts.extraFields) AppendPart(&body, name, value);
    AppendPart(&body, "prod", texts.product);
    AppendPart(&body, "version", texts.version);
    AppendPart(&body, "usertext", texts.comment.substr(0, kMaxCrashCommentChars));
    AppendPart(&body, "errortitle", texts.title);
    AppendPart(&body, "errortext", texts.report);
    // The two dashes after the boundary mark the end of the form.
    body += "--";
    body += kCrashFormBoundary;
    body += "--\r\n";
    return body;
}

std::string CrashReportHostHeader(const std::string& address) {
    const HttpAddress parts = ParseHttpAddress(address);
    return parts.port == 80 ? parts.host : parts.host + ":" + std::to_string(parts.port);
}

std::string BuildCrashReportRequest(const std::string& address, const std::string& body) {
    std::string request = "POST /lavisk_error.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=";
    request += kCrashFormBoundary;
    request += "\r\nUser-Agent: Mozilla/4.0 (compatible; quaxel)\r\n";
    request += "Host: " + CrashReportHostHeader(address) + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "Connection: close\r\n\r\n";
    request += body;
    return request;
}

CrashReportUpload::CrashReportUpload(HTTPTransfer& transfer, std::string address, CrashUploadTexts texts)
    : transfer_(transfer), address_(std::move(address)), texts_(std::move(texts)) {}

CrashReportUpload::~CrashReportUpload() {
    // Joined first because the thread uses this object's members, and destroying a joinable
    // std::thread ends the program.
    JoinSender();
    if (transfer_.IsRunning()) transfer_.Reset();
}

void CrashReportUpload::JoinSender() {
    if (sender_.joinable()) sender_.join();
}

void CrashReportUpload::Start() {
    // Assigning to a thread that is still joinable would end the program, and on a retry there is
    // an earlier one.
    JoinSender();
    state_ = State::kSending;
    startTime_ = platform::GetTickCount();
    sender_ = std::thread([this] {
        transfer_.SendRequest(address_, BuildCrashReportRequest(address_, BuildCrashReportForm(texts_)));
    });
}

CrashReportUpload::State CrashReportUpload::Poll() {
    if (state_ != State::kSending) return state_;
    const int result = transfer_.GetResult();
    if (result == HTTPTransfer::RESULT_DONE || result == HTTPTransfer::RESULT_ABORTED) {
        JoinSender();
        state_ = State::kFinished;
        return state_;
    }
    // Idle counts as waiting, since the thread may not have handed the request over yet. At 29999
    // ms this still waits; at 30000 ms it fails.
    if (result == HTTPTransfer::RESULT_IDLE || result == HTTPTransfer::RESULT_RUNNING) {
        if (platform::GetTickCount() - startTime_ < kAnswerTimeLimit) return state_;
    }
    return Fail();
}

CrashReportUpload::State CrashReportUpload::Fail() {
    JoinSender();
    transfer_.Reset();
    // The transfer is already reset here, so it is ready for a retry and left idle on Cancel.
    const int answer = platform::MessageBox(kCrashUploadFailure, kCrashUploadFailureCaption, platform::MB_RETRYCANCEL);
    if (answer == platform::IDRETRY) {
        Start();
    } else {
        state_ = State::kCancelled;
    }
    return state_;
}

void CrashReportUpload::Abort() {
    JoinSender();  // the request is handed over first, so the abort reaches it
    // The state stays kSending; the next Poll sees the aborted result and finishes.
    transfer_.Abort();
}

std::string CrashReportUpload::ProgressText() const {
    std::string text = "Please Wait";
    for (int i = 0; i < dots_ % 10; ++i) text += " .";
    return text;
}

}  // namespace Pyxa

#pragma once
// Sending a crash report to the report server: the form (multipart, one
// part per field), the request around it, and the upload as the progress
// window drives it (a sending thread hands the request to the program's
// HTTP transfer; a 20 ms timer reads the result, a one-second timer moves
// the dots of "Please Wait").
//
// The report address is empty in this program, so nothing is ever sent
// unless one is given.

#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/app/http_transfer.h"

namespace Pyxa {

inline constexpr const char* kCrashFormBoundary = "---------------------------7d3e1f30eec";
inline constexpr std::size_t kMaxCrashCommentChars = 8191;

// The texts the windows show.
inline constexpr const char* kCrashWindowMessage = "An unexpected error has occured!";
inline constexpr const char* kCrashCommentPrompt =
    "Please help out by providing as much information as you can about this crash.";
inline constexpr const char* kCrashUploadFailure = "Failed to connect to server.";
inline constexpr const char* kCrashUploadFailureCaption = "Connection Failed";

// The address crash reports go to: empty here (nothing sets one).
std::string CrashReportAddress();

struct CrashUploadTexts {
    std::vector<std::pair<std::string, std::string>> extraFields;  // the application's own, first
    std::string product;
    std::string version;
    std::string comment;  // the user's, at most kMaxCrashCommentChars of it are sent
    std::string title;
    std::string report;
};

// The form's body: for each field "--" boundary, the field's
// Content-Disposition line, an empty line, the value and a line break;
// then "--" boundary "--".
std::string BuildCrashReportForm(const CrashUploadTexts& texts);

// The Host header's value for an address: its host, and ":" and the port
// when the port is not 80.
std::string CrashReportHostHeader(const std::string& address);

// The whole request: the POST line, the headers and the body.
std::string BuildCrashReportRequest(const std::string& address, const std::string& body);

// One upload, driven by the progress window.
class CrashReportUpload {
public:
    enum class State { kSending, kFinished, kCancelled };

    // A server that has not answered this long after the start counts as failed (ms).
    static constexpr std::uint32_t kAnswerTimeLimit = 30000;

    CrashReportUpload(HTTPTransfer& transfer, std::string address, CrashUploadTexts texts);
    // Aborts a transfer still running and waits for the sending thread.
    ~CrashReportUpload();
    CrashReportUpload(const CrashReportUpload&) = delete;
    CrashReportUpload& operator=(const CrashReportUpload&) = delete;

    // Starts the sending thread.
    void Start();

    // The 20 ms timer: reads the transfer's result.  While it runs, kSending;
    // done or aborted, kFinished.  Any failure, or no answer within the time
    // limit, resets the transfer and asks "Failed to connect to server."
    // with Retry and Cancel: Retry starts again (kSending), Cancel gives
    // kCancelled.
    State Poll();

    // The window's "Abort" button, or closing it.
    void Abort();

    // The one-second timer, and the progress text it shows: "Please Wait"
    // and " ." as often as the ticks modulo 10.
    void Tick() { ++dots_; }
    std::string ProgressText() const;

private:
    void JoinSender();
    State Fail();

    HTTPTransfer& transfer_;
    std::string address_;
    CrashUploadTexts texts_;
    std::thread sender_;
    std::uint32_t startTime_ = 0;
    int dots_ = 0;
    State state_ = State::kSending;
};

}  // namespace Pyxa

#pragma once
// The "Unrecoverable Error" dialog (dialog 201) and its report link: a
// button that sends an error report by mail or opens a web page.

#include <cstdint>
#include <string>

#include "foundation/app/kr_dialog.h"
#include "foundation/threads/signals.h"

// The registry value under the application's key that holds the maker's
// support address for the default report link, and its default.
inline constexpr const char* kSupportAddressValue = "SupportAddress";
inline constexpr const char* kDefaultSupportAddress = "support@krandellgames.invalid";

namespace Kr {
// The support address: the setting, else the default.
std::string SupportAddress();
}  // namespace Kr

class CAbortDlg : public KrDialog {
public:
    // The title is the application's (empty without an application object).
    CAbortDlg();
    std::intptr_t OnMessage(std::uint32_t message, platform::WPARAM wparam, platform::LPARAM lparam) override;

    std::string reportLink;
    std::string description;
    std::string details;
    std::string title;  // for the mail subject
};

namespace Kr {
// In a copy of the program started to show an abort dialog (see
// ShowAbortDialog): shows the dialog it is handed on standard input and ends
// the process.  Returns false at once in any other process.  The start-up
// objects call it first, before anything else of the program runs.
bool RunAbortDialogViewerIfAsked();
}  // namespace Kr

// Runs dialog 201 with the message as description and the details followed
// by the fault location.  After a hardware fault the dialog's text goes to
// stderr and the window is shown by a separate process.
void ShowAbortDialog(const std::string& message, const std::string& details, const std::string& function);

namespace Kr {
// The details as the dialog shows them: details, "\nFault Location: " +
// function + "\n==============\n", the fault-location text and "\n", with
// every "\n" made "\r\n".
std::string AbortDialogDetails(const std::string& details, const std::string& function);

// The mail link of an error report: "mailto:" + address + "?Subject=" +
// subject + "&Body=" + body, each part percent-encoded whole (line breaks as
// %0D%0A).
std::string MailBugReportUrl(const std::string& address, const std::string& subject, const std::string& body);
}  // namespace Kr

// Opens a new message in the user's mail program.
void MailBugReport(const std::string& address, const std::string& subject, const std::string& body);

// Starts the browser on a web link (http or https; 32767 characters at
// most).  The signal stands for the browser's process; empty when nothing
// was started.
KrSignal OpenUrlInBrowser(const std::string& url);

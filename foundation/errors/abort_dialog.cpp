/*
 * Shows the fatal-error dialog and carries out its report button. ShowAbortDialog builds the
 * details and runs the dialog here or, after a hardware fault, prints the text and passes three
 * strings to a fresh copy of the program, where RunAbortDialogViewerIfAsked unpacks them. On
 * WM_INITDIALOG the dialog settles reportLink, cutting a link line off the details if there is
 * one; the button's WM_COMMAND later splits that link into scheme and target, to mail a report or
 * open a web page.
 */
#include "foundation/errors/abort_dialog.h"

#include <cstdio>

#include "foundation/errors/fatal_error.h"
#include "foundation/app/kr_reg.h"
#include "foundation/text/kr_string.h"
#include "foundation/app/kr_win_app.h"
#include "foundation/app/startup_objects.h"
#include "platform/display_presence.h"
#include "platform/process.h"
#include "platform/shell.h"

namespace {

constexpr const char* kViewerVariable = "KR_ABORT_DIALOG_VIEWER";
constexpr std::size_t kMaxCommandLine = 32768;

std::string Trimmed(std::string text) {
    KrString::TrimLeft(text, kBlanks);
    KrString::TrimRight(text, kBlanks);
    return text;
}

std::string PercentEncoded(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that a byte above 0x7F gives nibbles from 0 to 15 as indexes into kHex and
        // not a negative one.
        const auto c = static_cast<unsigned char>(text[i]);
        // The CR of a pair is dropped and its LF writes the break; a lone CR or LF writes the same
        // %0D%0A.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // CR LF: one line break
        if (c == '\n' || c == '\r') {
            out += "%0D%0A";
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                   c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // High nibble first: '&' is 0x26 and becomes %26.
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

// An address keeps its '@'; everything else outside the plain set is encoded.
std::string EncodedAddress(const std::string& address) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = address.find('@', start);
        // Encodes the piece up to the next '@', or the rest when there is none: "a?b@c" gives
        // "a%3Fb", then '@', then "c".
        out += PercentEncoded(address.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        out += '@';
        start = at + 1;
    }
    return out;
}

std::string DialogText(const CAbortDlg& dialog) {
    return "We apologize but an unrecoverable error has occured. \n\nError description:\n" + dialog.description +
           "\n\nDetails:\n" + dialog.details;
}

// Hands the dialog to a new copy of this program (see
// RunAbortDialogViewerIfAsked): a process that faulted shows no window
// itself.
void ShowInViewerProcess(const CAbortDlg& dialog) {
    Kr::EnsureStartupObjects();  // they run the viewer in the copy
    // Each field ends with its own NUL, in the order in which RunAbortDialogViewerIfAsked reads
    // them; change both sides together.
    platform::RunCopyOfThisProgram(kViewerVariable,
                                   dialog.title + '\0' + dialog.description + '\0' + dialog.details + '\0');
}

}  // namespace

bool Kr::RunAbortDialogViewerIfAsked() {
    if (!platform::TakeEnvironmentMarker(kViewerVariable)) return false;
    const std::string payload = platform::ReadStandardInput();
    std::string fields[3];
    std::size_t start = 0;
    for (std::string& field : fields) {
        const std::size_t end = payload.find('\0', start);
        // A field counts only with its terminator; after a payload cut short, this field and those
        // behind it stay empty.
        if (end == std::string::npos) break;
        field = payload.substr(start, end - start);
        start = end + 1;
    }
    CAbortDlg dialog;
    // Replaces the title the constructor may have taken from an application object in this
    // process.
    dialog.title = fields[0];
    dialog.description = fields[1];
    dialog.details = fields[2];
    dialog.DoModal();
    std::fflush(stderr);
    platform::EndProcessNow(0);
}

std::string Kr::SupportAddress() {
    std::string address;
    if (KrWinApp* app = KrWinApp::Instance()) app->ReadString(kSupportAddressValue, address, kDefaultSupportAddress);
    address = Trimmed(address);
    // A setting made only of blanks is empty after trimming and so gives the default too.
    return address.empty() ? std::string(kDefaultSupportAddress) : address;
}

CAbortDlg::CAbortDlg() : KrDialog(201) {
    if (KrWinApp* app = KrWinApp::Instance()) title = app->GetTitle();
}

std::intptr_t CAbortDlg::OnMessage(std::uint32_t message, platform::WPARAM wparam, platform::LPARAM lparam) {
    if (message == platform::WM_INITDIALOG) {
        platform::SetDlgItemText(GetWindow(), 2002, description);
        // A link is recognised only at the very start of the details, in upper or lower case.
        if (KrString::StartsWithNoCase(details, "mailto:") || KrString::StartsWithNoCase(details, "gotourl:")) {
            const std::size_t end = details.find('\n');
            // ShowAbortDialog has already made the line breaks CR LF, so the cut at '\n' leaves a
            // '\r' that Trimmed takes off.
            reportLink = Trimmed(details.substr(0, end));
            details.erase(0, end == std::string::npos ? std::string::npos : end + 1);
        } else {
            reportLink = "mailto:" + Kr::SupportAddress();
        }
        platform::SetDlgItemText(GetWindow(), 2003, details);
        return 1;
    }
    // The low 16 bits of wparam hold the control's number; the high ones carry a notification code
    // and are masked off.
    if (message == platform::WM_COMMAND && (wparam & 0xFFFF) == 2001) {
        const std::size_t colon = reportLink.find(':');
        const std::string scheme = Trimmed(reportLink.substr(0, colon));
        const std::string rest = colon == std::string::npos ? std::string() : Trimmed(reportLink.substr(colon + 1));
        if (KrString::StartsWithNoCase(scheme, "gotourl")) {
            OpenUrlInBrowser(rest);
        } else {
            MailBugReport(rest, title + " Bug Report", description + "\r\n" + details);
        }
        // The dialog is not ended here, so the user can still read it after reporting; command 1
        // below closes it.
        return 1;
    }
    if (message == platform::WM_COMMAND && (wparam & 0xFFFF) == 1) {
        platform::EndDialog(GetWindow(), 1);
        return 1;
    }
    return 0;
}

std::string Kr::AbortDialogDetails(const std::string& details, const std::string& function) {
    std::string text = details + "\nFault Location: " + function + "\n==============\n" + Kr::GetFaultLocationText() + "\n";
    // Done on the assembled text, so that the line breaks inside the fault-location text are
    // converted as well.
    KrString::ReplaceAll(text, "\n", "\r\n");
    return text;
}

void ShowAbortDialog(const std::string& message, const std::string& details, const std::string& function) {
    CAbortDlg dialog;
    dialog.description = message;
    dialog.details = Kr::AbortDialogDetails(details, function);
    if (Kr::FaultWasHardware()) {
        // Printed before any window is tried, so the report exists even without a display or when
        // the copy fails to start.
        std::fprintf(stderr, "[Unrecoverable Error] %s\n", DialogText(dialog).c_str());
        std::fflush(stderr);
        if (platform::HasRealDisplay()) ShowInViewerProcess(dialog);
        return;
    }
    dialog.DoModal();
}

std::string Kr::MailBugReportUrl(const std::string& address, const std::string& subject, const std::string& body) {
    return "mailto:" + EncodedAddress(address) + "?Subject=" + PercentEncoded(subject) + "&Body=" + PercentEncoded(body);
}

void MailBugReport(const std::string& address, const std::string& subject, const std::string& body) {
    platform::Handle opener = platform::OpenLink(Kr::MailBugReportUrl(address, subject, body));
    if (opener) platform::CloseHandle(opener);
}

KrSignal OpenUrlInBrowser(const std::string& url) {
    if (url.size() >= kMaxCommandLine) return KrSignal();
    const std::size_t colon = url.find(':');
    const std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
    // The scheme is compared whole, ignoring case; a link without a colon has an empty scheme and
    // is refused.
    if (!KrString::EqualsNoCase(scheme, "http") && !KrString::EqualsNoCase(scheme, "https")) return KrSignal();
    platform::Handle process = platform::OpenLink(url);
    if (process == nullptr) return KrSignal();
    KrSignal signal(process);
    platform::CloseHandle(process);
    return signal;
}

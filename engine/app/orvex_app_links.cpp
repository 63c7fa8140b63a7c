// Opening web addresses and the program's local documents.

#include <cctype>

#include "engine/app/orvex_app.h"
#include "platform/shell.h"
#include "platform/window.h"

namespace {

// The address names a scheme ("http:", "mailto:"...) rather than a drive
// ("C:") or a plain path.
bool HasScheme(const std::string& url, std::string* scheme) {
    // A colon at index 0 or 1 does not count, which keeps "C:" a drive. The scheme is handed back
    // in lower case, so "HTTPS:" compares equal to "https".
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon < 2) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    scheme->clear();
    for (std::size_t i = 0; i < colon; ++i) {
        *scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    }
    return true;
}

bool IsAbsolutePath(const std::string& path) {
    if (path.empty()) return false;
    if (path[0] == '/' || path[0] == '\\') return true;
    return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

}  // namespace

std::string DecorateUrl(const std::string& url, const std::string& title, const std::string& version) {
    const std::size_t question = url.find('?');
    if (question != std::string::npos) {
        // Text after the first question mark is taken as an existing query, so only the version is
        // added. A question mark at the very end is trimmed instead, and an address made of
        // nothing else becomes empty, which ShellOpenUrl refuses.
        if (question + 1 < url.size()) return url + "&ver=" + version;
        const std::size_t first = url.find_first_not_of('?');
        if (first == std::string::npos) return std::string();
        const std::size_t last = url.find_last_not_of('?');
        return url.substr(first, last - first + 1);
    }
    // Only addresses containing "http:" are decorated; "https:" does not contain that text, so
    // such links and local paths pass unchanged.
    if (url.find("http:") == std::string::npos) return url;
    std::string source;
    for (char c : title) {
        if (c == ' ') {
            source += "%20";
        } else {
            source += c;
        }
    }
    return url + "?src=" + source + "&ver=" + version;
}

bool KrOrvexApp::ShellOpenUrl(const std::string& url, bool wait, bool addSourceAndVersion) {
    if (url.empty()) return false;
    // A zero timeout makes this a check, not a wait. Once the earlier opener has ended, its handle
    // is closed before a new one can take its place.
    if (wait && urlProcess != nullptr) {
        // Refused while the earlier waited-for opener still runs.
        if (platform::WaitForSingleObject(urlProcess, 0) != platform::WAIT_OBJECT_0) return false;
        platform::CloseHandle(urlProcess);
        urlProcess = nullptr;
    }
    const std::string address = addSourceAndVersion ? DecorateUrl(url, GetTitle(), ReadFileVersion()) : url;

    // Web pages only over http and https; anything else with a scheme is
    // refused.  Without a scheme the address is a local document.
    std::string scheme;
    platform::Handle process = nullptr;
    if (HasScheme(address, &scheme)) {
        if (scheme != "http" && scheme != "https") return false;
    } else if (address.empty()) {
        return false;
    }

    platform::WindowSystem& windows = platform::Windows();
    // This comes after the refusals above, so a rejected address leaves a full-screen game on
    // screen.
    if (IsDisplayInitialised() && mainWindow != 0 && !windowed && !windows.IsMinimised(mainWindow)) {
        windows.ShowWindow(mainWindow, platform::SW_SHOWMINIMIZED);
    }
    if (!scheme.empty()) {
        process = platform::OpenLink(address);
    } else {
        process = platform::OpenDocument(IsAbsolutePath(address) ? address : RootDir() + address);
    }

    // The earlier handle may still be held when this call does not wait, as the check at the top
    // applies only to waiting calls. It is closed even if the new opener failed.
    if (urlProcess != nullptr) {
        platform::CloseHandle(urlProcess);
        urlProcess = nullptr;
    }
    if (process == nullptr) return false;
    // urlProcess owns the handle of a waited-for opener until a later call closes it; any other
    // handle is closed at once.
    if (wait) {
        urlProcess = process;
    } else {
        platform::CloseHandle(process);
    }
    return true;
}

// Links opened on the desktop, the product version, and text on the clipboard.

#include "framework/app/pyxa_app_base.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/shell.h"

namespace Pyxa {

bool PyxaAppBase::OpenUrl(const std::string& link, bool shutdownAfter) {
    if (urlOpenPending && url == link) return true;
    shutdownAfterOpen = shutdownAfter;
    urlOpenPending = true;
    url = link;
    urlOpenTime = platform::GetTickCount();
    // Only web and mail links are handed over, and never through a shell.
    platform::Handle opener = platform::OpenLink(link);
    if (opener == nullptr) {
        OnOpenUrlFailed(link);
        return false;
    }
    platform::CloseHandle(opener);
    return true;
}

void PyxaAppBase::OnOpenUrlFailed(const std::string&) { urlOpenPending = false; }

void PyxaAppBase::OnOpenUrlSucceeded(const std::string&) {
    urlOpenPending = false;
    if (shutdownAfterOpen) Shutdown();
}

std::string PyxaAppBase::ReadProductVersion(const std::string& path) {
    // Files here carry no version records; this program knows its own.
    if (path.empty() || platform::ResolvePath(path) == platform::ResolvePath(platform::ExecutablePath())) {
        return productVersion;
    }
    return {};
}

void PyxaAppBase::CopyTextToClipboard(const std::string& text) { platform::SetClipboardText(text); }

}  // namespace Pyxa

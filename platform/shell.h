#pragma once
// Opening links with the desktop's own handler (the browser for web pages,
// the mail program for mail links).
//
// Only http, https and mailto links are opened.  The opener is started
// directly with the link as its one argument (never through a shell), so
// nothing in a link can change what runs.  Tests install a
// ScopedLinkRecorder: links are then recorded, never opened.

#include <string>
#include <vector>

#include "platform/kernel.h"

namespace platform {

// True for a link whose scheme (before the first ':', any letter case) is
// http, https or mailto, and which holds no control character.
bool IsOpenableLink(const std::string& link);

// Opens the link with xdg-open.  Returns a handle that is signalled when the
// opener's process ends (its exit code is the process's exit status); null
// when the link is not openable or the opener cannot be started.  The
// caller closes the handle.  While a recorder is installed the link is
// recorded instead and a handle that is already signalled is returned.
Handle OpenLink(const std::string& link);

// Records the links OpenLink is asked to open, for the recorder's lifetime.
class ScopedLinkRecorder {
public:
    ScopedLinkRecorder();
    ~ScopedLinkRecorder();
    ScopedLinkRecorder(const ScopedLinkRecorder&) = delete;
    ScopedLinkRecorder& operator=(const ScopedLinkRecorder&) = delete;

    // The links opened so far (only those that passed IsOpenableLink).
    std::vector<std::string> Opened() const;
};

}  // namespace platform

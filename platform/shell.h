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

// Opens a local document (a page of the program's own help, say) with the
// desktop's handler for its type.  The path goes through ResolvePath
// (files.h) and must name an existing file that is not a folder; it is made
// absolute and handed to xdg-open as its one argument, never through a
// shell.  Returns a handle as OpenLink does; null when the file is missing
// or the opener cannot be started.  A recorder records the absolute path.
Handle OpenDocument(const std::string& path);

// Records the links OpenLink (and the documents OpenDocument) are asked to
// open, for the recorder's lifetime.
class ScopedLinkRecorder {
public:
    ScopedLinkRecorder();
    ~ScopedLinkRecorder();
    ScopedLinkRecorder(const ScopedLinkRecorder&) = delete;
    ScopedLinkRecorder& operator=(const ScopedLinkRecorder&) = delete;

    // The links and documents opened so far (only those that passed the checks).
    std::vector<std::string> Opened() const;
};

}  // namespace platform

#pragma once
// The desktop's clipboard, which holds text only here: a picture is handed
// over as the path of a file holding it.
//
// Texts are bytes in the program's narrow encoding; a text that is not
// valid UTF-8 counts as one byte per character (codes 0 to 255), as the
// program's wide-to-narrow conversion makes them.  Tests install a
// ScopedClipboardRecorder: texts are then recorded, and the desktop's
// clipboard is left alone.

#include <string>
#include <vector>

namespace platform {

// Puts the text on the clipboard; false when there is no clipboard (no
// desktop) or it refuses.
bool SetClipboardText(const std::string& text);

// The text as the clipboard takes it (UTF-8).
std::string ClipboardTextOf(const std::string& text);

// Records the texts SetClipboardText is given (as UTF-8), for the
// recorder's lifetime; SetClipboardText then answers true.
class ScopedClipboardRecorder {
public:
    ScopedClipboardRecorder();
    ~ScopedClipboardRecorder();
    ScopedClipboardRecorder(const ScopedClipboardRecorder&) = delete;
    ScopedClipboardRecorder& operator=(const ScopedClipboardRecorder&) = delete;

    std::vector<std::string> Texts() const;
};

}  // namespace platform

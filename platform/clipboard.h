#pragma once
// The desktop's clipboard, text only.  The text stays on offer for as long
// as this process lives (the desktop asks the owning process for it).
//
// Tests install a ScopedClipboardRecorder (texts are recorded, the desktop's
// clipboard is left alone); a program started by a test records into the
// file named by KR_CLIPBOARD_RECORD_FILE instead (the latest text, whole).

#include <string>
#include <vector>

namespace platform {

// Puts the text (UTF-8) on the clipboard; false when the desktop refuses.
bool SetClipboardText(const std::string& text);

class ScopedClipboardRecorder {
public:
    ScopedClipboardRecorder();
    ~ScopedClipboardRecorder();
    ScopedClipboardRecorder(const ScopedClipboardRecorder&) = delete;
    ScopedClipboardRecorder& operator=(const ScopedClipboardRecorder&) = delete;

    std::vector<std::string> Texts() const;
};

}  // namespace platform

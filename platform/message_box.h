#pragma once
// Message boxes: a caption, a text, an icon and buttons; the call returns
// the id of the button chosen.
//
// With a real display the box is a window of the program's own, drawn in the
// font the program chooses (message_box_window.h; the display's own box when
// that font is missing); without one (no display, or the dummy video driver)
// the box is printed on stderr and answered with its default button.  Once a
// signal has ended the session (session_end.h) a box is only printed, and
// answered as a closed box is (its escape button).  Tests install a ScopedMessageBoxScript: boxes are then
// recorded and answered from the script, never shown and never blocking.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Button sets and icons.
inline constexpr std::uint32_t MB_OK = 0x0;
inline constexpr std::uint32_t MB_OKCANCEL = 0x1;
inline constexpr std::uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr std::uint32_t MB_YESNO = 0x4;
inline constexpr std::uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr std::uint32_t MB_ICONERROR = 0x10;
inline constexpr std::uint32_t MB_ICONQUESTION = 0x20;
inline constexpr std::uint32_t MB_ICONWARNING = 0x30;
inline constexpr std::uint32_t MB_ICONINFORMATION = 0x40;

// Button ids.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDRETRY = 4;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

struct MessageBoxButton {
    int id;
    std::string label;
};

struct MessageBoxRequest {
    enum class Icon { kNone, kError, kWarning, kInformation };
    std::string caption;
    std::string text;
    Icon icon = Icon::kNone;
    std::vector<MessageBoxButton> buttons;  // left to right
    int default_id = IDOK;                  // the Enter key, and the answer without a display
    int escape_id = IDCANCEL;               // the Escape key, and closing the box
};

int ShowMessageBox(const MessageBoxRequest& request);

// A box with one of the MB_ button sets and icons (first button default).
int MessageBox(const char* text, const char* caption, std::uint32_t type);

// The request MessageBox builds for these arguments.
MessageBoxRequest MakeMessageBoxRequest(const char* text, const char* caption, std::uint32_t type);

// Answers every box of the process from a list while it lives, in order; once
// the list is used up a box gets its default button.  Boxes are recorded.
class ScopedMessageBoxScript {
public:
    explicit ScopedMessageBoxScript(std::vector<int> answers = {});
    ~ScopedMessageBoxScript();
    ScopedMessageBoxScript(const ScopedMessageBoxScript&) = delete;
    ScopedMessageBoxScript& operator=(const ScopedMessageBoxScript&) = delete;

    void AddAnswer(int id);
    // Copies of the boxes asked for so far.
    std::vector<MessageBoxRequest> Shown() const;
};

}  // namespace platform

#pragma once
// Modal dialog boxes built from templates: a small window-and-control model
// with the dialog messages the program's dialog objects answer.
//
// A dialog is a Window holding its controls (text, buttons, edit boxes,
// radio buttons) in template order.  RunModalDialog creates it, sends
// WM_INITDIALOG to the dialog procedure, then presents it as a message box
// (caption, the texts of its text and edit controls, its push buttons) and
// sends WM_COMMAND with the button chosen, again and again until the
// procedure ends the dialog; then WM_DESTROY.  Without a display the box is
// printed on stderr and answered with its default button; tests answer it
// through platform::ScopedMessageBoxScript (message_box.h).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_rect.h"
#include "platform/window.h"

namespace platform {

// Messages (the common ones are in platform/window.h).
inline constexpr std::uint32_t WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr std::uint32_t WM_GETDLGCODE = 0x0087;
inline constexpr std::uint32_t WM_INITDIALOG = 0x0110;
inline constexpr std::uint32_t WM_COMMAND = 0x0111;
inline constexpr std::uint32_t WM_INITMENUPOPUP = 0x0117;
inline constexpr std::uint32_t WM_QUERYNEWPALETTE = 0x030F;
inline constexpr std::uint32_t WM_PALETTEISCHANGING = 0x0310;
inline constexpr std::uint32_t WM_PALETTECHANGED = 0x0311;

// Position flags, dialog codes, styles, check states.
inline constexpr std::uint32_t SWP_NOMOVE = 0x0002;
inline constexpr std::uint32_t DLGC_RADIOBUTTON = 0x0040;
inline constexpr std::uint32_t WS_GROUP = 0x00020000;
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

// What WM_WINDOWPOSCHANGING carries (its second parameter points to one).
struct WindowPos {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    std::uint32_t flags = 0;
};

enum class ControlKind { kText, kButton, kDefaultButton, kEdit, kRadioButton, kCheckBox };

// One control of a template; positions and sizes in dialog units.
struct ControlTemplate {
    int id = -1;  // -1: a static text without id
    ControlKind kind = ControlKind::kText;
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;
    std::uint32_t style = 0;  // WS_GROUP starts a group
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    int width = 0, height = 0;  // dialog units
    std::vector<ControlTemplate> controls;
};

class Window;
using HWND = Window*;
using DialogProc = std::intptr_t (*)(HWND dialog, std::uint32_t message, WPARAM wparam, LPARAM lparam);

// A window: a screen rectangle, a user-data word, and (for a dialog) its
// controls, which are child windows in template order.
class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    RECT GetRect() const { return rect_; }
    // Moves and sizes the window (repainting is implied).
    void Move(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);

    std::intptr_t GetUserData() const { return user_data_; }
    void SetUserData(std::intptr_t value) { user_data_ = value; }

    // Control windows.
    int GetId() const { return id_; }
    ControlKind GetKind() const { return kind_; }
    std::uint32_t GetStyle() const { return style_; }
    const std::string& GetText() const { return text_; }
    void SetText(const std::string& text) { text_ = text; }
    int GetCheck() const { return check_; }
    void SetCheck(int state) { check_ = state; }
    // The control's answer to WM_GETDLGCODE.
    std::uint32_t GetDialogCode() const { return kind_ == ControlKind::kRadioButton ? DLGC_RADIOBUTTON : 0; }

    // Dialog windows.
    Window* GetItem(int id) const;
    // The control after this one among its siblings, or null.
    Window* GetNextSibling() const;
    const std::vector<Window*>& Children() const { return children_; }
    HWND GetParent() const { return parent_; }

protected:
    friend std::intptr_t RunModalDialog(const DialogTemplate&, HWND, DialogProc, LPARAM);
    friend bool EndDialog(HWND, std::intptr_t);
    friend std::intptr_t SendMessage(HWND, std::uint32_t, WPARAM, LPARAM);
    RECT rect_{};
    std::intptr_t user_data_ = 0;
    int id_ = 0;
    ControlKind kind_ = ControlKind::kText;
    std::uint32_t style_ = 0;
    std::string text_;
    int check_ = BST_UNCHECKED;
    std::vector<Window*> children_;
    Window* parent_ = nullptr;
    DialogProc procedure_ = nullptr;
    bool running_ = false;
    bool ended_ = false;
    std::intptr_t result_ = 0;
    std::string caption_;
};

// The desktop: a window the size of the primary display (1024 x 768 when no
// display is known).
HWND GetDesktopWindow();

// The screen size of a dialog unit: 6 x 13 pixels per 4 x 8 units.
std::int32_t DialogUnitsToPixelsX(int units);
std::int32_t DialogUnitsToPixelsY(int units);

// Runs the dialog as described above and returns the value given to
// EndDialog (-1 when the dialog never ends after many presentations).
std::intptr_t RunModalDialog(const DialogTemplate& dialog_template, HWND parent, DialogProc procedure,
                             LPARAM init_param);

// Ends a running dialog with a result; false for a window that is not one.
bool EndDialog(HWND dialog, std::intptr_t result);

// Sends a message to a window's procedure (dialogs) or answers it for a
// control (WM_GETDLGCODE); 0 for anything else.
std::intptr_t SendMessage(HWND window, std::uint32_t message, WPARAM wparam, LPARAM lparam);

// Control helpers of a dialog.
bool SetDlgItemText(HWND dialog, int id, const std::string& text);
std::string GetDlgItemText(HWND dialog, int id);

}  // namespace platform

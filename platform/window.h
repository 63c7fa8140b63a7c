#pragma once
// Top-level windows and their messages: creation and placement, the message
// queue the program pumps, window timers, focus and minimising, mouse
// capture, the pointer position, cursors, beeps and the window icon.
//
// Desktop events reach the program as the message records below, with the
// codes and parameters its window procedure expects: keys as virtual-key
// codes, a character message for every typed character (also for Enter, Tab,
// Backspace, Escape and Ctrl+letter), the second press of a double click as
// a double-click message, and the window manager's close request as the
// system close command (WM_SYSCOMMAND, SC_CLOSE).  Keys held with Alt arrive
// as system keys.
//
// The process has one window system.  The default one is backed by SDL2;
// tests install a FakeWindowSystem (platform/testing/fake_window_system.h).

#include <cstdint>
#include <optional>
#include <string>

#include "platform/win_rect.h"

struct SDL_Window;

namespace platform {

using WindowHandle = std::uintptr_t;  // 0: no window
using CursorHandle = std::uintptr_t;  // 0: no cursor (the pointer is hidden)
using LRESULT = std::int64_t;

// One window message: the window, the code and its two parameters.
struct WindowMessage {
    WindowMessage() = default;
    WindowMessage(WindowHandle window_, std::uint32_t message_, std::uint64_t wParam_ = 0, std::int64_t lParam_ = 0)
        : window(window_), message(message_), wParam(wParam_), lParam(lParam_) {}

    WindowHandle window = 0;
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    // For a key or mouse button: when the user acted (GetTickCount's time),
    // where the desktop tells it.  Dispatched, it is the input's time
    // (input_time.h).
    std::optional<std::uint32_t> inputTime;
};

// Message codes.
inline constexpr std::uint32_t WM_CREATE = 0x0001;
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_MOVE = 0x0003;          // lParam: client x, y
inline constexpr std::uint32_t WM_SIZE = 0x0005;          // wParam: SIZE_*
inline constexpr std::uint32_t WM_SETFOCUS = 0x0007;
inline constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr std::uint32_t WM_ENABLE = 0x000A;
inline constexpr std::uint32_t WM_PAINT = 0x000F;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_QUERYOPEN = 0x0013;
inline constexpr std::uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr std::uint32_t WM_SYSCOLORCHANGE = 0x0015;
inline constexpr std::uint32_t WM_ENDSESSION = 0x0016;
inline constexpr std::uint32_t WM_SETCURSOR = 0x0020;
inline constexpr std::uint32_t WM_DISPLAYCHANGE = 0x007E;
inline constexpr std::uint32_t WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;       // wParam: virtual key
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_CHAR = 0x0102;          // wParam: the character
inline constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr std::uint32_t WM_SYSCHAR = 0x0106;
inline constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;    // wParam: SC_*
inline constexpr std::uint32_t WM_TIMER = 0x0113;         // wParam: the timer id
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;     // lParam: client x, y (signed 16 bits each)
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr std::uint32_t WM_MBUTTONDBLCLK = 0x0209;
inline constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;    // wParam high 16 bits: signed turn, 120 a notch
inline constexpr std::uint32_t WM_APP = 0x8000;

// System commands (WM_SYSCOMMAND's wParam).
inline constexpr std::uint32_t SC_MINIMIZE = 0xF020;
inline constexpr std::uint32_t SC_MAXIMIZE = 0xF030;
inline constexpr std::uint32_t SC_CLOSE = 0xF060;
inline constexpr std::uint32_t SC_RESTORE = 0xF120;
inline constexpr std::uint32_t SC_SCREENSAVE = 0xF140;
inline constexpr std::uint32_t SC_MONITORPOWER = 0xF170;

// WM_SIZE kinds.
inline constexpr std::uint64_t SIZE_RESTORED = 0;
inline constexpr std::uint64_t SIZE_MINIMIZED = 1;
inline constexpr std::uint64_t SIZE_MAXIMIZED = 2;

// ShowWindow commands and placement states.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;  // shown without taking the focus
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_RESTORE = 9;

// Buttons held, in the wParam of mouse messages.
inline constexpr std::uint64_t MK_LBUTTON = 0x01;
inline constexpr std::uint64_t MK_RBUTTON = 0x02;
inline constexpr std::uint64_t MK_SHIFT = 0x04;
inline constexpr std::uint64_t MK_CONTROL = 0x08;
inline constexpr std::uint64_t MK_MBUTTON = 0x10;

// System cursors for LoadCursor.
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_IBEAM = 32513;
inline constexpr int IDC_WAIT = 32514;
inline constexpr int IDC_SIZENWSE = 32642;
inline constexpr int IDC_SIZENESW = 32643;
inline constexpr int IDC_SIZEWE = 32644;
inline constexpr int IDC_SIZENS = 32645;
inline constexpr int IDC_SIZEALL = 32646;
inline constexpr int IDC_NO = 32648;

// Virtual keys (letters and digits are their upper-case ASCII codes).
inline constexpr int VK_BACK = 8;
inline constexpr int VK_TAB = 9;
inline constexpr int VK_RETURN = 13;
inline constexpr int VK_SHIFT = 16;
inline constexpr int VK_CONTROL = 17;
inline constexpr int VK_MENU = 18;  // Alt
inline constexpr int VK_PAUSE = 19;
inline constexpr int VK_CAPITAL = 20;
inline constexpr int VK_ESCAPE = 27;
inline constexpr int VK_SPACE = 32;
inline constexpr int VK_PRIOR = 33;
inline constexpr int VK_NEXT = 34;
inline constexpr int VK_END = 35;
inline constexpr int VK_HOME = 36;
inline constexpr int VK_LEFT = 37;
inline constexpr int VK_UP = 38;
inline constexpr int VK_RIGHT = 39;
inline constexpr int VK_DOWN = 40;
inline constexpr int VK_INSERT = 45;
inline constexpr int VK_DELETE = 46;
inline constexpr int VK_F1 = 112;
inline constexpr int VK_F4 = 115;
inline constexpr int VK_F10 = 121;
inline constexpr int VK_F12 = 123;

// Beep kinds for MessageBeep.
inline constexpr std::uint32_t MB_BEEP_OK = 0x0;
inline constexpr std::uint32_t MB_BEEP_EXCLAMATION = 0x30;
inline constexpr std::uint32_t MB_BEEP_SIMPLE = 0xFFFFFFFF;

// The signed client position packed in a mouse message's lParam.
std::int64_t PackPoint(int x, int y);
int PointX(std::int64_t lParam);
int PointY(std::int64_t lParam);

// Receives the messages of the windows it was given to.
class WindowProcedure {
public:
    virtual ~WindowProcedure() = default;
    virtual LRESULT WindowProc(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                               std::int64_t lParam) = 0;
};

struct WindowStyle {
    bool fullScreen = false;   // borderless, covering the desktop, above other windows
    bool maximiseBox = false;  // a framed window the user may maximise
    bool invisible = false;    // no desktop window at all: a message target only
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Connects to the desktop; false, with LastError, when there is none.
    virtual bool Start() = 0;
    virtual std::string LastError() const = 0;

    // A window with its outer rectangle; the title is UTF-8.  0 on failure.
    // WM_CREATE reaches the procedure before the call returns.
    virtual WindowHandle CreateWindow(const std::string& title, const WindowStyle& style, const RECT& outer,
                                      WindowProcedure* procedure) = 0;
    // Sends WM_DESTROY, then forgets the window and its timers.
    virtual void DestroyWindow(WindowHandle window) = 0;
    // The desktop window the display presents into; null for an invisible one.
    virtual SDL_Window* NativeWindow(WindowHandle window) const = 0;
    virtual void SetIcon(WindowHandle window, const std::uint32_t* argb, int width, int height) = 0;

    // The outer rectangle of a window of this style around the client area.
    virtual RECT AdjustWindowRect(const RECT& client, const WindowStyle& style) const = 0;
    // The desktop less panels and docks, in screen coordinates.
    virtual RECT WorkArea() const = 0;
    // The largest client area of a framed window on this desktop.
    virtual void FullScreenClientSize(int* width, int* height) const = 0;
    virtual void MoveWindow(WindowHandle window, const RECT& outer) = 0;
    // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED, and the outer
    // rectangle the window has when shown normally.  False for no window.
    virtual bool GetWindowPlacement(WindowHandle window, int* showCommand, RECT* normal) const = 0;
    virtual void ShowWindow(WindowHandle window, int command) = 0;
    // Raises the window and gives it the keyboard focus.
    virtual void SetForegroundWindow(WindowHandle window) = 0;
    virtual bool IsMinimised(WindowHandle window) const = 0;
    // The window with the keyboard focus, or 0.
    virtual WindowHandle ActiveWindow() const = 0;
    virtual void ClientToScreen(WindowHandle window, int* x, int* y) const = 0;

    // The pointer in screen coordinates (false where that is not told: on
    // Wayland, off the program's windows), and the window under a point.
    virtual bool GetCursorPos(int* x, int* y) const = 0;
    // Moves the pointer to a point in screen coordinates (nothing without a desktop).
    virtual void SetCursorPos(int x, int y) {
        (void)x;
        (void)y;
    }
    virtual WindowHandle WindowFromPoint(int x, int y) const = 0;
    // Mouse events keep coming to the window while a button is held outside it.
    virtual void SetCapture(WindowHandle window) = 0;
    virtual void ReleaseCapture() = 0;
    virtual WindowHandle GetCapture() const = 0;

    // Takes the next message: posted ones first, then desktop events, then a
    // due timer.  False when none waits.
    virtual bool PeekMessage(WindowMessage* message) = 0;
    // Appends a message for the window; it is taken before desktop events.
    virtual void PostMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                             std::int64_t lParam) = 0;
    // Hands the message to its window's procedure (0 for an unknown window).
    virtual LRESULT DispatchMessage(const WindowMessage& message) = 0;
    // What a window does with a message its procedure leaves alone: a system
    // close posts WM_CLOSE, Alt+F4 asks for a system close, WM_CLOSE destroys
    // the window, minimise, maximise and restore commands do so; a
    // full-screen window whose focus went to another program's window
    // (WM_KILLFOCUS, and no WM_SETFOCUS soon after) minimises.
    virtual LRESULT DefWindowProc(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                                  std::int64_t lParam) = 0;
    // A WM_TIMER with the id every period; a second call with the id restarts it.
    virtual void SetTimer(WindowHandle window, std::uint64_t id, std::uint32_t periodMs) = 0;
    virtual void KillTimer(WindowHandle window, std::uint64_t id) = 0;
    // A message id for the name, the same for every call with that name.
    virtual std::uint32_t RegisterWindowMessage(const std::string& name) = 0;

    // Cursors: a system shape (IDC_*), or a monochrome image with its hot
    // spot (rows of width / 8 bytes, most significant bit first; an AND bit of
    // 0 paints, its XOR bit chooses white over black).
    virtual CursorHandle LoadCursor(int shape) = 0;
    virtual CursorHandle CreateCursor(int hotX, int hotY, int width, int height, const std::uint8_t* andMask,
                                      const std::uint8_t* xorMask) = 0;
    virtual void DestroyCursor(CursorHandle cursor) = 0;
    // Shows the cursor over the program's windows; 0 hides the pointer.
    virtual void SetCursor(CursorHandle cursor) = 0;

    // The text input of a window whose text field has the keyboard focus:
    // with a field (client coordinates), typed text comes through the
    // desktop's input method, which composes it and shows its box at the
    // field; without one (nullptr), keys reach the program as keys, an input
    // method left on takes none of them, and characters come from the keys
    // as the keyboard layout types them without Shift (letters as capitals
    // with Shift or Caps Lock).  Off until asked for; a window destroyed
    // takes its text input with it.
    virtual void SetTextInput(WindowHandle window, const RECT* field) = 0;

    virtual void MessageBeep(std::uint32_t type) = 0;
    // GetTickCount of the last key or mouse input (before any, of the
    // window system's start).
    virtual std::uint32_t LastInputTime() const = 0;
};

// The process's window system (the SDL2 one unless a test installed another).
WindowSystem& Windows();
// Replaces it; nullptr restores the default.  It must outlive its installation.
void SetWindowSystem(WindowSystem* system);

// Puts events into the desktop's own queue, as if the user acted on the
// window: the whole road from the desktop event to the window procedure runs.
// For smoke programs; positions are client coordinates (the pointer is moved
// there too); keys are virtual keys.
namespace inject {
void MouseMove(WindowHandle window, int x, int y);
void MouseButton(WindowHandle window, int button /*0 left, 1 right, 2 middle*/, bool down, int x, int y,
                 int clicks);
void Key(WindowHandle window, int virtualKey, bool down);
void Text(WindowHandle window, const std::string& utf8);
void CloseRequest(WindowHandle window);
// The window manager gives the window the keyboard focus.
void FocusGained(WindowHandle window);
}  // namespace inject

}  // namespace platform

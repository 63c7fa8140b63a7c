/*
 * The fake keeps its whole state in plain fields and a map of windows by handle, so a test can set
 * what a query answers and read back what the code did. A message enters through PostMessage or
 * Queue, leaves through PeekMessage and goes to the window's procedure when the caller passes it
 * to DispatchMessage. What the procedure hands on to DefWindowProc is logged and may post a
 * further message. CreateWindow and DestroyWindow call the procedure directly, past both queues.
 * Timers are only recorded; a test that wants one to fire must deliver its message itself.
 */
#pragma once
// Test double of the window system: windows are records, desktop events are
// messages the test queues, and every call that changes something is
// recorded.  Install it with ScopedFakeWindowSystem.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/input_time.h"
#include "platform/window.h"

namespace platform::testing {

// Nothing is locked, and procedures run on the caller's stack, so a procedure may call back into
// the fake before the outer call has returned.
class FakeWindowSystem : public WindowSystem {
public:
    struct Window {
        std::string title;
        WindowStyle style;
        RECT outer;
        WindowProcedure* procedure = nullptr;
        bool shown = false;
        bool minimised = false;
        // ShowWindow never writes this, so a test sets it; while the window is minimised,
        // SW_SHOWMINIMIZED is reported instead.
        int showCommand = SW_SHOWNORMAL;  // what GetWindowPlacement reports
        std::vector<std::uint32_t> icon;
    };
    struct Timer {
        WindowHandle window;
        std::uint64_t id;
        std::uint32_t period;
    };

    bool Start() override { return startSucceeds; }
    std::string LastError() const override { return startSucceeds ? "" : "no video driver"; }
    WindowHandle CreateWindow(const std::string& title, const WindowStyle& style, const RECT& outer,
                              WindowProcedure* procedure) override;
    void DestroyWindow(WindowHandle window) override;
    // No SDL window stands behind a record, so callers get null for every handle.
    SDL_Window* NativeWindow(WindowHandle) const override { return nullptr; }
    void SetIcon(WindowHandle window, const std::uint32_t* argb, int width, int height) override;
    RECT AdjustWindowRect(const RECT& client, const WindowStyle& style) const override;
    RECT WorkArea() const override { return workArea; }
    void FullScreenClientSize(int* width, int* height) const override {
        *width = fullScreenClientWidth;
        *height = fullScreenClientHeight;
    }
    void MoveWindow(WindowHandle window, const RECT& outer) override;
    bool GetWindowPlacement(WindowHandle window, int* showCommand, RECT* normal) const override;
    void ShowWindow(WindowHandle window, int command) override;
    void SetForegroundWindow(WindowHandle window) override;
    bool IsMinimised(WindowHandle window) const override;
    WindowHandle ActiveWindow() const override { return activeWindow; }
    void ClientToScreen(WindowHandle window, int* x, int* y) const override;
    bool GetCursorPos(int* x, int* y) const override {
        *x = cursorX;
        *y = cursorY;
        return true;
    }
    void SetCursorPos(int x, int y) override {
        cursorX = x;
        cursorY = y;
        cursorMoves.emplace_back(x, y);
    }
    // The point is ignored; the test chooses the answer through windowUnderCursor.
    WindowHandle WindowFromPoint(int, int) const override { return windowUnderCursor; }
    // The handle is stored unchecked, and no message tells the former holder that it lost the
    // capture.
    void SetCapture(WindowHandle window) override { capture = window; }
    void ReleaseCapture() override { capture = 0; }
    WindowHandle GetCapture() const override { return capture; }
    bool PeekMessage(WindowMessage* message) override;
    void PostMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                     std::int64_t lParam) override;
    LRESULT DispatchMessage(const WindowMessage& message) override;
    LRESULT DefWindowProc(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                          std::int64_t lParam) override;
    void SetTimer(WindowHandle window, std::uint64_t id, std::uint32_t periodMs) override;
    void KillTimer(WindowHandle window, std::uint64_t id) override;
    std::uint32_t RegisterWindowMessage(const std::string& name) override;
    // The shape number serves as the handle. Handles from CreateCursor start at 0x10001, which
    // keeps them apart from shapes below that.
    CursorHandle LoadCursor(int shape) override { return static_cast<CursorHandle>(shape); }
    CursorHandle CreateCursor(int hotX, int hotY, int width, int height, const std::uint8_t* andMask,
                              const std::uint8_t* xorMask) override;
    void DestroyCursor(CursorHandle cursor) override { destroyedCursors.push_back(cursor); }
    void SetCursor(CursorHandle cursor) override { cursors.push_back(cursor); }
    // The rectangle is copied, so the record stays valid after the caller's field is gone.
    void SetTextInput(WindowHandle window, const RECT* field) override {
        textInput.emplace_back(window, field != nullptr ? std::optional<RECT>(*field) : std::nullopt);
    }
    void MessageBeep(std::uint32_t type) override { beeps.push_back(type); }
    std::uint32_t LastInputTime() const override { return lastInputTime; }

    // A desktop event for the window (taken after posted messages).
    void Queue(WindowHandle window, std::uint32_t message, std::uint64_t wParam = 0, std::int64_t lParam = 0);
    // The first window not destroyed, or 0.
    WindowHandle FirstWindow() const;

    bool startSucceeds = true;
    RECT workArea{0, 0, 1024, 768};
    int fullScreenClientWidth = 1024;
    int fullScreenClientHeight = 740;
    int frameLeft = 3, frameTop = 22, frameRight = 3, frameBottom = 3;  // framed windows
    int cursorX = 0, cursorY = 0;
    WindowHandle windowUnderCursor = 0;
    WindowHandle activeWindow = 0;
    bool activateNewWindows = true;  // a new desktop window gets the keyboard focus
    WindowHandle capture = 0;
    std::uint32_t lastInputTime = 0;

    std::map<WindowHandle, Window> windows;
    std::vector<WindowHandle> destroyed;
    std::vector<Timer> timers;
    std::deque<WindowMessage> posted;
    std::deque<WindowMessage> queued;
    std::vector<WindowMessage> defaulted;  // messages that reached DefWindowProc
    std::vector<std::pair<WindowHandle, int>> showCalls;
    std::vector<WindowHandle> foregroundCalls;
    std::vector<CursorHandle> cursors;
    std::vector<CursorHandle> destroyedCursors;
    // The cursor with handle h has its AND mask at index 2 * (h - 0x10001) and its XOR mask right
    // after it.
    std::vector<std::vector<std::uint8_t>> createdCursorMasks;  // AND mask then XOR mask, per cursor
    std::vector<std::uint32_t> beeps;
    std::vector<std::pair<int, int>> cursorMoves;  // SetCursorPos calls
    // SetTextInput calls: the window and its field, none for off.
    std::vector<std::pair<WindowHandle, std::optional<RECT>>> textInput;

private:
    // Handles count up and are not reused, so a handle kept after DestroyWindow cannot reach a
    // newer window; 0 stays free to mean none.
    WindowHandle next_ = 0x100;
    std::map<std::string, std::uint32_t> registered_;
};

class ScopedFakeWindowSystem {
public:
    ScopedFakeWindowSystem() { SetWindowSystem(&fake_); }
    // This runs before fake_ is destroyed, so the installed pointer is withdrawn while it is still
    // valid. It passes null, not whatever system was set earlier.
    ~ScopedFakeWindowSystem() { SetWindowSystem(nullptr); }
    // A copy would hold a different fake from the one installed, and its destructor would withdraw
    // the installed one early.
    ScopedFakeWindowSystem(const ScopedFakeWindowSystem&) = delete;
    ScopedFakeWindowSystem& operator=(const ScopedFakeWindowSystem&) = delete;
    FakeWindowSystem& operator*() { return fake_; }
    FakeWindowSystem* operator->() { return &fake_; }

private:
    FakeWindowSystem fake_;
};

// ---- Definitions.
inline WindowHandle FakeWindowSystem::CreateWindow(const std::string& title, const WindowStyle& style, const RECT& outer,
                                            WindowProcedure* procedure) {
    // With startSucceeds false, a visible window gets 0, no record and no WM_CREATE, while an
    // invisible one is still made.
    if (!startSucceeds && !style.invisible) return 0;
    const WindowHandle handle = next_++;
    Window window;
    window.title = title;
    window.style = style;
    window.outer = outer;
    window.procedure = procedure;
    // Other windows stay hidden until ShowWindow is called.
    window.shown = style.fullScreen;
    // The record must be in the map before WM_CREATE, so that the procedure can already use the
    // handle in calls such as MoveWindow or ShowWindow.
    windows[handle] = window;
    if (!style.invisible && activateNewWindows) activeWindow = handle;
    // The procedure's result is not looked at, so it cannot refuse the creation.
    if (procedure != nullptr) procedure->WindowProc(handle, WM_CREATE, 0, 0);
    return handle;
}

inline void FakeWindowSystem::DestroyWindow(WindowHandle handle) {
    auto it = windows.find(handle);
    if (it == windows.end()) return;
    // The record is still present during WM_DESTROY, so the procedure can query its window. The
    // erase afterwards goes by handle and does not rely on the iterator still being valid after
    // the procedure has run.
    if (it->second.procedure != nullptr) it->second.procedure->WindowProc(handle, WM_DESTROY, 0, 0);
    windows.erase(handle);
    destroyed.push_back(handle);
    // Done after WM_DESTROY, so a timer the procedure sets while handling that message goes too.
    std::erase_if(timers, [handle](const Timer& t) { return t.window == handle; });
}

inline void FakeWindowSystem::SetIcon(WindowHandle handle, const std::uint32_t* argb, int width, int height) {
    auto it = windows.find(handle);
    // Bad input leaves the earlier icon in place.
    if (it == windows.end() || argb == nullptr || width <= 0 || height <= 0) return;
    it->second.icon.assign(argb, argb + static_cast<size_t>(width) * static_cast<size_t>(height));
}

inline RECT FakeWindowSystem::AdjustWindowRect(const RECT& client, const WindowStyle& style) const {
    if (style.fullScreen || style.invisible) return client;
    // With the default frame, a client area of (0, 0, 100, 50) gives an outer rectangle of (-3,
    // -22, 103, 53).
    return RECT{client.left - frameLeft, client.top - frameTop, client.right + frameRight,
                client.bottom + frameBottom};
}

inline void FakeWindowSystem::MoveWindow(WindowHandle handle, const RECT& outer) {
    auto it = windows.find(handle);
    // No move or size message follows; a test that needs one queues it.
    if (it != windows.end()) it->second.outer = outer;
}

inline bool FakeWindowSystem::GetWindowPlacement(WindowHandle handle, int* showCommand, RECT* normal) const {
    auto it = windows.find(handle);
    // The outputs are left untouched for an unknown handle.
    if (it == windows.end()) return false;
    *showCommand = it->second.minimised ? SW_SHOWMINIMIZED : it->second.showCommand;
    *normal = it->second.outer;
    return true;
}

inline void FakeWindowSystem::ShowWindow(WindowHandle handle, int command) {
    // Recorded before the lookup, so calls with unknown handles appear in showCalls as well.
    showCalls.emplace_back(handle, command);
    auto it = windows.find(handle);
    if (it == windows.end()) return;
    if (command == SW_HIDE) it->second.shown = false;
    if (command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE) it->second.shown = true;
    // Only SW_RESTORE clears the minimised state. SW_SHOW and SW_SHOWNORMAL leave it set, and
    // SW_SHOWMINIMIZED leaves shown as it was.
    if (command == SW_RESTORE) it->second.minimised = false;
    if (command == SW_SHOWMINIMIZED) it->second.minimised = true;
}

inline void FakeWindowSystem::SetForegroundWindow(WindowHandle handle) {
    foregroundCalls.push_back(handle);
    activeWindow = handle;
}

inline bool FakeWindowSystem::IsMinimised(WindowHandle handle) const {
    auto it = windows.find(handle);
    return it != windows.end() && it->second.minimised;
}

inline void FakeWindowSystem::ClientToScreen(WindowHandle handle, int* x, int* y) const {
    auto it = windows.find(handle);
    if (it == windows.end()) return;
    // The same two styles go without a frame in AdjustWindowRect, and the two must agree. For a
    // framed window at (100, 50), the client point (10, 10) becomes (113, 82).
    const bool framed = !it->second.style.fullScreen && !it->second.style.invisible;
    *x += it->second.outer.left + (framed ? frameLeft : 0);
    *y += it->second.outer.top + (framed ? frameTop : 0);
}

inline bool FakeWindowSystem::PeekMessage(WindowMessage* message) {
    // Queued events wait until posted is empty, even if they were queued first. A reference is
    // needed so that the pop below removes from the chosen queue itself.
    std::deque<WindowMessage>& from = !posted.empty() ? posted : queued;
    if (from.empty()) return false;
    *message = from.front();
    from.pop_front();
    return true;
}

inline void FakeWindowSystem::PostMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                                   std::int64_t lParam) {
    posted.push_back(WindowMessage{window, message, wParam, lParam});
}

inline LRESULT FakeWindowSystem::DispatchMessage(const WindowMessage& message) {
    auto it = windows.find(message.window);
    // A message still waiting when its window was destroyed is dropped here with result 0.
    if (it == windows.end() || it->second.procedure == nullptr) return 0;
    // Holds the message's input time in force until the procedure has returned.
    const ScopedInputTime inputTime(message.inputTime);
    return it->second.procedure->WindowProc(message.window, message.message, message.wParam, message.lParam);
}

inline LRESULT FakeWindowSystem::DefWindowProc(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                                        std::int64_t lParam) {
    defaulted.push_back(WindowMessage{window, message, wParam, lParam});
    // The low four bits of a system command are masked off before comparing: 0xF063 becomes
    // 0xF060, which is SC_CLOSE. The WM_CLOSE is posted, so it arrives on a later PeekMessage; if
    // it comes back here it is only logged, and no window is destroyed.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) PostMessage(window, WM_CLOSE, 0, 0);
    // Alt+F4 thus takes two steps: this posts SC_CLOSE, and WM_CLOSE follows only if the procedure
    // passes that command back here.
    if (message == WM_SYSKEYDOWN && wParam == static_cast<std::uint64_t>(VK_F4)) {
        PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    return 0;
}

inline void FakeWindowSystem::SetTimer(WindowHandle window, std::uint64_t id, std::uint32_t periodMs) {
    // Setting an existing id again replaces the timer, so a window has at most one entry for each
    // id.
    KillTimer(window, id);
    timers.push_back(Timer{window, id, periodMs});
}

inline void FakeWindowSystem::KillTimer(WindowHandle window, std::uint64_t id) {
    std::erase_if(timers, [&](const Timer& t) { return t.window == window && t.id == id; });
}

inline std::uint32_t FakeWindowSystem::RegisterWindowMessage(const std::string& name) {
    auto it = registered_.find(name);
    if (it != registered_.end()) return it->second;
    // Distinct names get 0xC000, 0xC001 and so on, from the bottom of the range Windows uses for
    // registered messages. A repeated name gets its first number again.
    const std::uint32_t id = 0xC000 + static_cast<std::uint32_t>(registered_.size());
    registered_[name] = id;
    return id;
}

inline CursorHandle FakeWindowSystem::CreateCursor(int, int, int width, int height, const std::uint8_t* andMask,
                                            const std::uint8_t* xorMask) {
    // Masks hold one bit per pixel, so a 32 by 32 cursor has 4 * 32 = 128 bytes in each; the width
    // is taken to be a multiple of 8.
    const size_t bytes = static_cast<size_t>(width / 8) * static_cast<size_t>(height);
    createdCursorMasks.emplace_back(andMask, andMask + bytes);
    createdCursorMasks.emplace_back(xorMask, xorMask + bytes);
    // Each cursor adds two masks, so half the size is the number of cursors made: the first gets
    // 0x10001, the second 0x10002.
    return 0x10000 + createdCursorMasks.size() / 2;
}

inline void FakeWindowSystem::Queue(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                             std::int64_t lParam) {
    queued.push_back(WindowMessage{window, message, wParam, lParam});
}

// The map is ordered by handle and handles only grow, so its first entry is the oldest window
// left.
inline WindowHandle FakeWindowSystem::FirstWindow() const { return windows.empty() ? 0 : windows.begin()->first; }

}  // namespace platform::testing

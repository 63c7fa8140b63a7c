// The window system over SDL2.

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/desktop_requests.h"
#include "platform/display_presence.h"
#include "platform/hangup_signal.h"
#include "platform/input_time.h"
#include "platform/emulated_mode.h"
#include "platform/monitors.h"
#include "platform/sdl_events.h"
#include "platform/session_end.h"
#include "platform/window_canvas.h"
#include "platform/window_placement.h"
#include "platform/window.h"
#include "platform/x11_input_time.h"

namespace platform {

namespace {

struct SdlWindowRecord {
    SDL_Window* native = nullptr;
    WindowProcedure* procedure = nullptr;
    WindowStyle style;
    // Where a framed window's client area was asked to stand, until it has
    // been shown there.
    WindowPlacement placement;
    // A full-screen window that lost the focus minimises unless it has it
    // back by this tick (a box of the program's own took it for a moment).
    bool minimiseDue = false;
    std::uint32_t minimiseAt = 0;
};

// How long a full-screen window that lost the focus waits for it to come
// back before it gets out of the way.
constexpr std::uint32_t kFullScreenFocusGraceMs = 150;

struct TimerRecord {
    WindowHandle window;
    std::uint64_t id;
    std::uint32_t period;
    std::uint32_t next;
};

int CursorShape(int idc) {
    switch (idc) {
        case IDC_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
        case IDC_WAIT: return SDL_SYSTEM_CURSOR_WAIT;
        case IDC_SIZENWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
        case IDC_SIZENESW: return SDL_SYSTEM_CURSOR_SIZENESW;
        case IDC_SIZEWE: return SDL_SYSTEM_CURSOR_SIZEWE;
        case IDC_SIZENS: return SDL_SYSTEM_CURSOR_SIZENS;
        case IDC_SIZEALL: return SDL_SYSTEM_CURSOR_SIZEALL;
        case IDC_NO: return SDL_SYSTEM_CURSOR_NO;
        default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

class SdlWindowSystem : public WindowSystem {
public:
    SdlWindowSystem() {
        translator_.windowOfId = [this](std::uint32_t id) { return WindowOfId(id); };
        translator_.mainWindow = [this] { return MainWindow(); };
        translator_.mapPoint = [](std::uint32_t id, int* x, int* y) { MapToEmulatedMode(id, x, y); };
    }

    bool Start() override {
        if (started_) return true;
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // The click that brings the window back counts as a click: SDL drops
        // a press that comes with the focus unless told otherwise.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // A Wayland compositor lets no program move the pointer.  SDL would
        // fake a move by locking the pointer where it stands and counting
        // its motions from the point asked, and asks such a move itself at
        // every switch to or from full screen while the pointer is hidden
        // (the program draws its own): the point the program reads then
        // stands off the pointer the player sees by as far as the window
        // moved, and under some compositors SDL faults when the pointer
        // shows again and the lock is let go.  The moves fail instead, and
        // the pointer stays the player's.
        SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_EMULATE_MOUSE_WARP, "0");
        // The pointer comes through the X server's plain events.  SDL3 (and
        // with it sdl2-compat) otherwise reads it through the input
        // extension, and after the focus comes back by the window's title
        // bar drops the next click and motion on the window; the program
        // uses nothing only the extension gives (raw motion, touch).  The
        // hint has no name in the headers of every SDL.
        SDL_SetHint("SDL_VIDEO_X11_XINPUT2", "0");
        // Frames reach a window through its own surface (ddraw_present.cpp).
        // Left to itself SDL may back that surface with a streaming texture
        // of an OpenGL renderer, which without a graphics card is drawn in
        // software at several times the cost of the system's shared-memory
        // copy; the surface is therefore the system's own.  The environment
        // variable of the same name still decides when it is set.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error_ = FailedStartReason(SDL_GetError());
            if (error_ != SDL_GetError()) NoteMissingDisplay(error_);
            return false;
        }
        // SDL falls back to drawing in memory when the display cannot be opened.
        error_ = NoDisplayReason(SDL_GetCurrentVideoDriver());
        NoteMissingDisplay(error_);
        if (!error_.empty()) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        // Keys go to the program untouched until a text field asks for
        // typed text (SetTextInput): SDL starts with its text input, and an
        // input method on, on.
        SDL_StopTextInput();
        translator_.textInput = false;
        // The X server's times of clicks (x11_input_time.h).
        ReceiveWindowSystemEvents();
        // SDL turns the termination signals into the end of the session now.
        EndInOrderOnHangup();
        // The X server's end is the end of the session (session_end.h).
        EndSessionWhenDisplayEnds();
        started_ = true;
        return true;
    }

    std::string LastError() const override { return error_; }

    WindowHandle CreateWindow(const std::string& title, const WindowStyle& style, const RECT& outer,
                              WindowProcedure* procedure) override {
        SdlWindowRecord record;
        record.procedure = procedure;
        record.style = style;
        if (!style.invisible) {
            if (!Start()) return 0;
            const int w = std::max(1, outer.right - outer.left);
            const int h = std::max(1, outer.bottom - outer.top);
            // A full-screen window is made on the monitor of the program's window.
            const RECT monitor = style.fullScreen ? ProgramMonitor().bounds : RECT{};
            record.native = ReuseParkedWindow(title, style, w, h);
            if (record.native == nullptr) {
                Uint32 flags = SDL_WINDOW_HIDDEN;
                if (style.fullScreen) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
                record.native = SDL_CreateWindow(title.c_str(), outer.left + monitor.left, outer.top + monitor.top, w, h, flags);
            }
            if (record.native == nullptr) {
                error_ = SDL_GetError();
                return 0;
            }
            SetAskedSize(record.native, w, h);
            if (style.fullScreen) {
                AskFullScreen(record.native);
                ShowWithoutWaiting(record.native);
            } else {
                record.placement = WindowPlacement(outer.left, outer.top);
            }
        }
        const WindowHandle handle = nextHandle_++;
        windows_[handle] = record;
        if (procedure != nullptr) procedure->WindowProc(handle, WM_CREATE, 0, 0);
        return handle;
    }

    void DestroyWindow(WindowHandle window) override {
        auto it = windows_.find(window);
        if (it == windows_.end()) return;
        if (it->second.procedure != nullptr) it->second.procedure->WindowProc(window, WM_DESTROY, 0, 0);
        it = windows_.find(window);
        if (it == windows_.end()) return;
        if (it->second.native != nullptr) {
            NoteFramedPlaces();
            ClearEmulatedMode(it->second.native);
            ForgetAskedSize(it->second.native);
            ForgetWindowCanvas(it->second.native);
            if (OnWayland()) {
                // Kept for the window that usually follows at once (the
                // switch between full screen and a window): see
                // ReuseParkedWindow.
                DestroyParkedWindow();
                parked_ = it->second.native;
            } else {
                SDL_DestroyWindow(it->second.native);
            }
        }
        windows_.erase(it);
        if (textWindow_ == window) SetTextInput(window, nullptr);
        std::erase_if(timers_, [window](const TimerRecord& t) { return t.window == window; });
        std::erase_if(posted_, [window](const WindowMessage& m) { return m.window == window; });
        std::erase_if(translated_, [window](const WindowMessage& m) { return m.window == window; });
        if (capture_ == window) ReleaseCapture();
    }

    SDL_Window* NativeWindow(WindowHandle window) const override {
        const SdlWindowRecord* record = Find(window);
        return record != nullptr ? record->native : nullptr;
    }

    void SetIcon(WindowHandle window, const std::uint32_t* argb, int width, int height) override {
        SDL_Window* native = NativeWindow(window);
        if (native == nullptr || argb == nullptr || width <= 0 || height <= 0) return;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb), width, height,
                                                                  32, width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (surface == nullptr) return;
        SDL_SetWindowIcon(native, surface);
        SDL_FreeSurface(surface);
    }

    // The window manager draws the frame outside the client area and places
    // it itself, so a window's rectangle is its client area.
    RECT AdjustWindowRect(const RECT& client, const WindowStyle&) const override { return client; }

    // The work area of the monitor the program's window is on.
    RECT WorkArea() const override {
        if (!started_) return RECT{0, 0, 640, 480};
        NoteFramedPlaces();
        return ProgramMonitor().work;
    }

    void FullScreenClientSize(int* width, int* height) const override {
        const RECT area = WorkArea();
        *width = area.right - area.left;
        *height = area.bottom - area.top;
    }

    void MoveWindow(WindowHandle window, const RECT& outer) override {
        SDL_Window* native = NativeWindow(window);
        if (native == nullptr) return;
        windows_[window].placement.Cancel();
        SetAskedSize(native, std::max(1, outer.right - outer.left), std::max(1, outer.bottom - outer.top));
        SDL_SetWindowSize(native, std::max(1, outer.right - outer.left), std::max(1, outer.bottom - outer.top));
        SDL_SetWindowPosition(native, outer.left, outer.top);
    }

    bool GetWindowPlacement(WindowHandle window, int* showCommand, RECT* normal) const override {
        SDL_Window* native = NativeWindow(window);
        if (native == nullptr) return false;
        const Uint32 flags = SDL_GetWindowFlags(native);
        *showCommand = (flags & SDL_WINDOW_MINIMIZED)   ? SW_SHOWMINIMIZED
                       : (flags & SDL_WINDOW_MAXIMIZED) ? SW_SHOWMAXIMIZED
                                                        : SW_SHOWNORMAL;
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(native, &x, &y);
        SDL_GetWindowSize(native, &w, &h);
        // A window still being put in its place is where it was asked to
        // stand (SDL tells the position last asked of the manager).
        const SdlWindowRecord* record = Find(window);
        if (record->placement.Pending()) {
            x = record->placement.X();
            y = record->placement.Y();
        }
        *normal = RECT{x, y, x + w, y + h};
        return true;
    }

    void ShowWindow(WindowHandle window, int command) override {
        SDL_Window* native = NativeWindow(window);
        if (native == nullptr) return;
        switch (command) {
            case SW_HIDE: SDL_HideWindow(native); break;
            case SW_SHOWMINIMIZED: SDL_MinimizeWindow(native); break;
            case SW_SHOWMAXIMIZED: SDL_MaximizeWindow(native); break;
            case SW_RESTORE: SDL_RestoreWindow(native); break;
            default: ShowWithoutWaiting(native); break;
        }
    }

    void SetForegroundWindow(WindowHandle window) override {
        SDL_Window* native = NativeWindow(window);
        if (native != nullptr) SDL_RaiseWindow(native);
    }

    bool IsMinimised(WindowHandle window) const override {
        SDL_Window* native = NativeWindow(window);
        return native != nullptr && (SDL_GetWindowFlags(native) & SDL_WINDOW_MINIMIZED) != 0;
    }

    WindowHandle ActiveWindow() const override {
        if (!started_) return 0;
        return HandleOf(SDL_GetKeyboardFocus());
    }

    void ClientToScreen(WindowHandle window, int* x, int* y) const override {
        SDL_Window* native = NativeWindow(window);
        // A window in an emulated mode is that mode's whole screen.
        if (native == nullptr || HasEmulatedMode(native)) return;
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(native, &wx, &wy);
        *x += wx;
        *y += wy;
    }

    bool GetCursorPos(int* x, int* y) const override {
        if (!started_) return false;
        SDL_Window* over = SDL_GetMouseFocus();
        if (OnWayland()) {
            // A Wayland compositor tells a program where the pointer is only
            // over the program's own windows, in the window's pixels: the
            // point is taken from where the window stands in the program's
            // coordinates (as ClientToScreen), and off them it is nowhere.
            if (over == nullptr) return false;
            int wx = 0, wy = 0;
            SDL_GetMouseState(x, y);
            SDL_GetWindowPosition(over, &wx, &wy);
            *x += wx;
            *y += wy;
        } else {
            SDL_GetGlobalMouseState(x, y);
        }
        // Over a window whose picture is scaled: the point in the picture.
        if (HandleOf(over) != 0 && PictureScaled(over)) DesktopToProgram(over, x, y);
        return true;
    }

    void SetCursorPos(int x, int y) override {
        if (!started_) return;
        // Nothing moves the pointer on Wayland (see Start).
        if (OnWayland()) return;
        for (const auto& [handle, record] : windows_) {
            if (!PictureScaled(record.native)) continue;
            const SDL_Rect picture = PictureRect(record.native);
            const SDL_Point point{x, y};
            if (!SDL_PointInRect(&point, &picture)) continue;
            int wx = x, wy = y;
            ProgramToWindow(record.native, &wx, &wy);
            SDL_WarpMouseInWindow(record.native, wx, wy);
            return;
        }
        SDL_WarpMouseGlobal(x, y);
    }

    WindowHandle WindowFromPoint(int x, int y) const override {
        if (!started_) return 0;
        SDL_Window* focus = SDL_GetMouseFocus();
        for (const auto& [handle, record] : windows_) {
            if (record.native == nullptr) continue;
            int wx = 0, wy = 0, w = 0, h = 0;
            SDL_GetWindowPosition(record.native, &wx, &wy);
            SDL_GetWindowSize(record.native, &w, &h);
            const bool scaled = PictureScaled(record.native);
            if (scaled) {
                // A scaled picture's points: the picture's place, and the
                // pointer over the window itself.
                const SDL_Rect picture = PictureRect(record.native);
                wx = picture.x;
                wy = picture.y;
                w = picture.w;
                h = picture.h;
            }
            const bool inside = x >= wx && y >= wy && x < wx + w && y < wy + h;
            if (inside && (scaled ? focus == record.native : focus == nullptr || focus == record.native)) return handle;
        }
        return 0;
    }

    void SetCapture(WindowHandle window) override {
        capture_ = window;
        if (NativeWindow(window) != nullptr) SDL_CaptureMouse(SDL_TRUE);
    }

    void ReleaseCapture() override {
        if (capture_ != 0 && started_) SDL_CaptureMouse(SDL_FALSE);
        capture_ = 0;
    }

    WindowHandle GetCapture() const override { return capture_; }

    bool PeekMessage(WindowMessage* message) override {
        if (!posted_.empty()) {
            *message = posted_.front();
            posted_.pop_front();
            return true;
        }
        if (translated_.empty() && started_) {
            DestroyParkedWindow();
            SDL_Event event;
            std::vector<WindowMessage> out;
            while (out.empty() && (TakeKept(&event) || SDL_PollEvent(&event))) {
                if (translator_.Translate(event, &out)) lastInput_ = GetTickCount();
            }
            translated_.insert(translated_.end(), out.begin(), out.end());
            SettlePlacements();
            MinimiseUnfocusedFullScreen();
            FollowDisplayChanges();
        }
        if (!translated_.empty()) {
            *message = translated_.front();
            translated_.pop_front();
            return true;
        }
        const std::uint32_t now = GetTickCount();
        for (TimerRecord& timer : timers_) {
            if (TickNotBefore(now, timer.next)) {
                timer.next = now + timer.period;
                *message = WindowMessage{timer.window, WM_TIMER, timer.id, 0};
                return true;
            }
        }
        return false;
    }

    void PostMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                     std::int64_t lParam) override {
        posted_.push_back(WindowMessage{window, message, wParam, lParam});
    }

    LRESULT DispatchMessage(const WindowMessage& message) override {
        const SdlWindowRecord* record = Find(message.window);
        if (record == nullptr || record->procedure == nullptr) return 0;
        const ScopedInputTime inputTime(message.inputTime);
        return record->procedure->WindowProc(message.window, message.message, message.wParam, message.lParam);
    }

    LRESULT DefWindowProc(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                          std::int64_t) override {
        if (message == WM_SYSCOMMAND) {
            switch (wParam & 0xFFF0) {
                case SC_CLOSE: PostMessage(window, WM_CLOSE, 0, 0); break;
                case SC_MINIMIZE: ShowWindow(window, SW_SHOWMINIMIZED); break;
                case SC_MAXIMIZE: ShowWindow(window, SW_SHOWMAXIMIZED); break;
                case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
                default: break;
            }
        } else if (message == WM_SYSKEYDOWN && wParam == static_cast<std::uint64_t>(VK_F4)) {
            PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (message == WM_CLOSE) {
            DestroyWindow(window);
        } else if (message == WM_KILLFOCUS || message == WM_SETFOCUS) {
            // A full-screen window covers everything above other windows:
            // when another program takes the keyboard, it minimises, so the
            // window that has the keyboard is the one seen.
            auto it = windows_.find(window);
            if (it != windows_.end() && it->second.style.fullScreen && it->second.native != nullptr) {
                it->second.minimiseDue = message == WM_KILLFOCUS;
                it->second.minimiseAt = GetTickCount() + kFullScreenFocusGraceMs;
            }
        }
        return 0;
    }

    void SetTimer(WindowHandle window, std::uint64_t id, std::uint32_t periodMs) override {
        KillTimer(window, id);
        const std::uint32_t period = std::max<std::uint32_t>(periodMs, 1);
        timers_.push_back(TimerRecord{window, id, period, GetTickCount() + period});
    }

    void KillTimer(WindowHandle window, std::uint64_t id) override {
        std::erase_if(timers_, [&](const TimerRecord& t) { return t.window == window && t.id == id; });
    }

    std::uint32_t RegisterWindowMessage(const std::string& name) override {
        auto it = registered_.find(name);
        if (it != registered_.end()) return it->second;
        const std::uint32_t id = 0xC000 + static_cast<std::uint32_t>(registered_.size());
        registered_[name] = id;
        return id;
    }

    CursorHandle LoadCursor(int shape) override {
        if (!Start()) return 0;
        auto it = systemCursors_.find(shape);
        if (it != systemCursors_.end()) return it->second;
        SDL_Cursor* cursor = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(CursorShape(shape)));
        const CursorHandle handle = reinterpret_cast<CursorHandle>(cursor);
        if (cursor != nullptr) systemCursors_[shape] = handle;
        return handle;
    }

    CursorHandle CreateCursor(int hotX, int hotY, int width, int height, const std::uint8_t* andMask,
                              const std::uint8_t* xorMask) override {
        if (!Start() || width <= 0 || height <= 0 || width % 8 != 0) return 0;
        const size_t bytes = static_cast<size_t>(width / 8) * static_cast<size_t>(height);
        std::vector<Uint8> data(bytes), mask(bytes);
        for (size_t i = 0; i < bytes; ++i) {
            // A cleared AND bit paints, black unless the XOR bit makes it white;
            // both set inverts the screen.
            data[i] = static_cast<Uint8>(~(andMask[i] ^ xorMask[i]));
            mask[i] = static_cast<Uint8>(~andMask[i]);
        }
        SDL_Cursor* cursor = SDL_CreateCursor(data.data(), mask.data(), width, height, hotX, hotY);
        return reinterpret_cast<CursorHandle>(cursor);
    }

    void DestroyCursor(CursorHandle cursor) override {
        if (cursor == 0) return;
        for (const auto& [shape, handle] : systemCursors_) {
            if (handle == cursor) return;  // shared system cursors live on
        }
        if (current_ == cursor) current_ = 0;
        SDL_FreeCursor(reinterpret_cast<SDL_Cursor*>(cursor));
    }

    void SetCursor(CursorHandle cursor) override {
        if (!started_) return;
        if (cursor == 0) {
            SDL_ShowCursor(SDL_DISABLE);
        } else {
            if (cursor != current_) SDL_SetCursor(reinterpret_cast<SDL_Cursor*>(cursor));
            SDL_ShowCursor(SDL_ENABLE);
        }
        current_ = cursor;
    }

    void SetTextInput(WindowHandle window, const RECT* field) override {
        if (!started_) return;
        if (field == nullptr) {
            if (textWindow_ != window) return;
            textWindow_ = 0;
            SDL_StopTextInput();
            translator_.textInput = false;
            return;
        }
        SDL_Window* native = NativeWindow(window);
        if (native == nullptr) return;
        // The field in the window's own pixels: a scaled picture's points
        // are not the window's.
        int left = field->left, top = field->top, right = field->right, bottom = field->bottom;
        if (PictureScaled(native)) {
            const SDL_Rect picture = PictureRect(native);
            left += picture.x;
            right += picture.x;
            top += picture.y;
            bottom += picture.y;
            ProgramToWindow(native, &left, &top);
            ProgramToWindow(native, &right, &bottom);
        }
        textWindow_ = window;
        SDL_StartTextInput();
        SDL_Rect rect{left, top, std::max(1, right - left), std::max(1, bottom - top)};
        SDL_SetTextInputRect(&rect);
        translator_.textInput = true;
    }

    void MessageBeep(std::uint32_t) override {}

    std::uint32_t LastInputTime() const override { return lastInput_; }

    // Events read again before SDL's next ones.
    void Keep(const SDL_Event& event) { kept_.push_back(event); }

    // For injected events.
    Uint32 SdlIdOf(WindowHandle window) const {
        SDL_Window* native = NativeWindow(window);
        return native != nullptr ? SDL_GetWindowID(native) : 0;
    }

private:
    bool TakeKept(SDL_Event* event) {
        if (kept_.empty()) return false;
        *event = kept_.front();
        kept_.pop_front();
        return true;
    }

    // Once the window manager has framed and shown a new window, its
    // client area is put where it was asked to stand: the place the
    // program reads back is the client area's, so a window made again at
    // the place read comes back exactly there.  Without a manager, or with
    // one that draws no frame, it already is; a compositor places its
    // windows itself.
    void SettlePlacements() {
        const std::uint32_t now = GetTickCount();
        for (auto& [handle, record] : windows_) {
            if (!record.placement.Pending()) continue;
            if ((SDL_GetWindowFlags(record.native) & (SDL_WINDOW_SHOWN | SDL_WINDOW_MINIMIZED)) != SDL_WINDOW_SHOWN)
                continue;
            const ServerPlace seen = PlaceOnServer(record.native);
            if (!seen.found) record.placement.Cancel();
            if (!seen.found || !seen.viewable) continue;
            // SDL allows for a frame whose size the manager tells.
            int top = 0, left = 0, bottom = 0, right = 0;
            const bool frameTold = SDL_GetWindowBordersSize(record.native, &top, &left, &bottom, &right) == 0 &&
                                   (top != 0 || left != 0);
            if (record.placement.Look(seen.x, seen.y, frameTold, now) == WindowPlacement::Step::Move)
                SDL_SetWindowPosition(record.native, record.placement.AskX(), record.placement.AskY());
        }
    }

    // Where the program's framed windows stand, for the monitor they are on.
    void NoteFramedPlaces() const {
        for (const auto& [handle, record] : windows_) {
            if (record.native == nullptr || record.style.fullScreen || HasEmulatedMode(record.native)) continue;
            if ((SDL_GetWindowFlags(record.native) & (SDL_WINDOW_SHOWN | SDL_WINDOW_MINIMIZED)) != SDL_WINDOW_SHOWN)
                continue;
            int x = 0, y = 0, w = 0, h = 0;
            SDL_GetWindowPosition(record.native, &x, &y);
            SDL_GetWindowSize(record.native, &w, &h);
            NoteProgramWindowPlace(RECT{x, y, x + w, y + h});
        }
    }

    // On Wayland the program's switch between full screen and a window
    // (the window destroyed and another made at once) is made on one
    // window: a framed window destroyed while its compositor's decoration
    // still has events to handle for it brings SDL down.  The window is
    // kept until the next one is made or the next events are read, and the
    // next one made is that window, framed or full screen as asked.
    SDL_Window* ReuseParkedWindow(const std::string& title, const WindowStyle& style, int width, int height) {
        SDL_Window* native = parked_;
        if (native == nullptr) return nullptr;
        parked_ = nullptr;
        SDL_SetWindowTitle(native, title.c_str());
        if (style.fullScreen) {
            SDL_SetWindowBordered(native, SDL_FALSE);
            SDL_SetWindowAlwaysOnTop(native, SDL_TRUE);
        } else {
            SDL_SetWindowFullscreen(native, 0);
            SDL_SetWindowAlwaysOnTop(native, SDL_FALSE);
            SDL_SetWindowBordered(native, SDL_TRUE);
            SDL_SetWindowSize(native, width, height);
        }
        return native;
    }

    void DestroyParkedWindow() {
        if (parked_ == nullptr) return;
        SDL_DestroyWindow(parked_);
        parked_ = nullptr;
    }

    void MinimiseUnfocusedFullScreen() {
        const std::uint32_t now = GetTickCount();
        for (auto& [handle, record] : windows_) {
            if (!record.minimiseDue || !TickNotBefore(now, record.minimiseAt)) continue;
            record.minimiseDue = false;
            if (SDL_GetKeyboardFocus() != record.native) SDL_MinimizeWindow(record.native);
        }
    }

    const SdlWindowRecord* Find(WindowHandle window) const {
        auto it = windows_.find(window);
        return it == windows_.end() ? nullptr : &it->second;
    }

    WindowHandle HandleOf(SDL_Window* native) const {
        if (native == nullptr) return 0;
        for (const auto& [handle, record] : windows_) {
            if (record.native == native) return handle;
        }
        return 0;
    }

    WindowHandle WindowOfId(std::uint32_t id) const { return HandleOf(SDL_GetWindowFromID(id)); }

    WindowHandle MainWindow() const {
        for (const auto& [handle, record] : windows_) {
            if (record.native != nullptr) return handle;
        }
        return 0;
    }

    bool started_ = false;
    SDL_Window* parked_ = nullptr;  // see ReuseParkedWindow
    std::string error_;
    WindowHandle nextHandle_ = 0x100;
    std::map<WindowHandle, SdlWindowRecord> windows_;
    std::vector<TimerRecord> timers_;
    std::deque<WindowMessage> posted_;
    std::deque<WindowMessage> translated_;
    std::deque<SDL_Event> kept_;  // see Keep
    std::map<std::string, std::uint32_t> registered_;
    std::map<int, CursorHandle> systemCursors_;
    CursorHandle current_ = 0;
    WindowHandle capture_ = 0;
    WindowHandle textWindow_ = 0;  // the window whose field takes typed text
    std::uint32_t lastInput_ = GetTickCount();  // before any input: the start
    SdlEventTranslator translator_;
};

SdlWindowSystem& DefaultSystem() {
    static SdlWindowSystem* system = new SdlWindowSystem();  // lives until the process ends
    return *system;
}

WindowSystem* g_installed = nullptr;

Uint16 g_injectedMods = 0;

// Injected events go the whole road from the desktop's event on, but
// through the program's own queue of SDL events, not SDL's.
void Push(SDL_Event& event) {
    event.common.timestamp = SDL_GetTicks();
    DefaultSystem().Keep(event);
}

}  // namespace

std::int64_t PackPoint(int x, int y) {
    const int cx = std::clamp(x, -32768, 32767);
    const int cy = std::clamp(y, -32768, 32767);
    return static_cast<std::int64_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(cy)) << 16) |
                                     static_cast<std::uint16_t>(cx));
}

int PointX(std::int64_t lParam) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(lParam & 0xFFFF)); }

int PointY(std::int64_t lParam) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((lParam >> 16) & 0xFFFF));
}

void KeepForWindows(const SDL_Event& event) { DefaultSystem().Keep(event); }

WindowSystem& Windows() { return g_installed != nullptr ? *g_installed : DefaultSystem(); }

void SetWindowSystem(WindowSystem* system) { g_installed = system; }

namespace inject {

void MouseMove(WindowHandle window, int x, int y) {
    if (SDL_Window* native = DefaultSystem().NativeWindow(window)) SDL_WarpMouseInWindow(native, x, y);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = DefaultSystem().SdlIdOf(window);
    event.motion.x = x;
    event.motion.y = y;
    Push(event);
}

void MouseButton(WindowHandle window, int button, bool down, int x, int y, int clicks) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = DefaultSystem().SdlIdOf(window);
    event.button.button = static_cast<Uint8>(button == 1 ? SDL_BUTTON_RIGHT : button == 2 ? SDL_BUTTON_MIDDLE
                                                                                          : SDL_BUTTON_LEFT);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = static_cast<Uint8>(std::clamp(clicks, 1, 255));
    event.button.x = x;
    event.button.y = y;
    Push(event);
}

void Key(WindowHandle window, int virtualKey, bool down) {
    const SDL_Keycode sym = SdlKeyFromVirtualKey(virtualKey);
    Uint16 bit = 0;
    if (virtualKey == VK_CONTROL) bit = KMOD_LCTRL;
    if (virtualKey == VK_MENU) bit = KMOD_LALT;
    if (virtualKey == VK_SHIFT) bit = KMOD_LSHIFT;
    g_injectedMods = static_cast<Uint16>(down ? (g_injectedMods | bit) : (g_injectedMods & ~bit));
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = DefaultSystem().SdlIdOf(window);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    event.key.keysym.mod = g_injectedMods;
    Push(event);
}

void Text(WindowHandle window, const std::string& utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = DefaultSystem().SdlIdOf(window);
    SDL_strlcpy(event.text.text, utf8.c_str(), sizeof event.text.text);
    Push(event);
}

void PushWindowEvent(WindowHandle window, Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = DefaultSystem().SdlIdOf(window);
    event.window.event = what;
    Push(event);
}

void CloseRequest(WindowHandle window) { PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE); }

void FocusGained(WindowHandle window) { PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED); }

}  // namespace inject

}  // namespace platform

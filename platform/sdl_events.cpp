#include "platform/sdl_events.h"

#include <algorithm>
#include <utility>

#include "platform/clock.h"
#include "platform/session_end.h"
#include "platform/x11_input_time.h"

namespace platform {

namespace {

struct KeyPair {
    SDL_Keycode sdl;
    int vk;
};

// Keys whose virtual key is not their character.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},   {SDLK_TAB, VK_TAB},         {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},  {SDLK_LSHIFT, VK_SHIFT},    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},    {SDLK_RCTRL, VK_CONTROL},   {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},        {SDLK_PAUSE, VK_PAUSE},     {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},    {SDLK_SPACE, VK_SPACE},     {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},    {SDLK_END, VK_END},         {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},        {SDLK_UP, VK_UP},           {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},        {SDLK_INSERT, VK_INSERT},   {SDLK_DELETE, VK_DELETE},
    {SDLK_KP_0, 96},             {SDLK_KP_1, 97},            {SDLK_KP_2, 98},
    {SDLK_KP_3, 99},             {SDLK_KP_4, 100},           {SDLK_KP_5, 101},
    {SDLK_KP_6, 102},            {SDLK_KP_7, 103},           {SDLK_KP_8, 104},
    {SDLK_KP_9, 105},            {SDLK_KP_MULTIPLY, 106},    {SDLK_KP_PLUS, 107},
    {SDLK_KP_MINUS, 109},        {SDLK_KP_PERIOD, 110},      {SDLK_KP_DIVIDE, 111},
    {SDLK_SEMICOLON, 186},       {SDLK_EQUALS, 187},         {SDLK_COMMA, 188},
    {SDLK_MINUS, 189},           {SDLK_PERIOD, 190},         {SDLK_SLASH, 191},
    {SDLK_BACKQUOTE, 192},       {SDLK_LEFTBRACKET, 219},    {SDLK_BACKSLASH, 220},
    {SDLK_RIGHTBRACKET, 221},    {SDLK_QUOTE, 222},
};

constexpr SDL_Keycode kFunctionKeys[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4,  SDLK_F5,  SDLK_F6,
                                         SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12};

WindowMessage Message(WindowHandle window, std::uint32_t code, std::uint64_t wParam, std::int64_t lParam = 0) {
    return WindowMessage{window, code, wParam, lParam};
}

// Decodes one UTF-8 sequence at *p; 0xFFFD for a malformed one.
char32_t NextCodePoint(const unsigned char*& p) {
    const unsigned char lead = *p++;
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || lead >= 0xF8) return 0xFFFD;
    char32_t cp = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        if ((*p & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    return cp;
}

}  // namespace

int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode place) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    for (int i = 0; i < 12; ++i) {
        if (kFunctionKeys[i] == key) return VK_F1 + i;
    }
    for (const KeyPair& pair : kKeys) {
        if (pair.sdl == key) return pair.vk;
    }
    // A letter key that types a letter of another script (the Z key types
    // U+044F on a Russian layout) keeps the Latin letter of its place, so
    // that Ctrl+Z and the letter answers work on every layout.
    if (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z) return 'A' + (place - SDL_SCANCODE_A);
    return 0;
}

SDL_Keycode SdlKeyFromVirtualKey(int vk) {
    if (vk >= 'A' && vk <= 'Z') return SDLK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return SDLK_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F12) return kFunctionKeys[vk - VK_F1];
    for (const KeyPair& pair : kKeys) {
        if (pair.vk == vk) return pair.sdl;
    }
    return SDLK_UNKNOWN;
}

std::uint64_t SdlEventTranslator::HeldFlags() const {
    return buttons_ | (shift_ ? MK_SHIFT : 0) | (control_ ? MK_CONTROL : 0);
}

void SdlEventTranslator::NoteServerTime(std::uint32_t serverTime) {
    const std::uint32_t offset = GetTickCount() - serverTime;
    if (!serverToTick_ || static_cast<std::int32_t>(offset - *serverToTick_) < 0) serverToTick_ = offset;
}

std::uint32_t SdlEventTranslator::TickOfServerTime(std::uint32_t serverTime) const {
    const std::uint32_t now = GetTickCount();
    const std::uint32_t tick = serverTime + serverToTick_.value_or(now - serverTime);
    if (!TickNotBefore(now, tick)) return now;  // a server clock set back
    return now - tick > kLatestInputAgeMs ? now - kLatestInputAgeMs : tick;
}

bool SdlEventTranslator::Translate(const SDL_Event& event, std::vector<WindowMessage>* out) {
    if (event.type == SDL_SYSWMEVENT) {
        if (const std::optional<X11EventTime> time = X11TimeOf(event)) {
            NoteServerTime(time->serverTime);
            if (time->button) serverTime_ = time->serverTime;
            if (time->enterPress) NoteEnterPress();
        }
        return false;
    }
    // The server's time belongs to the event that follows it, or to none.
    const std::optional<std::uint32_t> serverTime = std::exchange(serverTime_, std::nullopt);
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const WindowHandle window = windowOfId(event.key.windowID);
            if (window == 0) return false;
            TranslateKey(event.key, window, out);
            return true;
        }
        case SDL_TEXTINPUT: {
            composing_ = false;
            const bool enter = std::exchange(enterUnseen_, false);
            const WindowHandle window = windowOfId(event.text.windowID);
            if (window == 0) return false;
            TranslateText(event.text.text, window, out);
            if (enter) {
                // The Enter that committed the text.
                out->push_back(Message(window, WM_KEYDOWN, VK_RETURN));
                out->push_back(Message(window, WM_CHAR, 13));
                out->push_back(Message(window, WM_KEYUP, VK_RETURN));
            }
            return true;
        }
        case SDL_TEXTEDITING:
            // The composition ends before its text comes with some SDLs
            // (SDL3): an Enter unseen waits for that text all the same.
            composing_ = event.edit.text[0] != 0;
            return false;
        case SDL_MOUSEMOTION: {
            const WindowHandle window = windowOfId(event.motion.windowID);
            if (window == 0) return false;
            int x = event.motion.x, y = event.motion.y;
            if (mapPoint) mapPoint(event.motion.windowID, &x, &y);
            out->push_back(Message(window, WM_MOUSEMOVE, HeldFlags(), PackPoint(x, y)));
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const WindowHandle window = windowOfId(event.button.windowID);
            if (window == 0) return false;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            std::uint64_t bit = 0;
            std::uint32_t downCode = 0;
            switch (event.button.button) {
                case SDL_BUTTON_LEFT: bit = MK_LBUTTON; downCode = WM_LBUTTONDOWN; break;
                case SDL_BUTTON_RIGHT: bit = MK_RBUTTON; downCode = WM_RBUTTONDOWN; break;
                case SDL_BUTTON_MIDDLE: bit = MK_MBUTTON; downCode = WM_MBUTTONDOWN; break;
                default: return true;  // other buttons carry nothing
            }
            const bool unseenPress = !down && (pressUnseen_ & bit) != 0 && (buttons_ & bit) == 0;
            pressUnseen_ &= ~bit;
            heldAtFocusLoss_ &= ~bit;
            // The messages of a button follow each other: down, up, double click.
            std::uint32_t code = down ? downCode : downCode + 1;
            if (down && event.button.clicks >= 2 && event.button.clicks % 2 == 0) code = downCode + 2;
            int x = event.button.x, y = event.button.y;
            if (mapPoint) mapPoint(event.button.windowID, &x, &y);
            const std::optional<std::uint32_t> time =
                serverTime ? std::optional<std::uint32_t>(TickOfServerTime(*serverTime)) : std::nullopt;
            if (unseenPress) {
                buttons_ |= bit;
                out->push_back(Message(window, downCode, HeldFlags(), PackPoint(x, y)));
                out->back().inputTime = time;
            }
            buttons_ = down ? (buttons_ | bit) : (buttons_ & ~bit);
            out->push_back(Message(window, code, HeldFlags(), PackPoint(x, y)));
            out->back().inputTime = time;
            return true;
        }
        case SDL_MOUSEWHEEL: {
            const WindowHandle window = windowOfId(event.wheel.windowID);
            if (window == 0) return false;
            long long turn = static_cast<long long>(event.wheel.y) * 120;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) turn = -turn;
            turn = std::clamp(turn, -32768LL, 32767LL);
            if (turn == 0) return true;
            const std::uint64_t high = static_cast<std::uint64_t>(static_cast<std::uint16_t>(turn)) << 16;
            out->push_back(Message(window, WM_MOUSEWHEEL, high | HeldFlags()));
            return true;
        }
        case SDL_WINDOWEVENT: {
            const WindowHandle window = windowOfId(event.window.windowID);
            if (window != 0) TranslateWindowEvent(event.window, window, out);
            return false;
        }
        case SDL_DISPLAYEVENT: {
            const WindowHandle window = mainWindow();
            if (window != 0) out->push_back(Message(window, WM_DISPLAYCHANGE, 32));
            return false;
        }
        case SDL_QUIT: {
            // An interrupt or termination signal: the session ends, and
            // nobody is left to answer a question.
            SetSessionEnded(true);
            const WindowHandle window = mainWindow();
            if (window != 0) out->push_back(Message(window, WM_ENDSESSION, 1));
            return false;
        }
        default:
            return false;
    }
}

void SdlEventTranslator::NoteEnterPress() { enterUnseen_ = textInput && composing_; }

std::uint32_t SdlEventTranslator::KeyCharacter(const SDL_Keysym& key) {
    const SDL_Keycode sym = key.sym;
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    if (sym >= SDLK_a && sym <= SDLK_z) {
        const bool capital = shift != ((key.mod & KMOD_CAPS) != 0);
        return static_cast<std::uint32_t>(capital ? sym - SDLK_a + 'A' : sym);
    }
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9 && (key.mod & KMOD_NUM) != 0)
        return static_cast<std::uint32_t>('1' + (sym - SDLK_KP_1));
    if (sym == SDLK_KP_0 && (key.mod & KMOD_NUM) != 0) return '0';
    // What a key types with Shift depends on the layout, which only the
    // text input knows.
    if (sym >= 0x20 && sym < 0x7F) return shift && sym != ' ' ? 0 : static_cast<std::uint32_t>(sym);
    // A key of another script: its character (SDL's keys below the
    // scancode mask are characters).
    if (sym >= 0xA0 && (sym & SDLK_SCANCODE_MASK) == 0) return static_cast<std::uint32_t>(sym);
    return 0;
}

void SdlEventTranslator::TranslateKey(const SDL_KeyboardEvent& key, WindowHandle window,
                                      std::vector<WindowMessage>* out) {
    const bool down = key.type == SDL_KEYDOWN;
    const Uint16 mod = key.keysym.mod;
    const int vk = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
    // The modifier keys themselves report the state after the event.
    leftAlt_ = (mod & KMOD_LALT) != 0;
    control_ = (mod & KMOD_CTRL) != 0;
    shift_ = (mod & KMOD_SHIFT) != 0;
    if (key.keysym.sym == SDLK_LALT) leftAlt_ = down;
    if (key.keysym.sym == SDLK_LCTRL || key.keysym.sym == SDLK_RCTRL) control_ = down;
    if (key.keysym.sym == SDLK_LSHIFT || key.keysym.sym == SDLK_RSHIFT) shift_ = down;
    if (vk <= 0 || vk > 254) return;
    // A key handed on: the Enter was too, or took no text with it.
    if (down) enterUnseen_ = false;

    const bool alt = (mod & KMOD_ALT) != 0 || vk == VK_MENU;
    const bool system = alt || vk == VK_F10;
    if (!down) {
        out->push_back(Message(window, system ? WM_SYSKEYUP : WM_KEYUP, static_cast<std::uint64_t>(vk)));
        return;
    }
    out->push_back(Message(window, system ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<std::uint64_t>(vk)));

    // Characters the text input does not give.
    std::uint32_t c = 0;
    switch (vk) {
        case VK_RETURN: c = 13; break;
        case VK_TAB: c = 9; break;
        case VK_BACK: c = 8; break;
        case VK_ESCAPE: c = 27; break;
        default:
            if (vk >= 'A' && vk <= 'Z') {
                if (alt) {
                    c = static_cast<std::uint32_t>((mod & KMOD_SHIFT) ? vk : vk - 'A' + 'a');
                } else if (control_) {
                    c = static_cast<std::uint32_t>(vk - 'A' + 1);
                }
            }
            break;
    }
    // Without the text input every character comes from its key.
    if (c == 0 && !textInput && !alt && !control_) c = KeyCharacter(key.keysym);
    if (c != 0) out->push_back(Message(window, alt ? WM_SYSCHAR : WM_CHAR, static_cast<std::uint64_t>(c)));
}

void SdlEventTranslator::TranslateText(const char* utf8, WindowHandle window, std::vector<WindowMessage>* out) {
    // With the left Alt or Ctrl held, characters come as system or control
    // characters from the key itself; without the text input, all come
    // from their keys.
    if (leftAlt_ || control_ || !textInput) return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        const char32_t cp = NextCodePoint(p);
        if (cp < 32 || cp == 127) continue;
        out->push_back(Message(window, WM_CHAR, static_cast<std::uint64_t>(cp)));
    }
}

void SdlEventTranslator::TranslateWindowEvent(const SDL_WindowEvent& event, WindowHandle window,
                                              std::vector<WindowMessage>* out) {
    switch (event.event) {
        case SDL_WINDOWEVENT_EXPOSED: out->push_back(Message(window, WM_PAINT, 0)); break;
        case SDL_WINDOWEVENT_MOVED:
            out->push_back(Message(window, WM_MOVE, 0, PackPoint(event.data1, event.data2)));
            break;
        case SDL_WINDOWEVENT_MINIMIZED: out->push_back(Message(window, WM_SIZE, SIZE_MINIMIZED)); break;
        case SDL_WINDOWEVENT_RESTORED: out->push_back(Message(window, WM_SIZE, SIZE_RESTORED)); break;
        case SDL_WINDOWEVENT_MAXIMIZED: out->push_back(Message(window, WM_SYSCOMMAND, SC_MAXIMIZE)); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // A button held when the focus went whose release has not come
            // was released over another window (or is released now, its
            // click then counts on this window, where the player is back).
            pressUnseen_ |= heldAtFocusLoss_;
            heldAtFocusLoss_ = 0;
            out->push_back(Message(window, WM_SETFOCUS, 0));
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            heldAtFocusLoss_ |= buttons_;
            buttons_ = 0;
            leftAlt_ = control_ = shift_ = false;
            out->push_back(Message(window, WM_KILLFOCUS, 0));
            break;
        case SDL_WINDOWEVENT_CLOSE: out->push_back(Message(window, WM_SYSCOMMAND, SC_CLOSE)); break;
        default: break;
    }
}

}  // namespace platform

#include "platform/sdl_events.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/session_end.h"

namespace platform {
namespace {

constexpr WindowHandle kWindow = 0x100;

class SdlEventsTest : public ::testing::Test {
protected:
    SdlEventsTest() {
        translator.windowOfId = [](std::uint32_t id) { return id == 7 ? kWindow : WindowHandle{0}; };
        translator.mainWindow = [] { return kWindow; };
    }

    std::vector<WindowMessage> Key(SDL_Keycode sym, bool down, Uint16 mod = 0,
                                   SDL_Scancode place = SDL_SCANCODE_UNKNOWN) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = 7;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = place;
        e.key.keysym.mod = mod;
        return Run(e);
    }

    std::vector<WindowMessage> Button(Uint8 button, bool down, int x, int y, int clicks = 1) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = 7;
        e.button.button = button;
        e.button.clicks = static_cast<Uint8>(clicks);
        e.button.x = x;
        e.button.y = y;
        return Run(e);
    }

    std::vector<WindowMessage> Window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = 7;
        e.window.event = what;
        return Run(e);
    }

    std::vector<WindowMessage> Run(const SDL_Event& e) {
        std::vector<WindowMessage> out;
        translator.Translate(e, &out);
        return out;
    }

    SdlEventTranslator translator;
};

// (message, wParam) pairs of a translation.
std::vector<std::pair<std::uint32_t, std::uint64_t>> Codes(const std::vector<WindowMessage>& messages) {
    std::vector<std::pair<std::uint32_t, std::uint64_t>> out;
    for (const WindowMessage& m : messages) {
        EXPECT_EQ(m.window, kWindow);
        out.emplace_back(m.message, m.wParam);
    }
    return out;
}

using Pairs = std::vector<std::pair<std::uint32_t, std::uint64_t>>;

TEST_F(SdlEventsTest, KeysBecomeVirtualKeysWithTheCharactersTextInputLacks) {
    translator.textInput = true;
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        Pairs expected;
    };
    const Case cases[] = {
        {SDLK_a, 0, {{WM_KEYDOWN, 'A'}}},  // the character comes from text input
        {SDLK_RETURN, 0, {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}}},
        {SDLK_TAB, 0, {{WM_KEYDOWN, VK_TAB}, {WM_CHAR, 9}}},
        {SDLK_BACKSPACE, 0, {{WM_KEYDOWN, VK_BACK}, {WM_CHAR, 8}}},
        {SDLK_ESCAPE, 0, {{WM_KEYDOWN, VK_ESCAPE}, {WM_CHAR, 27}}},
        {SDLK_c, KMOD_LCTRL, {{WM_KEYDOWN, 'C'}, {WM_CHAR, 3}}},
        {SDLK_RETURN, KMOD_LALT, {{WM_SYSKEYDOWN, VK_RETURN}, {WM_SYSCHAR, 13}}},
        {SDLK_r, KMOD_LALT, {{WM_SYSKEYDOWN, 'R'}, {WM_SYSCHAR, 'r'}}},
        {SDLK_F4, KMOD_LALT, {{WM_SYSKEYDOWN, VK_F4}}},
        {SDLK_F10, 0, {{WM_SYSKEYDOWN, VK_F10}}},
        {SDLK_F2, 0, {{WM_KEYDOWN, 113}}},
        {SDLK_LEFT, 0, {{WM_KEYDOWN, VK_LEFT}}},
        {SDLK_KP_ENTER, 0, {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}}},
        {SDLK_LALT, KMOD_LALT, {{WM_SYSKEYDOWN, VK_MENU}}},
        {SDLK_AUDIOPLAY, 0, {}},  // no virtual key: dropped
        {static_cast<SDL_Keycode>(0x7FFFFFFF), 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Codes(Key(c.sym, true, c.mod)), c.expected) << c.sym;
    }
    EXPECT_EQ(Codes(Key(SDLK_a, false)), (Pairs{{WM_KEYUP, 'A'}}));
    EXPECT_EQ(Codes(Key(SDLK_a, false, KMOD_LALT)), (Pairs{{WM_SYSKEYUP, 'A'}}));
}

// A letter key is its letter wherever a Latin layout puts it; a letter key
// that types a letter of another script is the letter of its place.
TEST_F(SdlEventsTest, LetterKeysKeepTheirLettersOnEveryLayout) {
    struct Case {
        const char* key;
        SDL_Keycode sym;
        SDL_Scancode place;
        int virtualKey;
    };
    const Case cases[] = {
        {"us Z", SDLK_z, SDL_SCANCODE_Z, 'Z'},
        {"de Z, at the US Y", SDLK_z, SDL_SCANCODE_Y, 'Z'},
        {"fr A, at the US Q", SDLK_a, SDL_SCANCODE_Q, 'A'},
        {"fr comma, at the US M", SDLK_COMMA, SDL_SCANCODE_M, 188},
        {"dvorak Z, at the US slash", SDLK_z, SDL_SCANCODE_SLASH, 'Z'},
        {"ru Z (U+044F)", 0x44F, SDL_SCANCODE_Z, 'Z'},
        {"ru Y (U+043D)", 0x43D, SDL_SCANCODE_Y, 'Y'},
        {"ru N (U+0442)", 0x442, SDL_SCANCODE_N, 'N'},
        {"ru C (U+0441)", 0x441, SDL_SCANCODE_C, 'C'},
        {"ru comma key (U+0431), no letter key", 0x431, SDL_SCANCODE_COMMA, 0},
        {"gr Z (U+03B6)", 0x3B6, SDL_SCANCODE_Z, 'Z'},
        {"gr Y (U+03C5)", 0x3C5, SDL_SCANCODE_Y, 'Y'},
        {"gr N (U+03BD)", 0x3BD, SDL_SCANCODE_N, 'N'},
        {"th 0 key (U+0E08), no letter key", 0xE08, SDL_SCANCODE_0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromSdl(c.sym, c.place), c.virtualKey) << c.key;

    // Ctrl+Z and Ctrl+Shift+C on a Russian layout, as on the US one.
    EXPECT_EQ(Codes(Key(0x44F, true, KMOD_LCTRL, SDL_SCANCODE_Z)), (Pairs{{WM_KEYDOWN, 'Z'}, {WM_CHAR, 26}}));
    EXPECT_EQ(Codes(Key(0x44F, false, KMOD_LCTRL, SDL_SCANCODE_Z)), (Pairs{{WM_KEYUP, 'Z'}}));
    EXPECT_EQ(Codes(Key(0x441, true, KMOD_LCTRL | KMOD_LSHIFT, SDL_SCANCODE_C)),
              (Pairs{{WM_KEYDOWN, 'C'}, {WM_CHAR, 3}}));
    // Y without Ctrl: the key, whose character comes from text input, or
    // without it from the key.
    EXPECT_EQ(Codes(Key(0x43D, true, 0, SDL_SCANCODE_Y)), (Pairs{{WM_KEYDOWN, 'Y'}, {WM_CHAR, 0x43D}}));
    translator.textInput = true;
    EXPECT_EQ(Codes(Key(0x43D, true, 0, SDL_SCANCODE_Y)), (Pairs{{WM_KEYDOWN, 'Y'}}));
}

// With the text input off (no text field has the focus) no input method
// sees the keys, and the keys bring the characters they type.
TEST_F(SdlEventsTest, WithoutTextInputKeysBringTheirCharacters) {
    struct Case {
        const char* key;
        SDL_Keycode sym;
        Uint16 mod;
        Pairs expected;
    };
    const Case cases[] = {
        {"n", SDLK_n, 0, {{WM_KEYDOWN, 'N'}, {WM_CHAR, 'n'}}},
        {"Shift+y", SDLK_y, KMOD_LSHIFT, {{WM_KEYDOWN, 'Y'}, {WM_CHAR, 'Y'}}},
        {"Caps Lock y", SDLK_y, KMOD_CAPS, {{WM_KEYDOWN, 'Y'}, {WM_CHAR, 'Y'}}},
        {"Caps Lock Shift+y", SDLK_y, KMOD_CAPS | KMOD_RSHIFT, {{WM_KEYDOWN, 'Y'}, {WM_CHAR, 'y'}}},
        {"7", SDLK_7, 0, {{WM_KEYDOWN, '7'}, {WM_CHAR, '7'}}},
        {"Shift+7: the layout's", SDLK_7, KMOD_LSHIFT, {{WM_KEYDOWN, '7'}}},
        {"blank", SDLK_SPACE, 0, {{WM_KEYDOWN, VK_SPACE}, {WM_CHAR, ' '}}},
        {"minus", SDLK_MINUS, 0, {{WM_KEYDOWN, 189}, {WM_CHAR, '-'}}},
        {"keypad 4", SDLK_KP_4, KMOD_NUM, {{WM_KEYDOWN, 100}, {WM_CHAR, '4'}}},
        {"keypad 4 without Num Lock", SDLK_KP_4, 0, {{WM_KEYDOWN, 100}}},
        {"Escape", SDLK_ESCAPE, 0, {{WM_KEYDOWN, VK_ESCAPE}, {WM_CHAR, 27}}},
        {"Ctrl+z", SDLK_z, KMOD_LCTRL, {{WM_KEYDOWN, 'Z'}, {WM_CHAR, 26}}},
        {"Alt+r", SDLK_r, KMOD_LALT, {{WM_SYSKEYDOWN, 'R'}, {WM_SYSCHAR, 'r'}}},
        {"left", SDLK_LEFT, 0, {{WM_KEYDOWN, VK_LEFT}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Codes(Key(c.sym, true, c.mod)), c.expected) << c.key;
    // Text SDL would type is not typed twice.
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = 7;
    SDL_strlcpy(e.text.text, "n", sizeof e.text.text);
    EXPECT_TRUE(Run(e).empty());
}

// An input method may take the Enter that commits what it composed, and SDL
// then hands on no key for it: the Enter comes after the committed text.
TEST_F(SdlEventsTest, TheEnterThatCommitsACompositionComesAfterTheText) {
    translator.textInput = true;
    SDL_Event editing{};
    editing.type = SDL_TEXTEDITING;
    editing.edit.windowID = 7;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = 7;
    SDL_strlcpy(text.text.text, "an", sizeof text.text.text);
    const Pairs typed{{WM_CHAR, 'a'}, {WM_CHAR, 'n'}};
    Pairs entered = typed;
    entered.insert(entered.end(), {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}, {WM_KEYUP, VK_RETURN}});

    SDL_strlcpy(editing.edit.text, "å®", sizeof editing.edit.text);  // a candidate
    Run(editing);
    translator.NoteEnterPress();
    EXPECT_EQ(Codes(Run(text)), entered);
    // Committed otherwise (a candidate chosen with its number): no Enter.
    Run(editing);
    EXPECT_EQ(Codes(Run(text)), typed);
    // An Enter SDL hands on comes once.
    Run(editing);
    translator.NoteEnterPress();
    EXPECT_EQ(Codes(Key(SDLK_RETURN, true)), (Pairs{{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}}));
    EXPECT_EQ(Codes(Run(text)), typed);
    // Enter with nothing composed is a key of its own.
    translator.NoteEnterPress();
    EXPECT_EQ(Codes(Run(text)), typed);
    // The composition ended before its text came (SDL3): the Enter all the same.
    Run(editing);
    translator.NoteEnterPress();
    SDL_Event ended = editing;
    ended.edit.text[0] = 0;
    Run(ended);
    EXPECT_EQ(Codes(Run(text)), entered);
    // A key handed on after the Enter: that Enter took no text with it.
    Run(editing);
    translator.NoteEnterPress();
    Run(ended);
    EXPECT_EQ(Codes(Key(SDLK_x, true)), (Pairs{{WM_KEYDOWN, 'X'}}));
    EXPECT_EQ(Codes(Run(text)), typed);
}

TEST_F(SdlEventsTest, TextBecomesCharactersUnlessAltOrCtrlIsHeld) {
    translator.textInput = true;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = 7;
    SDL_strlcpy(e.text.text, "a\xC3\xA9\xE2\x82\xAC", sizeof e.text.text);  // a, e acute, euro
    EXPECT_EQ(Codes(Run(e)), (Pairs{{WM_CHAR, 'a'}, {WM_CHAR, 0xE9}, {WM_CHAR, 0x20AC}}));
    Key(SDLK_LCTRL, true, KMOD_LCTRL);
    EXPECT_TRUE(Run(e).empty());
    Key(SDLK_LCTRL, false, 0);
    EXPECT_EQ(Run(e).size(), 3u);
    SDL_strlcpy(e.text.text, "\xFF", sizeof e.text.text);
    EXPECT_EQ(Codes(Run(e)), (Pairs{{WM_CHAR, 0xFFFD}}));
}

TEST_F(SdlEventsTest, TheSecondPressOfADoubleClickIsADoubleClick) {
    EXPECT_EQ(Codes(Button(SDL_BUTTON_LEFT, true, 5, 6)), (Pairs{{WM_LBUTTONDOWN, MK_LBUTTON}}));
    EXPECT_EQ(Codes(Button(SDL_BUTTON_LEFT, false, 5, 6)), (Pairs{{WM_LBUTTONUP, 0}}));
    EXPECT_EQ(Codes(Button(SDL_BUTTON_LEFT, true, 5, 6, 2)), (Pairs{{WM_LBUTTONDBLCLK, MK_LBUTTON}}));
    EXPECT_EQ(Codes(Button(SDL_BUTTON_LEFT, true, 5, 6, 3)), (Pairs{{WM_LBUTTONDOWN, MK_LBUTTON}}));
    EXPECT_EQ(Codes(Button(SDL_BUTTON_RIGHT, true, 5, 6, 2)),
              (Pairs{{WM_RBUTTONDBLCLK, MK_LBUTTON | MK_RBUTTON}}));
    EXPECT_EQ(Codes(Button(SDL_BUTTON_MIDDLE, true, 5, 6)),
              (Pairs{{WM_MBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_MBUTTON}}));
    EXPECT_TRUE(Button(SDL_BUTTON_X1, true, 5, 6).empty());
    const auto up = Button(SDL_BUTTON_RIGHT, false, -7, 40000);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].message, WM_RBUTTONUP);
    EXPECT_EQ(PointX(up[0].lParam), -7);
    EXPECT_EQ(PointY(up[0].lParam), 32767);  // outside the 16-bit range: clamped
}

TEST_F(SdlEventsTest, MousePositionsGoThroughThePointMapping) {
    translator.mapPoint = [](std::uint32_t id, int* x, int* y) {
        EXPECT_EQ(id, 7u);
        *x = *x / 2;
        *y = *y / 2 + 1;
    };
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = 7;
    motion.motion.x = 100;
    motion.motion.y = 60;
    const auto moved = Run(motion);
    const auto pressed = Button(SDL_BUTTON_LEFT, true, 40, 20);
    ASSERT_EQ(moved.size(), 1u);
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(PointX(moved[0].lParam), 50);
    EXPECT_EQ(PointY(moved[0].lParam), 31);
    EXPECT_EQ(PointX(pressed[0].lParam), 20);
    EXPECT_EQ(PointY(pressed[0].lParam), 11);
}

TEST_F(SdlEventsTest, TheWheelTurnsIn120ths) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = 7;
    e.wheel.y = -2;
    auto out = Run(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(static_cast<std::int16_t>(out[0].wParam >> 16), -240);
    e.wheel.y = 1000;
    out = Run(e);
    EXPECT_EQ(static_cast<std::int16_t>(out[0].wParam >> 16), 32767);
    e.wheel.y = 0;
    EXPECT_TRUE(Run(e).empty());
}

TEST_F(SdlEventsTest, WindowEventsBecomeWindowMessages) {
    EXPECT_EQ(Codes(Window(SDL_WINDOWEVENT_CLOSE)), (Pairs{{WM_SYSCOMMAND, SC_CLOSE}}));
    EXPECT_EQ(Codes(Window(SDL_WINDOWEVENT_MINIMIZED)), (Pairs{{WM_SIZE, SIZE_MINIMIZED}}));
    EXPECT_EQ(Codes(Window(SDL_WINDOWEVENT_RESTORED)), (Pairs{{WM_SIZE, SIZE_RESTORED}}));
    EXPECT_EQ(Codes(Window(SDL_WINDOWEVENT_FOCUS_GAINED)), (Pairs{{WM_SETFOCUS, 0}}));
    EXPECT_EQ(Codes(Window(SDL_WINDOWEVENT_FOCUS_LOST)), (Pairs{{WM_KILLFOCUS, 0}}));
    EXPECT_EQ(Codes(Window(SDL_WINDOWEVENT_EXPOSED)), (Pairs{{WM_PAINT, 0}}));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SetSessionEnded(false);
    EXPECT_EQ(Codes(Run(quit)), (Pairs{{WM_ENDSESSION, 1}}));
    // A signal's quit: nobody is left at the screen to answer a question.
    EXPECT_TRUE(SessionEnded());
    SetSessionEnded(false);
    // Events of windows the program does not know are dropped.
    SDL_Event other{};
    other.type = SDL_MOUSEMOTION;
    other.motion.windowID = 99;
    EXPECT_TRUE(Run(other).empty());
}

// A button held when the window lost the focus: its release, made over
// another window, never comes, so SDL drops the next press of that button
// as one it already had.  The release that ends that click stands for the
// whole click once the window has the focus again; a release of the held
// press that does come (while away) ends it as usual, and a press that
// comes after all makes its click as usual.
TEST_F(SdlEventsTest, AClickWhosePressSdlDroppedAfterAReleaseElsewhereComesWhole) {
    struct Case {
        const char* what;
        bool releaseSeenWhileAway;
        bool pressSeenAfterReturn;
        Pairs release;
    };
    const Case cases[] = {
        {"released elsewhere, press dropped", false, false, Pairs{{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}}},
        {"released elsewhere, press seen", false, true, Pairs{{WM_LBUTTONUP, 0}}},
        {"release seen while away", true, true, Pairs{{WM_LBUTTONUP, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        translator = SdlEventTranslator{};
        translator.windowOfId = [](std::uint32_t id) { return id == 7 ? kWindow : WindowHandle{0}; };
        Button(SDL_BUTTON_LEFT, true, 10, 10);
        EXPECT_EQ(Codes(Window(SDL_WINDOWEVENT_FOCUS_LOST)), (Pairs{{WM_KILLFOCUS, 0}}));
        if (c.releaseSeenWhileAway) {
            EXPECT_EQ(Codes(Button(SDL_BUTTON_LEFT, false, 10, 10)), (Pairs{{WM_LBUTTONUP, 0}}));
        }
        Window(SDL_WINDOWEVENT_FOCUS_GAINED);
        if (c.pressSeenAfterReturn) {
            EXPECT_EQ(Codes(Button(SDL_BUTTON_LEFT, true, 30, 40)), (Pairs{{WM_LBUTTONDOWN, MK_LBUTTON}}));
        }
        const auto up = Button(SDL_BUTTON_LEFT, false, 30, 40);
        EXPECT_EQ(Codes(up), c.release);
        for (const WindowMessage& m : up) {
            EXPECT_EQ(PointX(m.lParam), 30);
            EXPECT_EQ(PointY(m.lParam), 40);
        }
        // The next click is an ordinary one.
        EXPECT_EQ(Codes(Button(SDL_BUTTON_LEFT, true, 5, 5)), (Pairs{{WM_LBUTTONDOWN, MK_LBUTTON}}));
        EXPECT_EQ(Codes(Button(SDL_BUTTON_LEFT, false, 5, 5)), (Pairs{{WM_LBUTTONUP, 0}}));
    }
}

TEST(VirtualKeyTest, EveryMappedKeyMapsBack) {
    for (int vk = 1; vk < 255; ++vk) {
        const SDL_Keycode sym = SdlKeyFromVirtualKey(vk);
        if (sym == SDLK_UNKNOWN) continue;
        EXPECT_EQ(VirtualKeyFromSdl(sym), vk) << vk;
    }
    EXPECT_EQ(SdlKeyFromVirtualKey(0), SDLK_UNKNOWN);
}

}  // namespace
}  // namespace platform

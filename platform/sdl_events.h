#pragma once
// Desktop events of SDL2 as window messages.  Internal to the platform layer.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/window.h"

namespace platform {

// The virtual key of an SDL key, or 0 when it has none: by the character
// the key types (on a Latin layout a letter's key is its letter wherever it
// stands), else, for a letter key typing a letter of another script, by the
// key's place.
int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode place = SDL_SCANCODE_UNKNOWN);
// The SDL key of a virtual key, or SDLK_UNKNOWN.
SDL_Keycode SdlKeyFromVirtualKey(int virtualKey);

// Turns SDL events into the messages the program's windows receive.  Keeps
// the state the translation needs: the buttons and modifiers held.
class SdlEventTranslator {
public:
    // The window of an SDL window id (0 when unknown), and the window that
    // receives messages about the whole program (quit, display changes).
    std::function<WindowHandle(std::uint32_t sdlWindowId)> windowOfId;
    std::function<WindowHandle()> mainWindow;
    // Maps a mouse position in window pixels to the position the program
    // sees (an emulated full-screen mode scales the picture); none: as is.
    std::function<void(std::uint32_t sdlWindowId, int* x, int* y)> mapPoint;

    // Whether the desktop's text input (and with it its input method) is on:
    // SDL then types the characters.  Off, keys come untouched by an input
    // method, and their characters are made here from the keys: a letter
    // key's letter (a capital with Shift or Caps Lock), a digit, a blank or
    // the punctuation a key types without Shift, the character a key of
    // another script types.  Shifted punctuation then comes as its key only.
    bool textInput = false;

    // Appends the messages of one event; true when the event was input (a
    // key, a character, a mouse button, motion or the wheel).  A mouse
    // button's messages carry the time the X server gave its press or
    // release, in GetTickCount's time.
    bool Translate(const SDL_Event& event, std::vector<WindowMessage>* out);

    // The desktop saw Enter pressed.  While the input method composes, it
    // may take Enter to commit what was composed, and SDL then hands on no
    // key: that text comes with the Enter the player pressed after it, as
    // the keys typed without an input method would.
    void NoteEnterPress();

    // The most an input's time is put before the moment it is read.
    static constexpr std::uint32_t kLatestInputAgeMs = 2000;

private:
    void TranslateKey(const SDL_KeyboardEvent& key, WindowHandle window, std::vector<WindowMessage>* out);
    void TranslateWindowEvent(const SDL_WindowEvent& event, WindowHandle window,
                              std::vector<WindowMessage>* out);
    void TranslateText(const char* utf8, WindowHandle window, std::vector<WindowMessage>* out);
    // The character a key types with the text input off (0: none).
    static std::uint32_t KeyCharacter(const SDL_Keysym& key);
    std::uint64_t HeldFlags() const;
    // Takes the distance between the two clocks an event read now shows.
    void NoteServerTime(std::uint32_t serverTime);
    // GetTickCount's time of an X server time.
    std::uint32_t TickOfServerTime(std::uint32_t serverTime) const;

    std::uint64_t buttons_ = 0;  // MK_ bits
    // Buttons held when the window lost the focus, until their release is
    // seen or the focus comes back.
    std::uint64_t heldAtFocusLoss_ = 0;
    // Buttons released while another window had the focus, unseen by SDL:
    // it takes their next press for one it already had and drops it, so
    // their next release stands for the whole click.
    std::uint64_t pressUnseen_ = 0;
    bool leftAlt_ = false;
    bool control_ = false;
    bool shift_ = false;
    // The input method shows a composition (text it has not committed yet).
    bool composing_ = false;
    // Enter was pressed while composing and SDL handed on no key for it.
    bool enterUnseen_ = false;
    // The server's time of the next button event, from the window-system
    // event before it.
    std::optional<std::uint32_t> serverTime_;
    // GetTickCount minus the server's time: the server counts from its own
    // start.  The least difference seen is the one of an event read at once.
    std::optional<std::uint32_t> serverToTick_;
};

// Keeps an event SDL gave for the program's windows to be read again before
// SDL's next ones (events are never put back on SDL's own queue: not every
// SDL takes back every event it gave).
void KeepForWindows(const SDL_Event& event);

}  // namespace platform

#pragma once
// The game's YES/NO question in the dialog style, with an optional check box
// written into the text:
//
//   "Quit the game?[CHECK=Don't ask me again|AskOnQuit|false]"
//
// Everything from "[CHECK=" on leaves the message; label, registry value
// name and default (on for "true" in any case, or "1") are trimmed.  The
// box starts from the application key's DWORD of that name (the default
// when it is missing or of another type) and writes the final state back
// (a value of another type is deleted instead).  A value name that could
// reach anything but a plain value of the application key (a path
// separator, a control character, too long) shows no check box.
//
// One box at a time: a request while a box is open answers false at once.
// Main thread only.

#include <cstdint>
#include <string>

class KrButton;
class KrDxDialog;
class KrFontButton;
class KrOverlay;

// x meaning: centre the box horizontally on the screen.
inline constexpr std::int32_t kMessageBoxCentre = INT32_MIN;
// The ids of the two answers.
inline constexpr int kMessageBoxYes = 3;
inline constexpr int kMessageBoxNo = 4;

struct MessageBoxArgs {
    std::string text;
    std::int32_t y = 120;
    std::int32_t x = kMessageBoxCentre;
    // Shown above the frame, its centre iconOffset below the frame's top.
    const KrOverlay* icon = nullptr;
    std::int32_t iconOffset = -20;
    bool enterMeansYes = false;
};

struct CheckClause {
    bool present = false;
    std::string message;  // the text without the clause
    std::string label;
    std::string valueName;
    bool defaultOn = false;
};

CheckClause ParseCheckClause(const std::string& text);
// Not empty, at most 255 characters, no "\", "/" or control character.
bool IsPlainValueName(const std::string& name);

// The question; true only when it was answered YES.
bool ShowMessageBox(const MessageBoxArgs& args);
// The question at y 120, centred, without an icon, Enter not meaning YES.
bool ShowYesNoMessage(const std::string& text);
// A box is open now.
bool IsMessageBoxOpen();

// The pieces of the open box (for tests and tools that answer it); null
// while no box is open.  check is null when the box shows none.
struct MessageBoxParts {
    KrDxDialog* dialog = nullptr;
    KrFontButton* yes = nullptr;
    KrFontButton* no = nullptr;
    KrButton* check = nullptr;
};
const MessageBoxParts* OpenMessageBoxParts();

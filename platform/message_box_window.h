#pragma once
// The program's own message box on a display: a window of its own with the
// caption as its title, the text in lines, and the buttons in a row along
// the bottom.  Its text is drawn in one face the program chooses, by its
// file (DejaVu Sans, from the fonts-dejavu-core package that scripts/setup
// installs), never through the font configuration: the box looks the same
// on every machine, whatever "sans" or "monospace" resolve to there.
//
// Enter answers the default button, Escape and the window's close button
// the escape button; a click on a button answers it.

#include <string>
#include <vector>

#include "platform/message_box.h"

namespace platform {

// The file of the face message boxes draw their text in.
const char* MessageBoxFontFile();

struct MessageBoxLayout {
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
    };
    struct Button {
        int id = 0;
        std::wstring label;
        Box box;
    };
    int width = 0;
    int height = 0;
    int lineHeight = 0;
    std::vector<std::wstring> lines;  // the text broken to fit, top to bottom
    int textLeft = 0;
    int textTop = 0;
    std::vector<Button> buttons;  // left to right
};

// The box's size and the place of its text and buttons; false when the
// font file cannot be opened.
bool LayOutMessageBox(const MessageBoxRequest& request, MessageBoxLayout* layout);

// What became of a box asked to show in a window.
enum class BoxWindowOutcome {
    kAnswered,   // shown, and *answer holds the button chosen
    kNoDesktop,  // no desktop could be reached: nobody could see a box
    kNoWindow,   // a desktop is there, but the box could not be drawn or made
};

// Shows the box and waits for its answer.  Without a reachable desktop, a
// font or a window, nothing is shown and *answer is left as it was.
BoxWindowOutcome ShowMessageBoxWindow(const MessageBoxRequest& request, int* answer);

}  // namespace platform

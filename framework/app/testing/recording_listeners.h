/*
 * Two listeners for tests that turn button callbacks into text lines, kept in arrival order in a
 * public vector, so that a test can compare a whole sequence at once.
 */
#pragma once

#include <string>
#include <vector>

#include "framework/app/button_listener.h"

namespace Pyxa::testing {

// Records every button event as one line, such as "pressed 7 c2",
// "released 7", "held 7", "hover 7", "unhover 7" or "move 7 3,4".
class RecordingButtonListener : public ButtonListener {
public:
    // Only the form with a click count is overridden; the using declaration keeps the base class's
    // other overloads visible, which this override would otherwise hide.
    void OnButtonPressed(int id, int clickCount) override {
        events.push_back("pressed " + std::to_string(id) + " c" + std::to_string(clickCount));
    }
    using ButtonListener::OnButtonPressed;
    void OnButtonReleased(int id) override { events.push_back("released " + std::to_string(id)); }
    void OnButtonHeld(int id) override { events.push_back("held " + std::to_string(id)); }
    void OnButtonHover(int id) override { events.push_back("hover " + std::to_string(id)); }
    void OnButtonUnhover(int id) override { events.push_back("unhover " + std::to_string(id)); }
    void OnButtonPointerMove(int id, int x, int y) override {
        events.push_back("move " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y));
    }

    // Grows until the test clears it; nothing here empties it between steps.
    std::vector<std::string> events;
};

// Records dialog button events as "pressed 5/1001" and "released 5/1001".
class RecordingDialogListener : public DialogListener {
public:
    // Both ids go into the line, so the same button in two dialogs stays distinguishable: 5/1001
    // against 6/1001.
    void OnDialogButtonPressed(int dialogId, int buttonId) override {
        events.push_back("pressed " + std::to_string(dialogId) + "/" + std::to_string(buttonId));
    }
    void OnDialogButtonReleased(int dialogId, int buttonId) override {
        events.push_back("released " + std::to_string(dialogId) + "/" + std::to_string(buttonId));
    }

    std::vector<std::string> events;
};

}  // namespace Pyxa::testing

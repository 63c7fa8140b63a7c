#pragma once

namespace Pyxa {

// What a button tells whoever listens to it; every operation takes the
// button's id first and does nothing here.
class ButtonListener {
public:
    virtual ~ButtonListener() = default;
    // A mouse button went down on the button (clickCount 2 for a double click).
    virtual void OnButtonPressed(int id, int clickCount) {
        (void)clickCount;
        OnButtonPressed(id);
    }
    virtual void OnButtonPressed(int id) { (void)id; }
    // The button was activated: released over it while the program had focus.
    virtual void OnButtonReleased(int id) { (void)id; }
    // Every update while a mouse button is held over the button.
    virtual void OnButtonHeld(int id) { (void)id; }
    virtual void OnButtonHover(int id) { (void)id; }
    virtual void OnButtonUnhover(int id) { (void)id; }
    // The pointer moved over the button with no mouse button down (local x, y).
    virtual void OnButtonPointerMove(int id, int x, int y) {
        (void)id;
        (void)x;
        (void)y;
    }
};

// What a framework dialog box tells about its buttons.
class DialogListener {
public:
    virtual ~DialogListener() = default;
    virtual void OnDialogButtonPressed(int dialogId, int buttonId) {
        (void)dialogId;
        (void)buttonId;
    }
    virtual void OnDialogButtonReleased(int dialogId, int buttonId) {
        (void)dialogId;
        (void)buttonId;
    }
};

}  // namespace Pyxa

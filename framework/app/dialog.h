#pragma once

#include <memory>
#include <string>

#include "framework/app/button_listener.h"
#include "framework/app/dialog_button.h"
#include "framework/app/widget.h"

namespace Pyxa {

class Font;
class Graphics;
class Image;
class WidgetManager;

// The framework's message box drawn inside the game window: a header line,
// a word-wrapped body, a footer line and up to two buttons; optionally modal
// (the application's dialog registry makes it the base modal widget) and
// draggable within 8 pixels past the edges of the screen.
//
// Its buttons are top-level widgets of the manager kept directly above it;
// they join and leave the manager with the dialog. Their events reach the
// dialog's listener as (dialog id, button id); result keeps the id of the
// button released last (-1 until then).
//
// Colours: 0 header, 1 body, 2 footer, 3 button labels, 4 button labels
// under the pointer, 5 background and 6 outline of the default frame.
class Dialog : public Widget, public ButtonListener {
public:
    static constexpr int kYesButtonId = 1000;
    static constexpr int kNoButtonId = 1001;
    // result while no button has been released.
    static constexpr int kNoResult = -1;

    // Button modes: "YES" and "NO"; "OK" and "CANCEL"; one button labelled
    // with the footer (which is then not drawn as text); anything else none.
    enum ButtonMode {
        kYesNoButtons = 1,
        kOkCancelButtons = 2,
        kFooterButton = 3,
    };

    enum ColourIndex {
        kHeaderColour = 0,
        kLinesColour = 1,
        kFooterColour = 2,
        kButtonLabelColour = 3,
        kButtonLabelOverColour = 4,
        kBackgroundColour = 5,
        kOutlineColour = 6,
    };

    // The listener is the application object, when there is one.
    Dialog(int id, bool isModal, const std::wstring& header, const std::wstring& lines, const std::wstring& footer,
           int buttonMode);
    ~Dialog() override;

    // Brings the buttons into m, directly above the dialog.
    void OnAttached(WidgetManager* m) override;
    // Takes the buttons out of m.
    void OnDetached(WidgetManager* m) override;
    // Keeps the buttons directly above the dialog.
    void OnZOrderChanged() override;
    // Entries 3 and 4 also become colours 0 and 1 of both buttons.
    void SetColor(int index, const Rgba& c) override;
    using Widget::Resize;
    // Also lays the buttons out, in the manager's coordinates.
    void Resize(int x, int y, int w, int h) override;
    void Update() override;
    void Draw(Graphics& g) override;
    using Widget::MouseDown;
    using Widget::MouseUp;
    // A single click (any button) starts dragging the dialog.
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void MouseUp(int x, int y, int button, int clickCount) override;

    // Events of the dialog's own buttons (ids 1000 and 1001; others are ignored).
    using ButtonListener::OnButtonPressed;
    void OnButtonPressed(int buttonId) override;
    void OnButtonReleased(int buttonId) override;

    virtual void SetButtonFont(Font& f);
    virtual void SetHeaderFont(Font& f);
    virtual void SetLinesFont(Font& f);
    // The height the dialog needs at that width.
    virtual int MeasureHeight(int width);
    virtual bool IsModal();
    // Runs the application's main loop until this dialog has a result, is
    // closed or the program shuts down; then, with closeWhenDone, closes the
    // dialog through the application.  Returns the result.  The dialog may
    // be closed and deleted meanwhile: its last result is returned then.
    virtual int RunUntilResult(bool closeWhenDone);

    DialogListener* listener = nullptr;
    // Not owned; when set, the background is this picture as a nine-slice frame.
    Image* componentImage = nullptr;
    std::unique_ptr<DialogButton> yesButton;
    std::unique_ptr<DialogButton> noButton;
    std::wstring header;
    std::wstring footer;
    std::wstring lines;
    int buttonMode;
    // Owned; made on first use when not set.
    std::unique_ptr<Font> headerFont;
    std::unique_ptr<Font> linesFont;
    // For the body's word wrap: 0 centred, 1 right, else left.
    int linesJustification = 0;
    int lineSpacingOffset = 0;
    int buttonHeight = 24;
    // The background frame inside the dialog's rectangle.
    Insets backgroundInsets;
    // Text and buttons inside the background.
    Insets contentInsets{24, 24, 24, 24};
    int headerSpacing = 10;
    bool dragging = false;
    // The point of the dialog held by the pointer (local coordinates).
    int dragAnchorX = 0;
    int dragAnchorY = 0;
    int id;
    bool isModal;
    int result = kNoResult;
    int buttonSpacing = 8;
    // Extra inset of a button pair at both sides.
    int buttonSidePadding = 0;

private:
    // What a running RunUntilResult learns when the dialog is deleted under it.
    struct RunWatch {
        RunWatch* outer = nullptr;
        bool deleted = false;
        int result = kNoResult;
    };

    void EnsureFonts();
    void LayOutButtons();

    RunWatch* runWatch_ = nullptr;
};

}  // namespace Pyxa

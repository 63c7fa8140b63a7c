#pragma once

#include <string>
#include <vector>

#include "framework/base/rgba.h"
#include "framework/app/widget_container.h"

namespace Pyxa {

class Image;

// Border excluded from a widget's hit-test rectangle.
struct Insets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Buttons as numbered by the mouse operations: 0 left, 1 right, 2 middle.
// Click codes as the window layer reports a press or release: 1 left,
// 2 left double click, -1 right, -2 right double click, 3 middle.
struct MouseClick {
    int button = 0;
    int clickCount = 1;
};
// The (button, clickCount) a click code stands for.
MouseClick TranslateClickCode(int clickCode);

// Key codes the widget layer itself looks at.
constexpr int kKeyTab = 9;
constexpr int kKeyShift = 16;
constexpr int kKeyControl = 17;
constexpr int kKeyAlt = 18;

// The rectangle widget: everything a user sees and touches. Every event
// operation is virtual and does nothing in the base (Tab in KeyDown and the
// click-code forms of MouseDown and MouseUp excepted); screens, buttons and
// dialogs override what they need.
//
// A widget is removed from its container before it is deleted; one deleted
// while still in a tree takes itself out first. A handler may remove its own
// widget or any other from the tree, but must leave the deletion until the
// pass is over.
class Widget : public WidgetContainer {
public:
    Widget() = default;
    // Leaves the tree when still in one.
    ~Widget() override;

    // Called after a z-order operation moved this widget.
    virtual void OnZOrderChanged();
    // Shows or hides the widget, redrawing what changes.
    virtual void SetVisible(bool v);
    // Replaces the colour table.
    virtual void SetColors(const Rgba* list, int count);
    virtual void SetColors(const int (*rgb)[3], int count);
    // Sets one entry, growing the table with opaque black as needed.
    virtual void SetColor(int index, const Rgba& c);
    // The entry, or fallback past the end of the table.
    virtual Rgba GetColor(int index, const Rgba& fallback);
    // The entry, or opaque black past the end of the table.
    virtual const Rgba& GetColor(int index);
    virtual void SetDisabled(bool d);
    // Asks the application for the pointing hand (on) or the arrow (off).
    virtual void ShowHandCursor(bool on);
    virtual void Resize(const Rect& r);
    virtual void Resize(int x, int y, int w, int h);
    virtual void Move(int x, int y);
    virtual bool AcceptsFocus();
    // Deferred on-top drawing requested through the manager.
    virtual void DrawOnTop(Graphics& g, int priority);
    virtual void DrawOnTop(Graphics& g);
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void KeyChar(wchar_t c);
    // Tab moves the focus to tabNext, Shift+Tab to tabPrevious.
    virtual void KeyDown(int key);
    virtual void KeyUp(int key);
    virtual void MouseEnter();
    virtual void MouseLeave();
    // Mouse positions are in this widget's coordinates.
    virtual void MouseMove(int x, int y);
    virtual void MouseDown(int x, int y, int button, int clickCount);
    // Translates the click code and calls the four-argument form.
    virtual void MouseDown(int x, int y, int clickCode);
    virtual void MouseUp(int x, int y, int button, int clickCount);
    // Calls the two-argument form, then the four-argument form.
    virtual void MouseUp(int x, int y, int clickCode);
    virtual void MouseUp(int x, int y);
    virtual void MouseDrag(int x, int y);
    virtual void MouseWheel(int delta);
    // Whether (x, y), in local coordinates, hits the widget; true in the base.
    virtual bool HitsPoint(int x, int y);
    // An application-defined window message delivered to the focus widget.
    virtual void OnUserMessage(int message, int lParam);

    // Text helpers; the font is g's current font.
    virtual Rect DrawShadowedTextCentered(Graphics& g, int y, const std::wstring& text, Rgba colour,
                                          Rgba shadowColour, const Point& offset);
    virtual Rect DrawTextCentered(Graphics& g, int y, const std::wstring& text);
    virtual int DrawColorCodedText(Graphics& g, const std::wstring& text, int x, int y, int width,
                                   int justification, bool draw, int start, int length);
    virtual int DrawWrappedText(Graphics& g, const Rect& box, const std::wstring& text, int lineSpacing,
                                int justification);
    virtual int WrappedTextHeight(Graphics& g, int width, const std::wstring& text, int lineSpacing);
    // Number of decimal digits of n (1 for zero and negative numbers).
    virtual int CountDigits(int n);
    // Draws n from a strip image holding the digits 0 to 9 side by side.
    virtual void DrawDigitStripNumber(Graphics& g, int n, int x, int y, Image* strip, int spacing);

    // The point lies in the widget's rectangle (parent coordinates).
    virtual bool Contains(int x, int y);
    // The rectangle less the insets (parent coordinates).
    virtual Rect InnerRect();

    bool visible = true;
    bool mouseVisible = true;
    bool disabled = false;
    bool hasFocus = false;
    bool isDown = false;
    bool isOver = false;
    bool translucent = false;
    std::vector<Rgba> colours;
    Insets insets;
    bool handCursorOnOver = false;
    bool acceptsFocus = false;
    Widget* tabPrevious = nullptr;
    Widget* tabNext = nullptr;
};

}  // namespace Pyxa

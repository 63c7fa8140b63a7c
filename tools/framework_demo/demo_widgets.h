#pragma once
// The widgets of the framework demonstration: a laboratory backdrop, a glorp
// that wanders across it, a push button, a line of typed text and a loading
// bar.  Everything is drawn through the drawing context.

#include <memory>
#include <string>

#include "framework/app/button_widget.h"
#include "framework/app/widget.h"

namespace Pyxa {
class Font;
}

namespace demo {

// Deep violet with brass pipes and a floor.
class Backdrop : public Pyxa::Widget {
public:
    void Draw(Pyxa::Graphics& g) override;
};

// A green jelly dome that moves a step on every update and turns at the edges.
class Glorp : public Pyxa::Widget {
public:
    void Update() override;
    void Draw(Pyxa::Graphics& g) override;
    void MouseDown(int x, int y, int button, int clickCount) override;

    int left = 0;  // the path it walks: left .. right - width
    int right = 0;
    int speed = 2;
    int moves = 0;
    int pokes = 0;
};

// The framework's push button in brass, counting its clicks on its label.
class DemoButton : private Pyxa::ButtonListener, public Pyxa::ButtonWidget {
public:
    explicit DemoButton(Pyxa::Font& font);

    int clicks = 0;

private:
    void OnButtonReleased(int id) override;
};

// Shows what was typed: characters append, Backspace removes, Enter clears.
class TypedLine : public Pyxa::Widget {
public:
    explicit TypedLine(Pyxa::Font* font) : font_(font) { acceptsFocus = true; }
    void Draw(Pyxa::Graphics& g) override;
    void KeyChar(wchar_t c) override;
    void KeyDown(int key) override;

    std::wstring text;
    int keysDown = 0;
    std::wstring status;  // a second line, set by the program

private:
    Pyxa::Font* font_;
};

// The loading procedure's progress, 0 to 1.
class LoadingBar : public Pyxa::Widget {
public:
    void Draw(Pyxa::Graphics& g) override;
    void SetProgress(double progress);

private:
    double progress_ = 0.0;
};

}  // namespace demo

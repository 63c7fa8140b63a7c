/*
 * Draws the demonstration's widgets and keeps the counts and text that DemoApp's check reads.
 * Input handlers and updates change a widget's fields, and Draw later paints from them, in
 * coordinates that start at the widget's own top left corner. The button, the text line and the
 * loading bar call DirtySelf after a change, while the glorp goes through Move.
 */
#include "tools/framework_demo/demo_widgets.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"

namespace demo {

using Pyxa::Graphics;
using Pyxa::Rgba;

namespace {

// A filled ellipse inside (x, y, w, h), row by row.
void FillEllipse(Graphics& g, int x, int y, int w, int h) {
    const double rx = w / 2.0, ry = h / 2.0;
    for (int row = 0; row < h; ++row) {
        // Measured at the middle of the row. For w 20 and h 10, row 0 gives dy -0.9 and half 4, a
        // strip 8 wide starting at x + 6.
        const double dy = (row + 0.5 - ry) / ry;
        const int half = static_cast<int>(rx * std::sqrt(std::max(0.0, 1.0 - dy * dy)));
        g.FillRect(x + static_cast<int>(rx) - half, y + row, 2 * half, 1);
    }
}

}  // namespace

void Backdrop::Draw(Graphics& g) {
    g.SetColor(Rgba(40, 30, 60, 255));
    g.FillRect(0, 0, width, height);
    // Brass pipes along the back wall, with a highlight.
    for (int i = 0; i < 4; ++i) {
        const int px = 40 + i * 160;
        g.SetColor(Rgba(150, 110, 50, 255));
        g.FillRect(px, 0, 18, height - 120);
        g.SetColor(Rgba(230, 190, 110, 255));
        g.FillRect(px + 4, 0, 4, height - 120);
    }
    // The floor.
    g.SetColor(Rgba(70, 50, 40, 255));
    g.FillRect(0, height - 120, width, 120);
    g.SetColor(Rgba(200, 150, 70, 255));
    g.FillRect(0, height - 120, width, 4);
}

void Glorp::Update() {
    int next = x + speed;
    // Tested before moving, so the glorp turns without stepping over the edge: with right 620 and
    // width 64, x 556 would give 558, so speed becomes -2 and next 554. The new position is not
    // tested again, so the path needs room for a step each way.
    if (next < left || next + width > right) {
        speed = -speed;
        next = x + speed;
    }
    Move(next, y);
    ++moves;
}

void Glorp::MouseDown(int, int, int, int) {
    ++pokes;
    speed = -speed;
}

void Glorp::Draw(Graphics& g) {
    // A soft shadow, the dark rim, the body and its shine, then the face.
    g.SetColor(Rgba(0, 0, 0, 80));
    FillEllipse(g, 4, height - 10, width - 8, 10);
    g.SetColor(Rgba(30, 110, 30, 255));
    // For a height of 48 the ellipse is 82 rows tall and widest near row 41, so the widget's own
    // rows hold just its upper part, a dome that ends in the flat bar below.
    FillEllipse(g, 0, 0, width, height * 2 - 14);
    g.SetColor(Rgba(60, 200, 60, 255));
    FillEllipse(g, 3, 3, width - 6, height * 2 - 22);
    g.SetColor(Rgba(30, 110, 30, 255));
    g.FillRect(0, height - 8, width, 8);  // the flat bottom
    g.SetColor(Rgba(235, 255, 235, 255));
    FillEllipse(g, 12, 8, 14, 8);
    const int look = speed > 0 ? 3 : -3;
    for (int eye : {width / 2 - 12, width / 2 + 4}) {
        g.SetColor(Rgba(255, 255, 255, 255));
        FillEllipse(g, eye, 16, 10, 12);
        g.SetColor(Rgba(20, 20, 30, 255));
        // look / 2 truncates to 1 or -1, which puts the pupil 4 or 2 pixels into the 10 pixel wide
        // eye.
        FillEllipse(g, eye + 2 + look / 2 + 1, 20, 5, 6);
    }
    g.SetColor(Rgba(20, 60, 20, 255));
    g.FillRect(width / 2 - 5, 33, 10, 2);
}

// The button is its own listener. ButtonListener stands first among the bases, so that part exists
// before ButtonWidget's constructor receives the pointer.
DemoButton::DemoButton(Pyxa::Font& font) : ButtonWidget(1, this) {
    handCursorOnOver = true;
    SetFont(font);
    label = L"Click me";
    SetColor(kLabelColour, Rgba(255, 255, 255, 255));
    SetColor(kLabelOverColour, Rgba(255, 240, 200, 255));
    SetColor(kDarkEdgeColour, Rgba(20, 10, 30, 255));
    SetColor(kLightEdgeColour, Rgba(255, 210, 140, 255));
    SetColor(kInnerEdgeColour, Rgba(170, 90, 20, 255));
    SetColor(kBackgroundColour, Rgba(220, 130, 40, 255));
}

void DemoButton::OnButtonReleased(int) {
    ++clicks;
    label = L"Clicks: " + std::to_wstring(clicks);
    DirtySelf();
}

void TypedLine::Draw(Graphics& g) {
    g.SetColor(Rgba(20, 15, 35, 255));
    g.FillRect(0, 0, width, height);
    g.SetColor(Rgba(200, 150, 70, 255));
    g.DrawRect(0, 0, width - 1, height - 1);
    if (font_ == nullptr) return;
    g.SetFont(font_);
    g.SetColor(Rgba(235, 235, 240, 255));
    g.DrawString(L"Type: " + text + (hasFocus ? L"_" : L""), 8, 6 + font_->GetAscent());
    g.SetColor(Rgba(180, 170, 200, 255));
    g.DrawString(status, 8, height - 6 - font_->GetHeight() + font_->GetAscent());
}

void TypedLine::KeyChar(wchar_t c) {
    if (c == 8) {
        if (!text.empty()) text.pop_back();
    } else if (c == 13) {
        text.clear();
    } else if (c >= 32 && text.size() < 40) {
        text.push_back(c);
    }
    DirtySelf();
}

void TypedLine::KeyDown(int key) {
    ++keysDown;
    Widget::KeyDown(key);
}

void LoadingBar::Draw(Graphics& g) {
    g.SetColor(Rgba(20, 15, 35, 255));
    g.FillRect(0, 0, width, height);
    g.SetColor(Rgba(60, 200, 60, 255));
    g.FillRect(2, 2, static_cast<int>((width - 4) * progress_), height - 4);
}

void LoadingBar::SetProgress(double progress) {
    // DemoApp calls this on every update while the bar shows, so an unchanged value returns early.
    // The value is not clamped; callers must keep it from 0 to 1, or the strip in Draw leaves its
    // frame.
    if (progress == progress_) return;
    progress_ = progress;
    DirtySelf();
}

}  // namespace demo

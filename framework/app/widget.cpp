/*
 * Gives the rectangle widget its default behaviour: mostly empty event handlers for subclasses to
 * override, and setters that change state and then mark the widget for redrawing. The marking is
 * inherited from the container and travels up through the parents to the root. A change of
 * visibility or geometry also asks the manager to look at the mouse again, since a different
 * widget may now lie under it. The manager is null while the widget is outside an attached tree,
 * so it is tested before use.
 */
#include "framework/app/widget.h"

#include "framework/app/widget_host.h"
#include "framework/app/widget_manager.h"

namespace Pyxa {

// Code 2 gives button 0 with two clicks, -2 gives button 1 with two, and 3 gives button 2 with
// one. Code 3 has to be tested before the last line, which would read it as three left clicks.
MouseClick TranslateClickCode(int clickCode) {
    if (clickCode == 3) return MouseClick{2, 1};
    if (clickCode < 0) return MouseClick{1, -clickCode};
    return MouseClick{0, clickCode};
}

// The derived parts are already destroyed here, so the detach reaches Widget's own OnDetached, not
// an override.
Widget::~Widget() {
    // A widget deleted while still in a tree leaves it first, so that no
    // container or manager keeps a pointer to it.
    if (parent != nullptr) parent->RemoveWidget(this);
}

void Widget::OnZOrderChanged() {}

void Widget::SetVisible(bool v) {
    if (visible == v) return;
    visible = v;
    if (v) {
        // A hidden widget keeps a stale dirty flag (hidden widgets are not
        // drawn); dropped first, so the marking reaches what lies above.
        dirty = false;
        DirtySelf();
    } else {
        // visible is already false, so the sibling passes skip this widget and mark what its area
        // uncovers.
        DirtySelfFully();
    }
    if (manager != nullptr) manager->RecheckMouse();
}

void Widget::SetColors(const Rgba* list, int count) {
    colours.clear();
    for (int i = 0; i < count; ++i) SetColor(i, list[i]);
    // SetColor marks as well; this call matters when count is zero and the table is merely
    // emptied.
    DirtySelf();
}

void Widget::SetColors(const int (*rgb)[3], int count) {
    colours.clear();
    for (int i = 0; i < count; ++i) SetColor(i, Rgba(rgb[i][0], rgb[i][1], rgb[i][2], 255));
    DirtySelf();
}

void Widget::SetColor(int index, const Rgba& c) {
    if (index < 0) return;
    // Index 3 on a table of one entry grows it to four, with entries 1 and 2 opaque black.
    if (static_cast<size_t>(index) >= colours.size()) colours.resize(index + 1, Rgba(0, 0, 0, 255));
    colours[index] = c;
    DirtySelf();
}

Rgba Widget::GetColor(int index, const Rgba& fallback) {
    if (index < 0 || static_cast<size_t>(index) >= colours.size()) return fallback;
    return colours[index];
}

// The reference may point into the table, so do not keep it across a call that grows or replaces
// the table.
const Rgba& Widget::GetColor(int index) {
    if (index < 0 || static_cast<size_t>(index) >= colours.size()) return Rgba::Black;
    return colours[index];
}

void Widget::SetDisabled(bool d) {
    if (disabled == d) return;
    disabled = d;
    if (d && manager != nullptr) manager->ForgetWidget(this);
    DirtySelf();
    // The pointer may already rest on the widget, so the last position is replayed instead of
    // waiting for the next move.
    if (!d && manager != nullptr && Contains(manager->lastMouseX, manager->lastMouseY)) {
        manager->MouseMoveTo(manager->lastMouseX, manager->lastMouseY);
    }
}

void Widget::ShowHandCursor(bool on) {
    if (manager != nullptr && manager->app != nullptr) manager->app->SetCursor(on ? 1 : 0);
}

void Widget::Resize(const Rect& r) {
    Resize(r.x, r.y, r.width, r.height);
}

void Widget::Resize(int newX, int newY, int newWidth, int newHeight) {
    if (newX == x && newY == y && newWidth == width && newHeight == height) return;
    // Must run before the fields change, because the marking reads the old rectangle.
    DirtySelfFully();
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    // Marking the old area left this widget dirty; the new area is marked
    // afresh so that widgets above it there are drawn again too.
    dirty = false;
    DirtySelf();
    if (manager != nullptr) manager->RecheckMouse();
}

void Widget::Move(int newX, int newY) {
    Resize(newX, newY, width, height);
}

bool Widget::AcceptsFocus() {
    return acceptsFocus;
}

void Widget::DrawOnTop(Graphics& g, int priority) {
    DrawOnTop(g);
}

void Widget::DrawOnTop(Graphics& g) {}

void Widget::GotFocus() {
    hasFocus = true;
}

void Widget::LostFocus() {
    hasFocus = false;
}

void Widget::KeyChar(wchar_t c) {}

void Widget::KeyDown(int key) {
    if (key != kKeyTab || manager == nullptr) return;
    Widget* target = manager->IsKeyDown(kKeyShift) ? tabPrevious : tabNext;
    // Without a linked neighbour the focus stays where it is.
    if (target != nullptr) manager->SetFocus(target);
}

void Widget::KeyUp(int key) {}
void Widget::MouseEnter() {}
void Widget::MouseLeave() {}
void Widget::MouseMove(int mx, int my) {}
void Widget::MouseDown(int mx, int my, int button, int clickCount) {}

void Widget::MouseDown(int mx, int my, int clickCode) {
    MouseClick click = TranslateClickCode(clickCode);
    MouseDown(mx, my, click.button, click.clickCount);
}

void Widget::MouseUp(int mx, int my, int button, int clickCount) {}

void Widget::MouseUp(int mx, int my, int clickCode) {
    MouseUp(mx, my);
    MouseClick click = TranslateClickCode(clickCode);
    MouseUp(mx, my, click.button, click.clickCount);
}

void Widget::MouseUp(int mx, int my) {}
void Widget::MouseDrag(int mx, int my) {}
void Widget::MouseWheel(int delta) {}

bool Widget::HitsPoint(int px, int py) {
    return true;
}

void Widget::OnUserMessage(int message, int lParam) {}

int Widget::CountDigits(int n) {
    int digits = 1;
    // The wide type lets power pass the largest int: for 2147483647 the loop stops at 10000000000
    // with ten digits. For 100 it counts 10 and 100, giving 3.
    for (long long power = 10; power <= n; power *= 10) ++digits;
    return digits;
}

bool Widget::Contains(int px, int py) {
    // The right and bottom edges lie outside: x 10 with width 5 covers 10 to 14.
    return px >= x && px < x + width && py >= y && py < y + height;
}

Rect Widget::InnerRect() {
    // FindWidgetAt tests this rectangle, so insets shrink the area that takes the mouse without
    // changing what is drawn.
    return Rect(x + insets.left, y + insets.top, width - insets.left - insets.right,
                height - insets.top - insets.bottom);
}

}  // namespace Pyxa

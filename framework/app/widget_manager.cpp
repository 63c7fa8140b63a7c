/*
 * Feeds outside events into the widget tree: update steps, frames, mouse and keyboard input and
 * focus changes. The passes start from a FlagsContext built out of defaultFlags, the application's
 * focus and the modal layer. Input is routed through a few shared pointers, overWidget,
 * pressedWidget and focusWidget, together with downMask. Handlers may call back in or change the
 * tree, so these are usually cleared before a handler runs, and IsAttached is often asked again
 * before a widget is used further. ForgetWidget and ForgetDetachedWidget drop references to a
 * widget that leaves the tree.
 */
#include "framework/app/widget_manager.h"

#include <algorithm>
#include <cstdint>

#include "framework/app/widget.h"
#include "framework/app/widget_host.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/graphics.h"

namespace Pyxa {

namespace {

// The downMask bit of a click code: 1 left, 2 right, 4 middle.
int ButtonBit(int clickCode) {
    // The sign alone decides for the right button, so -1 and -2 give the same bit. Codes other
    // than 3 and the negative ones count as left.
    if (clickCode < 0) return 2;
    if (clickCode == 3) return 4;
    return 1;
}

bool IsRecordedKey(int key) {
    return key >= 0 && key < WidgetManager::kKeyCount;
}

// Clears the manager pointers of a subtree whose manager goes away.
void ClearManager(WidgetContainer* node) {
    for (Widget* child : node->children) {
        child->manager = nullptr;
        ClearManager(child);
    }
}

}  // namespace

WidgetManager::WidgetManager(WidgetHost* owner) : app(owner) {
    manager = this;
}

WidgetManager::~WidgetManager() {
    modalStack.clear();
    deferredOnTop.clear();
    // Widgets outlive the manager when their owners delete them later; they
    // must not reach back into it.
    ClearManager(this);
}

// --- Passes -----------------------------------------------------------------

int WidgetManager::EffectiveFlags() const {
    return appHasFocus ? defaultFlags : lostFocusMod.Apply(defaultFlags);
}

FlagsContext WidgetManager::BuildContext() const {
    FlagsContext ctx;
    ctx.normalFlags = EffectiveFlags();
    // Built on the normal word, so a change for lost focus applies below the modal widget as well.
    // With a normal word of 61 and a mod that removes MouseBit and FocusBit (48), the lower word
    // is 13.
    ctx.belowModalFlags = belowModalMod.Apply(ctx.normalFlags);
    ctx.passedModal = baseModalWidget == nullptr;
    return ctx;
}

bool WidgetManager::UpdateStep() {
    FlagsContext ctx = BuildContext();
    // Raised before the pass, so that a widget reached twice in one step can tell that it has
    // already updated.
    ++updateCount;
    lastUpdateCount = updateCount;
    UpdateTree(ctx);
    return dirty;
}

bool WidgetManager::UpdateStepFraction(float fraction) {
    FlagsContext ctx = BuildContext();
    UpdateTreeFraction(ctx, fraction);
    return dirty;
}

bool WidgetManager::PaintScreen() {
    FlagsContext ctx = BuildContext();
    int dirtyCount = 0;
    for (Widget* child : children) {
        if (child->dirty) ++dirtyCount;
    }
    pendingOnTopPriority = INT_MAX;
    deferredOnTop.clear();

    Graphics g(screenImage);
    currentGraphics = &g;
    // A screen image on a surface stays locked for the whole pass.
    auto* surfaceImage = dynamic_cast<DDImage*>(screenImage);
    const bool locked = surfaceImage != nullptr && surfaceImage->LockSurface();
    const bool hardware3D = app != nullptr && app->IsHardware3D();
    bool drawn = false;
    if (dirtyCount > 0) {
        // Only the copy is shifted by the application area. DrawDeferredOnTop starts from g and
        // applies the shift itself, so shifting g would count it twice.
        Graphics base(g);
        base.Translate(-appRect.x, -appRect.y);
        for (Widget* child : children) {
            // Has to come before the skip below: a modal widget that is clean or hidden must still
            // switch the widgets above it to the normal word.
            if (child == baseModalWidget) ctx.passedModal = true;
            if (!child->dirty || !child->visible) continue;
            Graphics childGraphics(base);
            childGraphics.SetNearestStretch(!hardware3D);
            childGraphics.SetLinearFiltering(hardware3D);
            childGraphics.Translate(child->x, child->y);
            child->DrawTree(ctx, childGraphics);
            drawn = true;
            child->dirty = false;
        }
    }
    // Draws whatever requests are left. currentGraphics must still be set here, and the surface
    // still locked.
    DrawDeferredOnTop(INT_MAX);
    if (locked) surfaceImage->UnlockSurface();
    currentGraphics = nullptr;
    return drawn;
}

void WidgetManager::RequestDrawOnTop(Widget* w, int requestPriority) {
    deferredOnTop.push_back(OnTopRequest{w, requestPriority, false});
    pendingOnTopPriority = std::min(pendingOnTopPriority, requestPriority);
}

void WidgetManager::DrawDeferredOnTop(int limit) {
    if (currentGraphics == nullptr) return;
    // Each round draws the requests at pendingOnTopPriority and finds the next lowest priority.
    // With requests 3 and 7 and a limit of 5, the first round draws 3, sets 7 as pending and
    // returns, as 7 is not below 5; with INT_MAX a second round draws 7 and empties the list. The
    // first round does not compare with limit.
    for (;;) {
        int lowest = INT_MAX;
        // By index: a widget's DrawOnTop may add requests.
        for (size_t i = 0; i < deferredOnTop.size(); ++i) {
            if (deferredOnTop[i].drawn) continue;
            const int p = deferredOnTop[i].priority;
            if (p != pendingOnTopPriority) {
                lowest = std::min(lowest, p);
                continue;
            }
            Widget* w = deferredOnTop[i].widget;
            // Marked, and the widget pointer copied, before DrawOnTop runs, because a new request
            // can move the entries.
            deferredOnTop[i].drawn = true;
            Graphics g(*currentGraphics);
            g.Translate(-appRect.x, -appRect.y);
            g.Translate(w->x, w->y);
            g.SetNearestStretch(!g.is3D);
            g.SetLinearFiltering(g.is3D);
            w->DrawOnTop(g, p);
        }
        pendingOnTopPriority = lowest;
        if (lowest == INT_MAX) {
            deferredOnTop.clear();
            return;
        }
        if (lowest >= limit) return;
    }
}

// --- Coordinates ------------------------------------------------------------

void WidgetManager::SetMouseRects(const Rect& window, const Rect& application) {
    windowRect = window;
    appRect = application;
    // Counts the margin on both sides: an application area of (10,5,180,90) gives a size of 200 by
    // 100.
    width = appRect.width + 2 * appRect.x;
    height = appRect.height + 2 * appRect.y;
}

void WidgetManager::MapWindowToApp(int& mx, int& my) const {
    // An empty window area maps nothing (and divides by nothing).
    if (windowRect.width != 0) {
        // Multiplied in 64 bits before dividing, so large coordinates do not overflow the product.
        // With a window area from 0, 200 wide, and an application area from 10, 180 wide, 50
        // becomes 50 * 180 / 200 + 10 = 55.
        mx = static_cast<int>(int64_t{mx - windowRect.x} * appRect.width / windowRect.width) + appRect.x;
    }
    if (windowRect.height != 0) {
        my = static_cast<int>(int64_t{my - windowRect.y} * appRect.height / windowRect.height) + appRect.y;
    }
}

// --- Mouse ------------------------------------------------------------------

bool WidgetManager::IsAttached(const Widget* w) const {
    return w != nullptr && w->manager == this;
}

void WidgetManager::EnterSequence(Widget* w) {
    w->isOver = true;
    w->MouseEnter();
    if (w->handCursorOnOver) w->ShowHandCursor(true);
}

void WidgetManager::LeaveSequence(Widget* w) {
    w->isOver = false;
    w->MouseLeave();
    if (w->handCursorOnOver) w->ShowHandCursor(false);
}

Widget* WidgetManager::GetWidgetAt(int px, int py, int* localX, int* localY) {
    bool found = false;
    Widget* w = FindWidgetAt(px, py, EffectiveFlags(), found, localX, localY);
    // A disabled widget still blocks what lies beneath it: the result is null, not the next widget
    // down.
    if (w != nullptr && w->disabled) return nullptr;
    return w;
}

void WidgetManager::MouseMoveTo(int px, int py) {
    // Compared before the position is overwritten. Presses, releases and RecheckMouse also come
    // through here, and must not send a move to the same widget when the mouse has stood still.
    const bool moved = px != lastMouseX || py != lastMouseY;
    lastMouseX = px;
    lastMouseY = py;
    int lx = 0;
    int ly = 0;
    Widget* w = GetWidgetAt(px, py, &lx, &ly);
    if (w != overWidget) {
        if (overWidget != nullptr) {
            Widget* old = overWidget;
            overWidget = nullptr;
            LeaveSequence(old);
        }
        // A leave handler may have taken the new widget out of the tree.
        if (!IsAttached(w)) w = nullptr;
        overWidget = w;
        if (w != nullptr) EnterSequence(w);
        if (IsAttached(w)) w->MouseMove(lx, ly);
    } else if (moved && w != nullptr) {
        w->MouseMove(lx, ly);
    }
}

bool WidgetManager::MouseMove(int px, int py) {
    if (downMask != 0) {
        MouseDrag(px, py);
    } else {
        mouseIn = true;
        MouseMoveTo(px, py);
    }
    return true;
}

void WidgetManager::MouseDrag(int px, int py) {
    mouseIn = true;
    lastMouseX = px;
    lastMouseY = py;
    // While a button is held, only the pressed widget can count as being under the mouse.
    if (overWidget != nullptr && overWidget != pressedWidget) {
        Widget* old = overWidget;
        overWidget = nullptr;
        LeaveSequence(old);
    }
    if (pressedWidget == nullptr) return;
    Widget* pressed = pressedWidget;
    Point origin = pressed->AbsolutePosition();
    pressed->MouseDrag(px - origin.x, py - origin.y);
    // The drag handler may have released or removed the pressed widget.
    Widget* w = GetWidgetAt(px, py, nullptr, nullptr);
    if (w != nullptr && w == pressedWidget) {
        if (overWidget == nullptr) {
            overWidget = w;
            EnterSequence(w);
        }
    } else if (overWidget != nullptr) {
        Widget* old = overWidget;
        overWidget = nullptr;
        LeaveSequence(old);
    }
}

bool WidgetManager::MouseDown(int px, int py, int clickCode) {
    MouseMoveTo(px, py);
    if (popupWidget != nullptr && !popupWidget->Contains(px, py)) {
        Widget* popup = popupWidget;
        popupWidget = nullptr;
        // Taken out of the container that holds it, so that no list keeps an
        // entry for a widget without a parent.
        WidgetContainer* holder = popup->parent != nullptr ? popup->parent : this;
        holder->RemoveWidget(popup);
    }
    int lx = 0;
    int ly = 0;
    Widget* w = GetWidgetAt(px, py, &lx, &ly);
    if (pressedWidget != nullptr) {
        w = pressedWidget;
        lx = px - w->x;
        ly = py - w->y;
    }
    // Recorded before the focus handlers run, so that ForgetWidget can release the press if one of
    // them removes the widget.
    downMask |= ButtonBit(clickCode);
    pressedWidget = w;
    if (w == nullptr) return true;
    if (w->AcceptsFocus()) SetFocus(w);
    // A focus handler may have taken the widget out of the tree.
    if (!IsAttached(w)) return true;
    w->isDown = true;
    w->MouseDown(lx, ly, clickCode);
    return true;
}

bool WidgetManager::MouseUp(int px, int py, int clickCode) {
    const int bit = ButtonBit(clickCode);
    if (pressedWidget != nullptr && (downMask & bit) != 0) {
        downMask &= ~bit;
        Widget* w = pressedWidget;
        // Kept until the last button is up: with left and right held downMask is 3, releasing
        // right leaves 1, and releasing left then gives 0.
        if (downMask == 0) pressedWidget = nullptr;
        w->isDown = false;
        w->MouseUp(px - w->x, py - w->y, clickCode);
    } else {
        downMask &= ~bit;
    }
    // Brings back normal tracking: the widget now under the mouse is entered here, even if the
    // drag had held that back.
    MouseMoveTo(px, py);
    return true;
}

void WidgetManager::ReleaseButtons(Widget* w, int mask) {
    static const struct {
        int bit;
        int code;
    } kButtons[] = {{1, 1}, {2, -1}, {4, 3}};
    // Turns the bits back into click codes, the reverse of ButtonBit; a mask of 5 sends a release
    // with code 1 and then one with 3. The mask is a parameter because callers have already zeroed
    // downMask.
    for (const auto& b : kButtons) {
        if ((mask & b.bit) == 0) continue;
        w->isDown = false;
        w->MouseUp(lastMouseX - w->x, lastMouseY - w->y, b.code);
    }
}

void WidgetManager::ReleaseMouseCapture() {
    Widget* w = pressedWidget;
    const int mask = downMask;
    downMask = 0;
    pressedWidget = nullptr;
    if (w != nullptr && mask != 0) ReleaseButtons(w, mask);
}

bool WidgetManager::MouseExit() {
    mouseIn = false;
    if (overWidget != nullptr) {
        Widget* old = overWidget;
        overWidget = nullptr;
        LeaveSequence(old);
    }
    return true;
}

bool WidgetManager::MouseWheel(int delta) {
    if (focusWidget != nullptr) focusWidget->MouseWheel(delta);
    return true;
}

void WidgetManager::RecheckMouse() {
    if (pressedWidget != nullptr) {
        if (overWidget != nullptr && GetWidgetAt(lastMouseX, lastMouseY, nullptr, nullptr) != pressedWidget) {
            Widget* old = overWidget;
            overWidget = nullptr;
            LeaveSequence(old);
        }
    } else if (mouseIn) {
        MouseMoveTo(lastMouseX, lastMouseY);
    }
}

void WidgetManager::SetPopupWidget(Widget* w) {
    popupWidget = w;
}

// --- Keyboard ---------------------------------------------------------------

bool WidgetManager::IsKeyDown(int key) const {
    return IsRecordedKey(key) && keyDown[key];
}

bool WidgetManager::KeyDown(int key) {
    if (IsRecordedKey(key)) keyDown[key] = true;
    if (focusWidget != nullptr) focusWidget->KeyDown(key);
    return true;
}

bool WidgetManager::KeyUp(int key) {
    if (IsRecordedKey(key)) keyDown[key] = false;
    // Matches KeyChar, which keeps Ctrl+Tab from the focus widget. This holds only if Tab is
    // released before Control.
    if (key == kKeyTab && keyDown[kKeyControl]) return true;
    if (focusWidget != nullptr) focusWidget->KeyUp(key);
    return true;
}

bool WidgetManager::KeyChar(wchar_t c) {
    if (c == static_cast<wchar_t>(kKeyTab) && keyDown[kKeyControl]) {
        if (ctrlTabWidget != nullptr) ctrlTabWidget->KeyChar(c);
        return true;
    }
    if (focusWidget != nullptr) focusWidget->KeyChar(c);
    return true;
}

// --- Focus ------------------------------------------------------------------

void WidgetManager::SetFocus(Widget* w) {
    if (w == focusWidget) return;
    Widget* old = focusWidget;
    focusWidget = nullptr;
    if (old != nullptr) old->LostFocus();
    // Also false for null, and for a widget that the LostFocus handler just removed; then nothing
    // has the focus.
    if (IsAttached(w)) {
        focusWidget = w;
        if (appHasFocus) w->GotFocus();
    }
}

void WidgetManager::AppGotFocus() {
    if (appHasFocus) return;
    appHasFocus = true;
    if (focusWidget != nullptr) focusWidget->GotFocus();
}

void WidgetManager::AppLostFocus() {
    if (!appHasFocus) return;
    for (int key = 0; key < kKeyCount; ++key) {
        // Done while appHasFocus is still set and before LostFocus, so the focus widget gets a
        // release for the keys it saw go down.
        if (keyDown[key]) KeyUp(key);
    }
    appHasFocus = false;
    if (focusWidget != nullptr) focusWidget->LostFocus();
}

void WidgetManager::ForgetWidget(Widget* w) {
    if (w == overWidget) {
        overWidget = nullptr;
        LeaveSequence(w);
    }
    if (w == pressedWidget) {
        const int mask = downMask;
        pressedWidget = nullptr;
        downMask = 0;
        ReleaseButtons(w, mask);
    }
    if (w == focusWidget) {
        focusWidget = nullptr;
        w->LostFocus();
    }
    // The stack entry stays, so RemoveBaseModal can still unwind it. With no base modal widget,
    // passes use the normal word throughout.
    if (w == baseModalWidget) baseModalWidget = nullptr;
}

void WidgetManager::ForgetDetachedWidget(Widget* w) {
    for (ModalEntry& e : modalStack) {
        if (e.previousModal == w) e.previousModal = nullptr;
        if (e.previousFocus == w) e.previousFocus = nullptr;
    }
    if (ctrlTabWidget == w) ctrlTabWidget = nullptr;
    if (popupWidget == w) popupWidget = nullptr;
    for (OnTopRequest& r : deferredOnTop) {
        // Marked as drawn instead of erased, because DrawDeferredOnTop may be walking the list by
        // index at this moment.
        if (r.widget == w) r.drawn = true;
    }
}

// --- Modal layers -----------------------------------------------------------

void WidgetManager::SetBaseModal(Widget* w, const FlagsMod& mod) {
    baseModalWidget = w;
    belowModalMod = mod;
    if ((mod.remove & MouseBit) != 0) {
        if (overWidget != nullptr && IsBelow(overWidget, w)) {
            Widget* old = overWidget;
            overWidget = nullptr;
            LeaveSequence(old);
        }
        if (pressedWidget != nullptr && IsBelow(pressedWidget, w)) {
            Widget* pressed = pressedWidget;
            const int mask = downMask;
            downMask = 0;
            pressedWidget = nullptr;
            ReleaseButtons(pressed, mask);
        }
    }
    if ((mod.remove & FocusBit) != 0 && focusWidget != nullptr && IsBelow(focusWidget, w)) {
        Widget* old = focusWidget;
        focusWidget = nullptr;
        old->LostFocus();
    }
}

void WidgetManager::AddBaseModal(Widget* w, const FlagsMod& mod) {
    // Saved before SetBaseModal, which replaces the modal widget and the mod and may clear the
    // focus.
    modalStack.push_back(ModalEntry{w, baseModalWidget, focusWidget, belowModalMod});
    SetBaseModal(w, mod);
}

void WidgetManager::AddBaseModal(Widget* w) {
    AddBaseModal(w, defaultBelowModalMod);
}

void WidgetManager::RemoveBaseModal(Widget* w) {
    if (modalStack.empty() || modalStack.back().widget != w) return;
    // Entries whose previous modal widget was detached meanwhile unwind
    // together with this one.
    while (!modalStack.empty()) {
        const ModalEntry e = modalStack.back();
        // Take modal A, then B over it, with A detached: B's entry has no previous modal widget
        // but is not the last, so the loop goes on to A's entry and restores what was in force
        // before A.
        const bool stopAfter = e.previousModal != nullptr || modalStack.size() == 1;
        modalStack.pop_back();
        SetBaseModal(e.previousModal, e.previousMod);
        // A widget that has taken the focus meanwhile keeps it.
        if (focusWidget == nullptr && e.previousFocus != nullptr) {
            focusWidget = e.previousFocus;
            focusWidget->GotFocus();
        }
        if (stopAfter) break;
    }
}

}  // namespace Pyxa

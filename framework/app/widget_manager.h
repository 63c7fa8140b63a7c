#pragma once

#include <climits>
#include <vector>

#include "framework/base/rect.h"
#include "framework/app/widget_container.h"

namespace Pyxa {

class Graphics;
class Image;
class WidgetHost;

// The root of the widget tree and the only way updates, drawing and input
// reach widgets. It tracks the widget under the pointer, the widget holding
// the mouse while a button is down, the keyboard focus, the modal layers and
// a dismissable popup, and the table of keys that are down.
//
// The manager owns no widget. Every reference it keeps is dropped when its
// widget is detached from the tree, so none outlives its widget.
class WidgetManager : public WidgetContainer {
public:
    // A request to draw a widget's on-top layer later in the frame.
    struct OnTopRequest {
        Widget* widget = nullptr;
        int priority = 0;
        bool drawn = false;
    };

    // One modal layer: the widget and what it replaced.
    struct ModalEntry {
        Widget* widget = nullptr;
        Widget* previousModal = nullptr;
        Widget* previousFocus = nullptr;
        FlagsMod previousMod;
    };

    static constexpr int kKeyCount = 255;

    explicit WidgetManager(WidgetHost* app);
    ~WidgetManager() override;

    // One update of the whole tree; returns the manager's dirty flag.
    bool UpdateStep();
    // The fractional update of the display-synchronised loop.
    bool UpdateStepFraction(float fraction);
    // Draws the dirty top-level widgets into screenImage; true when any was
    // drawn.
    bool PaintScreen();

    // Where the application's image lies and which window area shows it; the
    // manager's size follows from them.
    void SetMouseRects(const Rect& windowRect, const Rect& appRect);
    // Window client coordinates to manager coordinates.
    void MapWindowToApp(int& x, int& y) const;

    // Input, in manager coordinates. Each returns true.
    bool MouseMove(int x, int y);
    bool MouseDown(int x, int y, int clickCode);
    bool MouseUp(int x, int y, int clickCode);
    bool MouseExit();
    bool MouseWheel(int delta);
    bool KeyChar(wchar_t c);
    bool KeyDown(int key);
    bool KeyUp(int key);

    // The application window became active or inactive.
    void AppGotFocus();
    void AppLostFocus();
    // Releases the held buttons on the widget holding the mouse.
    void ReleaseMouseCapture();

    // Modal layers: widgets beneath the base modal widget get the below-modal
    // flags (by default without MouseBit and FocusBit).
    void AddBaseModal(Widget* w, const FlagsMod& mod);
    void AddBaseModal(Widget* w);
    void RemoveBaseModal(Widget* w);

    void ForgetWidget(Widget* w) override;
    void SetFocus(Widget* w) override;

    // Called by widgets after a change of visibility, size or membership.
    void RecheckMouse();
    // Moves the pointer to (x, y) without buttons: enter, leave and move.
    void MouseMoveTo(int x, int y);
    // The enabled widget under (x, y), or null.
    Widget* GetWidgetAt(int x, int y, int* localX, int* localY);

    // Makes w the dismissable popup: a press outside it removes it.
    void SetPopupWidget(Widget* w);
    // Asks for w's DrawOnTop(priority) once this frame, after the widgets whose
    // overlay level is at most priority. Valid during PaintScreen only.
    void RequestDrawOnTop(Widget* w, int priority);
    // Draws the deferred on-top requests of priority below limit.
    void DrawDeferredOnTop(int limit);

    // Called when w leaves the tree: clears the references to it that outlive
    // ForgetWidget (saved modal entries, the Ctrl+Tab target, the popup,
    // on-top requests).
    void ForgetDetachedWidget(Widget* w);
    // The flag word every pass starts from, given the application's focus.
    int EffectiveFlags() const;
    // Whether key (0 to 254) is down.
    bool IsKeyDown(int key) const;

    Widget* ctrlTabWidget = nullptr;
    Graphics* currentGraphics = nullptr;
    WidgetHost* app = nullptr;
    Image* screenImage = nullptr;
    Widget* popupWidget = nullptr;
    std::vector<OnTopRequest> deferredOnTop;
    int pendingOnTopPriority = INT_MAX;
    bool appHasFocus = true;
    Widget* focusWidget = nullptr;
    Widget* pressedWidget = nullptr;
    Widget* overWidget = nullptr;
    Widget* baseModalWidget = nullptr;
    FlagsMod lostFocusMod;
    FlagsMod belowModalMod;
    FlagsMod defaultBelowModalMod{0, MouseBit | FocusBit};
    std::vector<ModalEntry> modalStack;
    Rect appRect;
    Rect windowRect;
    bool mouseIn = false;
    int lastMouseX = 0;
    int lastMouseY = 0;
    int downMask = 0;
    bool keyDown[kKeyCount] = {};
    int defaultFlags = kDefaultWidgetFlags;

private:
    FlagsContext BuildContext() const;
    void SetBaseModal(Widget* w, const FlagsMod& mod);
    void EnterSequence(Widget* w);
    void LeaveSequence(Widget* w);
    void MouseDrag(int x, int y);
    // Sends a release of every button in mask to w.
    void ReleaseButtons(Widget* w, int mask);
    // w is part of this manager's tree.
    bool IsAttached(const Widget* w) const;
};

}  // namespace Pyxa

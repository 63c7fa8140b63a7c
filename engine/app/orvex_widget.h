#pragma once
// The engine widget (KrOrvexApp::Widget): the base of every game screen and
// modal dialog.  It turns the framework's widget callbacks into the
// engine's own: the engine frame and a per-update Tick, a Render pass
// followed by every shown overlay, keys as engine key codes
// (engine_key_codes.h), clicks that fire when the mouse button is released,
// drags that start once the mouse moved more than 2 pixels from where the
// button went down, and engine buttons reported when the left button is
// released over them.
//
// Mouse positions are the widget's own coordinates; engine widgets cover
// the screen from its top-left corner.

#include <cstdint>

#include "foundation/math/kr_rect.h"
#include "foundation/time/tick_count.h"
#include "framework/app/widget.h"

class EngineButton;
class EngineWidgetHost;

class KrOrvexWidget : public Pyxa::Widget {
public:
    // The mouse must move more than this from the press to start a drag.
    static constexpr int kDragThreshold = 2;
    // A click blocks clicks of either button for this long (ms).
    static constexpr std::uint32_t kClickGuardMs = 100;

    KrOrvexWidget();
    ~KrOrvexWidget() override;

    // ---- The engine's own operations (the bases do nothing).
    // An application-defined window message other than the engine's own.
    virtual void OnMessage(int message, int parameter) {
        (void)message;
        (void)parameter;
    }
    // The widget's own drawing, before the overlays.
    virtual void Render(Pyxa::Graphics& g) { (void)g; }
    // A key code no filter consumed.
    virtual void HandleKey(int keyCode) { (void)keyCode; }
    // The text field that has the keyboard focus while this widget is the
    // current one (screen coordinates): typed text then comes through the
    // desktop's input method, with its box at the field.  False, the
    // bases: none, and every key comes as a key.
    virtual bool TextField(KrRect* field) const {
        (void)field;
        return false;
    }
    // Once per engine update.
    virtual void Tick() {}
    // Asked once per engine update, after Tick: true while the screen's
    // picture stands still, so the update does not mark it for drawing
    // again (a change the framework sees, a window shown again, still
    // draws).  The bases always move.
    virtual bool PictureStill() { return false; }
    virtual void TickFraction(float fraction) { (void)fraction; }
    // An engine button was clicked (or named by a posted button release).
    virtual void OnButtonReleased(EngineButton* button) { (void)button; }
    virtual void LeftClick(int x, int y) {
        (void)x;
        (void)y;
    }
    virtual void RightClick(int x, int y) {
        (void)x;
        (void)y;
    }
    // Where the button went down.
    virtual void LeftDragStart(int x, int y) {
        (void)x;
        (void)y;
    }
    virtual void RightDragStart(int x, int y) {
        (void)x;
        (void)y;
    }
    // Every mouse event, after the engine's own handling.
    virtual void MouseInput(int x, int y, bool leftHeld, bool rightHeld) {
        (void)x;
        (void)y;
        (void)leftHeld;
        (void)rightHeld;
    }

    // The updates (or ms, for a wall-clock timer) since the state timer started.
    std::uint32_t GetElapsed() const { return stateTimer.Elapsed(); }

    // ---- The framework's callbacks.
    void Update() override;
    void UpdateFraction(float fraction) override;
    void Draw(Pyxa::Graphics& g) override;
    void KeyChar(wchar_t c) override;
    void KeyDown(int key) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    using Pyxa::Widget::MouseDown;
    using Pyxa::Widget::MouseUp;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void OnUserMessage(int message, int lParam) override;

    // Runs a key code through the engine's key filter, the application's
    // filter (characters only) and then HandleKey.
    void DeliverKey(int code, bool applicationFilter);
    // The mouse step: the button step, the application's OnMouse, then
    // MouseInput; then the held states take the new values.
    void MouseStep(int x, int y, bool left, bool right);

    KrTickCount stateTimer{false, true};
    KrTickCount clickTimer;
    bool leftHeld = false;
    bool rightHeld = false;
    bool leftDragStarted = false;
    bool rightDragStarted = false;
    std::int32_t leftPressX = -1;
    std::int32_t leftPressY = -1;
    std::int32_t rightPressX = -1;
    std::int32_t rightPressY = -1;

private:
    void ButtonStep(EngineWidgetHost* app, int x, int y, bool left, bool right);
    // The shared click guard: true (and restarted) when a click may fire.
    bool TakeClick();
    // While a release comes from the window losing the focus (the
    // framework lets go of the held buttons then): it ends what the press
    // began but clicks nothing, since the player clicked nothing.
    bool releaseWithoutClick_ = false;
};

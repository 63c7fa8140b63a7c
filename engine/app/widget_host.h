#pragma once
// What an engine widget and an engine button need of the engine application
// that runs them: the frame, the keys, the mouse and the registered buttons.
// The engine application (KrOrvexApp) implements it and installs itself for
// its lifetime; without one, widgets only run their own callbacks and a
// button that goes away has nobody to tell.

#include <cstdint>
#include <vector>

class EngineButton;
class KrOrvexWidget;
namespace Pyxa {
class Graphics;
class Widget;
}  // namespace Pyxa

class EngineWidgetHost {
public:
    // ---- The frame.
    virtual void RunEngineFrame(KrOrvexWidget& widget) = 0;
    virtual void RunEngineFraction(KrOrvexWidget& widget, float fraction) = 0;
    virtual void DrawEngineOverlays(Pyxa::Graphics& g) = 0;
    virtual Pyxa::Widget* CurrentWidget() const = 0;
    virtual bool SetCurrentWidget(Pyxa::Widget* widget) = 0;

    // ---- Keys and the mouse.
    virtual bool IsKeyDown(int keyCode) = 0;
    virtual void CopyScreenToClipboard() = 0;
    // True when the application consumes the key.
    virtual bool KeyFilter(int keyCode) = 0;
    virtual void OnMouse(int x, int y, bool leftHeld, bool rightHeld) = 0;
    // The window message that names a released button by its serial (0: none).
    virtual std::uint32_t ButtonReleaseMessage() const = 0;

    // ---- Registered buttons.
    virtual const std::vector<EngineButton*>& RegisteredButtons() const = 0;
    virtual EngineButton* FindRegisteredButton(std::uint32_t serial) const = 0;
    virtual bool IsRegistered(const EngineButton* button) const = 0;
    // The button the left mouse button went down on, or null.
    virtual EngineButton* PressedButton() const = 0;
    virtual void SetPressedButton(EngineButton* button) = 0;
    virtual void HoverUpdate(EngineButton& button, bool over) = 0;
    // Drops every reference to a button that is going away.
    virtual void ForgetButton(EngineButton* button) = 0;

protected:
    ~EngineWidgetHost() = default;
};

// The installed host, or null.
EngineWidgetHost* GetWidgetHost();
// Installs host (null: none).  The host must outlive its installation.
void SetWidgetHost(EngineWidgetHost* host);

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/app/widget.h"

namespace Pyxa::testing {

// A shared, ordered record of widget events, one line each, such as
// "A.down 3,4 b0 c1" or "B.enter".
using EventLog = std::vector<std::string>;

// A widget that writes every event it receives to an event log and can run
// a scripted action after an event (by the event's name, such as "down",
// "update" or "enter"): the way tests make a widget remove itself or a
// sibling from inside a handler.
class LoggingWidget : public Widget {
public:
    LoggingWidget(std::string name, EventLog* log, int x = 0, int y = 0, int w = 0, int h = 0);

    // Runs after the named event has been logged.
    void On(const std::string& event, std::function<void()> action);

    void Update() override;
    void UpdateFraction(float fraction) override;
    void Draw(Graphics& g) override;
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(wchar_t c) override;
    void KeyDown(int key) override;
    void KeyUp(int key) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    using Widget::MouseDown;
    using Widget::MouseUp;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void MouseWheel(int delta) override;
    void OnDetached(WidgetManager* m) override;
    void OnZOrderChanged() override;
    void DrawOnTop(Graphics& g, int priority) override;

    std::string name;
    // Colour the widget fills its rectangle with when drawn.
    Rgba fill{255, 255, 255, 255};
    // Log Update / UpdateFraction / Draw too (off keeps input logs short).
    bool logPasses = true;

private:
    void Log(const std::string& event, const std::string& detail = "");

    EventLog* log_;
    std::vector<std::pair<std::string, std::function<void()>>> actions_;
};

}  // namespace Pyxa::testing

/*
 * Turns widget callbacks into lines of a shared log and runs the actions a test has tied to them.
 * The handlers format their arguments and hand over to Log, which writes the line first and then
 * runs the matching actions, so lines caused by an action follow the event that set it off. The
 * log belongs to the caller and must outlive the widget.
 */
#include "framework/app/testing/logging_widget.h"

#include <utility>

#include "framework/graphics/graphics.h"

namespace Pyxa::testing {

LoggingWidget::LoggingWidget(std::string widgetName, EventLog* log, int wx, int wy, int w, int h)
    : name(std::move(widgetName)), log_(log) {
    x = wx;
    y = wy;
    width = w;
    height = h;
}

void LoggingWidget::On(const std::string& event, std::function<void()> action) {
    actions_.emplace_back(event, std::move(action));
}

void LoggingWidget::Log(const std::string& event, const std::string& detail) {
    log_->push_back(name + "." + event + (detail.empty() ? "" : " " + detail));
    // Copied: an action may register further actions.
    auto actions = actions_;
    // Matching actions run in the order they were registered; one added during this loop waits for
    // the next such event.
    for (auto& [on, action] : actions) {
        if (on == event) action();
    }
}

void LoggingWidget::Update() {
    Widget::Update();
    // With logPasses off, Log is not called, so actions tied to update do not run either; the same
    // holds for fraction and draw.
    if (logPasses) Log("update");
}

void LoggingWidget::UpdateFraction(float fraction) {
    if (logPasses) Log("fraction");
}

void LoggingWidget::Draw(Graphics& g) {
    g.SetColor(fill);
    g.FillRect(0, 0, width, height);
    if (logPasses) Log("draw");
}

void LoggingWidget::GotFocus() {
    // The base handler runs first, so an action on this event sees the focus change already
    // applied.
    Widget::GotFocus();
    Log("gotFocus");
}

void LoggingWidget::LostFocus() {
    Widget::LostFocus();
    Log("lostFocus");
}

void LoggingWidget::KeyChar(wchar_t c) {
    // The character is logged as its number: the letter a gives "char 97".
    Log("char", std::to_string(static_cast<int>(c)));
}

void LoggingWidget::KeyDown(int key) {
    // Logged before the base handler, so this line precedes whatever the base call sets off.
    Log("keyDown", std::to_string(key));
    Widget::KeyDown(key);
}

void LoggingWidget::KeyUp(int key) {
    Log("keyUp", std::to_string(key));
}

void LoggingWidget::MouseEnter() {
    Log("enter");
}

void LoggingWidget::MouseLeave() {
    Log("leave");
}

void LoggingWidget::MouseMove(int mx, int my) {
    Log("move", std::to_string(mx) + "," + std::to_string(my));
}

void LoggingWidget::MouseDown(int mx, int my, int button, int clickCount) {
    Log("down", std::to_string(mx) + "," + std::to_string(my) + " b" + std::to_string(button) + " c" +
                    std::to_string(clickCount));
}

void LoggingWidget::MouseUp(int mx, int my, int button, int clickCount) {
    Log("up", std::to_string(mx) + "," + std::to_string(my) + " b" + std::to_string(button) + " c" +
                  std::to_string(clickCount));
}

void LoggingWidget::MouseDrag(int mx, int my) {
    Log("drag", std::to_string(mx) + "," + std::to_string(my));
}

void LoggingWidget::MouseWheel(int delta) {
    Log("wheel", std::to_string(delta));
}

void LoggingWidget::OnDetached(WidgetManager* m) {
    Widget::OnDetached(m);
    Log("detached");
}

void LoggingWidget::OnZOrderChanged() {
    Log("zorder");
}

void LoggingWidget::DrawOnTop(Graphics& g, int priority) {
    Log("onTop", std::to_string(priority));
}

}  // namespace Pyxa::testing

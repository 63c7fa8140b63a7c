/*
 * Input is fed in at the widget manager, the window procedure or the message queue, so most tests
 * exercise the whole route from framework event to engine callback. A RecordingWidget notes the
 * clicks, drags, keys, messages and button releases it receives, and the tests compare those lists
 * along with the app's own fields. SetUp must start the app, give it the focus and make the widget
 * current before any input is sent. Time is stepped through the clock, which makes the edges of
 * the click guard exact. The last two tests call a local widget directly and record into a global
 * list instead.
 */
#include "engine/app/orvex_widget.h"

#include <gtest/gtest.h>

#include "engine/app/engine_key_codes.h"
#include "engine/overlays/kr_overlay.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/graphics.h"
#include "engine/app/testing/engine_app_fixture.h"

namespace engine_testing {
namespace {

class EngineWidgetTest : public EngineAppFixture {
protected:
    void SetUp() override {
        StartApp();
        // A release without the focus clicks nothing, so the tests need it from the start.
        SetFocus(true);
        widget.Resize(0, 0, 800, 600);
        app->SetCurrentWidget(&widget);
        clock->Advance(1000);  // past the click guard of a new widget
    }
    // The widget is a member of this class and is destroyed before the base fixture, so it is
    // taken out of the app first.
    void TearDown() override { app->SetCurrentWidget(nullptr); }

    // Mouse input as the framework hands it on (click codes: 1 left, -1 right).
    void Move(int x, int y) { app->widgetManager->MouseMove(x, y); }
    void Press(int x, int y, int code = 1) { app->widgetManager->MouseDown(x, y, code); }
    void Release(int x, int y, int code = 1) { app->widgetManager->MouseUp(x, y, code); }
    void Type(wchar_t c) { app->widgetManager->KeyChar(c); }
    void KeyDown(int vk) { app->widgetManager->KeyDown(vk); }
    void KeyUp(int vk) { app->widgetManager->KeyUp(vk); }
    // Pumps the posted messages through the window procedure.
    void Pump() {
        app->PumpMessages();
        app->ReplayQueuedMessages();
    }

    RecordingWidget widget;
};

TEST_F(EngineWidgetTest, ClicksAndDrags) {
    struct Step {
        char what;  // m move, p press, r release, P/R right press/release, t advance the clock
        // For 't', x is the number of milliseconds and y is unused.
        int x, y;
    };
    // The guard cases sit on both sides of kClickGuardMs: 99 ms after the first click the second
    // is refused, at 100 ms it passes. The second release at 12,10 shows that a click reports
    // where the button came up, while a drag reports where it went down. In the 3 pixel case the
    // further move to 20,10 adds no second drag, because leftDragStarted is already set.
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> events;
    } cases[] = {
        {"press and release", {{'p', 10, 10}, {'r', 10, 10}}, {"click 10,10"}},
        {"a second release within 99 ms",
         {{'p', 10, 10}, {'r', 10, 10}, {'t', 99, 0}, {'p', 10, 10}, {'r', 10, 10}},
         {"click 10,10"}},
        {"a second release after 100 ms",
         {{'p', 10, 10}, {'r', 10, 10}, {'t', 100, 0}, {'p', 10, 10}, {'r', 12, 10}},
         {"click 10,10", "click 12,10"}},
        {"a move of exactly 2 pixels", {{'p', 10, 10}, {'m', 12, 8}, {'r', 12, 8}}, {"click 12,8"}},
        {"a move of 3 pixels drags from the press, once",
         {{'p', 10, 10}, {'m', 13, 10}, {'m', 20, 10}, {'r', 20, 10}},
         {"drag 10,10", "click 20,10"}},
        {"right press and release", {{'P', 30, 30}, {'R', 30, 30}}, {"rclick 30,30"}},
        {"a right drag", {{'P', 30, 30}, {'m', 30, 34}, {'R', 30, 34}}, {"rdrag 30,30", "rclick 30,34"}},
        {"a right click blocks a left one", {{'P', 30, 30}, {'R', 30, 30}, {'p', 10, 10}, {'r', 10, 10}},
         {"rclick 30,30"}},
    };
    for (const auto& c : cases) {
        widget.events.clear();
        // The cases share one widget and one guard timer; without this gap the last click of one
        // case would block the first click of the next.
        clock->Advance(1000);
        for (const Step& s : c.steps) {
            switch (s.what) {
                case 'm': Move(s.x, s.y); break;
                case 'p': Press(s.x, s.y); break;
                case 'r': Release(s.x, s.y); break;
                case 'P': Press(s.x, s.y, -1); break;
                case 'R': Release(s.x, s.y, -1); break;
                case 't': clock->Advance(static_cast<std::uint32_t>(s.x)); break;
            }
        }
        EXPECT_EQ(widget.events, c.events) << c.name;
        // Each step without the left button held resets these, so the right button cases must end
        // the same way.
        EXPECT_EQ(widget.leftPressX, -1) << c.name;
        EXPECT_FALSE(widget.leftDragStarted) << c.name;
    }
    EXPECT_FALSE(app->mouse.empty());  // the application saw every event first
}

TEST_F(EngineWidgetTest, AButtonReportsItsReleaseOverIt) {
    FakeButton button(100, 100, 200, 140, EngineButton::kHoverHighlight);
    app->RegisterButton(&button);
    // With no mouse button held, a move runs the hover walk over the registered buttons.
    Move(150, 120);
    EXPECT_EQ(button.state, EngineButton::kHover);
    EXPECT_EQ(button.hoverSounds, 1);
    Press(150, 120);
    EXPECT_EQ(app->pressedButton, &button);
    EXPECT_EQ(button.state, EngineButton::kPressed);
    Move(153, 124);  // no drag while a button is pressed
    Release(153, 124);
    EXPECT_EQ(widget.released, std::vector<EngineButton*>{&button});
    // The press belonged to the engine button, so its release comes through OnButtonReleased and
    // LeftClick stays silent.
    EXPECT_TRUE(widget.events.empty());
    EXPECT_EQ(button.clickChecks, 1);
    EXPECT_EQ(app->pressedButton, nullptr);
    EXPECT_FALSE(button.pressed);
    app->SetButtonRegistered(&button, false);
}

TEST_F(EngineWidgetTest, MovingOffAPressedButtonCancelsIt) {
    FakeButton button(100, 100, 200, 140);
    app->RegisterButton(&button);
    Press(150, 120);
    // The button stays captured here and merely loses its pressed look. Moving back over it before
    // the release would still allow a click.
    Move(300, 300);
    EXPECT_EQ(button.state, EngineButton::kNormal);
    Release(300, 300);
    EXPECT_TRUE(widget.released.empty());
    EXPECT_TRUE(widget.events.empty());
    // Off the button, ClickCheck is not even asked, unlike in the failed check of the next test.
    EXPECT_EQ(button.clickChecks, 0);
    EXPECT_EQ(button.state, EngineButton::kNormal);
}

TEST_F(EngineWidgetTest, AFailedClickCheckReportsNothing) {
    FakeButton button(100, 100, 200, 140);
    button.clickPasses = false;  // inside its repeat limit, say
    app->RegisterButton(&button);
    Press(150, 120);
    Release(150, 120);
    EXPECT_EQ(button.clickChecks, 1);
    // ClickCheck ran and refused, which suppresses OnButtonReleased. The release does not fall
    // back to a LeftClick either.
    EXPECT_TRUE(widget.released.empty());
    EXPECT_TRUE(widget.events.empty());
}

// The framework lets go of the held buttons when the window loses the
// focus: what the press began ends, but nothing is clicked, since the
// player clicked nothing (a click on a paused game's screen would resume it
// behind another window).  Back in focus, clicks work as before.
TEST_F(EngineWidgetTest, ButtonsLetGoWhenTheWindowLosesTheFocusClickNothing) {
    FakeButton button(100, 100, 200, 140);
    app->RegisterButton(&button);
    const struct {
        const char* name;
        int x, y;
        bool drag;
        std::vector<std::string> events;
    } cases[] = {
        {"a press on the screen", 10, 10, false, {}},
        {"a drag", 10, 10, true, {"drag 10,10"}},
        {"a right press", 10, 10, false, {}},
        {"a press on a button", 150, 120, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app->WindowProc(app->mainWindow, platform::WM_SETFOCUS, 0, 0);
        // Outlasts the guard started by the final click of the previous case.
        clock->Advance(1000);
        widget.events.clear();
        // The mouse button is picked by the case's name, so renaming "a right press" in the table
        // would silently turn it into a left press.
        const int code = std::string(c.name) == "a right press" ? -1 : 1;
        Press(c.x, c.y, code);
        // 20 pixels is past the drag threshold of 2, so the drag has really begun before the focus
        // goes.
        if (c.drag) Move(c.x + 20, c.y);
        // No Release call follows: losing the focus must itself produce the release, which the
        // cleared held flags below confirm.
        app->WindowProc(app->mainWindow, platform::WM_KILLFOCUS, 0, 0);
        EXPECT_EQ(widget.events, c.events);
        EXPECT_TRUE(widget.released.empty());
        EXPECT_FALSE(widget.leftHeld);
        EXPECT_FALSE(widget.rightHeld);
        EXPECT_EQ(app->pressedButton, nullptr);
        app->WindowProc(app->mainWindow, platform::WM_SETFOCUS, 0, 0);
        clock->Advance(1000);
        widget.events.clear();
        // 30,30 lies outside the registered button, so this is an ordinary click on the screen.
        Press(30, 30);
        Release(30, 30);
        EXPECT_EQ(widget.events, std::vector<std::string>{"click 30,30"});
    }
    app->SetButtonRegistered(&button, false);
}

TEST_F(EngineWidgetTest, ToggleLooks) {
    FakeButton toggle(100, 100, 200, 140, EngineButton::kToggle | EngineButton::kHoverHighlight);
    toggle.checked = 1;
    app->RegisterButton(&toggle);
    // Read straight after registration, before any mouse event. The expected states amount to
    // checked plus 2 while hovered: 1 on, 3 on and hovered, 2 off and hovered, 0 off.
    EXPECT_EQ(toggle.state, 1);  // on, no hover
    Move(150, 120);
    EXPECT_EQ(toggle.state, 3);  // on with hover
    toggle.checked = 0;
    // Assigning checked does not redraw the toggle; the next hover update picks it up, so the
    // mouse moves one pixel.
    Move(151, 120);
    EXPECT_EQ(toggle.state, 2);
    Move(300, 300);
    EXPECT_EQ(toggle.state, 0);
}

TEST_F(EngineWidgetTest, SuspensionsNest) {
    FakeButton first(0, 0, 10, 10), second(20, 0, 30, 10);
    app->RegisterButton(&first);
    app->SuspendButtons(false);
    // Registered after the first suspension, so this button belongs to the second one alone.
    app->RegisterButton(&second);
    app->SuspendButtons(false);
    EXPECT_FALSE(first.acceptsInput);
    EXPECT_FALSE(second.acceptsInput);
    // Undoes the latest suspension only: second wakes, while first waits for the earlier one to be
    // lifted.
    app->SuspendButtons(true);
    EXPECT_FALSE(first.acceptsInput);
    EXPECT_TRUE(second.acceptsInput);
    Press(5, 5);  // a suspended button takes no press
    EXPECT_EQ(app->pressedButton, nullptr);
    Release(5, 5);
    app->SuspendButtons(true);
    EXPECT_TRUE(first.acceptsInput);
    app->SuspendButtons(true);  // an empty stack: nothing
    EXPECT_TRUE(app->suspendedButtonSets.empty());
}

TEST_F(EngineWidgetTest, APostedButtonReleaseReachesOnlyALiveRegisteredButton) {
    auto kept = std::make_unique<FakeButton>(0, 0, 10, 10);
    auto gone = std::make_unique<FakeButton>(20, 0, 30, 10);
    FakeButton unregistered(40, 0, 50, 10);
    app->RegisterButton(kept.get());
    app->RegisterButton(gone.get());
    app->RegisterButton(&unregistered);
    app->PostButtonRelease(kept.get());
    app->PostButtonRelease(gone.get());
    app->PostButtonRelease(&unregistered);
    // The release is already posted, so its message outlives the button. The serial it carries
    // then finds nothing and the message is dropped.
    gone.reset();
    app->SetButtonRegistered(&unregistered, false);
    Pump();
    EXPECT_EQ(widget.released, std::vector<EngineButton*>{kept.get()});
    // Destroying a button must also take it out of the registry, or a later walk would follow a
    // dangling pointer.
    EXPECT_EQ(app->registeredButtons, std::vector<EngineButton*>{kept.get()});

    // Any number other than the release message goes on to OnMessage, which gets the message and
    // the last argument, 77.
    Windows().PostMessage(app->mainWindow, app->privateMessage + 1, 0, 77);
    Pump();
    EXPECT_EQ(widget.messages, (std::vector<std::pair<int, int>>{{static_cast<int>(app->privateMessage) + 1, 77}}));
}

TEST_F(EngineWidgetTest, KeyCodesReachTheWidgetThroughTheFilters) {
    Type('z');
    KeyDown(platform::VK_CONTROL);
    // Control characters count from 1 for A, so 26 is Z. The expected code 0x25A is the letter
    // 0x5A plus 0x200 for Ctrl; with Shift as well it is 0x35A.
    Type(26);  // Ctrl+Z
    KeyDown(platform::VK_SHIFT);
    Type(26);  // Ctrl+Shift+Z
    KeyDown(platform::VK_TAB);
    // Only Shift is let go, so the next Tab changes from 0x309 to 0x209.
    KeyUp(platform::VK_SHIFT);
    KeyDown(platform::VK_TAB);
    Type('-');  // Ctrl with a key that is no letter: no Ctrl code, dropped
    KeyUp(platform::VK_CONTROL);
    KeyDown(platform::VK_LEFT);
    KeyDown(platform::VK_PRIOR);
    KeyDown('A');  // characters arrive as characters
    // Ctrl and Shift are special keys of their own.
    EXPECT_EQ(widget.keys,
              (std::vector<int>{0x7A, 0x110000, 0x25A, 0x100000, 0x35A, 0x309, 0x209, 0x250000, 0x210000}));
    // The application's filter sees characters only.
    EXPECT_EQ(app->filtered, (std::vector<int>{0x7A, 0x25A, 0x35A}));

    widget.keys.clear();
    // The filter now claims this character, so DeliverKey returns before HandleKey.
    app->consumedKey = 'q';
    Type('q');
    EXPECT_TRUE(widget.keys.empty());
}

TEST_F(EngineWidgetTest, CtrlShiftCCopiesTheScreen) {
    KeyDown(platform::VK_CONTROL);
    KeyDown(platform::VK_SHIFT);
    Type(3);  // Ctrl+Shift+C
    EXPECT_EQ(app->screenCopies, 1);
    // Shift stays down, so the 'C' that follows fails the Ctrl half of the copy test and is
    // delivered as a plain character.
    KeyUp(platform::VK_CONTROL);
    Type('C');  // Shift alone: a capital C
    EXPECT_EQ(app->screenCopies, 1);
    // The modifiers arrive as keys of their own, but the copying key is missing because DeliverKey
    // consumed it.
    EXPECT_EQ(widget.keys, (std::vector<int>{engine_keys::kCtrl, engine_keys::kShift, 'C'}));
}

TEST_F(EngineWidgetTest, KeyStateAndMouseNeedTheFocus) {
    KeyDown(platform::VK_LEFT);
    KeyDown('A');
    Move(800, 600);
    int x = -1, y = -1;
    EXPECT_TRUE(app->IsKeyDown(engine_keys::kLeft));
    // The key went down as 'A' and is asked for as 'a': the lookup accepts the lower case letter.
    EXPECT_TRUE(app->IsKeyDown('a'));
    EXPECT_FALSE(app->IsKeyDown(engine_keys::kRight));
    EXPECT_TRUE(app->GetMousePos(&x, &y));  // the far edges are inside
    EXPECT_EQ(x, 800);
    EXPECT_EQ(y, 600);
    EXPECT_FALSE(app->GetMousePos(nullptr, &y));

    SetFocus(false);
    EXPECT_FALSE(app->IsKeyDown(engine_keys::kLeft));
    EXPECT_FALSE(app->GetMousePos(&x, &y));
    app->inputWithoutFocus = true;
    // No key was pressed again, so the key state outlived the loss of focus, which only hides it
    // from the query.
    EXPECT_TRUE(app->IsKeyDown(engine_keys::kLeft));
    EXPECT_TRUE(app->GetMousePos(&x, &y));
}

TEST_F(EngineWidgetTest, SetMousePosMapsToTheClientAreaAndTheScreen) {
    app->widgetManager->SetMouseRects(Pyxa::Rect(100, 50, 1600, 1200), Pyxa::Rect(0, 0, 800, 600));
    app->SetMousePos(401, 300);
    // The 800 by 600 area is shown at 1600 by 1200, so positions double: 401 becomes 802 and 300
    // becomes 600. The offset of 100,50 is added after the conversion to screen coordinates, which
    // is a plain shift, so the order does not matter.
    int cx = 802, cy = 600;
    Windows().ClientToScreen(app->mainWindow, &cx, &cy);
    cx += 100;
    cy += 50;
    // An assertion rather than an expectation, since the next check reads element 0.
    ASSERT_EQ(Windows().cursorMoves.size(), 1u);
    EXPECT_EQ(Windows().cursorMoves[0], std::make_pair(cx, cy));
    SetFocus(false);
    app->SetMousePos(10, 10);
    // The count is still 1: without the focus the cursor is left alone.
    EXPECT_EQ(Windows().cursorMoves.size(), 1u);
}

TEST_F(EngineWidgetTest, PostedKeysArriveAsTypedOnesWithoutStickingInTheKeyTable) {
    app->PostKey('x');
    app->PostKey(engine_keys::kDown);
    Pump();
    EXPECT_EQ(widget.keys, (std::vector<int>{'x', engine_keys::kDown}));
    // No key up is ever posted, so a posted key recorded as held would stay down for good.
    EXPECT_FALSE(app->IsKeyDown(engine_keys::kDown));
}

// One list shared by the widget and the overlays, so it captures their order relative to each
// other. It outlives a test and has to be cleared before use.
std::vector<std::string> g_drawnWidgets;

class PaintingWidget : public KrOrvexWidget {
public:
    void Render(Pyxa::Graphics&) override { g_drawnWidgets.push_back("render"); }
    void TickFraction(float fraction) override { g_drawnWidgets.push_back("fraction " + std::to_string(fraction)); }
};

class NamedWidgetOverlay : public KrOverlay {
public:
    explicit NamedWidgetOverlay(int layer) : KrOverlay(layer) {}
    void Draw(Pyxa::Graphics&) override { g_drawnWidgets.push_back("overlay " + std::to_string(GetLayer())); }
};

TEST_F(EngineWidgetTest, DrawingRendersTheWidgetThenEveryShownOverlay) {
    // Shown overlays are tracked outside this test's objects, so leftovers from elsewhere are
    // dropped before counting.
    KrOverlay::ResetDisplayState();
    g_drawnWidgets.clear();
    NamedWidgetOverlay front(0), back(31), hidden(5);
    front.Show();
    back.Show();
    PaintingWidget painter;
    Pyxa::DDImage screen(nullptr);
    screen.Create(16, 16);
    Pyxa::Graphics g(&screen);
    painter.Draw(g);
    // Higher layers are drawn first, which leaves layer 0 on top. Layer 5 was never shown and so
    // is absent.
    EXPECT_EQ(g_drawnWidgets, (std::vector<std::string>{"render", "overlay 31", "overlay 0"}));
    // The overlays are locals and are hidden before they go out of scope.
    front.Hide();
    back.Hide();
}

TEST_F(EngineWidgetTest, TheFractionalUpdateReachesTheWidget) {
    g_drawnWidgets.clear();
    PaintingWidget painter;
    painter.UpdateFraction(0.5f);
    // std::to_string prints six decimals, and 0.5 is exact in binary, so the text can be compared
    // as it stands.
    EXPECT_EQ(g_drawnWidgets, (std::vector<std::string>{"fraction 0.500000"}));
}

}  // namespace
}  // namespace engine_testing

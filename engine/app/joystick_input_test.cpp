/*
 * Exercises EngineJoystick first on its own, with a virtual stick or a failing device behind it,
 * and then through the running application. The fixture collects posted codes in a vector, so a
 * test can tell a key that is held (the result of Poll) from one that was newly pressed (a post).
 * The last test follows a press from the stick through the window's message queue to the current
 * widget.
 */
#include "engine/app/joystick_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/app/engine_key_codes.h"
#include "engine/app/testing/engine_app_fixture.h"
#include "platform/testing/virtual_joystick.h"

namespace engine_testing {
namespace {

constexpr std::int32_t kDirections[4] = {engine_keys::kLeft, engine_keys::kRight, engine_keys::kUp,
                                         engine_keys::kDown};

class JoystickInputTest : public ::testing::Test {
protected:
    // Button 2 stands for the space key; the other buttons stay 0, which means unmapped.
    JoystickInputTest() { buttons[2] = ' '; }
    bool Poll(int key = 0) {
        return joystick.Poll(key, JoystickKeyMap{kDirections, buttons}, true, [this](int code) { posted.push_back(code); });
    }

    std::int32_t buttons[32] = {};
    EngineJoystick joystick;
    std::vector<int> posted;
};

// Covers both sides of each edge: 21845 is 0x5555 and 43690 is 0xAAAA, the ends of the centred
// range.
TEST_F(JoystickInputTest, AxisRanges) {
    const struct {
        std::int32_t raw;
        std::int32_t direction;
    } cases[] = {{0, -1}, {21844, -1}, {21845, 0}, {32768, 0}, {43690, 0}, {43691, 1}, {65535, 1}, {70000, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(EngineJoystick::AxisDirection(c.raw), c.direction) << c.raw;
}

TEST_F(JoystickInputTest, NoJoystickGivesNoInput) {
    joystick.Create();
    EXPECT_FALSE(joystick.HasDevice());
    EXPECT_FALSE(Poll(engine_keys::kLeft));
    EXPECT_TRUE(posted.empty());
}

TEST_F(JoystickInputTest, AVirtualJoystickPostsNewlyActiveDirectionsAndButtonsOnce) {
    platform::testing::VirtualJoystick stick;
    ASSERT_TRUE(stick.IsAttached());
    joystick.Create();
    ASSERT_TRUE(joystick.HasDevice());

    stick.SetAxis(0, 0);  // left
    EXPECT_TRUE(Poll(engine_keys::kLeft));
    EXPECT_TRUE(Poll(engine_keys::kLeft));  // held: no second post
    // Centring posts nothing but clears the previous direction, which is why the next move left
    // posts kLeft a second time.
    stick.SetAxis(0, 21845);                // the edge of the centre
    EXPECT_FALSE(Poll(engine_keys::kLeft));
    stick.SetAxis(0, 1000);
    stick.SetAxis(1, 65535);  // down too
    EXPECT_TRUE(Poll(engine_keys::kDown));
    stick.SetButton(0, true);  // unmapped: nothing
    stick.SetButton(2, true);
    EXPECT_TRUE(Poll(' '));
    // Left, Down and button 2 are all still active here, so this poll adds no post.
    EXPECT_FALSE(Poll(engine_keys::kRight));
    EXPECT_EQ(posted, (std::vector<int>{engine_keys::kLeft, engine_keys::kLeft, engine_keys::kDown, ' '}));
}

TEST_F(JoystickInputTest, AnUnpluggedJoystickStopsBeingReadAfterElevenFailures) {
    platform::testing::VirtualJoystick stick;
    ASSERT_TRUE(stick.IsAttached());
    joystick.Create();
    stick.SetAxis(0, 0);
    EXPECT_TRUE(Poll(engine_keys::kLeft));
    stick.Detach();
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(Poll(engine_keys::kLeft));
    EXPECT_EQ(joystick.ReadFailures(), EngineJoystick::kMaxReadFailures + 1);
    // A failed read returns before the previous reading is replaced.
    EXPECT_EQ(joystick.Previous().x, -1);  // the last reading stays
}

// A device whose state reads fail after a number of good ones.
class FailingDevice : public platform::JoystickDevice {
public:
    explicit FailingDevice(int* reads) : reads_(reads) {}
    // Acquire and Poll succeed, so every failure comes from GetState and the counter equals the
    // number of failed reads.
    bool Acquire() override { return true; }
    bool Poll() override { return true; }
    bool GetState(platform::JoystickState*) override {
        ++*reads_;
        return false;
    }

private:
    int* reads_;
};

TEST_F(JoystickInputTest, FailedReadsAreCountedAndThenNoLongerTried) {
    int reads = 0;
    // The factory must be in place before Create, which opens the device.
    platform::ScopedJoystickFactory factory([&reads] { return std::make_unique<FailingDevice>(&reads); });
    joystick.Create();
    for (int i = 0; i < 30; ++i) Poll();
    EXPECT_EQ(reads, 11);
}

class EngineJoystickTest : public EngineAppFixture {};

TEST_F(EngineJoystickTest, TheStickHoldsAKeyAndEachTickPostsNewPresses) {
    platform::testing::VirtualJoystick stick;
    ASSERT_TRUE(stick.IsAttached());
    StartApp();  // creates the joystick
    SetFocus(true);
    RecordingWidget widget;
    app->SetCurrentWidget(&widget);
    stick.SetAxis(0, 0);
    EXPECT_TRUE(app->IsKeyDown(engine_keys::kLeft));  // the keyboard's Left is up
    // Drops what was posted so far, so that the first entry checked below belongs to Right.
    Windows().posted.clear();
    widget.Update();  // the engine tick polls: Left is no longer new
    // Goes from full left to full right without passing the centre; the change alone makes Right a
    // new press.
    stick.SetAxis(0, 65535);
    widget.Update();
    widget.Update();
    ASSERT_GE(Windows().posted.size(), 1u);
    EXPECT_EQ(Windows().posted[0].message, platform::WM_KEYDOWN);
    // 0x27 is kRight shifted right by 16, the virtual key inside the special code.
    EXPECT_EQ(Windows().posted[0].wParam, static_cast<std::uint64_t>(0x27));
    app->PumpMessages();
    app->ReplayQueuedMessages();
    // Two updates ran with the stick held right, yet the widget gets one key.
    EXPECT_EQ(widget.keys, std::vector<int>{engine_keys::kRight});

    app->joystickEnabled = false;
    EXPECT_FALSE(app->IsKeyDown(engine_keys::kRight));
    // The widget is a local of this test, so the application has to let go of it before it is
    // destroyed.
    app->SetCurrentWidget(nullptr);
}

}  // namespace
}  // namespace engine_testing

/*
 * Feeds built input messages to the message readers and to a widget manager and checks what comes
 * out. The first two tests exercise the coordinate and wheel readers alone. The others deliver
 * scripts to two logging widgets that share one log, so the order of events across both widgets
 * can be compared in a single list.
 */
#include "framework/app/input_message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/app/testing/logging_widget.h"
#include "framework/app/testing/widget_tree_test.h"
#include "framework/app/widget_manager.h"

namespace Pyxa {
namespace {

using ::testing::ElementsAre;
using testing::LoggingWidget;
using testing::WidgetTreeTest;

// The negative cases catch a reader that treats a coordinate as unsigned: -1 stored in 16 bits
// would come back as 65535. The last case covers both ends of the signed range.
TEST(InputMessageTest, MousePositionsAreSignedWords) {
    struct Case {
        int x, y;
    } cases[] = {{0, 0}, {799, 599}, {-1, -2}, {32767, -32768}};
    for (const Case& c : cases) {
        InputMessage msg = MakeMouseMessage(kMsgMouseMove, c.x, c.y);
        EXPECT_EQ(MessageX(msg), c.x);
        EXPECT_EQ(MessageY(msg), c.y);
    }
}

// A notch is 120 units and the division cuts toward zero, so -119 gives 0, where rounding down
// would give -1.
TEST(InputMessageTest, WheelTurnsBecomeWholeNotches) {
    struct Case {
        int turn, notches;
    } cases[] = {{120, 1}, {-240, -2}, {119, 0}, {-119, 0}, {360, 3}};
    for (const Case& c : cases) EXPECT_EQ(WheelNotches(MakeWheelMessage(c.turn)), c.notches) << c.turn;
}

class DeliverTest : public WidgetTreeTest {
protected:
    LoggingWidget a{"A", &log, 0, 0, 50, 50};
    LoggingWidget b{"B", &log, 100, 0, 50, 50};

    void SetUp() override {
        // The window shows the 200 x 100 image at twice its size.
        manager.SetMouseRects(Rect(0, 0, 400, 200), Rect(0, 0, 200, 100));
        // The scale halves window positions: (220, 20) becomes (110, 20 / 2 = 10) in the image,
        // which is (10, 10) inside B because B starts at x = 100.
        AddQuietly({&a, &b});
    }

    void Deliver(const std::vector<InputMessage>& script) {
        for (const InputMessage& msg : script) EXPECT_TRUE(DeliverInputMessage(manager, msg));
    }
};

// While the button is held, A keeps receiving the drag even at x = 110, beyond its width of 50. B
// is entered after the release.
TEST_F(DeliverTest, ScriptedClickAndDragAcrossWidgets) {
    Deliver({MakeMouseMessage(kMsgMouseMove, 20, 20), MakeMouseMessage(kMsgLeftButtonDown, 20, 20),
             MakeMouseMessage(kMsgMouseMove, 220, 20), MakeMouseMessage(kMsgLeftButtonUp, 220, 20)});
    // Every mouse message moves the pointer first, so the release repeats the
    // drag at its own position.
    EXPECT_THAT(log, ElementsAre("A.enter", "A.move 10,10", "A.down 10,10 b0 c1", "A.drag 110,10", "A.leave",
                                 "A.drag 110,10", "A.up 110,10 b0 c1", "B.enter", "B.move 10,10"));
}

// In the log, b is the button (0 left, 1 right, 2 middle) and c the click code: 2 for a double
// click, 1 otherwise, including the release after a double click.
TEST_F(DeliverTest, ClickCodesOfEveryButtonMessage) {
    Deliver({MakeMouseMessage(kMsgLeftButtonDoubleClick, 20, 20), MakeMouseMessage(kMsgLeftButtonUp, 20, 20),
             MakeMouseMessage(kMsgRightButtonDown, 20, 20), MakeMouseMessage(kMsgRightButtonUp, 20, 20),
             MakeMouseMessage(kMsgRightButtonDoubleClick, 20, 20),
             MakeMouseMessage(kMsgRightButtonUp, 20, 20), MakeMouseMessage(kMsgMiddleButtonDown, 20, 20),
             MakeMouseMessage(kMsgMiddleButtonUp, 20, 20)});
    EXPECT_THAT(log, ElementsAre("A.enter", "A.move 10,10", "A.down 10,10 b0 c2", "A.drag 10,10",
                                 "A.up 10,10 b0 c1", "A.down 10,10 b1 c1", "A.drag 10,10", "A.up 10,10 b1 c1",
                                 "A.down 10,10 b1 c2", "A.drag 10,10", "A.up 10,10 b1 c1",
                                 "A.down 10,10 b2 c1", "A.drag 10,10", "A.up 10,10 b2 c1"));
}

TEST_F(DeliverTest, KeysCharactersAndWheelGoToTheFocusWidget) {
    manager.SetFocus(&b);
    // Drops anything logged by the focus change, so the list below holds the script's events
    // alone.
    log.clear();
    Deliver({MakeKeyMessage(kMsgKeyDown, 65), MakeCharMessage(L'a'), MakeKeyMessage(kMsgKeyUp, 65),
             MakeKeyMessage(kMsgSysKeyDown, 18), MakeKeyMessage(kMsgSysKeyUp, 18), MakeWheelMessage(-240)});
    EXPECT_THAT(log, ElementsAre("B.keyDown 65", "B.char 97", "B.keyUp 65", "B.keyDown 18", "B.keyUp 18",
                                 "B.wheel -2"));
}

// The first key 9 goes from A to B; the second, with key 16 held, goes back to A. Key 16 is not
// released, so it must still count as down at the end.
TEST_F(DeliverTest, ScriptedTabsMoveTheFocus) {
    a.tabNext = &b;
    b.tabPrevious = &a;
    manager.SetFocus(&a);
    Deliver({MakeKeyMessage(kMsgKeyDown, 9), MakeKeyMessage(kMsgKeyUp, 9), MakeKeyMessage(kMsgKeyDown, 16),
             MakeKeyMessage(kMsgKeyDown, 9)});
    EXPECT_EQ(manager.focusWidget, &a);
    EXPECT_TRUE(manager.IsKeyDown(16));
}

TEST_F(DeliverTest, OtherMessagesAreNotInput) {
    InputMessage msg;
    msg.message = 0x0010;  // a close request
    EXPECT_FALSE(DeliverInputMessage(manager, msg));
    // A middle double click is left alone: not even the pointer moves.
    EXPECT_FALSE(DeliverInputMessage(manager, MakeMouseMessage(kMsgMiddleButtonDoubleClick, 20, 20)));
    // (20, 20) lies over A, so a pointer move would have logged at least A.enter.
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace Pyxa
